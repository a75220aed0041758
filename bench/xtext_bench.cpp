// Typing into a long text: 30,000 characters put into the text buffer one
// burst of 64 at a time, the line table rebuilt after each burst as the
// editor does; the time per character should stay flat as the text grows.
#include <benchmark/benchmark.h>

#include <string>

#include "gprim/text/xblock.h"
#include "gprim/text/xlayout.h"

namespace {

int seven(void*, unsigned char) { return 7; }

void type_bursts(benchmark::State& state) {
  const int total = static_cast<int>(state.range(0));
  const std::string burst = "the quick brown fox jumps over the lazy dog and types on, on and on\n";
  const std::string piece = burst.substr(0, 64);
  const XLayoutParams p{400, 400, 2, 0, 1, 12, 0};
  for (auto _ : state) {
    XBlock* block = xblock_create("");
    XLayout layout;
    for (int typed = 0; typed < total; typed += 64) {
      const XRange caret{block->length, block->length};
      if (!xblock_replace(block, caret, piece.c_str())) state.SkipWithError("buffer refused");
      xlayout_build(block->data, block->length, p, seven, nullptr, &layout);
    }
    benchmark::DoNotOptimize(layout.lines.data());
    xblock_free(block);
  }
  state.counters["us_per_char"] =
      benchmark::Counter(static_cast<double>(total) * state.iterations() / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(type_bursts)->Arg(7500)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
