/*
 * Connects the instruments to the solver: generator, word generator and converter outputs become
 * sources or digital levels, and instrument inputs become tiny conductances. The logic devices
 * sense their pins in the working solution, pass the levels to a sink and, where they drive
 * outputs, write the returned bits into the step matrix. Constructors reserve the branch rows that
 * the later loads stamp, so pins must be taken before rows are handed out. The breakpoint methods
 * tell the run where a time point has to fall.
 */
#include "engine/devices/instruments.h"

#include <algorithm>
#include <cmath>

#include "engine/analysis/result_sinks.h"
#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/safe_math.h"

namespace {

constexpr double kInputConductance = 1e-14;  // keeps an input on a floating node defined
constexpr double kHighVolts = 5.0;
constexpr double kThresholdVolts = 2.5;

void set_circuit_flags(int bits)
{
    if (current_circuit) current_circuit->flags |= bits;
}

// The logic devices tie their own pins to ground and are never steady.
void logic_device_setup()
{
    if (current_circuit) current_circuit->internal_ground = 1;
    request_steady_state_delay(-1.0);
}

}  // namespace

// ---- CFGen ----

CFGen::CFGen(int a_, int b_, const FgenValues& generator)
    : a(a_), b(b_), branch(take_branch_index()), gen(generator)
{
    add_caps(CAP_STEP | CAP_BREAKPOINT | CAP_AC_SOURCE);
    int bits = CIRC_FUNCTION_GENERATOR;
    if (gen.waveform == FGEN_SQUARE) bits |= CIRC_SWITCHING_SOURCE;
    else if (gen.waveform == FGEN_SINE) bits |= CIRC_SINE_SOURCE | CIRC_PERIODIC_SOURCE;
    else if (gen.waveform == FGEN_TRIANGLE) bits |= CIRC_PERIODIC_SOURCE;
    set_circuit_flags(bits);
    if (current_circuit) current_circuit->note_ac_frequency(gen.frequency);
    // A generator without a usable frequency stands still (T = 0 gives d = 0).
    T = gen.frequency > 0.0 && std::isfinite(gen.frequency) ? 1.0 / gen.frequency : 0.0;
    // Half a percent of the period, capped at 2 ns: at 1 kHz that would be 5 us, so the cap holds;
    // above 2.5 MHz the edge shrinks with the period.
    E = std::min(T * 0.01 * 0.5, 2e-9);
    W = T * gen.duty_tenths * 0.1 * 0.01;
}

double CFGen::shape(double t) const
{
    if (!(T > 0.0)) return 0.0;
    // Time since the start of the current period. Truncation goes toward zero, so this lies in
    // 0..T for t >= 0; load_step does not ask for earlier times.
    const double tau = t - T * std::trunc(t / T);
    switch (gen.waveform) {
        case FGEN_SINE: return safe_sin(2 * M_PI * gen.frequency * tau);
        // Starts at 0, peaks at W / 2, crosses 0 at T / 2, bottoms at T - W / 2 and is back at 0
        // at T. The tests on W and T keep a duty of 0 or 100 percent from dividing by zero.
        case FGEN_TRIANGLE:
            if (tau < W / 2) return W > 0 ? 2 * tau / W : 0.0;
            if (tau < T - W / 2) return T > W ? (T - 2 * tau) / (T - W) : 0.0;
            return W > 0 ? (tau - T) * 2 / W : 0.0;
        case FGEN_SQUARE:
            if (!(E > 0.0)) return 0.0;
            if (tau < E) return tau / E;
            // The falling edge, from 1 at W - E through 0 at W to -1 at W + E. It has to be tested
            // before the flat top below, whose condition also covers this range.
            if (W - E < tau && tau < W + E) return (W - tau) / E;
            if (tau < W + E) return 1.0;
            if (tau <= T - E) return -1.0;
            return (tau - T) / E;
        default: return 0.0;
    }
}

void CFGen::load_step(double, double t, double scale)
{
    // Before time zero the source rests at its offset. The scale multiplies the offset as well as
    // the waveform.
    const double v = t >= 0 ? gen.offset + gen.amplitude * shape(t) : gen.offset;
    mat_stamp_vsource(a, b, branch_row_of(branch), v * scale, run_step_matrix());
}

void CFGen::load_ac(int all, double f)
{
    // At a foreign frequency the source becomes 0 V but is still stamped, because its branch row
    // needs an equation. The exact comparison fits next_frequency, which returns gen.frequency
    // unchanged.
    if (all || f == gen.frequency)
        mat_stamp_ac_vsource(a, b, branch_row_of(branch), gen.amplitude, 0.0, run_working_matrix());
    else mat_stamp_vsource(a, b, branch_row_of(branch), 0.0, run_working_matrix());
}

double CFGen::next_breakpoint(double t)
{
    // 0 stands for no breakpoint: a stopped generator has none, and a sine falls through to the
    // same answer at the end.
    if (!(T > 0.0)) return 0.0;
    const double k = std::trunc(t / T);
    const double B = k * T;
    if (gen.waveform == FGEN_TRIANGLE) {
        if (t < B + W / 2) return B + W / 2;
        if (t < B + T - W / 2) return B + T - W / 2;
        return (k + 1) * T + W / 2;
    }
    if (gen.waveform == FGEN_SQUARE) {
        // Every corner, and a point just after the end of each edge.
        const double o = std::min(0.1 * E, 1e-9);
        // With 1 kHz and 50 percent duty, E is 2 ns and o is 0.2 ns: from t = 0 the answers are 2
        // ns, 2.2 ns, then 0.5 ms - 2 ns. The first entry later than t is returned, so the order
        // of the list matters.
        const double corners[] = {B + E,         B + E + o, B + W - E, B + W + E,
                                  B + W + E + o, B + T - E, B + T + E};
        for (double c : corners)
            if (c > t) return c;
        return B + T + 2 * E;
    }
    return 0.0;
}

// Offers the generator's frequency while f is below it, then 0.
double CFGen::next_frequency(double f) { return gen.frequency > f ? gen.frequency : 0.0; }

// ---- CScope ----

CScope::CScope(const int n[4])
{
    std::copy(n, n + 4, nodes);
    add_caps(CAP_STEP | CAP_BREAKPOINT);
}

void CScope::load_step(double, double, double)
{
    for (int n : nodes) stamp_conductance(n, -1, kInputConductance, run_step_matrix());
}

void CScope::load_ac(int, double)
{
    for (int n : nodes) stamp_admittance(n, -1, kInputConductance, 0.0, run_working_matrix());
}

double CScope::next_breakpoint(double t) { return scope_sink().scope_next_break(t); }

// ---- LogicPins ----

void LogicPins::take(const int* from, int n)
{
    count = std::min(n, 10);
    const int digital_count = current_circuit ? current_circuit->digital_count : 0;
    for (int i = 0; i < count; ++i) {
        nodes[i] = from[i];
        // Digital nodes hold the numbers below digital_count; a negative node counts as analog.
        digital[i] = from[i] >= 0 && from[i] < digital_count ? 1 : 0;
    }
}

int LogicPins::level(int i) const
{
    return CDevice::solution_at(nodes[i], run_working_matrix()) > kThresholdVolts ? 1 : 0;
}

void LogicPins::load_input(int i, Matrix* m) const
{
    if (!digital[i]) CDevice::stamp_conductance(nodes[i], -1, kInputConductance, m);
}

void LogicPins::drive(int i, int high, int branch, Matrix* m) const
{
    const double v = high ? kHighVolts : 0.0;
    if (digital[i]) {
        // Digital rows are not solved: their value is the right-hand side.
        if (m && !SimError && nodes[i] < m->n) {
            // A complex matrix stores real and imaginary parts in pairs, so node 3 has its value
            // at b[6] and b[7].
            if (m->real) m->b[nodes[i]] = v;
            else m->b[2 * nodes[i]] = v, m->b[2 * nodes[i] + 1] = 0.0;
        }
        return;
    }
    // A pin without a branch row, such as an output at a negative node, is left undriven.
    if (branch >= 0) mat_stamp_vsource(nodes[i], -1, branch_row_of(branch), v, m);
}

// ---- CWGen ----

CWGen::CWGen(const int n[10])
{
    pins.take(n, 10);
    add_caps(CAP_STEP | CAP_BREAKPOINT | CAP_AC_SOURCE);
    set_circuit_flags(CIRC_WORD_GENERATOR);
    logic_device_setup();
    wordgen_sink().wordgen_reset();
    // Data outputs 0..7 and the clock (8) on analog nodes need a source each.
    for (int i = 0; i < 9; ++i)
        if (!pins.digital[i] && pins.nodes[i] >= 0) branches[i] = take_branch_index();
}

void CWGen::load_step(double, double t, double)
{
    Matrix* m = run_step_matrix();
    // The trigger comes from the working solution, while the outputs below go into the step
    // matrix.
    const int trigger = pins.level(9);
    pins.load_input(9, m);
    const int bits = wordgen_sink().wordgen_advance(t, trigger);
    // Bit i belongs to pin i, with the clock in bit 8: 0x101 sets output 0 and the clock high.
    for (int i = 0; i < 9; ++i) pins.drive(i, (bits >> i) & 1, branches[i], m);
}

void CWGen::load_ac(int, double) {}

double CWGen::next_breakpoint(double t) { return wordgen_sink().wordgen_next_break(t); }

double CWGen::next_frequency(double) { return 0.0; }

// ---- CLogic ----

CLogic::CLogic(const int n[9])
{
    pins.take(n, 9);
    add_caps(CAP_STEP | CAP_ACCEPT);
    logic_device_setup();
    logic_sink().logic_run_start();
}

void CLogic::load_step(double, double, double)
{
    Matrix* m = run_step_matrix();
    pins.load_input(8, m);  // the clock input first
    for (int i = 0; i < 8; ++i) pins.load_input(i, m);
}

void CLogic::load_ac(int, double) {}

void CLogic::accept_point(double t, double)
{
    int inputs = 0;
    // Input 0 is the lowest bit, so inputs 0 and 2 high give 5. Sampling here instead of in
    // load_step keeps repeated passes of a step out of the record.
    for (int i = 0; i < 8; ++i) inputs |= pins.level(i) << i;
    logic_sink().logic_add_sample(t, inputs, pins.level(8));
}

// ---- CTruth ----

CTruth::CTruth(const int n[9])
{
    pins.take(n, 9);
    add_caps(CAP_STEP | CAP_BREAKPOINT | CAP_AC_SOURCE);
    logic_device_setup();
    converter_sink().converter_reset();
    for (int i = 0; i < 8; ++i)
        if (!pins.digital[i] && pins.nodes[i] >= 0) branches[i] = take_branch_index();
}

void CTruth::load_step(double, double t, double)
{
    Matrix* m = run_step_matrix();
    // The sensed output is read before this step's row is driven, so it answers to what the
    // working solution already holds.
    const int level = pins.level(8);
    pins.load_input(8, m);
    const int bits = converter_sink().converter_advance(t, level);
    for (int i = 0; i < 8; ++i) pins.drive(i, (bits >> i) & 1, branches[i], m);
}

void CTruth::load_ac(int, double) {}

double CTruth::next_breakpoint(double t) { return converter_sink().converter_next_break(t); }

double CTruth::next_frequency(double) { return 0.0; }
