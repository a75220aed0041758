// The symbol maker of the digital extension types: each type's symbol file
// (picture, terminals and the overlays its live state shows), drawn in the
// distinctive-shape style or in the DIN box style.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DigitalSymbol {
  std::string type;  // the type name; the entry is "<type>.sym"
  std::vector<uint8_t> bytes;
};

// The symbols of every digital type (And2-And9, Or2-Or9, Nand2-Nand9,
// Nor2-Nor9, Not, XOR2, HA, RS, JK3, D, Volt, Probe, Seg7, Seg7D).
std::vector<DigitalSymbol> digital_symbols(bool din);
