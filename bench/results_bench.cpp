// Result store: memory per stored time point, and the cost of storing and
// reading time points with the whole array in memory and with a budget of two
// blocks, so that nearly every block goes through the swap file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "engine/results/results.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "gprim/files/filespec.h"

namespace {

// The swap files go to a directory of their own.
void use_private_temp_dir() {
  static bool done = false;
  if (done) return;
  static char tmpl[] = "/tmp/results-bench-XXXXXX";
  if (mkdtemp(tmpl)) {
    ds_make(&fs_temp_dir, tmpl);
    atexit([] { rmdir(tmpl); });  // the stores delete their files
  }
  // The plain host: the oscilloscope and the rest do nothing.
  static SimHost host;
  host.settings.result_memory = -1;  // 1 GB of swap file
  set_sim_host(&host);
  done = true;
}

// A store of n nodes, paged (two blocks of memory) or not, with its first point.
result* make_store(int nodes, int wide, bool paged) {
  use_private_temp_dir();
  SimError = 0;
  sim_host().settings.wide_results = wide;
  auto* r = new result(nodes, 0);
  if (paged) varray_init(&r->array, r->record_size, 8192, 2 * 8192, 0.4, -1);
  for (int i = 0; i < nodes; ++i) r->values[i] = i == nodes - 1 ? 0.0 : 0.5 * i;
  r->first_point();
  return r;
}

void next_values(result* r, long k) {
  for (int i = 0; i + 1 < r->node_count; ++i) r->values[i] = std::sin(1e-3 * k + i);
}

// Stores points of one long span (wide: every point kept).
void BM_StorePoints(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const int wide = static_cast<int>(state.range(1));
  const bool paged = state.range(2) != 0;
  const long per_round = 20000;
  for (auto _ : state) {
    state.PauseTiming();
    result* r = make_store(nodes, wide, paged);
    state.ResumeTiming();
    for (long k = 1; k <= per_round; ++k) {
      next_values(r, k);
      if (!wide && k % 2000 == 0) r->end_span(1e-4);  // the ring holds one span
      else r->add_point(1e-4);
    }
    state.PauseTiming();
    if (SimError) state.SkipWithError("store failed");
    delete r;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * per_round);
  state.SetBytesProcessed(state.iterations() * per_round * (8L * nodes * (wide ? 2 : 1) + 16));
}

// Reads every stored point of a wide store once, in order.
void BM_ReadPoints(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const bool paged = state.range(1) != 0;
  const long count = 20000;
  result* r = make_store(nodes, 1, paged);
  for (long k = 1; k < count; ++k) {
    next_values(r, k);
    r->add_point(1e-4);
  }
  double sum = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < r->records; ++i) {
      const double* p = r->point(i);
      if (p) sum += p[2];
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * r->records);
  delete r;
}

// One meter reading (mean and mean square walks) over a ring of 2000 points.
void BM_MeterReading(benchmark::State& state) {
  const bool paged = state.range(0) != 0;
  result* r = make_store(50, 0, paged);
  for (long k = 1; k <= 2000; ++k) {
    next_values(r, k);
    if (k == 2000) r->end_span(1e-4);
    else r->add_point(1e-4);
  }
  r->set_phasor_results(0);
  double sum = 0.0;
  for (auto _ : state) sum += r->meter_reading(3, 7, 0);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 2000);
  delete r;
}

// Memory held per stored time point: blocks in memory, block entries, groups
// and the group table, over the points stored (no swap file).
void BM_MemoryPerPoint(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const int wide = static_cast<int>(state.range(1));
  const long count = 100000;
  double per_point = 0.0;
  for (auto _ : state) {
    result* r = make_store(nodes, wide, false);
    for (long k = 1; k < count; ++k) {
      next_values(r, k);
      r->add_point(1e-4);
    }
    const varray& a = r->array;
    int groups = (a.record_count + a.records_per_group - 1) / a.records_per_group;
    double bytes = (double)a.resident_blocks * a.block_bytes +
                   (double)groups * a.blocks_per_group * sizeof(VBlockEntry) +
                   (double)a.group_capacity * sizeof(VGroup);
    per_point = bytes / a.record_count;
    delete r;
  }
  state.counters["bytes_per_point"] = per_point;
  state.counters["record_bytes"] = 8.0 * nodes * (wide ? 2 : 1) + 16;
}

}  // namespace

// nodes, wide, paged
BENCHMARK(BM_StorePoints)
    ->Args({10, 0, 0})
    ->Args({10, 0, 1})
    ->Args({10, 1, 0})
    ->Args({10, 1, 1})
    ->Args({200, 1, 0})
    ->Args({200, 1, 1})
    ->Unit(benchmark::kMillisecond);
// nodes, paged
BENCHMARK(BM_ReadPoints)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeterReading)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// nodes, wide
BENCHMARK(BM_MemoryPerPoint)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({50, 1})
    ->Args({200, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
