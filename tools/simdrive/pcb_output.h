// The driver's PCB netlist output: the loaded circuit written through the
// program's PCB export extension in one of its formats.
#pragma once
#include <string>

struct Area;

// Loads the export extension of data_dir (once) and writes the circuit of
// workspace to path in format index format. false with *why holding the
// export's messages when nothing was written; the messages of a written
// export are in *why too.
bool simdrive_export_pcb(Area* workspace, int format, const std::string& path,
                         const std::string& data_dir, std::string* why);
