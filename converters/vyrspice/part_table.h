// The parts of one circuit level in element order, with a node number per
// terminal, flooded through wires and connectors from the ground symbols.
// It sees the circuit only through the extension interface, so any
// converter can number a level the same way.
#pragma once

#include <string>
#include <vector>

#include "converters/common/netlist_kinds.h"

namespace netlist {

struct PartEntry {
  bool written = false;  // set once the part has been written
  void* comp = nullptr;
  int kind = -1;
  std::string type;  // the extension type name
  std::vector<int> nodes;  // one per terminal; -1 while unnumbered

  int terminals() const { return int(nodes.size()); }
  // The node of terminal t; a terminal the part does not have counts as
  // unconnected (-1).
  int node(int t) const { return t >= 0 && t < terminals() ? nodes[size_t(t)] : -1; }
};

struct PartTable {
  std::vector<PartEntry> parts;
  int find(void* comp) const;  // index of the entry, or -1
};

// What the numbering reports: a message number of the converter with the
// component it concerns.
class NumberingLog {
 public:
  virtual ~NumberingLog() = default;
  virtual void report(int message, void* comp) = 0;
};

// Message numbers the numbering uses.
struct NumberingMessages {
  int missing_part;  // a wired component is not in the table
  int missing_terminal;  // a wire ends on a terminal the far part lacks
  int no_ground;  // the circuit has no ground
};

// The elements of a level: the main circuit (level null) or the definition
// of the subcircuit instance given. Every component is unselected.
PartTable build_part_table(void* level);

// True when the level or, however deep, a subcircuit used in it holds a
// ground symbol.
bool level_has_ground(void* level);

// Numbers the terminals. *grounded says whether a ground was found in the
// whole export; it is set when this level picks one. In a subcircuit level
// the contacts are the pins 1..n. false when a flood met a wire that does
// not resolve (numbering goes on as far as it can).
bool number_nodes(PartTable& table, bool subcircuit_level, bool* grounded, NumberingLog& log,
                  const NumberingMessages& messages);

}  // namespace netlist
