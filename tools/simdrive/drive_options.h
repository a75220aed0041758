// The simdrive command line: its options read into the run's options and
// the report's, each value checked against the range it must lie in.
#pragma once
#include <string>

#include "app/simulate/headless_run.h"

struct DriveCommand {
  DriveOptions run;
  std::string file;  // the circuit file
  std::string data_dir;  // the program's data folder ("" : the default)
  int every = 1;  // print every n-th time point
  std::string csv;  // --csv: where the oscilloscope's channels go ("" : nowhere)
  bool help = false;  // --help: print the usage and end
  std::string spice_out;  // --spice-out: write the circuit as a SPICE netlist there, no run
  int pcb_format = -1;  // --pcb: the PCB netlist's format (its index in the format list)
  std::string pcb_file;  // --pcb: where the PCB netlist goes ("" : no export)
};

// Reads argv[1..argc-1] into *command. 1 when every option and value is
// good, else 0 with *why saying which is not and why (one line).
int parse_drive_command(int argc, const char* const* argv, DriveCommand* command, std::string* why);

// The text --help prints.
const char* drive_usage();
