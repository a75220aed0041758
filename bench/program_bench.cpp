// The real program under a private X server: time from its start to the
// first painted frame of its window (with an example and with a circuit of
// 500 parts), and its processor share while it sits
// idle with a circuit open (target: under 1 % of one core). Skipped where
// Xvfb or xdotool is missing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/simulate/headless_run.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "platform/harness/x_program.h"
#include "tools/mkexamples/example_circuits.h"

namespace {

const std::string kProgram = VYR_BINARY_DIR "/data/wvyr";
const std::string kCircuit = VYR_SOURCE_DIR "/examples/rc_filter.ca4";
constexpr const char* kTitle = "Corvalin Circuit Desk";

// Starts a private server; false (the state told why) when there is none.
bool start_server(benchmark::State& state, XProgram& x) {
  std::string why;
  if (!XProgram::available(&why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  if (!x.start_server()) {
    state.SkipWithError(x.error().c_str());
    return false;
  }
  return true;
}

// Starts the program on the running server and waits for a painted
// window; 0 on failure (the state is told why).
unsigned long start_painted(benchmark::State& state, XProgram& x,
                            const std::string& circuit = kCircuit) {
  if (!x.start(kProgram, {circuit})) {
    state.SkipWithError(x.error().c_str());
    return 0;
  }
  const unsigned long w = x.wait_window(kTitle, 30);
  for (int i = 0; w && i < 3000; ++i) {
    int width = 0, height = 0;
    if (XProgram::differing(x.grab(w, &width, &height)) > 0) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  state.SkipWithError("the program showed no painted window");
  return 0;
}

// A generated circuit of about `parts` parts, written once per process.
std::string generated_circuit(int parts) {
  static std::string path;
  if (!path.empty()) return path;
  std::string why;
  if (!simdrive_init(VYR_BINARY_DIR "/data", &why)) return "";
  Rect r{0, 0, 2000, 640};
  Area* ws = a_create(&Area_class, nullptr, &r);
  SimSettings options;
  const std::string file = "/tmp/vyr_bench_" + std::to_string(::getpid()) + ".ca4";
  if (ws && build_generated_circuit(ws, &options, parts) && write_example(ws, options, file, &why))
    path = file;
  if (ws) a_free(ws);
  return path;
}

void start_to_paint(benchmark::State& state, const std::string& circuit) {
  if (circuit.empty()) {
    state.SkipWithError("the circuit could not be made");
    return;
  }
  for (auto _ : state) {
    XProgram x;
    if (!start_server(state, x)) return;
    const auto t0 = std::chrono::steady_clock::now();
    const unsigned long w = start_painted(state, x, circuit);
    if (!w) return;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    x.close_window(w);
    x.wait_exit(10);
  }
}

void BM_StartToFirstPaint(benchmark::State& state) { start_to_paint(state, kCircuit); }
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Opening a circuit of 500 parts and painting it.
void BM_Open500PartsToFirstPaint(benchmark::State& state) {
  start_to_paint(state, generated_circuit(500));
}
BENCHMARK(BM_Open500PartsToFirstPaint)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_IdleCpu(benchmark::State& state) {
  double share = 0;
  for (auto _ : state) {
    XProgram x;
    if (!start_server(state, x)) return;
    const unsigned long w = start_painted(state, x);
    if (!w) return;
    // Settled first: the start-up's own work is not idle time.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double before = x.cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    share = 100.0 * (x.cpu_seconds() - before) / wall;
    x.close_window(w);
    x.wait_exit(10);
  }
  state.counters["cpu_percent"] = share;
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
