// The driver's SPICE output: the loaded circuit written as a SPICE netlist
// through the program's SPICE export extension, instead of a run.
#pragma once
#include <string>

struct Area;

// Loads the export extension of data_dir (once) and writes the workspace's
// circuit to path. false with *why holding the export's messages when no
// file was written; the messages of a written netlist go to *notes.
bool simdrive_export_spice(Area* workspace, const std::string& path, const std::string& data_dir,
                           std::string* why, std::string* notes);
