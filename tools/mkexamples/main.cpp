// mkexamples: builds the example circuits with the editor's own functions
// and writes them with the circuit-file writer into a folder (examples/).
//   mkexamples [--data DIR] OUTDIR
#include <cstdio>
#include <cstring>
#include <string>

#include "app/files/app_message.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "instruments/instruments_init.h"
#include "tools/mkexamples/example_circuits.h"
#include "tools/mkexamples/instrument_examples.h"
#include "tools/simdrive/sim_driver.h"

namespace {

// The examples are made afresh: the question whether to replace a file
// answers Yes; anything else is reported.
int answer(const AppMessage& m) {
  if (m.table == MSGT_TOOLKIT && m.number == 40) return MSG_ANSWER_YES;
  std::fprintf(stderr, "mkexamples: message %d %s\n", m.number, m.text[0] ? m.text[0] : "");
  return MSG_ANSWER_NO;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = simdrive_default_data_dir(argv[0]);
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--data") && i + 1 < argc) data = argv[++i];
    else out = argv[i];
  }
  if (out.empty()) {
    std::fputs("usage: mkexamples [--data DIR] OUTDIR\n", stderr);
    return 2;
  }
  std::string why;
  if (!simdrive_init(data, &why)) {
    std::fprintf(stderr, "mkexamples: %s\n", why.c_str());
    return 1;
  }
  app_message_set_hook(answer);
  int failed = 0;
  for (auto list_of : {example_circuits, instrument_examples}) {
    // The instrument examples place the program's instruments, whose
    // records the others' files do not hold.
    if (list_of == instrument_examples && !instruments_install()) {
      std::fputs("mkexamples: cannot make the instruments\n", stderr);
      return 1;
    }
    int count = 0;
    const ExampleCircuit* list = list_of(&count);
    for (int i = 0; i < count; ++i) {
      Rect r{0, 0, 4000, 4000};
      Area* ws = a_create(&Area_class, nullptr, &r);
      SimSettings options;
      if (!ws || !build_example(&list[i], ws, &options)) {
        std::fprintf(stderr, "mkexamples: cannot build %s\n", list[i].file);
        failed = 1;
      } else if (!write_example(ws, options, out + "/" + list[i].file, &why)) {
        std::fprintf(stderr, "mkexamples: %s\n", why.c_str());
        failed = 1;
      } else {
        std::printf("%s: %s\n", list[i].file, list[i].title);
      }
      if (ws) {
        release_example_instruments(ws);
        o_free(ws);
      }
    }
  }
  instruments_uninstall();
  return failed;
}
