// Debug aids of a run, switched by options: the timing log (option "Time",
// labelled by "Timelabel") and the iteration dump (option "Dump", titled by
// "Dumptitle").
#pragma once
#include "engine/solver/matrix.h"

// Opens the timing log for appending; 0 when it could not be opened. An empty
// or null path closes it.
int timing_log_open(const char* path);
void timing_log_close();
// At most 39 characters are kept.
void timing_set_label(const char* label);
// The clock of a run cycle starts; the analysis marks the end of its set-up.
void timing_start();
void timing_mark_setup();
// Writes "setup ... execution ... total ... label" when the log is open.
void timing_report();

// Opens the iteration dump (mode "w"); 0 when it could not be opened. An
// empty or null path closes it.
int dump_open(const char* path);
void dump_close();
int dump_is_open();
// At most 39 characters are kept.
void dump_set_title(const char* title);
// One line for a solved point: time, iterations of the point, running total,
// and the oscilloscope inputs' node values of the working solution.
void dump_point(double t, int iterations, long total, const Matrix* working);
