// One Newton iteration of a circuit-shaped non-linear network: the working
// matrix is copied from the step matrix, every non-linear device is
// linearised into it, and the system is solved. The network is a resistor
// ladder driven from a source, with a diode and a capacitor from every node
// to ground and a MOS channel source across every fourth rung.
#include <benchmark/benchmark.h>

#include "engine/devices/capacitor.h"
#include "engine/circuit/circuit.h"
#include "engine/devices/diode.h"
#include "engine/solver/matrix.h"
#include "engine/devices/mos.h"
#include "engine/devices/resistors.h"
#include "engine/circuit/run_state.h"
#include "engine/devices/sources.h"

namespace {

struct Ladder {
  explicit Ladder(int nodes) {
    SimError = 0;
    current_circuit = new circuit(nodes, 0, 0);
    circuit* c = current_circuit;
    const double mos_model[] = {1.0, 1e-4, 0.01, 0.6, 0.4};
    PartRef model;
    model.si = model.raw = mos_model;
    model.count = 5;
    c->all.append(new CDCVolt(0, -1, 5.0));
    for (int i = 1; i < nodes; i++) {
      c->all.append(new CResistor(i - 1, i, 100.0));
      c->all.append(new CDiode(i, -1, 1e-14, 0, 1, 0));
      c->all.append(new CCapacitor(i, -1, 1e-9));
      if (i % 4 == 0) c->all.append(new CMosSrc(i - 2, -1, i, -1, -1, -1, model));
    }
    c->fix_dimension();
    c->build_cap_lists();
    c->step = mat_create(c->dimension(), 0);
    c->working = mat_create(c->dimension(), 0);
    c->previous_iterate = vec_create(c->dimension());
    // A transient step around a plausible operating point.
    for (int i = 0; i < c->dimension(); i++) c->working->x[i] = 0.6;
    DevList& steps = c->cap_list(CAP_STEP);
    for (int i = 0; i < steps.count(); i++) steps.at(i)->load_step(1e-6, 1e-6, 1.0);
  }
  ~Ladder() {
    delete_circuit();
    SimError = 0;
  }

  void iterate(int iteration) {
    circuit* c = current_circuit;
    mat_copy(c->working, c->step, 0);
    DevList& nl = c->cap_list(CAP_NONLINEAR);
    double worst = 0;
    for (int i = 0; i < nl.count(); i++) {
      double w = nl.at(i)->load_nonlinear(1e-6, 1e-6, iteration);
      if (w > worst) worst = w;
    }
    mat_solve(c->working, 0);
    benchmark::DoNotOptimize(worst);
  }
};

void BM_NewtonIteration(benchmark::State& state) {
  Ladder ladder(static_cast<int>(state.range(0)));
  int iteration = 1;
  for (auto _ : state) {
    ladder.iterate(iteration++);
    if (SimError) {
      state.SkipWithError("solve failed");
      break;
    }
  }
  state.counters["unknowns"] = current_circuit->dimension();
}
BENCHMARK(BM_NewtonIteration)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400);

// The pass set-up: every load_step into the cleared step matrix.
void BM_StepLoad(benchmark::State& state) {
  Ladder ladder(static_cast<int>(state.range(0)));
  double t = 1e-6;
  for (auto _ : state) {
    circuit* c = current_circuit;
    mat_clear(c->step, 0);
    DevList& steps = c->cap_list(CAP_STEP);
    t += 1e-6;
    for (int i = 0; i < steps.count(); i++) steps.at(i)->load_step(1e-6, t, 1.0);
  }
}
BENCHMARK(BM_StepLoad)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
