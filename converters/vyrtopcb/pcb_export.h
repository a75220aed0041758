// The whole PCB export of a circuit into a file in one format: part tree,
// nodes, flat table, packages, nets, designators, pin list, the format's
// writer, and the files written through temporary names.
#pragma once
#include <ctime>
#include <string>

#include "converters/vyrtopcb/circuit_view.h"
#include "converters/vyrtopcb/packing.h"

namespace pcb {

// The netlist of a circuit for a format of the database (packages made
// with that format's body lines); false when a part failed.
bool make_netlist(CircuitView& view, const std::string& database, int format, Messages& messages,
                  Netlist* out);

// The second file's name of writers 7 and 8: the file name's text after
// its first "." replaced by the extension (appended when it has none).
std::string second_file_name(const std::string& path, const std::string& extension);

// Writes text to path through a temporary file in the same folder, so
// that a failed write leaves no partial file under the name.
bool write_file_safely(const std::string& path, const std::string& text);

// 0 when written, -1 when not (the messages say why).
int export_netlist(CircuitView& view, const std::string& database, int format,
                   const std::string& path, const std::tm& now, Messages& messages);

}  // namespace pcb
