// The word generator's, logic analyzer's and expanded scope's own work:
// the analyzer capturing at its highest rate (a sample per time point on
// the smallest time base, screen after screen; counter samples_per_s), the
// word generator stepped through its breaks, and the expanded scope's
// columns recorded and read at dragged crosshairs.
#include <benchmark/benchmark.h>

#include "instruments/logic_analyzer.h"
#include "instruments/oscilloscope.h"
#include "instruments/scope_expanded.h"
#include "instruments/word_generator.h"

namespace {

void LogicCaptureAtTheHighestRate(benchmark::State& state) {
  LogicAnalyzer a;
  a.settings.time_base = 0;  // 0.1 ns a division
  a.set_trace_output([](int, int, int, int, int, int) {});
  const double step = 1e-11;
  long n = 0;
  for (auto _ : state) {
    a.logic_add_sample(double(n) * step, int(n & 0xFF), int(n & 1));
    ++n;
  }
  state.counters["samples_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(LogicCaptureAtTheHighestRate);

void WordGeneratorBreaks(benchmark::State& state) {
  WordGenerator g;
  g.wgen_reset();
  double t = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.wordgen_advance(t, 0));
    t = g.wordgen_next_break(t);
  }
}
BENCHMARK(WordGeneratorBreaks);

void ExpandedScopeColumnsWithDraggedCrosshairs(benchmark::State& state) {
  Oscilloscope& s = oscilloscope();
  s.settings.trigger_source = TRIG_AUTO;
  s.settings.channel[0].coupling = s.settings.channel[1].coupling = COUPLING_DC;
  s.set_nodes(0, 1, -2, -1);
  s.scope_open_store(2);
  const double means[2] = {0, 0};
  for (int i = 1; i <= 4000; ++i) {
    const double v[2] = {i * 1e-3, -i * 1e-3};
    s.scope_add_sample(2.5e-5, v, means);
  }
  ScopeExpandedView& view = scope_expanded_view();
  view.set_screen(400, 320);
  int dx = 7;
  for (auto _ : state) {
    view.record_columns();
    for (int k = 0; k < 40; ++k) {
      if (view.move_crosshair(k & 1, dx) % 399 == 0) dx = -dx;
      benchmark::DoNotOptimize(view.readouts());
    }
  }
  s.scope_clear_store();
}
BENCHMARK(ExpandedScopeColumnsWithDraggedCrosshairs);

}  // namespace

BENCHMARK_MAIN();
