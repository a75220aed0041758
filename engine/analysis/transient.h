// Transient analysis: the integrating transient with step control, its retry
// ladder and breakpoints, the quasi-static transient of circuits without
// energy storage, pacing to the wall clock and the steady-state test.
#pragma once

// The transient of a run (the result store must exist).
void run_transient(int run_flags);

void transient_integrating(int type, int run_flags);
// Steps from t towards end; 1 when finished (steady state, or the
// oscilloscope's sweep ended without the steady-state check), 0 at a span end
// that is not steady. t and h carry on from call to call.
int advance_integrating(double end, double& t, int ramp, double hmax, double& h);
void transient_quasi_static(int run_flags);
int advance_quasi_static(double end, double& t, double step);

// The next breakpoint after t of the pending breakpoint and every device; 0
// for none.
double next_breakpoint_all(double t);
// The length of a span for the AC frequency f (0: from the instruments).
double default_span(double f, int run_flags);
int end_of_span(double t);
int steady_state_reached(double t, int n);

// Limit of the steady-state test: the largest relative change of any node's
// RMS between two spans.
constexpr double STEADY_STATE_CHANGE = 1e-6;
