// Transient analysis speed with pacing off: simulated time points per second
// for RC ladders of 10, 50 and 200 sections driven by a 1 kHz sine and for ten
// bipolar common-emitter stages, one millisecond at 1 us steps (the circuits
// and step of bench/compare_ngspice.sh). Also the bytes the result store
// keeps per time point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

#include "engine/devices/capacitor.h"
#include "engine/circuit/circuit.h"
#include "engine/devices/controlled_sources.h"
#include "engine/devices/diode.h"
#include "engine/devices/resistors.h"
#include "engine/results/results.h"
#include "engine/analysis/run.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "engine/devices/sources.h"

namespace {

// No display, no waiting: the clock stands still, so pacing never waits.
class FastHost : public SimHost, public ScopeSink {
public:
    FastHost()
    {
        settings.time_points = 1000;  // 1 ms span / 1000 = 1 us
        settings.analysis_type = 1;   // a transient even for linear circuits
    }
    double scope_screen_time() override { return 1e-3; }
};

class BenchBuilder : public CircuitBuilder {
public:
    int nodes = 0;
    int cls = CLASS_LINEAR;
    std::function<void(circuit*)> build;
    void number_nodes(Setup& s) override
    {
        free_results();
        s.node_count = nodes + 1;
        s.has_ground = 1;
        s.flags = RUN_SCOPE;
        s.generator_frequency = 0.0;  // no ramp: the same points as before
        current_results = new result(s.node_count, 0);
    }
    int classify(int*) override { return cls; }
    void build_devices() override
    {
        build(current_circuit);
        current_circuit->fix_dimension();
        current_circuit->build_cap_lists();
    }
};

// Counts the accepted time points.
class Counter : public CDevice {
public:
    explicit Counter(long* n) : m_n(n) { add_caps(CAP_ACCEPT); }
    void load_ac(int, double) override {}
    void accept_point(double, double) override { ++*m_n; }

private:
    long* m_n;
};

template <class T, class... A>
void add(A&&... a)
{
    current_circuit->add_device(new T(std::forward<A>(a)...));
}

const double kSource[] = {1.0, 1000.0, 0.0};  // 1 V RMS, 1 kHz

PartRef source_ref()
{
    PartRef r;
    r.si = r.raw = kSource;
    r.count = 3;
    return r;
}

void run(benchmark::State& state, BenchBuilder& b)
{
    FastHost host;
    set_sim_host(&host);
    set_scope_sink(&host);
    long points = 0, total = 0;
    auto build = b.build;
    b.build = [&](circuit* c) {
        build(c);
        add<Counter>(&points);
    };
    int record = 0;
    for (auto _ : state) {
        points = 0;
        SimError = 0;
        run_simulation(b);
        if (SimError) state.SkipWithError("the run failed");
        total += points;
        record = current_results ? current_results->record_size : 0;
    }
    free_results();
    set_scope_sink(nullptr);
    set_sim_host(nullptr);
    b.build = build;
    state.counters["points_per_s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    state.counters["bytes_per_point"] = record;
}

// n sections of 1 kOhm and 10 nF.
void BM_RcLadder(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    BenchBuilder b;
    b.nodes = n + 1;
    b.build = [n](circuit*) {
        add<CACVolt>(0, -1, source_ref());
        for (int i = 1; i <= n; i++) {
            add<CResistor>(i - 1, i, 1000.0);
            add<CCapacitor>(i, -1, 10e-9);
        }
    };
    run(state, b);
}
BENCHMARK(BM_RcLadder)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// Ten common-emitter stages (divider bias, 4.7 k collector, 1 k emitter),
// each driven from the source through its own 10 uF; node 0 is the 12 V
// supply, node 1 the source.
void BM_TenTransistors(benchmark::State& state)
{
    BenchBuilder b;
    b.nodes = 2 + 3 * 10;
    b.cls = CLASS_NONLINEAR;
    b.build = [](circuit* c) {
        add<CDCVolt>(0, -1, 12.0);
        PartRef small = source_ref();
        static const double k10mV[] = {0.01, 1000.0, 0.0};
        small.si = small.raw = k10mV;
        add<CACVolt>(1, -1, small);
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
    run(state, b);
}
BENCHMARK(BM_TenTransistors)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
