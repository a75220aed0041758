// The Open dialog on a directory of many files: listing, filtering by the
// first filter, the first paint and closing with Escape, driven by the
// harness's script (the dialog's own modal loop runs as in the program).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include "platform/comdlg_file.h"
#include "platform/harness/harness.h"

namespace {

void open_dialog_on_directory(benchmark::State& state) {
  harness_reset();
  char tmpl[] = "/tmp/vyr-ofn-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no temporary directory");
    return;
  }
  std::string dir = tmpl;
  const int files = (int)state.range(0);
  for (int i = 0; i < files; i++) {
    // Half of them match the filter.
    std::string name = dir + "/file" + std::to_string(i) + (i % 2 ? ".ca4" : ".txt");
    if (FILE* f = std::fopen(name.c_str(), "wb")) std::fclose(f);
  }
  char path[260] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "Circuits (*.ca4)\0*.ca4\0All files (*.*)\0*.*\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrInitialDir = dir.c_str();
  for (auto _ : state) {
    harness_script_push([] { harness_key(VK_ESCAPE); });
    if (GetOpenFileNameA(&ofn) || CommDlgExtendedError()) {
      state.SkipWithError("the dialog did not run");
      break;
    }
  }
  state.counters["files"] = files;
  harness_reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(open_dialog_on_directory)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
