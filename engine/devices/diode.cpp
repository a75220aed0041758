/*
 * Models junctions for the Newton solver: the conducting diode, with LED and zener variants, and
 * the charge stored in a junction. At each iteration a device reads its voltage from the working
 * matrix, limits the change, and stamps a conductance with a parallel current that together form
 * the tangent at that voltage. The charge device first fixes its history H in load_step, which
 * load_nonlinear then needs. The voltage v kept from the last iteration is the operating point for
 * load_ac.
 */
#include "engine/devices/diode.h"

#include <cmath>
#include <utility>

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/safe_math.h"

namespace {
constexpr double kDefaultIs = 1e-10;
constexpr double kNoBreakdown = -1e6;
constexpr double kLeakage = 1e-14;  // always in parallel with a junction
constexpr double kOpenConductance = 1e-12;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kVtOverSqrt2 = 0.017677669529663688;  // 0.025 / sqrt 2
constexpr double kInvSqrt2 = 0.7071067811865475;

Matrix* working_matrix() { return current_circuit ? current_circuit->working : nullptr; }

}  // namespace

// Solves iz = is (exp(vz / vt) - 1) for vt. With is = 1e-10, iz = 0.01 and vz = 5.1 the logarithm
// is 18.42 and vt is 0.277. An iz of 0 gives a huge vt, an almost flat curve. is must not be 0;
// the constructors pass IS after its default is applied.
double zener_thermal_voltage(double is, double vz, double iz)
{
    double ln = safe_log(iz / is + 1);
    double vt = vz * (ln == 0 ? 1e12 : 1.0 / ln);
    return vt == 0 ? JUNCTION_VT : vt;
}

// ---- CDiode ----

CDiode::CDiode(int a_, int b_, double is, double knee, double n, int reverse)
    : a(a_), b(b_), IS(is == 0 ? kDefaultIs : is), N(n == 0 ? 1.0 : n)
{
    if (reverse) std::swap(a, b);
    if (knee == 0) knee = kNoBreakdown;
    add_caps(CAP_NONLINEAR);
    if (current_circuit) current_circuit->nonlinear_count++;
    // For IS = 1e-10 this is 0.025 ln(1.77e8), about 0.475 V.
    Vcrit = JUNCTION_VT * safe_log(kVtOverSqrt2 / IS);
    const double vt = JUNCTION_VT;
    // Vb is where the two exponentials meet, not the knee itself. With N = 1 it lies halfway: a
    // knee of -5 gives Vb = -2.5 and T2 = 2.5, so the breakdown exponent passes zero at v = -5.
    Vb = (knee - vt * safe_log(N)) / (1 + 1 / N);
    T2 = vt * safe_log(N) - Vb / N;
    // The breakdown current -IS exp(-(v - Vb + T2) / Vt) + T3 meets the
    // forward current IS (exp(Vb / N Vt) - 1) at Vb; T2 already matches the
    // slopes there.
    T3 = IS * (safe_exp(Vb / (vt * N)) * (1 + 1 / N) - 1);
}

void CDiode::evaluate(double vj, double* current, double* conductance) const
{
    const double vt = thermal_voltage();
    if (vj > Vb) {
        double e = safe_exp(vj / (vt * N));
        *current = IS * (e - 1);
        *conductance = IS * e / vt;
    } else {
        double e = safe_exp(-(vj - Vb + T2) / vt);
        *current = -IS * e + T3;
        *conductance = IS * e / vt;
    }
}

double CDiode::load_nonlinear(double h, double, int iteration)
{
    Matrix* w = working_matrix();
    if (!w || SimError) return 0.0;
    const double vt = thermal_voltage();
    double vj;
    if (h < 0 && iteration == 0) {
        vj = Vcrit;  // the DC point starts every junction at its knee
    } else {
        vj = voltage_between(a, b, w);
        // Limits against v of the previous iteration; at iteration 0 of a time step the solution
        // is taken as it is.
        if (iteration > 0) vj = limit_junction_voltage(vj, v, Vcrit, vt);
    }
    v = vj;
    double previous = I, g;
    evaluate(v, &I, &g);
    stamp_conductance(a, b, g + kLeakage, w);
    // Only g enters the current source, so kLeakage stays a true parallel conductance and keeps
    // the nodes tied when the junction is off.
    stamp_current(a, b, I - g * v, w);
    return rel_change(previous, I, 0);
}

void CDiode::load_ac(int, double)
{
    Matrix* w = working_matrix();
    if (!w) return;
    const double vt = thermal_voltage();
    double g = IS * safe_exp(v / (vt * N)) / vt + kLeakage;
    stamp_admittance(a, b, g, 0.0, w);
}

// ---- CLED ----

CLED::CLED(int a_, int b_, const PartRef& part, void* context, int index)
    : CDiode(a_, b_, part.raw_value(0), kNoBreakdown, 1.0, 0),
      comp(part, this, context, index),
      m_turn_on(part.raw_value(6))
{
    add_caps(CAP_DISCRETE);
}

// Serves as a hook after a Newton pass rather than a test: it updates the lit bit from the
// current, and 1 is returned in each case, so an LED never holds up convergence. Without
// LED_INTACT the state stays frozen.
int CLED::is_converged()
{
    int state = comp.state();
    if (state & LED_INTACT) {
        if (m_turn_on > I) state &= ~LED_LIT;
        else state |= LED_LIT;
        comp.set_state(state);
        comp.redraw();
    }
    return 1;
}

int CLED::is_device_of(Component* component, void* context, int index)
{
    return comp.matches(component, context, index) ? 1 : 0;
}

// ---- CZener ----

CZener::CZener(int a_, int b_, const PartRef& part)
    : CDiode(a_, b_, part.raw_value(0), kNoBreakdown, 1.0, 0)
{
    // The base constructor worked with 0.025 V, so Vcrit is computed again for the new thermal
    // voltage.
    Vz = zener_thermal_voltage(IS, part.raw_value(6), part.raw_value(7));
    Vcrit = Vz * safe_log(Vz * kInvSqrt2 / IS);
}

// ---- CDiodeCap ----

CDiodeCap::CDiodeCap(int a_, int b_, double is, double tt, double cjo, double vj, double m,
                     int reverse)
    : CCompanion(a_, b_), TT(tt), CJO(cjo), VJ(vj), M(m), IS(is == 0 ? kDefaultIs : is)
{
    if (reverse) std::swap(a, b);
    add_caps(CAP_STEP | CAP_NONLINEAR | CAP_INTEGRATES);
    Vcrit = JUNCTION_VT * safe_log(kVtOverSqrt2 / IS);
    if (current_circuit) {
        current_circuit->nonlinear_count++;
        current_circuit->reactive_count++;
    }
}

double CDiodeCap::charge(double vj) const
{
    const double vt = thermal_voltage();
    double q = TT * IS * (safe_exp(vj / vt) - 1);
    if (CJO == 0) return q;
    if (VJ <= 0) return q + CJO * vj;  // no junction potential: a constant capacitance
    if (M == 1) return q - CJO * VJ * safe_log(1 - vj / VJ);  // the limit of the power form
    return q + CJO * VJ / (M - 1) * (safe_pow(1 - vj / VJ, 1 - M) - 1);
}

double CDiodeCap::capacitance(double vj) const
{
    const double vt = thermal_voltage();
    double c = TT * IS * safe_exp(vj / vt) / vt;
    if (CJO == 0) return c;
    if (VJ <= 0) return c + CJO;
    return c + CJO * safe_pow(1 - vj / VJ, -M);
}

void CDiodeCap::load_step(double h, double t, double)
{
    circuit* c = current_circuit;
    if (!c || SimError) return;
    v = voltage_between(a, b, c->working);
    if (h > 0) {
        take_step_start(h, t, c->working);
        // Trapezoidal: i = 2 (Q(v) - Q(v0)) / h - i0; backward Euler:
        // i = (Q(v) - Q(v0)) / h.
        H = trapezoidal() ? -2 * charge(m_v0) / h - m_i0 : -charge(m_v0) / h;
    } else {
        forget_step_start();
        // At the DC point the capacitor is open but for this tiny conductance, which
        // load_nonlinear does not stamp again.
        G = kOpenConductance;
        Ieq = 0.0;
        stamp_conductance(a, b, G, c->step);
    }
}

double CDiodeCap::load_nonlinear(double h, double, int)
{
    Matrix* w = working_matrix();
    if (!w || SimError) return 0.0;
    v = limit_junction_voltage(voltage_between(a, b, w), v, Vcrit, thermal_voltage());
    // v is updated even at DC, because load_ac takes the capacitance at v.
    if (h <= 0) return 0.0;
    G = factor() * capacitance(v) / h;
    // Makes G v + Ieq equal the rule's current at v. For a constant 1 nF, h = 1 us, trapezoidal,
    // v0 = 1, i0 = 0 and v = 1.5: G = 2 mS, H = -2 mA, Ieq = 3 - 2 - 3 = -2 mA, and the current is
    // 3 - 2 = 1 mA.
    Ieq = factor() * charge(v) / h + H - v * G;
    stamp_conductance(a, b, G, w);
    stamp_current(a, b, Ieq, w);
    return 0.0;
}

void CDiodeCap::load_ac(int, double frequency)
{
    Matrix* w = working_matrix();
    if (!w) return;
    Bac = kTwoPi * frequency * capacitance(v);
    stamp_admittance(a, b, 0.0, Bac, w);
}

// ---- CZenerCap ----

CZenerCap::CZenerCap(int a_, int b_, const PartRef& part)
    : CDiodeCap(a_, b_, part.raw_value(0), part.raw_value(4), part.raw_value(2), part.raw_value(3),
                part.raw_value(5), 0)
{
    // As in CZener, this must follow the base constructor, which settles IS.
    Vz = zener_thermal_voltage(IS, part.raw_value(6), part.raw_value(7));
    Vcrit = Vz * safe_log(Vz * kInvSqrt2 / IS);
}
