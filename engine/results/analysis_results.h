// What the analyses hand the result store and read back from it: the current
// node values, the switch between phasor and time-point results, the time
// points of a span, the AC solutions and the steady-state measures.
#pragma once

// 1 when a result store exists for the run.
int results_exist();
// The store's node count (the ground node included when there is one).
int results_node_count();
// 1: phasor results (DC values plus AC solutions); 0: time points.
void results_use_phasors(int on);
int results_use_phasors();
void results_zero_values();
// The working solution of the current circuit becomes the current node
// values: the circuit's node rows; the ground node (when the store has one)
// is 0.
void store_solution_values();
void results_set_ac_range(double lowest, double highest);
void results_set_multi_frequency(int on);
// Time points: the first point, a further point reached with step h (1 when
// the oscilloscope's sweep ended) and the end of a span.
void results_first_point();
int results_add_point(double h);
void results_end_span(double h);
// The RMS of a node over the last span; 0 when the store has no value for it.
int results_node_rms(int node, double* rms);
// The transient reached steady state: play the stored span back.
void results_play_steady_state();
// Puts the current circuit's complex working solution at the head of the
// phasor list as the solution for frequency f.
void store_ac_solution(double f);
// Frees the store (a failed or aborted run).
void results_free();
