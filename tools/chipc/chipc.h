// The chip compiler: readable chip sources (data/chip/*.chip) into chip
// definition files (".chp") and symbol files for the chip library's archive.
//
// A source holds chips, each from 'chip NAME' to 'end':
//   title TEXT                  what the file's description says
//   package N                   a DIP of N pins (else a gate box)
//   input NAME [PIN]            logical inputs in order (input 0 first)
//   output NAME [PIN]           logical outputs in order
//   pin NAME PIN                a further terminal (power, ground)
//   clock INPUT rising|falling STATE...   a clock and its state bits, bit 0 first
//   edge STATE = EXPR           the state bit's next value on the active edge
//   always STATE = EXPR         its value at every evaluation (asynchronous)
//   out OUTPUT = EXPR           the output's value
//   let NAME = EXPR             a name for a sub-expression used later
//   builtin                     a chip written as code: only its symbol (the
//                               terminals in pin order)
// Expressions: names of inputs and state bits, 0, 1, ~ (not), & (and), ^
// (exclusive or), | (or) from tightest to loosest, and parentheses. The
// compiler enumerates the names an equation uses and merges rows that
// differ in one name only into don't-care rows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "chip/chp_format.h"

struct CompiledChip {
  ChipDef def;
  std::string title;
  bool builtin = false;
  std::vector<uint8_t> chp;  // empty for a built-in chip
  std::vector<uint8_t> symbol;
};

// 1 with the chips of the source in *out; 0 with "line N: why" in *error.
int chipc_compile(const std::string& source, std::vector<CompiledChip>* out, std::string* error);
// The ".chp" bytes of a definition, the description text first.
std::vector<uint8_t> chp_write(const ChipDef& def, const std::string& description);
