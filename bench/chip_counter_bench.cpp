// A 4-bit ripple counter driving a 3-to-8 decoder (74138), clocked by a
// 1 MHz source for 10,000 clock periods: once of two 7474 dual flip-flop
// chips, once of four flip-flops of the digital types. Each stage's Q'
// feeds its own D and the next stage's clock. The counter "per_period" is
// the cost of one clock period in seconds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/circuit/component.h"
#include "app/files/circuit_records.h"
#include "app/simulate/headless_run.h"
#include "app/wires/wire_routing.h"
#include "ext/host/ext_services.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "gprim/area/area.h"
#include "gprim/files/filespec.h"
#include "tests/ext/ext_fixture.h"

namespace {

constexpr double kFrequency = 1e6;
constexpr int kPeriods = 10000;

int32_t still_clock() { return 0; }

// The digital types and the chips, loaded once for the whole program.
bool ready() {
  static int state = -1;
  if (state < 0) {
    state = 0;
    std::string why;
    if (!simdrive_init(VYR_BINARY_DIR "/data", &why)) return false;
    ext_install_services();
    static std::string dir = make_temp_dir("/tmp/vyr-counterbench-");
    if (dir.empty()) return false;
    fs_config_dirs = dir.data();
    for (const char* f : {"Digital.so", "Digital.VYX", "DigitalD.VYX", "Digital.INI", "chip.so",
                          "chip.VYX", "chip.INI", "chip.msg"}) {
      std::error_code error;
      std::filesystem::copy_file(std::string(VYR_BINARY_DIR "/data/") + f, dir + "/" + f, error);
      if (error) return false;
    }
    state = VyrLoadExtension("Digital") == 1 && VyrLoadExtension("chip") == 1 &&
                    ext_library_count() == 2
                ? 1
                : 0;
  }
  return state == 1;
}

// A flip-flop stage: its D, clock, Q and Q' terminals on its part.
struct Stage {
  Component* part;
  int d, clock, q, q_bar;
};

// The counter and decoder; NULL when a part or wire fails.
Area* build(bool chips) {
  Rect r{0, 0, 8000, 8000};
  Area* ws = a_create(&Area_class, nullptr, &r);
  if (!ws) return nullptr;
  RouteClock was = route_set_clock(still_clock);
  Component* vcc = builtin_part(ws, KIND_DC_VOLTAGE_SOURCE, 40, 100, 5.0, "VCC");
  Component* clk = builtin_part(ws, KIND_AC_VOLTAGE_SOURCE, 160, 100, 5.0, "CLK");
  Component* g1 = builtin_part(ws, KIND_GROUND, 40, 20, 0, nullptr);
  Component* g2 = builtin_part(ws, KIND_GROUND, 160, 20, 0, nullptr);
  Component* g3 = builtin_part(ws, KIND_GROUND, 900, 20, 0, nullptr);
  Component* dec = ext_part(ws, "chip:74138", 900, 300, "U9");
  bool ok = vcc && clk && g1 && g2 && g3 && dec && clk->model;
  if (ok) clk->model->values[1] = kFrequency;
  ok = ok && join_parts(vcc, 1, g1, 0) && join_parts(clk, 1, g2, 0);
  Stage stages[4];
  for (int k = 0; k < 4 && ok; ++k) {
    if (chips) {
      // 7474: VCC 0, 1D 1, 1CLK 2, 1PRE' 3, 1CLR' 4, 2D 5, 2CLK 6, 2PRE' 7,
      // 2CLR' 8, 1Q 9, 1Q' 10, 2Q 11, 2Q' 12.
      if (k % 2 == 0) {
        Component* u = ext_part(ws, "chip:7474", 300 + 200 * k, 300, nullptr);
        ok = u != nullptr;
        for (int t : {0, 3, 4, 7, 8}) ok = ok && join_parts(vcc, 0, u, t);
        stages[k] = Stage{u, 1, 2, 9, 10};
        stages[k + 1] = Stage{u, 5, 6, 11, 12};
      }
    } else {
      Component* u = ext_part(ws, "Digital:D", 300 + 150 * k, 300, nullptr);
      ok = u != nullptr;
      stages[k] = Stage{u, 0, 1, 2, 3};
    }
  }
  for (int k = 0; k < 4 && ok; ++k) {
    const Stage& s = stages[k];
    ok = join_parts(s.part, s.q_bar, s.part, s.d) &&
         (k == 0 ? join_parts(clk, 0, s.part, s.clock)
                 : join_parts(stages[k - 1].part, stages[k - 1].q_bar, s.part, s.clock));
  }
  // 74138: VCC 0, A 1, B 2, C 3, G1 4, G2A' 5, G2B' 6; stage 3 enables.
  for (int k = 0; k < 3 && ok; ++k) ok = join_parts(stages[k].part, stages[k].q, dec, 1 + k);
  ok = ok && join_parts(vcc, 0, dec, 0) && join_parts(vcc, 0, dec, 4) &&
       join_parts(stages[3].part, stages[3].q, dec, 5) && join_parts(g3, 0, dec, 6);
  route_set_clock(was);
  if (!ok) {
    o_free(ws);
    return nullptr;
  }
  return ws;
}

void run_counter(benchmark::State& state, bool chips) {
  if (!ready()) {
    state.SkipWithError("the digital types or the chips could not be loaded");
    return;
  }
  Area* ws = build(chips);
  if (!ws) {
    state.SkipWithError("the circuit could not be built");
    return;
  }
  set_circuit_workspace(ws);
  DriveOptions o;
  o.attach = ATTACH_SCOPE;
  o.end_time = kPeriods / kFrequency;
  o.hold_time = o.end_time;  // never taken as steady: every period runs
  o.screen_time = o.end_time;
  o.step = 1 / kFrequency / 20;
  o.analysis_type = 0;
  long periods = 0;
  for (auto _ : state) {
    DriveResult r = simdrive_run(ws, o);
    if (!r.error_text.empty()) {
      state.SkipWithError(r.error_text.c_str());
      break;
    }
    periods += long(r.last_time * kFrequency + 0.5);
    benchmark::DoNotOptimize(r.last_time);
  }
  state.counters["per_period"] = benchmark::Counter(
      double(periods), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  set_circuit_workspace(nullptr);
  o_free(ws);
}

void BM_CounterOfChips(benchmark::State& state) { run_counter(state, true); }
void BM_CounterOfDigitalTypes(benchmark::State& state) { run_counter(state, false); }

BENCHMARK(BM_CounterOfChips)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CounterOfDigitalTypes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
