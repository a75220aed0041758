// The instruments with their faces: the oscilloscope drawing two channels
// onto its face (counter points_per_s), a paced run of 5 s wall time with
// the scope showing the RC example's 1 kHz sine (counters sim_over_wall,
// the simulated seconds per wall second, and cpu_share, the process's CPU
// time per wall second), and a Bode sweep of 100 points on a generated
// generated ladder circuit (counter nodes: about 50).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <thread>

#include "app/simulate/device_builder.h"
#include "app/simulate/headless_run.h"
#include "engine/analysis/run.h"
#include "engine/analysis/sim_host.h"
#include "engine/circuit/run_state.h"
#include "gprim/area/area.h"
#include "gprim/core/toolkit_services.h"
#include "gprim/dialog/spin.h"
#include "gprim/startup/startup.h"
#include "gprim/window/main_window.h"
#include "gprim/window/window.h"
#include "instruments/bode_plotter.h"
#include "instruments/inst_face.h"
#include "instruments/instrument_faces.h"
#include "instruments/instruments_init.h"
#include "instruments/oscilloscope.h"
#include "platform/display.h"
#include "platform/harness/harness.h"
#include "platform/user_class.h"
#include "platform/user_window.h"
#include "tools/mkexamples/example_circuits.h"
#include "tools/simdrive/sim_driver.h"

namespace {

const std::string kData = std::string(VYR_BINARY_DIR) + "/data";

void reg(const char* name, WNDPROC proc, int extra) {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

// A headless display with a main window and the instruments' faces, the
// oscilloscope's face shown. Made once.
bool faces_ready() {
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  ready = 0;
  setenv("VYR_DATA", kData.c_str(), 1);
  std::string why;
  if (!simdrive_init(kData, &why)) return false;
  tk_install_services();
  display_force_kind(DISPLAY_KIND_HEADLESS);
  if (!display_open(900, 700)) return false;
  reg("BenchMain", GPrimWndProc, 0);
  reg(WINDOW_CLASS_MAIN, WindowWndProc, sizeof(void*));
  reg(WINDOW_CLASS_CAP, CapWndProc, sizeof(void*));
  spin_register_class(nullptr);
  static AppDesc desc{};
  desc.short_name = "bench";
  if (!CreateWindowExA(0, "BenchMain", "Main", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                       0, 0, 880, 680, nullptr, nullptr, nullptr, &desc))
    return false;
  a_show(a_root_area());
  if (!instruments_install() || !load_instrument_files(a_root_area()).empty()) return false;
  a_show(face_window(instrument_face(2)));
  harness_pump();
  ready = 1;
  return true;
}

double wall_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Two channels of sines fed sample by sample: every segment goes through
// the trace batches onto the face and its bitmap.
void BM_ScopeDrawingOntoTheFace(benchmark::State& state) {
  if (!faces_ready()) {
    state.SkipWithError("no faces");
    return;
  }
  Oscilloscope& scope = oscilloscope();
  scope.settings = ScopeSettings();
  scope.settings.trigger_source = TRIG_AUTO;
  for (ScopeChannel& c : scope.settings.channel) c.coupling = COUPLING_DC;
  scope.set_nodes(0, 1, -1, -1);
  scope.set_clock([] { return wall_s() * 100.0; });
  scope.scope_scales();
  const double h = scope.scope_screen_time() / 1000.0;
  long points = 0;
  for (auto _ : state) {
    scope.scope_open_store(2);
    double t = 0;
    for (int i = 0; i < 20000; ++i) {
      t += h;
      const double v[2] = {std::sin(2 * M_PI * 200 * t), 0.5 * std::cos(2 * M_PI * 300 * t)};
      const double m[2] = {0, 0};
      scope.scope_add_sample(h, v, m);
    }
    scope.scope_flush_traces();
    points += 20000 * 2;
  }
  state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
  scope.scope_clear_store();
  scope.set_clock(nullptr);
}
BENCHMARK(BM_ScopeDrawingOntoTheFace)->Unit(benchmark::kMillisecond);

// The wall clock as the tick clock: the run waits for it, and ends after
// the wall time.
class PacedHost : public HeadlessSimHost {
 public:
  double start = wall_s(), limit_s = 5.0;
  double tick_cs() override { return (wall_s() - start) * 100.0; }
  int poll_sim_events() override { return wall_s() - start >= limit_s; }
  int poll_sim_events_until(double limit_cs) override {
    for (;;) {
      if (poll_sim_events()) return 1;
      const double left_cs = limit_cs - tick_cs();
      if (left_cs <= 0) return 0;
      std::this_thread::sleep_for(std::chrono::microseconds(long(std::min(left_cs, 1.0) * 1e4)));
    }
  }
};

// The editor's builder, held in the transient for the whole run.
class HeldBuilder : public WorkspaceCircuitBuilder {
 public:
  using WorkspaceCircuitBuilder::WorkspaceCircuitBuilder;
  void build_devices() override {
    WorkspaceCircuitBuilder::build_devices();
    request_steady_state_delay(1e6);
  }
};

void BM_PacedRunWithTheScopeOpen(benchmark::State& state) {
  if (!faces_ready()) {
    state.SkipWithError("no faces");
    return;
  }
  std::string why;
  Area* ws = simdrive_load(std::string(VYR_EXAMPLES_DIR) + "/rc_filter.ca4", &why);
  if (!ws) {
    state.SkipWithError(why.c_str());
    return;
  }
  Oscilloscope& scope = oscilloscope();
  scope.settings = ScopeSettings();
  scope.settings.time_base = 19;  // 0.2 ms/div: two periods of 1 kHz a screen
  scope.settings.trigger_source = TRIG_AUTO;
  for (ScopeChannel& c : scope.settings.channel) c.coupling = COUPLING_DC;
  Terminal* probes[4] = {simdrive_probe_terminal(ws, "R1.0"), simdrive_probe_terminal(ws, "C1.0")};
  scope.set_probe_terminals(probes);
  scope.set_clock(nullptr);
  scope.scope_scales();
  double ratio = 0, cpu = 0;
  for (auto _ : state) {
    PacedHost host;
    host.settings.steady_state_check = 1;
    host.settings.tolerance_choice = 3;
    host.settings.tolerance = 1e-3;
    host.settings.result_memory = -1;  // 1 GB: 5 s of samples at every step
    use_headless_host(&host);
    set_scope_sink(&scope);
    HeldBuilder builder(ws);
    const std::clock_t c0 = std::clock();
    host.start = wall_s();
    SimError = 0;
    SimState = SIMSTATE_IDLE;
    run_simulation(builder);
    const double wall = wall_s() - host.start;
    cpu = double(std::clock() - c0) / CLOCKS_PER_SEC / wall;
    const auto& s = scope.samples();
    double simulated = 0;
    for (const ScopeSample& x : s) simulated += x.h;
    ratio = simulated / wall;
    if (SimError && SimError != SIM_STOPPED) state.counters["sim_error"] = SimError;
    use_headless_host(nullptr);
  }
  state.counters["sim_over_wall"] = ratio;
  state.counters["cpu_share"] = cpu;
  scope.set_probe_terminals(nullptr);
  scope.scope_clear_store();
  simdrive_free(ws);
}
BENCHMARK(BM_PacedRunWithTheScopeOpen)->Iterations(1)->Unit(benchmark::kSecond);

void BM_BodeSweepOf100Points(benchmark::State& state) {
  std::string why;
  if (!simdrive_init(kData, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  static std::string path;
  if (path.empty()) {
    Rect r{0, 0, 4000, 4000};
    Area* ws = a_create(&Area_class, nullptr, &r);
    SimSettings options;
    char tmpl[] = "/tmp/vyr-bench-XXXXXX";
    if (!ws || !mkdtemp(tmpl) || !build_generated_circuit(ws, &options, 200)) {
      state.SkipWithError("no circuit");
      return;
    }
    path = std::string(tmpl) + "/ladder200.ca4";
    if (!write_example(ws, options, path, &why)) path.clear();
    o_free(ws);
  }
  DriveOptions o;
  o.attach = ATTACH_BODE;
  o.sweep_from = 10;
  o.sweep_to = 1e6;
  o.sweep_points = 101;
  simdrive_attach_bode(&o);
  int nodes = 0;
  for (auto _ : state) {
    DriveResult r = simdrive_file(path, o);
    if (!r.loaded || r.error) {
      state.SkipWithError(("the sweep failed: " + r.load_error + r.error_text).c_str());
      return;
    }
    nodes = r.nodes;
    benchmark::DoNotOptimize(bode_plotter().bode_has_series());
  }
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_BodeSweepOf100Points)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
