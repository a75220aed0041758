// The chip definition file (".chp") and the definition it describes: what
// the library's reader, the chip compiler's writer and the evaluator share.
// All numbers in the file are little-endian.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Header: a text description ended by CHP_TEXT_END, then uint16 A (not 0),
// uint16 CHP_MAGIC and uint16 W with (A + W) mod 65536 == CHP_CHECK.
constexpr uint8_t CHP_TEXT_END = 0x1A;
constexpr uint16_t CHP_MAGIC = 0xA044;
constexpr uint16_t CHP_CHECK = 0x5EC1;
// Pin vectors hold 32 pins; names are cached by at most 20 characters.
constexpr int CHP_MAXMAP = 32;
constexpr size_t CHP_NAME_SIZE = 20;

// One row of a truth table or clock table: the input and state conditions
// (bits whose mask bit is set are not compared) and one code byte per
// output (truth table) or state bit (clock table), index k for bit k.
struct ChipRow {
  uint32_t in_mask = 0, in_value = 0, st_mask = 0, st_value = 0;
  std::vector<uint8_t> codes;
};

// A clocked state machine: table 0 on the active edge of its pin, table 1
// (when not empty) at every evaluation.
struct ChipClock {
  int pin = 0;
  int edge = 1;  // +1 rising, -1 falling
  int bits = 0;  // state bits S
  std::vector<ChipRow> table0, table1;
};

struct ChipDef {
  std::string name;
  int inputs = 0, outputs = 0;
  int flags = 0;  // the digital-open flags
  bool has_clocks = false;  // a "CLCK" section was read (rows carry states)
  std::vector<ChipClock> clocks;  // newest first: the reverse of the file
  std::vector<ChipRow> rows;
};
