// The chip definition reader: any bytes give a chip or none, never a read
// outside the data; a chip that is read keeps its counts within the pin
// vectors, its rows carry one code per output or state bit, and evaluating
// it over a few input vectors stays within its tables.
#include <cstdlib>

#include "chip/chip_eval.h"
#include "chip/chp_reader.h"

namespace {

void check_rows(const std::vector<ChipRow>& rows, int codes) {
  for (const ChipRow& r : rows)
    if (r.codes.size() != size_t(codes)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ChpMemorySource source(data, size);
  ChpInput in(source);
  ChipDef def;
  if (!chp_read(in, "fuzz", &def)) return 0;
  if (def.inputs > CHP_MAXMAP || def.outputs > CHP_MAXMAP) std::abort();
  check_rows(def.rows, def.outputs);
  for (const ChipClock& c : def.clocks) {
    if (c.pin < 0 || c.pin >= def.inputs || c.bits > CHP_MAXMAP) std::abort();
    check_rows(c.table0, c.bits);
    check_rows(c.table1, c.bits);
  }
  ChipInstance inst = chip_instance(&def);
  for (uint32_t v : {0u, ~0u, 0x55555555u, 0u, ~0u}) {
    ChipPins pins, out;
    pins.value = def.inputs >= 32 ? v : v & ((uint32_t(1) << def.inputs) - 1);
    chip_evaluate(inst, pins, &out);
  }
  return 0;
}
