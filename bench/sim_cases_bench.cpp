// The circuits of bench/compare_ngspice.sh, run by the engine with pacing off:
// RC ladders of N sections (100 ohm, 100 nF), RC grids of K x K nodes (100 ohm
// between neighbours, 100 nF from every node to ground), both driven by a
// 1 kHz sine of 1 V RMS at one end or corner, and ten bipolar common-emitter
// stages. Every case runs a fixed count of 1 us steps. The benchmark also
// reports the bytes the result store keeps per time point.
//
//   sim_cases_bench                         Google Benchmark over the cases
//   sim_cases_bench --run CASE SIZE STEPS   one run; prints "points P seconds S"
//                                           (CASE: ladder, grid, transistors)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/analysis/run.h"
#include "engine/analysis/sim_host.h"
#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "engine/devices/capacitor.h"
#include "engine/analysis/result_sinks.h"
#include "engine/devices/controlled_sources.h"
#include "engine/devices/diode.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "engine/results/results.h"

namespace {

// No display and a clock that stands still, so pacing never waits; the run
// is told to end once the wanted count of points is reached. The spans repeat
// (steady-state check on, never steady) so that the count, not one span,
// decides the length.
class CountingHost : public SimHost, public ScopeSink {
 public:
  long points = 0;
  long wanted = 0;
  CountingHost() {
    settings.time_points = 1000;  // 1 ms span / 1000 = 1 us
    settings.analysis_type = 1;  // a transient even for linear circuits
    settings.steady_state_check = 1;
  }
  double scope_screen_time() override { return 1e-3; }
  int poll_sim_events() override { return points >= wanted ? 1 : 0; }
};

CountingHost* host = nullptr;

// Counts the accepted time points and keeps the run from ever being steady.
class Counter : public CDevice {
 public:
  Counter() {
    add_caps(CAP_ACCEPT);
    request_steady_state_delay(-1.0);
  }
  void load_ac(int, double) override {}
  void accept_point(double, double) override { host->points++; }
};

template <class T, class... A>
void add(A&&... a) {
  current_circuit->add_device(new T(std::forward<A>(a)...));
}

const double kSine[] = {1.0, 1000.0, 0.0};  // 1 V RMS, 1 kHz

PartRef sine_ref(const double* values) {
  PartRef r;
  r.si = r.raw = values;
  r.count = 3;
  return r;
}

class CaseBuilder : public CircuitBuilder {
 public:
  int nodes = 0;
  int cls = CLASS_LINEAR;
  std::function<void(circuit*)> build;
  void number_nodes(Setup& s) override {
    free_results();
    s.node_count = nodes + 1;
    s.has_ground = 1;
    s.flags = RUN_SCOPE;
    s.generator_frequency = 0.0;  // no ramp: the same points as the reference
    current_results = new result(s.node_count, 0);
  }
  int classify(int*) override { return cls; }
  void build_devices() override {
    build(current_circuit);
    add<Counter>();
    current_circuit->fix_dimension();
    current_circuit->build_cap_lists();
  }
};

// n sections of 100 ohm and 100 nF; node 0 is the source.
void ladder(CaseBuilder& b, int n) {
  b.nodes = n + 1;
  b.build = [n](circuit*) {
    add<CACVolt>(0, -1, sine_ref(kSine));
    for (int i = 1; i <= n; i++) {
      add<CResistor>(i - 1, i, 100.0);
      add<CCapacitor>(i, -1, 100e-9);
    }
  };
}

// k x k nodes, node 0 (a corner) driven by the source.
void grid(CaseBuilder& b, int k) {
  b.nodes = k * k;
  b.build = [k](circuit*) {
    add<CACVolt>(0, -1, sine_ref(kSine));
    for (int r = 0; r < k; r++) {
      for (int c = 0; c < k; c++) {
        const int i = r * k + c;
        if (c + 1 < k) add<CResistor>(i, i + 1, 100.0);
        if (r + 1 < k) add<CResistor>(i, i + k, 100.0);
        if (i != 0) add<CCapacitor>(i, -1, 100e-9);
      }
    }
  };
}

// Ten common-emitter stages (divider bias, 4.7 k collector, 1 k emitter),
// each driven from the source through its own 10 uF; node 0 is the 12 V
// supply, node 1 the source.
void transistors(CaseBuilder& b) {
  b.nodes = 2 + 3 * 10;
  b.cls = CLASS_NONLINEAR;
  b.build = [](circuit* c) {
    add<CDCVolt>(0, -1, 12.0);
    static const double k10mV[] = {0.01, 1000.0, 0.0};
    add<CACVolt>(1, -1, sine_ref(k10mV));
    for (int k = 0; k < 10; k++) {
      const int base = 2 + 3 * k, coll = base + 1, emit = base + 2;
      add<CCapacitor>(1, base, 10e-6);
      add<CResistor>(0, base, 47e3);
      add<CResistor>(base, -1, 10e3);
      add<CResistor>(0, coll, 4.7e3);
      add<CResistor>(emit, -1, 1e3);
      const int A = c->new_node(), B = c->new_node();
      add<CDiode>(B, emit, 1e-14 / 100, -1e6, 1.0, 0);
      add<CDiode>(A, coll, 1e-14 / 1, -1e6, 1.0, 0);
      add<CGPIcIs>(base, A, base, B, coll, emit, 100.0, 1.0, coll, base, 0.0, 0.0, 0);
    }
  };
}

bool make_case(CaseBuilder& b, const std::string& name, int size) {
  if (name == "ladder") ladder(b, size);
  else if (name == "grid") grid(b, size);
  else if (name == "transistors") transistors(b);
  else return false;
  return true;
}

// One run of steps points; the points reached (-1 when the run failed) and
// the result store's bytes per point.
long run_case(CaseBuilder& b, long steps, int* record_size = nullptr) {
  CountingHost h;
  h.wanted = steps;
  host = &h;
  set_sim_host(&h);
  set_scope_sink(&h);
  SimError = 0;
  run_simulation(b);
  const bool failed = SimError != 0 && SimError != SIM_STOPPED;
  if (record_size) *record_size = current_results ? current_results->record_size : 0;
  free_results();
  set_sim_host(nullptr);
  set_scope_sink(nullptr);
  host = nullptr;
  return failed ? -1 : h.points;
}

void BM_Case(benchmark::State& state, const char* name) {
  CaseBuilder b;
  make_case(b, name, static_cast<int>(state.range(0)));
  long points = 0;
  int record = 0;
  for (auto _ : state) {
    const long p = run_case(b, 1000, &record);
    if (p < 0) state.SkipWithError("the run failed");
    points += p;
  }
  state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
  state.counters["bytes_per_point"] = record;
}

void BM_Ladder(benchmark::State& s) { BM_Case(s, "ladder"); }
void BM_Grid(benchmark::State& s) { BM_Case(s, "grid"); }
void BM_Transistors(benchmark::State& s) { BM_Case(s, "transistors"); }
BENCHMARK(BM_Ladder)->Arg(10)->Arg(50)->Arg(200)->Arg(500)->Arg(1000)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Grid)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transistors)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--run") == 0) {
    if (argc != 5) {
      std::fprintf(stderr, "usage: %s --run ladder|grid|transistors SIZE STEPS\n", argv[0]);
      return 2;
    }
    CaseBuilder b;
    if (!make_case(b, argv[2], std::atoi(argv[3]))) {
      std::fprintf(stderr, "unknown case %s\n", argv[2]);
      return 2;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const long points = run_case(b, std::atol(argv[4]));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (points < 0) {
      std::fprintf(stderr, "the run failed\n");
      return 1;
    }
    std::printf("points %ld seconds %.6f\n", points, s);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
