// The SPICE export through its extension library: a chain of 2,000
// resistors behind a battery, numbered and written as a netlist. The
// counter "bytes" is the netlist's size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "ext/host/ext_services.h"
#include "instruments/instruments_init.h"
#include "tests/converters/spice_export_support.h"
#include "tests/converters/spice_host.h"
#include "tests/platform/temp_dir.h"

namespace {

constexpr int kParts = 2000;

// The chain in the main circuit; false when a part or wire was not made.
bool make_chain() {
  void* battery = VyrCreateComp("", "SIOPART2", 0, 0, 0);
  void* ground = VyrCreateComp("", "SIOPART8", 0, 100, 0);
  if (!battery || !ground) return false;
  // The wire is checked by its far end (the routing's result is its own).
  VyrAttach(battery, 1, ground, 0, 0);
  if (VyrGetAttachedComp(battery, 1) != ground) return false;
  void* last = battery;
  int last_terminal = 0;
  for (int i = 0; i < kParts; i++) {
    void* r = VyrCreateComp("", "SIOPART1", 100 + 60 * (i % 100), 200 + 60 * (i / 100), 0);
    if (!r) return false;
    VyrAttach(last, last_terminal, r, 0, 0);
    if (VyrGetAttachedComp(last, last_terminal) != r) return false;
    VyrSetCompLabel(r, ("R" + std::to_string(i)).c_str());
    last = r;
    last_terminal = 1;
  }
  return true;
}

void BM_ExportResistorChain(benchmark::State& state) {
  std::string why;
  if (!simdrive_init(VYR_BINARY_DIR "/data", &why) || !instruments_install()) {
    state.SkipWithError("no program data");
    return;
  }
  ext_install_services();
  spice_export::ExportFn write_netlist = spice_export::load_library();
  const std::string dir = make_temp_dir("/tmp/vyr-spice-export-bench-");
  Area* ws = spice_host::make_workspace();
  if (!write_netlist || dir.empty() || !ws) {
    state.SkipWithError("no export library");
    return;
  }
  if (!make_chain()) {
    state.SkipWithError("the circuit was not made");
    return;
  }
  const std::string path = dir + "/chain.cir";
  for (auto _ : state)
    if (!write_netlist(path.c_str(), nullptr)) state.SkipWithError("export failed");
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  set_circuit_workspace(nullptr);
  o_free(ws);
  remove_temp_dir(dir);
}
}  // namespace

BENCHMARK(BM_ExportResistorChain)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
