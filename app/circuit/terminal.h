// Terminals: the 5 x 5 areas on an element's edge where wires attach. Each
// element owns its terminals; a terminal carries at most one wire.
#pragma once
#include <cstdint>

#include "gprim/area/area.h"
#include "app/circuit/part_kinds.h"

struct Element;
struct WireRec;

struct Terminal : Area {
  int8_t dx, dy;  // from the area's origin to the connection point
  uint8_t side;  // SIDE_...: the direction a wire leaves by
  WireRec* wire;  // NULL when none
  void* node;  // node record of node numbering
  int32_t id;  // position in the element's terminal table
  int32_t global_number;  // running count over the circuit (node numbering)
};

constexpr int TERMINAL_SIZE = 5;

extern AreaClass Terminal_class;
// Terminals of subcircuit connectors and instruments; their events are ignored.
extern AreaClass ContactTerminal_class;

void terminal_class_init(ClassRec* rec);
int is_terminal(Area* area);

// A terminal made in the element (appended last among its children), its id
// stored, placed from the entry and shown; NULL when memory runs out.
Terminal* create_terminal(AreaClass* cls, Element* element, const TermEntry* entry, int id);
// One terminal per entry with a non-zero side (ContactTerminal on subcircuit
// connectors, else Terminal); 1, or 0 when memory runs out (the terminals
// made so far stay with the element, which the caller destroys).
int make_terminals(Element* element, const TermEntry* table, int count);
// Area origin, dx, dy and side from a table entry: centred on the point, or
// for a connector pushed 2 units outward along its side.
void place_terminal(Terminal* terminal, const TermEntry* entry);
// 0 when the terminal stands exactly as the entry places it, else 1.
int terminal_matches_entry(Terminal* terminal, const TermEntry* entry);
// The connection point in the frame of `frame` (an ancestor in the same tree).
void terminal_point_in(Terminal* terminal, Area* frame, int* x, int* y);
// The element's terminal with that id; NULL when none.
Terminal* find_terminal(Element* element, int id);
