// The real program under a private X server: time from its start to the
// first painted frame of its window, and its processor share while it sits
// idle with a circuit open (target: under 1 % of one core). Skipped where
// Xvfb or xdotool is missing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/harness/x_program.h"

namespace {

const std::string kProgram = VYR_BINARY_DIR "/data/wvyr";
const std::string kCircuit = VYR_SOURCE_DIR "/examples/rc_filter.ca4";
constexpr const char* kTitle = "Corvalin Circuit Desk";

// Starts the program and waits for a painted window; 0 on failure (the
// state is told why).
unsigned long start_painted(benchmark::State& state, XProgram& x) {
  std::string why;
  if (!XProgram::available(&why)) {
    state.SkipWithError(why.c_str());
    return 0;
  }
  if (!x.start_server() || !x.start(kProgram, {kCircuit})) {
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

void BM_StartToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    XProgram x;
    const auto t0 = std::chrono::steady_clock::now();
    const unsigned long w = start_painted(state, x);
    if (!w) return;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    x.close_window(w);
    x.wait_exit(10);
  }
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_IdleCpu(benchmark::State& state) {
  double share = 0;
  for (auto _ : state) {
    XProgram x;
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
