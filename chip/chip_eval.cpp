/*
 * Runs a chip described by tables. chip_evaluate steps each clock's state machine, joins the clock
 * states into one word, then looks up the outputs for the pins and that word. Both lookups take
 * the first matching row, so row order matters. Clock states live in the ChipInstance and carry
 * over between calls.
 */
#include "chip/chip_eval.h"

namespace {

bool matches(const ChipRow& r, uint32_t inputs, uint32_t state, bool states) {
  if (((inputs ^ r.in_value) & ~r.in_mask) != 0) return false;
  return !states || ((state ^ r.st_value) & ~r.st_mask) == 0;
}

bool apply(const std::vector<ChipRow>& table, int bits, const ChipPins& in, uint32_t* state) {
  for (const ChipRow& r : table) {
    if (!matches(r, in.value, *state, true)) continue;
    // All new bits are worked out from the old *state and stored together, so a code that reads
    // another state bit sees its value before the step. An unknown level is stored as 0.
    uint32_t next = 0;
    for (int k = bits - 1; k >= 0; --k)
      if (size_t(k) < r.codes.size() && chip_code_level(r.codes[size_t(k)], in, *state, false) > 0)
        next |= uint32_t(1) << k;
    *state = next;
    return true;
  }
  return false;
}

}  // namespace

ChipInstance chip_instance(const ChipDef* def) {
  ChipInstance inst;
  inst.def = def;
  inst.clocks.resize(def ? def->clocks.size() : 0);
  return inst;
}

int chip_code_level(uint8_t code, const ChipPins& in, uint32_t state, bool output) {
  const bool invert = code & 32;
  const int index = code & 31;
  if (code < 64) {
    if (output && (code & 2)) return -1;
    // Bit 5 flips bit 0: code 33 gives (33 ^ 1) & 1 = 0, code 32 gives 1.
    return (code ^ (code >> 5)) & 1;
  }
  if (code < 128) {
    const int v = in.get(index);
    return v < 0 ? -1 : v ^ int(invert);
  }
  if (code < 192) return int((state >> index) & 1) ^ int(invert);
  // Codes from 192 count: with state 3, codes 192, 193 and 194 give bits 0, 1 and 2 of 4, that is
  // 0, 0, 1.
  const uint32_t s = invert ? state - 1 : state + 1;
  return int((s >> index) & 1);
}

bool chip_evaluate(ChipInstance& inst, const ChipPins& in, ChipPins* out) {
  const ChipDef& def = *inst.def;
  uint32_t combined = 0;
  for (size_t i = 0; i < def.clocks.size() && i < inst.clocks.size(); ++i) {
    const ChipClock& c = def.clocks[i];
    ChipClockState& node = inst.clocks[i];
    const int level = in.get(c.pin) > 0 ? 1 : 0;
    // last starts at 0, so a pin that is high at the first evaluation counts as a rising edge.
    if (level != node.last && level == (c.edge > 0 ? 1 : 0) &&
        !apply(c.table0, c.bits, in, &node.state))
      return false;
    node.last = level;
    if (!c.table1.empty() && !apply(c.table1, c.bits, in, &node.state)) return false;
    const uint32_t mask = c.bits >= 32 ? ~uint32_t(0) : (uint32_t(1) << c.bits) - 1;
    // The first clock ends up in the highest bits: 2 bits holding 1, then 3 bits holding 5, give 1
    // << 3 | 5 = 13. A 32-bit shift would be undefined, hence the tests.
    combined = (c.bits >= 32 ? 0 : combined << c.bits) | (node.state & mask);
  }
  *out = ChipPins{};
  for (const ChipRow& r : def.rows) {
    if (!matches(r, in.value, combined, def.has_clocks)) continue;
    for (int k = def.outputs - 1; k >= 0; --k)
      out->set(k, size_t(k) < r.codes.size()
                      ? chip_code_level(r.codes[size_t(k)], in, combined, true)
                      : 0);
    return true;
  }
  return false;
}
