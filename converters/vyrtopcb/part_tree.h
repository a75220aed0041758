// The circuit as a tree of part tables: one table per circuit level, a
// subcircuit instance's entry holding the table of its subcircuit. Nodes
// are numbered across the whole tree by flooding through wires,
// connectors and the contacts of subcircuits; the tree is then flattened
// into the one table of parts that go on the board.
#pragma once
#include <memory>
#include <vector>

#include "converters/vyrtopcb/circuit_view.h"

namespace pcb {

struct PartTable;

struct PartEntry {
  std::unique_ptr<PartTable> sub;  // a subcircuit instance's own table
  Handle component = nullptr;
  int kind = 0;
  bool instrument = false;
  std::string type;
  int terminals = 0;
  std::vector<int> nodes;  // -1 while unnumbered; 0 is ground
};

struct PartTable {
  PartTable* parent = nullptr;
  Handle instance = nullptr;  // the instance in the parent that shows this level
  std::vector<PartEntry> entries;  // in the circuit's element order
  std::vector<size_t> by_handle;  // entry indexes sorted by component handle
  PartEntry* find(Handle component);
};

// The table of a circuit level (instance null: the main circuit), with
// the tables of its instances below it. Every component is unselected.
std::unique_ptr<PartTable> build_part_table(CircuitView& view, Handle instance, PartTable* parent);

// Numbers the nodes of the whole tree: ground 0, the rest from 1 on.
// false when a wire leads outside its table (the messages say why).
bool number_nodes(CircuitView& view, PartTable& top, Messages& messages);

// Moves every subcircuit's parts into the top table and drops what is no
// part of the board (grounds, connectors, instances, contacts,
// instruments); the result is sorted by kind number, stable.
std::vector<PartEntry> flatten(PartTable& top);

}  // namespace pcb
