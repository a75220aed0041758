// Time from loading a circuit file to the end of 1 simulated second with
// pacing off (the headless driver's virtual clock), for every example
// circuit and for a generated ladder of 200 components. Each run behaves as
// with an oscilloscope attached and is held in the transient for the whole
// second (no steady-state end before it). The counter "points" is the
// number of time points the second took.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "tools/mkexamples/example_circuits.h"
#include "tools/simdrive/sim_driver.h"

namespace {

DriveOptions one_second() {
  DriveOptions o;
  o.attach = ATTACH_SCOPE;
  o.end_time = 1.0;
  o.hold_time = 2.0;
  return o;
}

void run_file(benchmark::State& state, const std::string& path) {
  const DriveOptions o = one_second();
  double points = 0;
  for (auto _ : state) {
    DriveResult r = simdrive_file(path, o);
    if (!r.loaded || (r.error != 0 && r.error != 4) || r.last_time < 1.0 - 1e-9) {
      state.SkipWithError(("the run did not reach 1 s: " + r.load_error).c_str());
      return;
    }
    points = double(r.points);
    benchmark::DoNotOptimize(r.last_time);
  }
  state.counters["points"] = points;
}

std::string generated_file(int components) {
  static std::string path;
  if (!path.empty()) return path;
  Rect r{0, 0, 4000, 4000};
  Area* ws = a_create(&Area_class, nullptr, &r);
  SimSettings options;
  std::string why;
  char tmpl[] = "/tmp/vyr-bench-XXXXXX";
  if (!ws || !mkdtemp(tmpl) || !build_generated_circuit(ws, &options, components)) return "";
  path = std::string(tmpl) + "/ladder200.ca4";
  if (!write_example(ws, options, path, &why)) path.clear();
  o_free(ws);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  if (!simdrive_init(simdrive_default_data_dir(argv[0]), &why)) {
    std::fprintf(stderr, "simdrive_bench: %s\n", why.c_str());
    return 1;
  }
  simdrive_use_instruments();
  int count = 0;
  const ExampleCircuit* list = example_circuits(&count);
  for (int i = 0; i < count; ++i) {
    std::string path = std::string(VYR_EXAMPLES_DIR) + "/" + list[i].file;
    benchmark::RegisterBenchmark((std::string("LoadAndRunOneSecond/") + list[i].file).c_str(),
                                 [path](benchmark::State& s) { run_file(s, path); })
        ->Unit(benchmark::kMillisecond);
  }
  const std::string ladder = generated_file(200);
  if (ladder.empty()) {
    std::fprintf(stderr, "simdrive_bench: cannot make the generated circuit\n");
    return 1;
  }
  benchmark::RegisterBenchmark("LoadAndRunOneSecond/generated_200_components",
                               [ladder](benchmark::State& s) { run_file(s, ladder); })
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(ladder.c_str());
  return 0;
}
