// The library's command: asks for the netlist and the layout, checks that
// the netlist imports before the open circuit is closed, then imports it
// into the main circuit and shows the messages.
#pragma once

#include <string>
#include <vector>

#include "converters/spicevyr/layout.h"
#include "ext/include/vyrext.h"

namespace spice {

// Imports path into the main circuit with the layout settings. Nothing is
// changed unless the netlist imports; clear closes the open circuit first
// (false: the user kept it). true when the circuit was made.
bool import_into_circuit(const std::string& path, const LayoutSettings& settings, unsigned seed,
                         bool (*clear)(const std::string& title));

}  // namespace spice

// For the driver and batch use: imports path with the automatic layout
// into the (empty) main circuit, without dialogs. The messages go to
// message one by one; 1 when the circuit was made.
extern "C" VYR_EXPORT int32_t spicevyr_import_file(const char* path, uint32_t seed,
                                                   void (*message)(const char* text));
