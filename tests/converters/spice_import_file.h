// A netlist file through the SPICE import core with the delivered
// templates and messages, recorded by the test sink.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "converters/spicevyr/netlist_import.h"
#include "tests/converters/spice_support.h"

namespace spice_test {

// What the import makes of the netlist, in *rec; false when it fails.
inline bool import_file(const std::string& path, Recorder* rec) {
  rec->messages_text = load_message_texts(VYR_SOURCE_DIR "/data/spicevyr.msg");
  std::ifstream in(VYR_SOURCE_DIR "/data/SPICEVYR.TPL", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  spice::Templates templates;
  templates.load(text.str(), [rec](int n) { return rec->message_text(n); });
  spice::DiskFiles disk;
  spice::ImportState state;
  return spice::import_netlist(path, disk, &templates, state, *rec);
}

}  // namespace spice_test
