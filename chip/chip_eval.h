// Evaluation of a table-driven chip: its clocks' state machines, then its
// truth table, over pin vectors.
#pragma once
#include <cstdint>
#include <vector>

#include "chip/chp_format.h"

// At most 32 pins: bit i of each word is pin i.
struct ChipPins {
  uint32_t unknown = 0, value = 0;
  // -1 unknown, else 0 or 1.
  int get(int i) const {
    if (i < 0 || i >= CHP_MAXMAP) return 0;
    return (unknown >> i) & 1 ? -1 : int((value >> i) & 1);
  }
  void set(int i, int level) {
    if (i < 0 || i >= CHP_MAXMAP) return;
    const uint32_t bit = uint32_t(1) << i;
    if (level < 0) {
      unknown |= bit;
      return;
    }
    unknown &= ~bit;
    value = level ? value | bit : value & ~bit;
  }
};

// One component's clock states, in the definition's clock order.
struct ChipClockState {
  int last = 0;
  uint32_t state = 0;
};
struct ChipInstance {
  const ChipDef* def = nullptr;
  std::vector<ChipClockState> clocks;
};

ChipInstance chip_instance(const ChipDef* def);
// The level a code byte gives: -1 unknown (outputs only), else 0 or 1.
int chip_code_level(uint8_t code, const ChipPins& in, uint32_t state, bool output);
// Steps the clocks and fills *out from the truth table; false when a table
// has no matching row.
bool chip_evaluate(ChipInstance& inst, const ChipPins& in, ChipPins* out);
