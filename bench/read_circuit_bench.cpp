// Reading a large circuit file: a generated circuit of 2,000 parts written
// once, then read into a fresh workspace and freed again, the first time and
// then four more times in the same process (later reads meet the memory the
// earlier ones gave back).
//
//   read_circuit_bench                 Google Benchmark of one read
//   read_circuit_bench --times [N]     N parts (2000), prints each of five reads in ms
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "tools/mkexamples/example_circuits.h"
#include "tools/simdrive/sim_driver.h"

namespace {

std::string g_path;

// The file of a generated circuit of that many parts; empty on failure.
std::string write_generated(int parts) {
  Rect r{0, 0, 20000, 20000};
  Area* ws = a_create(&Area_class, nullptr, &r);
  SimSettings options;
  std::string why;
  char tmpl[] = "/tmp/vyr-read-bench-XXXXXX";
  std::string path;
  if (ws && mkdtemp(tmpl) && build_generated_circuit(ws, &options, parts)) {
    path = std::string(tmpl) + "/generated.ca4";
    if (!write_example(ws, options, path, &why)) {
      std::fprintf(stderr, "read_circuit_bench: %s\n", why.c_str());
      path.clear();
    }
  }
  if (ws) o_free(ws);
  return path;
}

// One read; the time in milliseconds, or -1 when it failed.
double read_once(const std::string& path) {
  std::string why;
  const auto t0 = std::chrono::steady_clock::now();
  Area* ws = simdrive_load(path, &why);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!ws) {
    std::fprintf(stderr, "read_circuit_bench: %s\n", why.c_str());
    return -1.0;
  }
  simdrive_free(ws);
  return ms;
}

void BM_ReadGenerated2000(benchmark::State& state) {
  for (auto _ : state)
    if (read_once(g_path) < 0) state.SkipWithError("the read failed");
}
BENCHMARK(BM_ReadGenerated2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  if (!simdrive_init(simdrive_default_data_dir(argv[0]), &why)) {
    std::fprintf(stderr, "read_circuit_bench: %s\n", why.c_str());
    return 1;
  }
  const bool times = argc >= 2 && std::strcmp(argv[1], "--times") == 0;
  const int parts = times && argc >= 3 ? std::atoi(argv[2]) : 2000;
  g_path = write_generated(parts);
  if (g_path.empty()) {
    std::fprintf(stderr, "read_circuit_bench: cannot make the generated circuit\n");
    return 1;
  }
  int rc = 0;
  if (times) {
    for (int i = 1; i <= 5; i++) {
      const double ms = read_once(g_path);
      if (ms < 0) {
        rc = 1;
        break;
      }
      std::printf("read %d of %d parts: %.1f ms\n", i, parts, ms);
    }
  } else {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  std::remove(g_path.c_str());
  rmdir(g_path.substr(0, g_path.rfind('/')).c_str());
  return rc;
}
