// Cost of the circuit-matrix solvers on circuit-shaped matrices (resistor
// ladders and grids, real and complex) against dense matrices of the same
// size, from 10 to 1000 unknowns. Every iteration copies the prepared matrix
// into a working matrix and solves it, as the Newton loop does; the copy alone
// is measured too, so that it can be taken off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/solver/matrix.h"
#include "engine/circuit/run_state.h"

namespace {

enum class Shape { Ladder, Grid, Dense };

void conductance(Matrix* m, int a, int b, double g, bool complex_part) {
  const double im = complex_part ? 0.3 * g : 0.0;  // a capacitive part in AC
  mat_add_complex(a, a, g, im, m);
  mat_add_complex(b, b, g, im, m);
  mat_add_complex(a, b, -g, -im, m);
  mat_add_complex(b, a, -g, -im, m);
}

// A matrix of dimension n of the given shape: node rows, then one branch row
// for the 1 V source that drives node 0.
Matrix* build(Shape shape, int n, bool complex) {
  Matrix* m = mat_create(n, complex ? 1 : 0);
  if (!m) return nullptr;
  const int nodes = n - 1;
  if (shape == Shape::Ladder) {
    for (int i = 0; i < nodes; i++) {
      if (i + 1 < nodes) conductance(m, i, i + 1, 1.0, complex);  // series
      conductance(m, i, -1, 0.5, complex);  // shunt
    }
  } else if (shape == Shape::Grid) {
    const int k = static_cast<int>(std::sqrt(static_cast<double>(nodes)));
    for (int i = 0; i < nodes; i++) {
      const int r = i / k, c = i % k;
      if (c + 1 < k && i + 1 < nodes) conductance(m, i, i + 1, 1.0, complex);
      if (i + k < nodes) conductance(m, i, i + k, 1.0, complex);
      if (r == 0 || c == 0) conductance(m, i, -1, 0.1, complex);
    }
  } else {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < nodes; i++) {
      for (int j = 0; j < nodes; j++) {
        const double re = i == j ? nodes : u(rng);
        mat_add_complex(i, j, re, complex ? u(rng) : 0.0, m);
      }
    }
  }
  mat_stamp_vsource(0, -1, n - 1, 1.0, m);
  return m;
}

void solve_bench(benchmark::State& state, Shape shape, bool complex) {
  SimError = 0;
  const int n = static_cast<int>(state.range(0));
  Matrix* prepared = build(shape, n, complex);
  Matrix* work = mat_create(n, complex ? 1 : 0);
  if (!prepared || !work) {
    state.SkipWithError("out of memory");
    return;
  }
  for (auto _ : state) {
    mat_copy(work, prepared, 0);
    if (complex) mat_solve_complex(work);
    else mat_solve(work, 0);
    benchmark::DoNotOptimize(work->x);
  }
  if (SimError) state.SkipWithError("solve failed");
  state.SetComplexityN(n);
  mat_free(prepared);
  mat_free(work);
  SimError = 0;
}

void copy_bench(benchmark::State& state, bool complex) {
  SimError = 0;
  const int n = static_cast<int>(state.range(0));
  Matrix* prepared = build(Shape::Ladder, n, complex);
  Matrix* work = mat_create(n, complex ? 1 : 0);
  for (auto _ : state) {
    mat_copy(work, prepared, 0);
    benchmark::DoNotOptimize(work->b);
  }
  state.SetComplexityN(n);
  mat_free(prepared);
  mat_free(work);
}

void BM_LadderReal(benchmark::State& s) { solve_bench(s, Shape::Ladder, false); }
void BM_GridReal(benchmark::State& s) { solve_bench(s, Shape::Grid, false); }
void BM_DenseReal(benchmark::State& s) { solve_bench(s, Shape::Dense, false); }
void BM_LadderComplex(benchmark::State& s) { solve_bench(s, Shape::Ladder, true); }
void BM_GridComplex(benchmark::State& s) { solve_bench(s, Shape::Grid, true); }
void BM_DenseComplex(benchmark::State& s) { solve_bench(s, Shape::Dense, true); }
void BM_CopyReal(benchmark::State& s) { copy_bench(s, false); }
void BM_CopyComplex(benchmark::State& s) { copy_bench(s, true); }

// Grid sizes are k x k nodes + 1 branch row.
#define SIZES ->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Complexity()
#define GRID_SIZES ->Arg(10)->Arg(37)->Arg(101)->Arg(290)->Arg(1025)->Complexity()

BENCHMARK(BM_LadderReal) SIZES;
BENCHMARK(BM_GridReal) GRID_SIZES;
BENCHMARK(BM_DenseReal) SIZES;
BENCHMARK(BM_LadderComplex) SIZES;
BENCHMARK(BM_GridComplex) GRID_SIZES;
BENCHMARK(BM_DenseComplex) SIZES;
BENCHMARK(BM_CopyReal) SIZES;
BENCHMARK(BM_CopyComplex) SIZES;

}  // namespace

BENCHMARK_MAIN();
