// The Newton loop of every analysis: one pass stamps the step matrix once and
// iterates copies of it with the non-linear loads until the solution settles;
// passes repeat while a device with a discrete state changes it.
#pragma once

// Iteration limits.
constexpr int NEWTON_DC_LIMIT = 2000;  // a DC solution
constexpr int NEWTON_STEP_LIMIT = 10;  // a transient step
constexpr int NEWTON_LARGE_LIMIT = 100;  // the last retry of a step

// One pass: the iteration index at which it stopped (limit: never converged).
int newton_pass(int limit, double h, double t, double scale);
// Passes until every discrete state holds; writes the iteration dump line.
// ramp scales the sources by t / ramp time while t is below the ramp time.
int newton_solve(int limit, double h, double t, int ramp);
// The same with the sources scaled by scale.
int newton_solve_scaled(int limit, double h, double t, double scale);
// newton_solve; k >= limit is error 10; a solution becomes the result store's
// current node values.
int newton(int limit, double h, double t, int ramp);

// The source scale of a point at t (1 outside the ramp).
double newton_source_scale(double t, int ramp);

// Iterations and passes of the point being solved, iterations of the run
// so far.
extern int newton_point_iterations;
extern int newton_point_passes;
extern long newton_total_iterations;
