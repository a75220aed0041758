// The instruments as circuit elements: seven singletons that live on the
// instrument shelf or in one circuit window. Each has the terminals its
// device takes; the I record places it in a window.
#pragma once
#include <cstdint>
#include <cstdio>

#include "app/circuit/element.h"
#include "instruments/instrument_table.h"

struct InstFace;

struct Instrument : Element {
  InstFace* face;  // its face (set by the face module; null until then)
  const InstrumentRow* row;  // its row of the instrument table
  int32_t shelf_x, shelf_y;  // its place on the shelf
  int32_t outline;  // draw only a frame while carried
};
extern ElementClass Instrument_class;
int is_instrument(Object* obj);

// Creates the seven instruments on the shelf (a hidden area of its own when
// shelf is null); those that exist already stay. 1, or 0 when one could
// not be made.
int create_instruments(Area* shelf);
// Takes the icon size and terminal places of the instrument icon file
// (after it was read for instruments made before).
void give_instrument_icon(Instrument* instrument);
// The shelf the instruments return to.
Area* instrument_shelf();
// The instrument of an index (null before create_instruments or outside 0..6).
Instrument* instrument_at(int index);
// The instrument index of an element (the numbering hook), -1 for others.
int instrument_index(Element* element);
// The shelf position of instrument i: x = 2 + the widths before it + 2 each, y = 23.
void shelf_position(int index, int* x, int* y);

// Moves the icon from wherever it is into window at (x, y), shown.
Instrument* place_instrument(int index, Area* window, int x, int y);
// Back on the shelf at its shelf position (its wires are the caller's).
void shelve_instrument(Instrument* instrument);
// Every instrument in the window goes back to the shelf, its wires deleted.
void shelve_all_instruments(Area* window);
// Restriction bit 8 hides the icons still on the shelf; without it they show.
void update_shelf_instruments();

// The I record: "I code 0 x y" + CR LF; the reader gives the instrument
// moved into the window (not yet a child: the circuit reader appends it),
// or null when the record is bad.
int save_instrument(Element* element, FILE* stream);
Element* read_instrument_record(Area* window, FILE* stream, int letter, int form);
// The record's fields; 0 when fewer than four numbers or a bad type code.
int parse_instrument_record(const char* text, int* index, int* x, int* y);
