// The headless simulation driver's own part: where the program's data is
// found, the text the simdrive tool prints for a run and its exit status.
#pragma once
#include <string>

#include "app/simulate/headless_run.h"

// The exit status of simdrive.
enum DriveExit : int {
  DRIVE_EXIT_OK = 0,
  DRIVE_EXIT_UNREADABLE = 1,  // the circuit or a data file cannot be read
  DRIVE_EXIT_USAGE = 2,  // a bad option or probe
  DRIVE_EXIT_RUN_ERROR = 3,  // the run stopped by an error
  DRIVE_EXIT_NOTHING = 4,  // nothing watched the circuit: nothing was computed
};

// The build's data folder beside a program in tools/<name>/ (VYR_DATA first).
std::string simdrive_default_data_dir(const char* argv0);

// Runs from now on read their meter parts through the multimeter module.
void simdrive_use_instruments();

// With --scope: attaches the program's oscilloscope to the first two
// probes of the workspace (channels A and B, DC coupled, automatic
// trigger) and hands it the run's time points.
void simdrive_attach_scope(Area* workspace, DriveOptions* options);
// With --bode: the program's Bode plotter answers the sweep (logarithmic,
// from F1 to F2 in N points as its settings hold them).
void simdrive_attach_bode(DriveOptions* options);
// After the run: the sweep and the response are the plotter's points of
// its logarithmic series, between the first probe and the second.
void simdrive_take_bode(DriveResult* result, const DriveOptions& options);
// What the oscilloscope's channels hold: "scope time A B" and a line per
// every `every`-th sample.
std::string simdrive_scope_report(int every = 1);

// The summary of the run: which analysis ran and how it ended (one line
// per analysis: a sweep, then the DC point, AC steady state or transient).
std::string simdrive_summary(const DriveResult& result, const DriveOptions& options);

// The result as text: the summary, the messages shown, the probes' nodes,
// the operating point, meters and states, then the waveform (every
// `every`-th point), the phasors and the sweep.
std::string simdrive_report(const DriveResult& result, const DriveOptions& options, int every = 1);

// The exit status for a result (a load failure included).
int simdrive_exit_status(const DriveResult& result);
