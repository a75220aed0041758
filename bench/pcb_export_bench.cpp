// Cost of the PCB export of a 2,000-part circuit in each layout: part
// tree, node numbering, packing, net names, pin list and the writer into
// text (the file itself is left out: it is one write).
#include <benchmark/benchmark.h>

#include "converters/vyrtopcb/package_db.h"
#include "converters/vyrtopcb/pcb_export.h"
#include "converters/vyrtopcb/pcb_writers.h"
#include "tests/converters/pcb_support.h"

namespace {

using namespace pcb_test;

// A ladder of resistors and capacitors with a NAND gate on every tenth
// rung, joined by connectors and grounded at every rung.
void build(Circuit& c, int parts) {
  Level* m = c.main();
  Part* prev = nullptr;
  for (int i = 0; i < parts; i++) {
    Part* p = i % 10 == 9  ? c.add(m, 99, 3, "Nand2", "", "ideal")
              : i % 2 == 0 ? c.add(m, 1, 2)
                           : c.add(m, 3, 2);
    p->params = {1000.0 + i};
    Part* k = c.add(m, pcb::kKindConnector, 4);
    if (prev) c.wire(prev, 1, k, 0);
    c.wire(k, 1, p, 0);
    c.wire(k, 2, c.add(m, pcb::kKindGround, 1), 0);
    prev = p;
  }
}

void BM_PcbExport(benchmark::State& state) {
  const int format = int(state.range(0));
  const std::string db = database();
  const std::vector<pcb::Format> formats = pcb::read_formats(db);
  Circuit c;
  build(c, 2000);
  std::tm now{};
  for (auto _ : state) {
    Log log;
    pcb::Netlist n;
    if (!pcb::make_netlist(c, db, format, log, &n)) {
      state.SkipWithError("the export failed");
      return;
    }
    pcb::WriterOutput out;
    pcb::write_netlist(formats[size_t(format)].writer, c, n, now, &out);
    benchmark::DoNotOptimize(out.first.data());
  }
  state.SetLabel(formats[size_t(format)].name);
}
BENCHMARK(BM_PcbExport)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
