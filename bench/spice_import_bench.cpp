// The SPICE import through its extension library: a ladder of 1,000
// elements (500 series resistors, 500 capacitors to ground) read, placed
// and wired into an empty circuit. The counter "components" is what the
// import made (parts, ground symbols and the connectors of the nets).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "ext/host/ext_services.h"
#include "instruments/instruments_init.h"
#include "tests/converters/spice_host.h"
#include "tests/platform/temp_dir.h"

namespace {

constexpr int kRungs = 500;

std::string ladder_netlist() {
  std::string text = "RC ladder\nV1 n0 0 DC 1\n";
  for (int i = 0; i < kRungs; i++) {
    const std::string a = "n" + std::to_string(i), b = "n" + std::to_string(i + 1);
    text += "R" + std::to_string(i) + " " + a + " " + b + " 1k\n";
    text += "C" + std::to_string(i) + " " + b + " 0 1n\n";
  }
  return text + ".end\n";
}

void BM_ImportRcLadder(benchmark::State& state) {
  std::string why;
  if (!simdrive_init(VYR_BINARY_DIR "/data", &why) || !instruments_install()) {
    state.SkipWithError("no program data");
    return;
  }
  ext_install_services();
  spice_host::ImportFn import = spice_host::load_library();
  const std::string dir = make_temp_dir("/tmp/vyr-spicebench-");
  const std::string path = dir + "/ladder.cir";
  if (!import || dir.empty() || !write_file_bytes(path, ladder_netlist())) {
    state.SkipWithError("no import library");
    return;
  }
  size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Area* ws = spice_host::make_workspace();
    state.ResumeTiming();
    if (!import(path.c_str(), 1, nullptr)) state.SkipWithError("import failed");
    state.PauseTiming();
    made = spice_host::components().size();
    set_circuit_workspace(nullptr);
    o_free(ws);
    state.ResumeTiming();
  }
  state.counters["components"] = double(made);
  remove_temp_dir(dir);
}

}  // namespace

BENCHMARK(BM_ImportRcLadder)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
