#include "engine/devices/opamp.h"

#include <algorithm>

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"

namespace {

constexpr double kBreakDelay = 1e-10;  // the time point after a change of state

Matrix* working_matrix() { return current_circuit ? current_circuit->working : nullptr; }

void note_stage_device()
{
    if (!current_circuit) return;
    current_circuit->nonlinear_count++;
    current_circuit->internal_ground = 1;
}

// Chooses the state of a stage that asks for the current i within [lo, up].
// A jump from one limit straight to the other takes the lock; only the first
// jump of a Newton pass is allowed, later ones count as linear, so a stage
// cannot toggle for ever. Every change into or out of a limit forces a time
// point just after t.
int choose_stage_state(CDevice* device, int* state, int* lock, double i, double up, double lo,
                       double t)
{
    bool linear_forced = false;
    if ((*state == STAGE_UPPER && i <= lo) || (*state == STAGE_LOWER && i >= up)) {
        if (*lock) linear_forced = true;
        else *lock = 1;
    }
    int was = *state;
    if (!linear_forced && i > up) {
        if (was == STAGE_LOWER || was == STAGE_LINEAR) device->set_break_time(t + kBreakDelay);
        *state = STAGE_UPPER;
    } else if (!linear_forced && i < lo) {
        if (was == STAGE_UPPER || was == STAGE_LINEAR) device->set_break_time(t + kBreakDelay);
        *state = STAGE_LOWER;
    } else {
        if (was == STAGE_LOWER || was == STAGE_UPPER) device->set_break_time(t + kBreakDelay);
        *state = STAGE_LINEAR;
    }
    return *state;
}

// A current gain x (V(p) - V(m)) into o.
void stamp_gain(int p, int m, int o, double gain, Matrix* w)
{
    mat_add(o, m, gain, w);
    mat_add(o, p, -gain, w);
}

void stamp_ac_gain(int p, int m, int o, double gain, Matrix* w)
{
    mat_add_complex(o, m, gain, 0.0, w);
    mat_add_complex(o, p, -gain, 0.0, w);
}

}  // namespace

// ---- COpAmpOut ----

COpAmpOut::COpAmpOut(int p_, int m_, int o_, double gain, double slew_rate, const PartRef& model)
    : COpAmpOut(p_, m_, o_, gain, slew_rate, model.raw_value(2), model.raw_value(3),
                model.raw_value(4))
{}

COpAmpOut::COpAmpOut(int p_, int m_, int o_, double gain, double slew_rate, double r, double v_plus,
                     double v_minus)
    : p(p_),
      m(m_),
      o(o_),
      A(gain),
      SR(slew_rate),
      // The builder's output resistor takes 1 ohm for a zero value; so does the
      // stage, rather than divide by zero.
      R(r == 0 ? 1.0 : r),
      Vplus(v_plus),
      Vminus(v_minus)
{
    init();
}

void COpAmpOut::init()
{
    add_caps(CAP_STEP | CAP_NONLINEAR | CAP_FIXED_BREAK);
    note_stage_device();
}

void COpAmpOut::load_step(double h, double t, double)
{
    if (h > 0) {
        // The output of the last accepted point, taken once per step: a
        // repeated pass of the same step must not move the slew window.
        if (m_step.begin(h, t)) prev_out = solution_at(o, working_matrix());
    } else {
        m_step.reset();
    }
    lock = 0;
    state = STAGE_UNDECIDED;
}

double COpAmpOut::load_nonlinear(double h, double t, int)
{
    Matrix* w = working_matrix();
    if (!w || SimError) return 0.0;
    double up = Vplus / R, lo = Vminus / R;
    if (SR != 0 && h > 0) {
        up = std::min((SR * h + prev_out) / R, up);
        lo = std::max((prev_out - SR * h) / R, lo);
    }
    double i = voltage_between(p, m, w) * A / R;
    switch (choose_stage_state(this, &state, &lock, i, up, lo, t)) {
        case STAGE_UPPER: stamp_current(-1, o, up, w); break;
        case STAGE_LOWER: stamp_current(-1, o, lo, w); break;
        default: stamp_gain(p, m, o, A / R, w); break;
    }
    return 0.0;
}

void COpAmpOut::load_ac(int, double)
{
    Matrix* w = working_matrix();
    if (!w) return;
    stamp_ac_gain(p, m, o, A / R, w);
}

// ---- COpAmpInt ----

COpAmpInt::COpAmpInt(int p_, int m_, int o_, double gain, double limit, const PartRef&)
    : p(p_), m(m_), o(o_), g(gain), L(limit)
{
    add_caps(CAP_STEP | CAP_NONLINEAR | CAP_FIXED_BREAK);
    note_stage_device();
}

void COpAmpInt::load_step(double, double, double)
{
    lock = 0;
    state = STAGE_UNDECIDED;
}

double COpAmpInt::load_nonlinear(double, double t, int)
{
    Matrix* w = working_matrix();
    if (!w || SimError) return 0.0;
    const double gain = g / 1000;
    if (L != 0) {
        double i = voltage_between(p, m, w) * gain;
        switch (choose_stage_state(this, &state, &lock, i, L, -L, t)) {
            case STAGE_UPPER: stamp_current(-1, o, L, w); return 0.0;
            case STAGE_LOWER: stamp_current(-1, o, -L, w); return 0.0;
            default: break;
        }
    }
    stamp_gain(p, m, o, gain, w);
    return 0.0;
}

void COpAmpInt::load_ac(int, double)
{
    Matrix* w = working_matrix();
    if (!w) return;
    stamp_ac_gain(p, m, o, g / 1000, w);
}

// ---- COpAmp741 ----

const double COpAmp741::kModel[9] = {0.0, 1e10, 1.0, 20.0, -20.0, 0.0, 0.0, 0.0, 1e10};

namespace {
constexpr double kInputLeak = 1e-10;
constexpr double kOutputConductance = 1.0;
}  // namespace

COpAmp741::COpAmp741(int p_, int m_, int o_)
    : COpAmpOut(p_, m_, o_, 1e6, 1e10, kModel[2], kModel[3], kModel[4])
{}

// The input leak and the 1 ohm output belong to the linear part: they are
// stamped into the step matrix, which every Newton iteration copies, and into
// the AC matrix. Stamping them again in each iteration would double them and
// halve the gain and the output swing.
void COpAmp741::load_step(double h, double t, double scale)
{
    if (current_circuit && !SimError) {
        Matrix* s = current_circuit->step;
        stamp_conductance(p, m, kInputLeak, s);
        stamp_conductance(o, -1, kOutputConductance, s);
    }
    COpAmpOut::load_step(h, t, scale);
}

double COpAmp741::load_nonlinear(double h, double t, int iteration)
{
    return COpAmpOut::load_nonlinear(h, t, iteration);
}

void COpAmp741::load_ac(int all, double frequency)
{
    Matrix* w = working_matrix();
    if (!w) return;
    stamp_admittance(p, m, kInputLeak, 0.0, w);
    stamp_admittance(o, -1, kOutputConductance, 0.0, w);
    COpAmpOut::load_ac(all, frequency);
}
