// Reading a circuit file of 2,000 parts (CPU time): once, and five times
// one after another, each in a fresh process (a child forked before any circuit was
// made, so every measured first read meets the heap as a program start
// does). Later reads in one process meet the free list the earlier ones
// left; the counters give the milliseconds of the first and the fifth read.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "tools/mkexamples/example_circuits.h"
#include "tools/simdrive/sim_driver.h"

namespace {

constexpr int PARTS = 2000;

// Runs work in a child process; what it writes to the pipe comes back.
template <class Work>
std::vector<double> in_child(Work work) {
  int fd[2];
  if (pipe(fd) != 0) return {};
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    close(fd[0]);
    std::vector<double> out = work();
    size_t bytes = out.size() * sizeof(double);
    _exit(write(fd[1], out.data(), bytes) == (ssize_t)bytes ? 0 : 1);
  }
  close(fd[1]);
  std::vector<double> got;
  double v;
  while (read(fd[0], &v, sizeof v) == (ssize_t)sizeof v) got.push_back(v);
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return got;
}

// The process's CPU time: steadier than the wall clock on a shared machine.
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The CPU milliseconds of each of n reads of the file in one fresh process.
std::vector<double> timed_reads(const std::string& path, int n) {
  return in_child([&] {
    std::vector<double> ms;
    for (int i = 0; i < n; i++) {
      std::string why;
      double t0 = cpu_ms();
      Area* ws = simdrive_load(path, &why);
      double t1 = cpu_ms();
      if (!ws) return std::vector<double>{};
      ms.push_back(t1 - t0);
      simdrive_free(ws);
    }
    return ms;
  });
}

void reads(benchmark::State& state, const std::string& path, int n) {
  double first = 0, last = 0;
  int runs = 0;
  for (auto _ : state) {
    std::vector<double> ms = timed_reads(path, n);
    if ((int)ms.size() != n) {
      state.SkipWithError("the circuit could not be read");
      return;
    }
    double total = 0;
    for (double m : ms) total += m;
    state.SetIterationTime(total / 1000.0);
    first += ms.front();
    last += ms.back();
    runs++;
  }
  state.counters["first_ms"] = first / runs;
  state.counters["last_ms"] = last / runs;
  state.counters["last_over_first"] = first > 0 ? last / first : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  if (!simdrive_init(simdrive_default_data_dir(argv[0]), &why)) {
    std::fprintf(stderr, "read_circuit_bench: %s\n", why.c_str());
    return 1;
  }
  char tmpl[] = "/tmp/vyr-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl, path = dir + "/parts2000.ca4";
  // Made in a child too, so that the measuring children start from a heap
  // no circuit has used.
  std::vector<double> made = in_child([&] {
    Rect r{0, 0, 4000, 4000};
    Area* ws = a_create(&Area_class, nullptr, &r);
    SimSettings options;
    std::string err;
    bool ok = ws && build_generated_circuit(ws, &options, PARTS) && write_example(ws, options, path, &err);
    return std::vector<double>{ok ? 1.0 : 0.0};
  });
  if (made.size() != 1 || made[0] != 1.0) {
    std::fprintf(stderr, "read_circuit_bench: cannot make the %d-part circuit\n", PARTS);
    return 1;
  }
  benchmark::RegisterBenchmark("ReadCircuit2000/once", [&](benchmark::State& s) { reads(s, path, 1); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReadCircuit2000/five_times", [&](benchmark::State& s) { reads(s, path, 5); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(path.c_str());
  rmdir(dir.c_str());
  return 0;
}
