// The AC analyses: the frequency sweep of the Bode plotter, linearised at the
// DC operating point, and the AC steady state, which solves a linear circuit
// once per source frequency instead of stepping through time.
#pragma once

// 1 while the sweep runs.
extern int ac_sweep_running;

void ac_frequency_sweep();
void ac_steady_state();
// One complex solution at frequency f around the DC solution dc (the
// circuit's dimension); all = 1: every source at f, 0: only sources of f.
void ac_solve(const double* dc, double f, int all);
// The smallest source frequency above f (stored back into f); 0 for none.
double next_frequency_all(double& f);
