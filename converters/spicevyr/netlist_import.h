// The SPICE import: reads a netlist (with its .INC files) in four passes
// and makes its circuit through an ImportSink: the subcircuits first, each
// defined as soon as its parts are made, then the circuit itself with the
// instruments its analysis statements ask for.
#pragma once

#include <string>

#include "converters/spicevyr/file_source.h"
#include "converters/spicevyr/import_sink.h"
#include "converters/spicevyr/templates.h"

namespace spice {

// What one import leaves for the next, as the program keeps it.
struct ImportState {
  double tstop = 0.1;  // the last .TRAN's end time and step
  double tstep = 1e-5;
  char print_letter = 'A';  // the label letter of .PRINT display parts
};

// Imports the first circuit of the netlist at path. templates null: the
// template file could not be read (said once; elements that need a
// template are then not taken). true when circuit parts were made.
bool import_netlist(const std::string& path, FileSource& files, const Templates* templates,
                    ImportState& state, ImportSink& sink);

}  // namespace spice
