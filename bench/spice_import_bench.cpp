// The SPICE import through its extension library: 1,000-element netlists
// (a ladder of 500 series resistors and 500 capacitors to ground, and a
// random sparse circuit) read, placed and wired into an empty circuit. The
// counter "components" is what the import made (parts, ground symbols and
// the connectors of the nets). bench/spice_layout_bench times the placement
// of the same circuits alone: the rest of an import is mostly the routing
// of its wires.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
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

// 1,000 resistors and capacitors between 400 nodes: each new node is tied
// to one already there, the other elements join random nodes.
std::string sparse_netlist() {
  std::mt19937 rng(17);
  std::string text = "Random sparse circuit\nV1 n0 0 DC 1\n";
  int nodes = 1;
  for (int i = 0; i < 2 * kRungs; i++) {
    const int a = (int)(rng() % (unsigned)nodes);
    const int b = nodes < 400 && i % 2 == 0 ? nodes++ : (int)(rng() % (unsigned)nodes);
    const std::string nb = b == a ? "0" : "n" + std::to_string(b);
    text += (i % 3 == 2 ? "C" : "R") + std::to_string(i) + " n" + std::to_string(a) + " " + nb +
            (i % 3 == 2 ? " 1n\n" : " 1k\n");
  }
  return text + ".end\n";
}

// The program's data and the import library, loaded once for every case.
spice_host::ImportFn import_library() {
  static const spice_host::ImportFn fn = []() -> spice_host::ImportFn {
    std::string why;
    if (!simdrive_init(VYR_BINARY_DIR "/data", &why) || !instruments_install()) return nullptr;
    ext_install_services();
    return spice_host::load_library();
  }();
  return fn;
}

void import_netlist(benchmark::State& state, const std::string& netlist) {
  spice_host::ImportFn import = import_library();
  const std::string dir = make_temp_dir("/tmp/vyr-spicebench-");
  const std::string path = dir + "/netlist.cir";
  if (!import || dir.empty() || !write_file_bytes(path, netlist)) {
    state.SkipWithError("no program data or import library");
    if (!dir.empty()) remove_temp_dir(dir);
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

void BM_ImportRcLadder(benchmark::State& state) { import_netlist(state, ladder_netlist()); }
void BM_ImportRandomSparse(benchmark::State& state) { import_netlist(state, sparse_netlist()); }

BENCHMARK(BM_ImportRcLadder)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportRandomSparse)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
