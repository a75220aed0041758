// The driver's SPICE input: a netlist (.cir, .sp, .net) is imported through
// the program's SPICE import extension into a new workspace, which is then
// run like a loaded circuit.
#pragma once
#include <string>

struct Area;

// True for a name the driver imports as a SPICE netlist.
bool is_spice_netlist(const std::string& path);

// Loads the import extension of data_dir (once) and imports the netlist
// into a new workspace; NULL with *why holding the import's messages when
// it made no circuit. The messages of a successful import go to *notes.
Area* simdrive_import_spice(const std::string& path, const std::string& data_dir, std::string* why,
                            std::string* notes);
