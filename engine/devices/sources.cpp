/*
 * Puts DC and sine sources into the circuit equations. Voltage sources own a branch row that each
 * load has to fill, while current sources add to their two nodes and need no row. For a time step
 * the waveform is evaluated at t and multiplied by scale; for an AC load a source contributes its
 * amplitude and phase, or nothing when the frequency is not its own. Current sources also note
 * what they drove in load_step, and is_converged judges that note against the solved voltage.
 */
#include "engine/devices/sources.h"

#include <cmath>

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/safe_math.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// The smallest conductance a current source may look into at the DC point:
// ten of the engine's open-circuit conductances (1e-12 S). Real paths are
// far above it.
constexpr double kLeastPathConductance = 1e-11;

// The sine waveform of the AC sources; off before t = 0 (the pure DC point).
double sine_value(double amplitude, double frequency, double phase, double t, double scale)
{
    // The phase is in degrees and is turned into a fraction of a period: 90 gives 0.25, so at t =
    // 0 the value is amplitude * scale.
    if (t < 0) return 0.0;
    return amplitude * scale * safe_sin(2 * M_PI * (t * frequency + phase / 360.0));
}

// The part's values and the circuit notes common to both AC sources.
void take_ac_values(const PartRef& part, double& amplitude, double& frequency, double& phase)
{
    // The part gives an RMS value and the waveform needs the peak: 230 becomes about 325.3.
    amplitude = part.value(0) * kSqrt2;
    frequency = part.value(1);
    phase = part.value(2);
    if (current_circuit) {
        current_circuit->note_ac_frequency(frequency);
        current_circuit->flags |= CIRC_SINE_SOURCE | CIRC_PERIODIC_SOURCE;
    }
}

}  // namespace

void DcPathCheck::check(int a, int b) const
{
    // An error already set is kept, and a source that drove nothing at the DC point has nothing to
    // prove.
    if (m_dc_amps == 0.0 || SimError || !current_circuit) return;
    const double v = CDevice::voltage_between(a, b, current_circuit->working);
    // 1 mA into 1e-12 S gives 1e9 V, and 1e-11 * 1e9 = 0.01 A exceeds 1 mA, so the error is set.
    // Into 1 kohm the voltage is 1 V, the limit is 1e-11 A and the source passes.
    if (std::fabs(m_dc_amps) < kLeastPathConductance * std::fabs(v))
        sim_set_error(SIM_CURRENT_SOURCE_ALONE);
}

// ---- CDCVolt ----

CDCVolt::CDCVolt(int a_, int b_, double v) : a(a_), b(b_), branch(take_branch_index()), volts(v)
{
    add_caps(CAP_STEP);
}

void CDCVolt::load_step(double, double, double scale)
{
    mat_stamp_vsource(a, b, branch_row_of(branch), volts * scale, run_step_matrix());
}

void CDCVolt::load_ac(int, double)
{
    // For AC a DC voltage source is a short. The row is still stamped, because an empty branch row
    // would make the matrix singular.
    mat_stamp_vsource(a, b, branch_row_of(branch), 0.0, run_working_matrix());
}

int CDCVolt::change_value(double v)
{
    volts = v;
    return 0;
}

// ---- CDCCurr ----

CDCCurr::CDCCurr(int a_, int b_, double amps, int path_required) : a(a_), b(b_), amperes(amps)
{
    add_caps(path_required ? CAP_STEP | CAP_DISCRETE : CAP_STEP);
}

void CDCCurr::load_step(double h, double, double scale)
{
    // The scaled current is noted, the same value that is stamped, so that check compares the
    // solved voltage with what really flowed.
    m_path.note(h, amperes * scale);
    stamp_current(a, b, amperes * scale, run_step_matrix());
}

int CDCCurr::is_converged()
{
    // A missing path is reported through the simulation error, not the return value: another pass
    // would not change it.
    m_path.check(a, b);
    return 1;
}

void CDCCurr::load_ac(int, double)
{
    // A DC source carries no AC current: nothing to stamp.
}

int CDCCurr::change_value(double amps)
{
    amperes = amps;
    return 0;
}

// ---- CACVolt ----

CACVolt::CACVolt(int a_, int b_, const PartRef& part) : b(b_), a(a_)
{
    take_ac_values(part, amplitude, frequency, phase);
    branch = take_branch_index();
    add_caps(CAP_STEP | CAP_AC_SOURCE);
}

void CACVolt::load_step(double, double t, double scale)
{
    mat_stamp_vsource(a, b, branch_row_of(branch),
                      sine_value(amplitude, frequency, phase, t, scale), run_step_matrix());
}

void CACVolt::load_ac(int all, double f)
{
    // The exact comparison works for a frequency handed out by next_frequency, which returns the
    // stored double unchanged. At other frequencies the source becomes a 0 V short.
    if (all || f == frequency)
        mat_stamp_ac_vsource(a, b, branch_row_of(branch), amplitude, phase, run_working_matrix());
    else mat_stamp_vsource(a, b, branch_row_of(branch), 0.0, run_working_matrix());
}

// Strictly greater, so a sweep moves on: a 50 Hz source answers 50 for f = 0 and 0 for f = 50.
double CACVolt::next_frequency(double f) { return frequency > f ? frequency : 0.0; }

// ---- CACCurr ----

CACCurr::CACCurr(int a_, int b_, const PartRef& part) : a(a_), b(b_)
{
    take_ac_values(part, amplitude, frequency, phase);
    add_caps(CAP_STEP | CAP_DISCRETE | CAP_AC_SOURCE);
}

void CACCurr::load_step(double h, double t, double scale)
{
    const double amps = sine_value(amplitude, frequency, phase, t, scale);
    m_path.note(h, amps);
    stamp_current(a, b, amps, run_step_matrix());
}

int CACCurr::is_converged()
{
    m_path.check(a, b);
    return 1;
}

void CACCurr::load_ac(int all, double f)
{
    // Unlike the voltage source there is no else branch: a current source that is off is an open
    // circuit and has no row to fill.
    if (all || f == frequency) stamp_ac_current(a, b, amplitude, phase, run_working_matrix());
}

double CACCurr::next_frequency(double f) { return frequency > f ? frequency : 0.0; }
