// Cost of minimising the hardest eight-input tables: parity (no two true
// rows combine, 128 prime implicants), a random half-filled table and one
// with a quarter of don't cares; and parsing and evaluating a long sum over
// all 256 rows, as the expression-to-table conversion does.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "instruments/boolean_expr.h"
#include "instruments/qm_minimiser.h"

namespace {

const char kLetters[] = "ABCDEFGH";

std::vector<uint8_t> table(int which) {
  std::vector<uint8_t> rows(256);
  std::mt19937 random(99);
  for (int r = 0; r < 256; ++r) {
    if (which == 0) rows[r] = uint8_t(__builtin_popcount(unsigned(r)) & 1);
    else if (which == 1) rows[r] = uint8_t(random() % 2);
    else rows[r] = random() % 4 == 0 ? TRUTH_DONT_CARE : uint8_t(random() % 2);
  }
  return rows;
}

void BM_Minimise(benchmark::State& state) {
  const std::vector<uint8_t> rows = table(int(state.range(0)));
  std::string out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(minimise_table(rows.data(), 8, kLetters, 1 << 20, &out));
  }
  state.SetLabel(state.range(0) == 0   ? "parity"
                 : state.range(0) == 1 ? "random half"
                                       : "don't cares");
}
BENCHMARK(BM_Minimise)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ExpressionToTable(benchmark::State& state) {
  std::string sum;
  const std::vector<uint8_t> rows = table(1);
  minimise_table(rows.data(), 8, kLetters, 1 << 20, &sum);
  for (auto _ : state) {
    const auto postfix = expression_to_postfix(sum.c_str());
    int ones = 0;
    for (int r = 0; postfix && r < 256; ++r) {
      int values[8];
      for (int j = 0; j < 8; ++j) values[j] = (r >> (7 - j)) & 1;
      ones += evaluate_postfix(postfix->c_str(), kLetters, values, 8);
    }
    benchmark::DoNotOptimize(ones);
  }
}
BENCHMARK(BM_ExpressionToTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
