#include "engine/analysis/transient.h"

#include <algorithm>
#include <cmath>

#include "engine/results/analysis_results.h"
#include "engine/circuit/circuit.h"
#include "engine/devices/companion.h"
#include "engine/solver/matrix.h"
#include "engine/solver/newton.h"
#include "engine/analysis/run.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/sim_alloc.h"
#include "engine/analysis/sim_host.h"
#include "engine/analysis/timing_log.h"
#include "gprim/core/internal_error.h"
#include "messages/wvyr_msg.h"

namespace {

constexpr double kRedrawInterval = 100.0;  // centiseconds
constexpr double kStretch = 0.01;  // of a step before a breakpoint
constexpr double kStepFloor = 1e5;  // hmax / smallest step of the ladder

// Steps by backward Euler after a change of the circuit. One such step
// leaves tau / h of a fast transient (1e-3 of a 10 ns transient at a 10 us
// step), which the trapezoidal rule would carry on undamped; two leave its
// square.
constexpr int kDampingSteps = 2;
int damping_steps = 0;
// The next step is one in which the circuit changes: the run's first step,
// when the sources jump to their values in it.
bool change_pending = false;

// The per-node RMS of the previous span (steady-state test).
double* rms_history = nullptr;
int rms_count = 0;

int steady_check() { return sim_host().settings.steady_state_check; }

void accept_all(double t, double h)
{
    DevList& l = current_circuit->cap_list(CAP_ACCEPT);
    for (int i = 0; i < l.count() && !SimError; i++) l.at(i)->accept_point(t, h);
}

void save_states()
{
    DevList& l = current_circuit->cap_list(CAP_INTEGRATES);
    for (int i = 0; i < l.count(); i++) l.at(i)->save_state();
}

void restore_states()
{
    DevList& l = current_circuit->cap_list(CAP_INTEGRATES);
    for (int i = 0; i < l.count(); i++) l.at(i)->restore_state();
}

// Instruments and meters are redrawn once a second while the run goes on.
void redraw_when_due()
{
    circuit* c = current_circuit;
    double now = sim_host().tick_cs();
    if (now - c->last_redraw > kRedrawInterval) {
        c->last_redraw = now;
        scope_sink().scope_redraw();
        refresh_meters();
    }
}

// The simulated time never runs ahead of the wall clock.
void pace_to(double t)
{
    const double due = current_circuit->start_time + 100.0 * t;
    if (due > sim_host().tick_cs()) poll_user_abort_until(due);
}

// The first point of a transient, after its initial DC solution.
void first_point()
{
    circuit* c = current_circuit;
    scope_sink().scope_redraw();
    results_set_multi_frequency(c->lowest_ac_frequency != c->highest_ac_frequency);
    if (SimError) return;
    accept_all(0.0, 0.0);
    results_first_point();
}

int multi_frequency()
{
    return current_circuit->lowest_ac_frequency != current_circuit->highest_ac_frequency;
}

void start_stepping()
{
    timing_mark_setup();
    sim_host().set_status(STATUS_TEXT, 0);
    sim_host().show_sim_time(0.0);
}

}  // namespace

double next_breakpoint_all(double t)
{
    double result = pending_breakpoint > t ? pending_breakpoint : 0.0;
    circuit* c = current_circuit;
    if (!c) return result;
    auto take = [&](double b) {
        if (b > t && (result == 0.0 || b < result)) result = b;
    };
    DevList& moving = c->cap_list(CAP_BREAKPOINT);
    for (int i = 0; i < moving.count(); i++) take(moving.at(i)->next_breakpoint(t));
    DevList& fixed = c->cap_list(CAP_FIXED_BREAK);
    for (int i = 0; i < fixed.count(); i++) take(fixed.at(i)->break_time);
    return result;
}

double default_span(double f, int run_flags)
{
    if (f > 0.0 && std::isfinite(f))
        return 1.0 / f;  // a negative frequency would step time backwards
    double span;
    const double wf = wordgen_sink().wordgen_frequency();
    if (current_circuit && (current_circuit->flags & CIRC_WORD_GENERATOR) && wf > 0)
        span = 16.0 / wf;
    else if ((run_flags & RUN_LOGIC) && !(run_flags & RUN_SCOPE))
        span = logic_sink().logic_screen_time();
    else span = scope_sink().scope_screen_time();
    // A span of no length would never advance the run: take the cap.
    if (!(span > 0.0) || span > 1.0) span = 1.0;
    return span;
}

int steady_state_reached(double t, int n)
{
    const double delay = request_steady_state_delay(0.0);
    if (multi_frequency() || delay < 0) return 0;
    double worst = 0.0;
    for (int i = 0; i < n && i < rms_count && !SimError; i++) {
        double r;
        if (!results_node_rms(i, &r)) continue;
        worst = rel_change(rms_history[i], r, worst);
        rms_history[i] = r;
    }
    return worst < STEADY_STATE_CHANGE && t > delay ? 1 : 0;
}

int end_of_span(double t)
{
    scope_sink().scope_redraw();
    if (!steady_check()) return 1;
    return steady_state_reached(t, results_node_count());
}

namespace {

// Solves the step from t0 to t by the companions' rule, with the retry
// ladder: quarter steps down to hmax / 1e5, then one try with the large
// limit, then error 9. t and h end as the step that was taken; returns the
// Newton index of the last pass.
int solve_step(double t0, double& t, double& h, int ramp, double hmax, StepRule rule)
{
    circuit* c = current_circuit;
    const int n = c->dimension();
    companion_step_rule = rule;
    int limit = NEWTON_STEP_LIMIT;
    int k = 0;
    while (!SimError) {
        h = t - t0;
        k = newton_solve(limit, h, t, ramp);
        if (SimError || k < limit) break;
        if (limit == NEWTON_LARGE_LIMIT) {
            sim_set_error(SIM_STEP_TOO_SMALL);
            break;
        }
        if (h * kStepFloor >= hmax) h /= 4;
        else limit = NEWTON_LARGE_LIMIT;
        t = t0 + h;
        vec_copy(c->working->x, c->saved_solution, n);
        restore_states();
    }
    return k;
}

// The circuit changed within the step just solved: a discrete state changed
// (the Newton pass was repeated), or a device set a breakpoint before the
// one it had (an op-amp stage entering or leaving its limit).
bool changed_within_step(double t, int k, double bp_before)
{
    const double bp = next_breakpoint_all(t);
    return newton_point_iterations > k + 1 || (bp > t && (bp_before == 0.0 || bp < bp_before));
}

// A run from zero switches its sources on at the first step: they jump
// there unless every one of them is 0 at t = 0 (a sine of phase 0 rises
// smoothly). The sources at full value at t = 0 are stamped into the step
// matrix, which the first step stamps afresh.
bool sources_jump_at_start(int ramp, double first_step)
{
    circuit* c = current_circuit;
    if (!ramp || newton_source_scale(first_step, ramp) == 0.0 || SimError) return false;
    const int first = c->digital_count;
    mat_clear(c->step, first);
    DevList& steps = c->cap_list(CAP_STEP);
    for (int j = 0; j < steps.count(); j++) steps.at(j)->load_step(-1.0, 0.0, 1.0);
    for (int i = first; i < c->step->n; i++)
        if (c->step->b[i] != 0.0) return true;
    return false;
}

}  // namespace

int advance_integrating(double end, double& t, int ramp, double hmax, double& h)
{
    circuit* c = current_circuit;
    const int n = c->dimension();
    while (!SimError) {
        const double device_bp = next_breakpoint_all(t);
        const double bp = device_bp == 0.0 || device_bp > end ? end : device_bp;
        const double t0 = t, h_saved = h;
        t = std::min(t + h, bp);
        // A step that would end just short of a breakpoint is stretched onto it.
        if (t + kStretch * h_saved > bp) t = bp;
        vec_copy(c->saved_solution, c->working->x, n);
        save_states();
        // The trapezoidal rule carries a step change of the circuit on as an
        // undamped alternation from point to point. A step that ends on a
        // breakpoint (the change takes effect in it) and the steps right
        // after a change take backward Euler, each of which damps the
        // change's fast transients by tau / h; then the trapezoidal rule
        // resumes.
        const bool change_step = change_pending || t == device_bp;
        const StepRule rule =
            change_step || damping_steps > 0 ? StepRule::backward_euler : StepRule::trapezoidal;
        const int k = solve_step(t0, t, h, ramp, hmax, rule);
        if (SimError) break;
        change_pending = false;
        if (change_step || changed_within_step(t, k, device_bp)) damping_steps = kDampingSteps;
        else if (damping_steps > 0) damping_steps--;
        sim_host().show_sim_time(t);
        store_solution_values();
        if (t == end) {
            accept_all(t, h);
            results_end_span(h);
            h = h_saved;
            return end_of_span(t);
        }
        accept_all(t, h);
        if (results_add_point(h) && !steady_check()) return 1;
        redraw_when_due();
        pace_to(t);
        if (c->nonlinear_count > 0 && k < 6) h = std::min(hmax, 2 * h);
        h = std::max(h_saved, h);  // a reduction lasts for one step only
    }
    return 1;
}

void transient_integrating(int type, int run_flags)
{
    circuit* c = current_circuit;
    const SimSettings& s = sim_host().settings;
    pending_breakpoint = -1.0;
    double t = 0.0;
    // The initial DC solution; type 1 scales every source to 0 for zero
    // initial conditions.
    newton(NEWTON_DC_LIMIT, -1.0, 0.0, type);
    if (SimError) return;
    first_point();
    const double span = default_span(c->lowest_ac_frequency, run_flags);
    double h0;
    if (s.steady_state_check)
        h0 = default_span(c->highest_ac_frequency, run_flags) /
             (s.time_points > 0 ? s.time_points : 100);
    else h0 = scope_sink().scope_time_step(span);
    if (!(h0 > 0.0)) h0 = span / 100;
    if (c->largest_step != 0.0 && c->largest_step < h0) h0 = c->largest_step;
    const double hmax = h0;
    double h = h0;
    change_pending = sources_jump_at_start(type, h0);
    damping_steps = 0;
    start_stepping();
    if (SimError) return;
    int done = advance_integrating(span, t, type, hmax, h);
    if (multi_frequency()) {
        // No common period: the run goes on until it is stopped.
        while (!SimError) advance_integrating(t + span, t, 0, hmax, h);
    } else if (s.steady_state_check) {
        while (!SimError && !done) done = advance_integrating(t + span, t, 0, hmax, h);
        if (!SimError) results_play_steady_state();
    }
}

int advance_quasi_static(double end, double& t, double step)
{
    circuit* c = current_circuit;
    while (!SimError) {
        double bp = next_breakpoint_all(t);
        if (bp == 0.0 || bp > end) bp = end;
        const double t0 = t;
        t = std::min(t + step, bp);
        if (c->start_time + 100.0 * t > sim_host().tick_cs()) {
            // Ahead of the wall clock: go only to the next tenth of a second.
            t = std::min((std::floor(10 * t0) + 1) * 0.1, t);
            pace_to(t);
        }
        const double h = t - t0;
        newton(NEWTON_DC_LIMIT, h, t, 0);  // every point is a full DC solution
        if (SimError) return 1;
        sim_host().show_sim_time(t);
        if (t == end) {
            accept_all(t, h);
            results_end_span(h);
            return end_of_span(t);
        }
        accept_all(t, h);
        if (results_add_point(h) && !steady_check()) return 1;
        redraw_when_due();
    }
    return 1;
}

void transient_quasi_static(int run_flags)
{
    circuit* c = current_circuit;
    pending_breakpoint = -1.0;
    double t = 0.0;
    newton(NEWTON_DC_LIMIT, -1.0, 0.0, 0);
    if (SimError) return;
    first_point();
    auto span_and_step = [&](double& span, double& step) {
        span = default_span(c->lowest_ac_frequency, run_flags);
        step = span;
        if (c->largest_step != 0.0 && c->largest_step < step) step = c->largest_step;
    };
    double span, step;
    span_and_step(span, step);
    start_stepping();
    if (SimError) return;
    int done = advance_quasi_static(span, t, step);
    if (multi_frequency()) {
        while (!SimError) advance_quasi_static(t + span, t, step);
    } else if (steady_check()) {
        while (!SimError && !done) {
            span_and_step(span, step);
            done = advance_quasi_static(t + span, t, step);
        }
        if (!SimError) results_play_steady_state();
    }
}

void run_transient(int run_flags)
{
    circuit* c = current_circuit;
    if (!c) return;
    SimHost& host = sim_host();
    c->start_time = c->last_redraw = host.tick_cs();
    if (!results_exist()) internal_error("result store", "trans", __LINE__);
    results_use_phasors(0);
    const int n = c->dimension();
    c->working = mat_create(n, 0);
    c->previous_iterate = vec_create(n);
    vec_zero(c->previous_iterate, n);
    c->step = mat_create(n, 0);
    c->saved_solution = vec_create(n);
    rms_count = results_node_count();
    rms_history = static_cast<double*>(sim_alloc(
        sizeof(double) * static_cast<std::size_t>(rms_count > 0 ? rms_count : 1), "lastRmsV"));
    if (rms_history)
        for (int i = 0; i < rms_count; i++) rms_history[i] = 1e-12;
    if (!SimError) {
        const int type = host.settings.analysis_type;
        if (type == 1 || c->reactive_count > 0 || (c->flags & CIRC_PERIODIC_SOURCE))
            transient_integrating(type, run_flags);
        else transient_quasi_static(run_flags);
    }
    companion_step_rule = StepRule::trapezoidal;
    if (!SimError)
        host.set_status(STATUS_TEXT,
                        host.settings.steady_state_check ? MSG_ANALYSIS_DONE : MSG_TRANSIENT_DONE);
    sim_free(rms_history);
    rms_history = nullptr;
    rms_count = 0;
    vec_free(c->saved_solution);
    c->saved_solution = nullptr;
    vec_free(c->previous_iterate);
    c->previous_iterate = nullptr;
    mat_free(c->working);
    c->working = nullptr;
    mat_free(c->step);
    c->step = nullptr;
}
