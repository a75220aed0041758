// Extension parts in a run: a source and a series chain of 200 resistors
// to ground, once of the test extension's resistor type (each stamped
// through the exported interface at every load) and once of built-in
// resistors, simulated headless for a fixed count of 1 us steps. The
// counter "per_point" is the cost of one time point in seconds.
#include <benchmark/benchmark.h>

#include <string>

#include "app/circuit/component.h"
#include "app/files/circuit_records.h"
#include "app/simulate/headless_run.h"
#include "app/wires/wire_routing.h"
#include "ext/host/ext_services.h"
#include "ext/types/ext_types.h"
#include "gprim/area/area.h"
#include "gprim/files/filespec.h"
#include "tests/ext/ext_fixture.h"

namespace {

constexpr int PARTS = 200;

int32_t still_clock() { return 0; }

// The extension loaded once for the whole program.
bool ready() {
  static int state = -1;
  if (state < 0) {
    std::string why;
    state = 0;
    if (!simdrive_init(VYR_BINARY_DIR "/data", &why)) return false;
    ext_install_services();
    static std::string dir = make_temp_dir("/tmp/vyr-extbench-");
    if (dir.empty()) return false;
    fs_config_dirs = dir.data();
    state = install_test_extension(dir) ? 1 : 0;
  }
  return state == 1;
}

// The source and the chain, in rows of 20; NULL when a part or wire fails.
Area* build(bool extension) {
  Rect r{0, 0, 8000, 8000};
  Area* ws = a_create(&Area_class, nullptr, &r);
  if (!ws) return nullptr;
  RouteClock was = route_set_clock(still_clock);
  Component* src = ext_part(ws, "ESrc", 40, 100, "S1");
  Component* g1 = builtin_part(ws, KIND_GROUND, 40, 20, 0, nullptr);
  bool ok = src && g1 && join_parts(src, 1, g1, 0);
  Component* prev = src;
  int prev_terminal = 0;
  for (int i = 0; i < PARTS && ok; ++i) {
    const int x = 200 + (i % 20) * 120, y = 200 + (i / 20) * 160;
    Component* c = extension ? ext_part(ws, "ERes", x, y, nullptr)
                             : builtin_part(ws, KIND_RESISTOR, x, y, 1000.0, nullptr);
    ok = c && join_parts(prev, prev_terminal, c, 0);
    prev = c;
    prev_terminal = 1;
  }
  Component* g2 = ok ? builtin_part(ws, KIND_GROUND, 200, 2000, 0, nullptr) : nullptr;
  ok = ok && g2 && join_parts(prev, 1, g2, 0);
  route_set_clock(was);
  if (!ok) {
    o_free(ws);
    return nullptr;
  }
  return ws;
}

void run_chain(benchmark::State& state, bool extension) {
  if (!ready()) {
    state.SkipWithError("the test extension could not be loaded");
    return;
  }
  Area* ws = build(extension);
  if (!ws) {
    state.SkipWithError("the circuit could not be built");
    return;
  }
  set_circuit_workspace(ws);
  DriveOptions o;
  o.attach = ATTACH_SCOPE;
  o.end_time = 1e-3;
  o.screen_time = 1e-3;
  o.step = 1e-6;
  o.analysis_type = 0;
  long points = 0;
  for (auto _ : state) {
    DriveResult r = simdrive_run(ws, o);
    points += r.points;
    benchmark::DoNotOptimize(r.last_time);
  }
  // Seconds per time point.
  state.counters["per_point"] =
      benchmark::Counter(double(points), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  set_circuit_workspace(nullptr);
  o_free(ws);
}

void BM_ExtensionResistors(benchmark::State& state) { run_chain(state, true); }
void BM_BuiltInResistors(benchmark::State& state) { run_chain(state, false); }

BENCHMARK(BM_ExtensionResistors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltInResistors)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
