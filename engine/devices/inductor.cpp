#include "engine/devices/inductor.h"

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"

namespace {
constexpr double kShortConductance = 1e12;
constexpr double kSmallestInductance = 1e-12;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

CInductor::CInductor(int a_, int b_, double henries)
    : CCompanion(a_, b_), L(henries == 0 ? kSmallestInductance : henries)
{
    add_caps(CAP_STEP | CAP_INTEGRATES);
    if (current_circuit) current_circuit->reactive_count++;
}

void CInductor::load_step(double h, double t, double)
{
    circuit* c = current_circuit;
    if (!c || SimError) return;
    if (h > 0) {
        take_step_start(h, t, c->working);
        G = h / (factor() * L);
        // Trapezoidal: (G + G_previous) v + Ieq_previous; backward Euler
        // leaves the voltage at the step's start out: i = i0 + h v / L.
        Ieq = trapezoidal() ? G * m_v0 + m_i0 : m_i0;
    } else {
        forget_step_start();
        G = kShortConductance;
        Ieq = 0.0;
    }
    stamp_conductance(a, b, G, c->step);
    stamp_current(a, b, Ieq, c->step);
}

void CInductor::load_ac(int, double frequency)
{
    if (!current_circuit) return;
    double x = kTwoPi * frequency * L;
    double susceptance = x == 0 ? kShortConductance : 1.0 / x;
    stamp_admittance(a, b, 0.0, -susceptance, current_circuit->working);
}

int CInductor::change_value(double henries)
{
    // G follows at the next load (h / 2L); the history is the coil current.
    L = henries == 0 ? kSmallestInductance : henries;
    return 0;
}

double CInductor::current() const
{
    const Matrix* w = current_circuit ? current_circuit->working : nullptr;
    return voltage_between(a, b, w) * G + Ieq;
}
