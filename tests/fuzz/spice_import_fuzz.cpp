// SPICE netlist bytes through the whole import (reader, passes, templates,
// translation) into a recording sink, and the same bytes through the
// expression evaluator and as a template file. The input is the netlist;
// after a line "#INC" the rest is a file it may include as "b.inc".
#include <cstdint>
#include <string>
#include <string_view>

#include "converters/spicevyr/netlist_import.h"
#include "converters/spicevyr/spice_value.h"
#include "tests/converters/spice_support.h"

namespace {

struct Shared {
  std::vector<std::string> messages;
  spice::Templates templates;
  Shared() {
    messages = spice_test::load_message_texts(VYR_BINARY_DIR "/data/spicevyr.msg");
    std::string tpl;
    if (FILE* f = std::fopen(VYR_BINARY_DIR "/data/SPICEVYR.TPL", "rb")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) tpl.append(buf, n);
      std::fclose(f);
    }
    templates.load(tpl, [this](int n) { return text(n); });
  }
  std::string text(int n) const {
    return n >= 0 && (size_t)n < messages.size() ? messages[(size_t)n] : "";
  }
};

struct NullLog : spice::MessageLog {
  void report(int, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Shared shared;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  spice_test::MemoryFiles files;
  size_t split = input.find("\n#INC\n");
  files.files["/n/a.cir"] = std::string(input.substr(0, split));
  if (split != std::string_view::npos)
    files.files["/n/b.inc"] = std::string(input.substr(split + 6));

  spice_test::Recorder rec;
  rec.messages_text = shared.messages;
  spice::ImportState state;
  spice::import_netlist("/n/a.cir", files, &shared.templates, state, rec);

  spice::Definitions defs;
  defs.params.push_back({"P", spice::PARAM_EXPRESSION, "{P*2}"});
  defs.functions.push_back({"F", {"X", "Y"}, "{X+Y*F(X,Y)}"});
  NullLog log;
  spice::read_value(input.substr(0, 4096), defs, log);
  (void)spice::evaluate(input.substr(0, 4096), defs);

  if (size < 8192) {
    spice::Templates own;
    own.load(input, [](int) { return std::string("T"); });
    spice::PartRecord r;
    spice::Tokens line = spice::tokenize("R1 1 0 10k M=2 {1+2}");
    own.match(
        {}, line, defs, [](int) { return std::string("T"); }, log, r);
  }
  return 0;
}
