/*
 * Finds the circuit's DC operating point by a Newton run on working storage that exists only for
 * the call. The matrices and the previous iterate hang on the circuit, where newton finds them,
 * and are released on success and failure alike.
 */
#include "engine/analysis/dc_point.h"

#include "engine/results/analysis_results.h"
#include "engine/circuit/circuit.h"
#include "engine/solver/matrix.h"
#include "engine/solver/newton.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "messages/wvyr_msg.h"

namespace {}

void dc_operating_point(double* solution)
{
    circuit* c = current_circuit;
    if (!c) return;
    sim_host().set_status(STATUS_TEXT, MSG_DC_POINT);
    results_use_phasors(0);
    const int n = c->dimension();
    c->working = mat_create(n, 0);
    c->previous_iterate = vec_create(n);
    c->step = mat_create(n, 0);
    if (c->previous_iterate) vec_zero(c->previous_iterate, n);
    if (!SimError) newton(NEWTON_DC_LIMIT, -1.0, -1.0, 0);
    // Copied before the working matrix is freed; after an error the caller's vector keeps its old
    // content.
    if (solution && !SimError) vec_copy(solution, c->working->x, n);
    mat_free(c->working);
    c->working = nullptr;
    vec_free(c->previous_iterate);
    c->previous_iterate = nullptr;
    mat_free(c->step);
    c->step = nullptr;
}
