// The SPICE import's placement alone (no program, no routing): the records
// of RC ladders and random sparse circuits (1,000 elements as in
// bench/spice_import_bench, and smaller and larger ones) laid out with
// the automatic settings, the repulsion summed through the far field and,
// for comparison, pair by pair. Against bench/spice_import_bench (the whole
// import of the same circuits) it gives the placement's share.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "converters/spicevyr/layout.h"

namespace {

struct Quiet : spice::MessageLog {
  void report(int, std::string_view) override {}
};

spice::PartRecord part(const char* type, const std::string& label, const std::string& a,
                       const std::string& b) {
  spice::PartRecord p;
  p.type = type;
  p.label = label;
  p.connect(0, a);
  p.connect(1, b);
  return p;
}

// As the import makes them: every terminal on node 0 gets a ground
// symbol of its own.
std::vector<spice::PartRecord> with_grounds(std::vector<spice::PartRecord> r) {
  const size_t parts = r.size();
  int grounds = 0;
  for (size_t i = 0; i < parts; i++)
    for (spice::Connection& c : r[i].connections)
      if (c.net == "0") {
        c.net = "Gd_" + std::to_string(grounds++);
        spice::PartRecord g;
        g.type = "Ground";
        g.connect(0, c.net);
        r.push_back(std::move(g));
      }
  return r;
}

std::vector<spice::PartRecord> ladder(int elements) {
  std::vector<spice::PartRecord> r{part("DC Voltage Source", "V1", "n0", "0")};
  for (int i = 0; i < elements / 2; i++) {
    const std::string a = "n" + std::to_string(i), b = "n" + std::to_string(i + 1);
    r.push_back(part("Resistor", "R" + std::to_string(i), a, b));
    r.push_back(part("Capacitor", "C" + std::to_string(i), b, "0"));
  }
  return with_grounds(std::move(r));
}

std::vector<spice::PartRecord> sparse(int elements) {
  std::mt19937 rng(17);
  std::vector<spice::PartRecord> r{part("DC Voltage Source", "V1", "n0", "0")};
  int nodes = 1;
  for (int i = 0; i < elements; i++) {
    const int a = (int)(rng() % (unsigned)nodes);
    const int b = nodes < elements * 2 / 5 && i % 2 == 0 ? nodes++ : (int)(rng() % (unsigned)nodes);
    r.push_back(part(i % 3 == 2 ? "Capacitor" : "Resistor", "P" + std::to_string(i),
                     "n" + std::to_string(a), b == a ? "0" : "n" + std::to_string(b)));
  }
  return with_grounds(std::move(r));
}

// Arguments: the elements, and 1 to sum the repulsion pair by pair.
void lay_out(benchmark::State& state, std::vector<spice::PartRecord> (*make)(int)) {
  const bool exact = state.range(1) != 0;
  size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    spice::Layout layout(1);
    layout.set_exact_limit(exact ? 1000000 : 150);
    Quiet log;
    std::vector<spice::PartRecord> r = make((int)state.range(0));
    for (spice::PartRecord& p : r) std::tie(p.x, p.y) = layout.next_position(log);
    state.ResumeTiming();
    layout.run(r, "Connector");
    records = r.size();
  }
  state.counters["records"] = double(records);
  state.SetLabel(exact ? "pair by pair" : "far field");
}

void BM_LayoutRcLadder(benchmark::State& state) { lay_out(state, ladder); }
void BM_LayoutRandomSparse(benchmark::State& state) { lay_out(state, sparse); }

// The far field at three sizes (its growth), then 1,000 elements pair by pair.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({250, 0})->Args({1000, 0})->Args({2000, 0})->Args({1000, 1});
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

BENCHMARK(BM_LayoutRcLadder)->Apply(sizes);
BENCHMARK(BM_LayoutRandomSparse)->Apply(sizes);

BENCHMARK_MAIN();
