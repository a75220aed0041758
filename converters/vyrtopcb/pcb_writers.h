// The netlist layouts: writer 0 EDIF, writers 1 to 8 the plain-text ones.
// Each writes the whole netlist into text; writers 7 and 8 also write a
// second file's text.
#pragma once
#include <ctime>
#include <string>

#include "converters/vyrtopcb/circuit_view.h"
#include "converters/vyrtopcb/packing.h"

namespace pcb {

constexpr int kWriterCount = 9;

struct WriterOutput {
  std::string first;
  std::string second;  // writers 7 and 8 only
  bool two_files = false;
};

// EDIF names: "&" and the text with every character but letters and
// digits made "_" (then "__" and the exclusive-or of its bytes), and the
// rename form that keeps the original text.
std::string edif_name(const std::string& t);
std::string edif_rename(const std::string& t);

void write_edif(const Netlist& netlist, const std::tm& now, std::string* out);

// Writer n (0..8) into *out; false for another number.
bool write_netlist(int writer, CircuitView& view, Netlist& netlist, const std::tm& now,
                   WriterOutput* out);

}  // namespace pcb
