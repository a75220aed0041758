// The library's command: asks where the netlist goes, writes it through a
// temporary file that takes the chosen name only when it is complete, and
// shows the messages.
#pragma once

#include <string>

#include "ext/include/vyrext.h"

namespace vyrspice {

// Writes the open circuit's netlist to path; the messages go to the error
// list. true when the file was written.
bool export_to_file(const std::string& path);

// The whole text replaces path through a temporary file beside it; on any
// failure nothing is left under either name.
bool write_whole_file(const std::string& path, const std::string& text);

}  // namespace vyrspice

// For the driver and batch use: writes the open circuit's netlist to path
// without dialogs. The messages go to message one by one; 1 when written.
extern "C" VYR_EXPORT int32_t vyrspice_export_file(const char* path,
                                                   void (*message)(const char* text));
