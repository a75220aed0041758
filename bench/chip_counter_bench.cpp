// A 4-bit ripple counter driving a 3-to-8 decoder (74138) whose outputs
// light probes, clocked by a
// 1 MHz source for 10,000 clock periods: once of two 7474 dual flip-flop
// chips, once of four flip-flops of the digital types. Each stage's Q'
// feeds its own D and the next stage's clock. The counter "per_period" is
// the cost of one clock period in seconds.
#include <benchmark/benchmark.h>

#include <vector>
#include <string>

#include "app/circuit/component.h"
#include "app/files/circuit_records.h"
#include "app/simulate/headless_run.h"
#include "app/wires/wire_routing.h"
#include "ext/host/ext_services.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "gprim/files/filespec.h"
#include "tests/chip/chip_fixture.h"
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
    // The digital types first, so that they answer the gates' names.
    state = install_digital_library(dir) && install_chip_library(dir) ? 1 : 0;
  }
  return state == 1;
}

// A terminal of a part.
struct End {
  Component* part;
  int terminal;
};

// Joins the terminals through connectors (a terminal takes one wire): two
// ends on each connector, which is wired to the next. 0 when a wire fails.
bool tie(Area* ws, const std::vector<End>& ends, int x, int y) {
  Component* prev = nullptr;
  int i = 0;
  bool ok = true;
  for (const End& e : ends) {
    if (i % 2 == 0) {
      Component* c = builtin_part(ws, KIND_CONNECTOR, x + 20 * i, y, 0, nullptr);
      ok = ok && c && (!prev || join_parts(prev, 3, c, 0));
      prev = c;
    }
    ok = ok && join_parts(e.part, e.terminal, prev, 1 + i % 2);
    ++i;
  }
  return ok;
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
  Component* dec = ext_part(ws, "chip:74138", 1200, 1000, "U9");
  Component* high = ext_part(ws, "Digital:Volt", 1000, 1000, nullptr);
  bool ok = vcc && clk && g1 && g2 && g3 && dec && high && clk->model;
  if (ok) clk->model->values[1] = kFrequency;
  ok = ok && join_parts(vcc, 1, g1, 0) && join_parts(clk, 1, g2, 0);
  Stage stages[4];
  Component* chip_parts[2] = {};
  for (int k = 0; k < 4 && ok; ++k) {
    if (chips) {
      // 7474: VCC 0, 1D 1, 1CLK 2, 1PRE' 3, 1CLR' 4, 2D 5, 2CLK 6, 2PRE' 7,
      // 2CLR' 8, 1Q 9, 1Q' 10, 2Q 11, 2Q' 12.
      if (k % 2 == 0) {
        Component* u = ext_part(ws, "chip:7474", 300 + 600 * k, 1000, nullptr);
        ok = u != nullptr;
        chip_parts[k / 2] = u;
        stages[k] = Stage{u, 1, 2, 9, 10};
        stages[k + 1] = Stage{u, 5, 6, 11, 12};
      }
    } else {
      Component* u = ext_part(ws, "Digital:D", 300 + 300 * k, 1000, nullptr);
      ok = u != nullptr;
      stages[k] = Stage{u, 0, 1, 2, 3};
    }
  }
  // The chips' supply, presets and clears at VCC.
  if (chips && ok) {
    std::vector<End> supply = {{vcc, 0}};
    for (Component* u : chip_parts)
      for (int t : {0, 3, 4, 7, 8}) supply.push_back({u, t});
    ok = tie(ws, supply, 300, 600);
  }
  // The decoder's supply and G1 at the high level.
  ok = ok && tie(ws, {{high, 0}, {dec, 0}, {dec, 4}}, 1000, 700);
  // Each stage's Q' into its D and the next stage's clock.
  ok = ok && join_parts(clk, 0, stages[0].part, stages[0].clock);
  for (int k = 0; k < 4 && ok; ++k) {
    const Stage& s = stages[k];
    ok = k < 3 ? tie(ws,
                     {{s.part, s.q_bar}, {s.part, s.d}, {stages[k + 1].part, stages[k + 1].clock}},
                     300 + 300 * k, 1400)
               : join_parts(s.part, s.q_bar, s.part, s.d);
  }
  // 74138: VCC 0, A 1, B 2, C 3, G1 4, G2A' 5, G2B' 6; stage 3 enables.
  for (int k = 0; k < 3 && ok; ++k) ok = join_parts(stages[k].part, stages[k].q, dec, 1 + k);
  ok = ok && join_parts(stages[3].part, stages[3].q, dec, 5) && join_parts(g3, 0, dec, 6);
  // Its outputs light probes.
  for (int y = 0; y < 8 && ok; ++y) {
    Component* probe = ext_part(ws, "Digital:Probe", 1600, 600 + 60 * y, nullptr);
    ok = probe && join_parts(dec, 7 + y, probe, 0);
  }
  route_set_clock(was);
  if (!ok) {
    o_free(ws);
    return nullptr;
  }
  return ws;
}

// The circuit through a file whose options check for the steady state, so
// that a run with a periodic source goes on span after span; the read
// workspace, or NULL.
Area* saved_and_read(Area* ws, const char* name) {
  if (!ws) return nullptr;
  SimSettings settings;
  settings.steady_state_check = 1;
  std::string why;
  Area* read = save_and_read_circuit(ws, std::string(fs_config_dirs) + "/" + name, settings, &why);
  o_free(ws);
  return read;
}

void run_counter(benchmark::State& state, bool chips) {
  if (!ready()) {
    state.SkipWithError("the digital types or the chips could not be loaded");
    return;
  }
  Area* ws = saved_and_read(build(chips), chips ? "chips.ca4" : "types.ca4");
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
  o.step = 1 / kFrequency / 50;  // the fewest points per period a run takes
  o.analysis_type = 0;
  long periods = 0;
  for (auto _ : state) {
    DriveResult r = simdrive_run(ws, o);
    if (!r.error_text.empty()) {
      state.SkipWithError(r.error_text.c_str());
      break;
    }
    periods += long(r.last_time * kFrequency + 0.5);
    fprintf(stderr, "ending %d last %g points %ld\n", r.ending, r.last_time, long(r.points));
    benchmark::DoNotOptimize(r.last_time);
  }
  state.counters["per_period"] = benchmark::Counter(
      double(periods), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  set_circuit_workspace(nullptr);
  simdrive_free(ws);
}

void BM_CounterOfChips(benchmark::State& state) { run_counter(state, true); }
void BM_CounterOfDigitalTypes(benchmark::State& state) { run_counter(state, false); }

BENCHMARK(BM_CounterOfChips)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CounterOfDigitalTypes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
