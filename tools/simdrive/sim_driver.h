// The headless simulation driver's own part: where the program's data is
// found, and the text the simdrive tool prints for a run.
#pragma once
#include <string>

#include "app/simulate/headless_run.h"

// The build's data folder beside a program in tools/<name>/ (VYR_DATA first).
std::string simdrive_default_data_dir(const char* argv0);

// The result as text: the run line, the operating point, meters, states,
// then the waveform (every `every`-th point) or phasors or sweep.
std::string simdrive_report(const DriveResult& result, const DriveOptions& options, int every = 1);
