/*
 * Solves the circuit with complex values at single frequencies. Both analyses first take the DC
 * operating point, then create a working matrix, call ac_solve once per frequency and free
 * everything at the end. They differ in where the frequencies come from, the circuit's sources or
 * the Bode plotter, and in where the solutions go. SimError is shared by all steps: once set, no
 * further solving takes place, but the cleanup still runs.
 */
#include "engine/analysis/ac_analysis.h"

#include "engine/results/analysis_results.h"
#include "engine/circuit/circuit.h"
#include "engine/analysis/dc_point.h"
#include "engine/solver/matrix.h"
#include "engine/analysis/run.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "engine/analysis/timing_log.h"
#include "gprim/core/internal_error.h"
#include "messages/wvyr_msg.h"

int ac_sweep_running = 0;

namespace {

// A zeroed vector of the circuit's dimension holding the DC operating point.
double* dc_solution()
{
    // The caller frees the vector. It is zeroed first because dc_operating_point leaves it
    // untouched after an error.
    const int n = current_circuit->dimension();
    double* r = vec_create(n);
    vec_zero(r, n);
    if (!SimError) dc_operating_point(r);
    return r;
}
}  // namespace

void ac_solve(const double* dc, double f, int all)
{
    circuit* c = current_circuit;
    if (SimError || !c || !c->working) return;
    Matrix* w = c->working;
    // x holds the previous frequency's solution, so matrix and DC values are set anew on every
    // call, before the devices load.
    mat_clear(w, c->digital_count);
    // Non-linear devices linearise around the DC point in their AC loads.
    vec_real_to_complex(w->x, dc, w->n);
    for (int i = 0; i < c->all.count(); i++) c->all.at(i)->load_ac(all, f);
    if (!SimError) mat_solve_complex(w);
}

double next_frequency_all(double& f)
{
    double result = 0.0;
    if (current_circuit) {
        DevList& sources = current_circuit->cap_list(CAP_AC_SOURCE);
        for (int i = 0; i < sources.count(); i++) {
            double b = sources.at(i)->next_frequency(f);
            // The first value is taken as it comes, later ones only when positive and smaller:
            // with answers 0, 1000 and 60 the result goes 0, 1000, 60.
            if (result == 0.0 || (b > 0.0 && b < result)) result = b;
        }
    }
    f = result;
    return result;
}

void ac_steady_state()
{
    circuit* c = current_circuit;
    if (!c) return;
    double* r = dc_solution();
    timing_mark_setup();
    sim_host().set_status(STATUS_TEXT, MSG_AC_STEADY_STATE);
    if (!SimError) {
        if (!results_exist()) internal_error("result store", "trans", __LINE__);
        results_use_phasors(1);
        // dc_operating_point has freed its own working matrix and set the pointer to null, so this
        // one must be created after it.
        c->working = mat_create(c->dimension(), 1);
    }
    // Sources are superposed frequency by frequency: each solution holds
    // only the sources of its own frequency.
    double f = 0.0;
    // Starting from 0, each call moves f up to the next source frequency; 0 means none is left and
    // ends the loop.
    while (!SimError && next_frequency_all(f) != 0.0) {
        ac_solve(r, f, 0);
        if (!SimError) store_ac_solution(f);
    }
    if (!SimError) {
        refresh_meters();
        scope_sink().scope_redraw();
    }
    // The pointer is cleared with the free because ac_solve takes a non-null working matrix as
    // ready for use.
    mat_free(c->working);
    c->working = nullptr;
    vec_free(r);
}

void ac_frequency_sweep()
{
    circuit* c = current_circuit;
    if (!c) return;
    SimHost& host = sim_host();
    double* r = dc_solution();
    if (!results_exist()) internal_error("result store", "trans", __LINE__);
    // Read after the DC run, which switches phasors off, and put back once the sweep is over.
    const int was_phasors = results_use_phasors();
    timing_mark_setup();
    host.set_status(STATUS_TEXT, 0);
    if (!SimError && !bode_sink().bode_alloc_series()) sim_set_error(SIM_NO_MEMORY);
    double f = -1.0;  // below 0: the sweep never started
    if (!SimError) {
        ac_sweep_running = 1;
        results_use_phasors(1);
        c->working = mat_create(c->dimension(), 1);
        // From here f is no longer the -1 that marks a sweep that never started, unless the
        // plotter itself gives a negative value.
        f = bode_sink().bode_first_frequency();
    }
    while (!SimError && f > 0) {
        host.show_sim_frequency(f);
        if (poll_user_abort()) break;
        // Every source takes part at each frequency (all = 1), unlike in the steady state.
        ac_solve(r, f, 1);
        if (!SimError &&
            !bode_sink().bode_add_point(results_node_count(), c->node_count, c->working->x))
            sim_set_error(SIM_NO_MEMORY);
        // The plotter sets the steps; a frequency of 0 or below ends the sweep.
        if (!SimError) f = bode_sink().bode_next_frequency();
    }
    if (!SimError) host.set_status_value(MSG_SWEEP_DONE);
    if (results_exist()) {
        // The plot keeps only a sweep that ran to its end.
        if (SimError || f < 0) bode_sink().bode_free_series();
        results_use_phasors(was_phasors);
    }
    mat_free(c->working);
    c->working = nullptr;
    ac_sweep_running = 0;
    // Redrawn after the series may have been freed, so the plot shows what is left.
    bode_sink().bode_redraw();
    vec_free(r);
}
