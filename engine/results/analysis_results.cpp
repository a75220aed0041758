/*
 * Gives the analyses a plain function interface to the current result store and copies solutions
 * from the circuit's working matrix into it. The calls tolerate a missing store, and those that
 * record solutions or points also do nothing once a simulation error is set, so a failed solve
 * does not reach the results. Time solutions go into the store's value array, AC solutions into a
 * separate polar record for each call.
 */
#include "engine/results/analysis_results.h"

#include <cmath>

#include "engine/circuit/circuit.h"
#include "engine/solver/matrix.h"
#include "engine/results/results.h"
#include "engine/circuit/run_state.h"

namespace {
// Node values the solution holds for the store: the circuit's node rows. A
// circuit without ground has no ground slot in the store; with ground the
// store's last value is ground.
int solved_nodes()
{
    // The smaller count bounds the copies, so neither the solution nor the store is overrun. With
    // 4 solved nodes and 5 stored ones it is 4; with either object missing it is 0.
    const int n = current_results ? current_results->node_count : 0;
    const int m = current_circuit ? current_circuit->node_count : 0;
    return m < n ? m : n;
}
}  // namespace

int results_exist() { return current_results ? 1 : 0; }

int results_node_count() { return current_results ? current_results->node_count : 0; }

void results_use_phasors(int on)
{
    if (current_results) current_results->set_phasor_results(on);
}

int results_use_phasors() { return current_results ? current_results->phasor_results : 0; }

void results_zero_values()
{
    if (!current_results || !current_results->values) return;
    for (int i = 0; i < current_results->node_count; i++) current_results->values[i] = 0.0;
}

void store_solution_values()
{
    result* r = current_results;
    const circuit* c = current_circuit;
    if (SimError || !r || !r->values || !c || !c->working) return;
    const int m = solved_nodes();
    for (int i = 0; i < m; i++) r->values[i] = c->working->x[i];
    // Slots beyond the solved nodes, such as ground, are cleared so they do not keep an older
    // value.
    for (int i = m; i < r->node_count; i++) r->values[i] = 0.0;
}

void results_set_ac_range(double lowest, double highest)
{
    if (!current_results) return;
    current_results->lowest_ac_frequency = lowest;
    current_results->highest_ac_frequency = highest;
}

void results_set_multi_frequency(int on)
{
    if (current_results) current_results->multi_frequency = on;
}

void results_first_point()
{
    if (current_results && !SimError) current_results->first_point();
}

int results_add_point(double h)
{
    // A 0 also comes back when there is no store or an error is set.
    return current_results && !SimError ? current_results->add_point(h) : 0;
}

void results_end_span(double h)
{
    if (current_results && !SimError) current_results->end_span(h);
}

int results_node_rms(int node, double* rms)
{
    *rms = 0.0;
    if (!current_results) return 0;
    int have = 1;
    // The node's mean square can be unavailable; the call then clears have, and the caller gets 0
    // with *rms left at 0.
    double ms = current_results->node_mean_square(node, &have);
    if (!have) return 0;
    *rms = std::sqrt(ms > 0 ? ms : 0.0);
    return 1;
}

void results_play_steady_state()
{
    if (!current_results) return;
    // Set before play(), so that the flag is already in place while it runs.
    current_results->playback = 1;
    current_results->play();
}

void store_ac_solution(double f)
{
    result* r = current_results;
    const circuit* c = current_circuit;
    if (SimError || !r || !c || !c->working) return;
    // Requested after the checks above, so a failed solution leaves no empty record for f behind.
    ACResults* ac = r->add_ac_results(f);
    if (!ac) return;
    // Zeroed by the store: the ground node (and any slot the circuit does
    // not solve) stays 0 + 0j.
    vec_complex_to_polar(ac->polar, c->working->x, solved_nodes());
}

void results_free() { free_results(); }
