/*
 * Solves one point of the current circuit by Newton iteration. The step stamps go once per pass
 * into the step matrix; each iteration copies that into the working matrix, adds the non-linear
 * loads and solves. Passes repeat until the discrete devices keep their state, then the point is
 * dumped if a dump is open. The matrices and counters are shared state, so one point is solved at
 * a time.
 */
#include "engine/solver/newton.h"

#include "engine/results/analysis_results.h"
#include "engine/circuit/circuit.h"
#include "engine/solver/matrix.h"
#include "engine/analysis/sim_host.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/timing_log.h"

int newton_point_iterations = 0;
int newton_point_passes = 0;
long newton_total_iterations = 0;

int newton_pass(int limit, double h, double t, double scale)
{
    circuit* c = current_circuit;
    if (!c || SimError) return 0;
    const int first = c->digital_count;
    mat_clear(c->step, first);
    DevList& steps = c->cap_list(CAP_STEP);
    for (int j = 0; j < steps.count(); j++) steps.at(j)->load_step(h, t, scale);
    DevList& nonlinear = c->cap_list(CAP_NONLINEAR);
    int i = 0;
    while (!SimError && i < limit) {
        mat_copy(c->working, c->step, first);
        double worst = 0.0;
        for (int j = 0; j < nonlinear.count(); j++) {
            double w = nonlinear.at(j)->load_nonlinear(h, t, i);
            if (w > worst) worst = w;
        }
        // An abort leaves i below limit, so newton does not report it as a missed convergence.
        if (poll_user_abort()) break;
        mat_solve(c->working, first);
        newton_point_iterations++;
        newton_total_iterations++;
        if (c->nonlinear_count == 0) break;
        if (mat_converged(worst, c->working, c->previous_iterate)) break;
        // Counts failed iterations only: with limit 10, settling at the tenth solve returns 9, and
        // 10 means it never settled.
        i++;
    }
    return i;
}

double newton_source_scale(double t, int ramp)
{
    const circuit* c = current_circuit;
    if (!ramp || !c) return 1.0;
    // With a ramp time of 4, t = 1 gives 0.25 and t = 4 gives 1.
    if (c->ramp_time > 0) return t < c->ramp_time ? t / c->ramp_time : 1.0;
    // Without a ramp time the sources still start from zero: off at the
    // initial point, full from the first step on.
    return t > 0 ? 1.0 : 0.0;
}

static int discrete_states_hold()
{
    DevList& discrete = current_circuit->cap_list(CAP_DISCRETE);
    int all = 1;
    // Every device is asked, so each one takes note of its new state.
    for (int j = 0; j < discrete.count(); j++)
        if (discrete.at(j)->is_converged() != 1) all = 0;
    return all;
}

int newton_solve(int limit, double h, double t, int ramp)
{
    return newton_solve_scaled(limit, h, t, newton_source_scale(t, ramp));
}

int newton_solve_scaled(int limit, double h, double t, double scale)
{
    if (!current_circuit) return 0;
    newton_point_iterations = 0;
    newton_point_passes = 0;
    int k;
    do {
        // The order of the tests below matters: the discrete devices are asked only after a pass
        // that ended below limit without an error.
        k = newton_pass(limit, h, t, scale);
        newton_point_passes++;
    } while (k < limit && !SimError && !discrete_states_hold());
    if (dump_is_open())
        dump_point(t, newton_point_iterations, newton_total_iterations, current_circuit->working);
    return k;
}

int newton(int limit, double h, double t, int ramp)
{
    int k = newton_solve(limit, h, t, ramp);
    if (k >= limit) sim_set_error(SIM_NO_CONVERGENCE);
    if (!SimError) store_solution_values();
    return k;
}
