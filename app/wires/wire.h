// Wires: a wire joins two terminals and runs as a chain of horizontal and
// vertical segments from end 0 to end 1. The record is referenced from both
// end terminals and belongs to them jointly: whoever detaches it from both
// frees it. Wires are drawn in exclusive-or, so drawing twice erases.
//
// Path geometry: the path starts at end 0's connection point, each segment
// moves length x its direction's unit vector, and the last point is end 1's
// connection point. A wire without segments is drawn as one straight
// (possibly slanting) line from 1 unit out of end 0 along its side to 1 unit
// out of end 1.
#pragma once
#include <cstdint>
#include <vector>

#include "gprim/core/object.h"
#include "gprim/draw/rect.h"
#include "platform/win_types.h"

struct Area;
struct Element;
struct Terminal;

// One straight run; a plain list record (class pointer 0, tag "wire").
struct WireSegment : ListNode {
  int32_t length;  // units
  uint8_t direction;  // 1 +x, 2 +y, 4 -x, 8 -y (the terminal side bits)
};

struct WireRec {
  Terminal* ends[2];  // end 0 is where the path starts
  WireSegment* segments;  // from end 0 to end 1; NULL for a straight line
  int16_t colour;  // stored colour 0..15
};

constexpr int WIRE_COLOURS = 16;

// ---- Directions -----------------------------------------------------------
inline int dir_dx(int d) { return d == 1 ? 1 : d == 4 ? -1 : 0; }
inline int dir_dy(int d) { return d == 2 ? 1 : d == 8 ? -1 : 0; }
inline int dir_opposite(int d) { return d == 1 ? 4 : d == 4 ? 1 : d == 2 ? 8 : d == 8 ? 2 : 0; }
// Clockwise with y growing upward: 1 -> 8 -> 4 -> 2 -> 1.
inline int dir_cw(int d) { return d == 1 ? 8 : d == 8 ? 4 : d == 4 ? 2 : d == 2 ? 1 : 0; }
inline int dir_ccw(int d) { return d == 1 ? 2 : d == 2 ? 4 : d == 4 ? 8 : d == 8 ? 1 : 0; }
inline bool dir_valid(int d) { return d == 1 || d == 2 || d == 4 || d == 8; }
inline bool dir_horizontal(int d) { return d == 1 || d == 4; }

// ---- Records and segments (no element involved) ----------------------------
// A new record with no ends and no segments; NULL when memory runs out.
WireRec* new_wire(int16_t colour, const char* tag);
// Frees its segments and the record (NULL ignored).
void free_wire(WireRec* wire);
// Frees the segments only.
void clear_wire_segments(WireRec* wire);
// Length 0 does nothing. At the end: appends a new segment. In front: merges
// with the first segment (same direction: lengths added; opposite: the
// longer survives with the difference, equal lengths remove it) or puts a
// new one in front. 1, or 0 when memory runs out.
int add_segment(WireRec* wire, int direction, int32_t length, int at_end);
// The number of segments.
int wire_segment_count(const WireRec* wire);
// A copy with the same ends, colour and segments (tag "copy"); NULL when
// memory runs out.
WireRec* copy_wire(const WireRec* wire);
// Where the path ends when it starts at (x, y).
void wire_path_end(const WireRec* wire, int x, int y, int* ex, int* ey);

// ---- Colours ----------------------------------------------------------------
// The palette entry a stored colour draws with (0 for a colour out of range).
int wire_palette_entry(int colour);
// The colour dialog's six choices: palette entry and stored colour of choice
// i (0..5), and the choice first shown for a stored colour.
constexpr int WIRE_COLOUR_CHOICES = 6;
int wire_choice_palette_entry(int choice);
int16_t wire_choice_colour(int choice);
int wire_choice_for_colour(int colour);
// The colour of a new wire: the option C_Fg, remembered as the current wire
// colour.
int16_t new_wire_colour();
int16_t current_wire_colour();
// The exclusive-or pen that turns the workspace colour into the colour's
// palette entry.
int wire_pen(int colour);

// ---- Ends -------------------------------------------------------------------
// The terminal's connection point in its element's parent frame (the
// workspace).
void terminal_point(Terminal* terminal, int* x, int* y);
// End 1 when the terminal is end 0, else end 0.
Terminal* other_wire_end(const WireRec* wire, const Terminal* terminal);
// One fixed end of the two (a total order of terminals), so that a walk
// over all elements handles each wire once.
Terminal* first_wire_end(const WireRec* wire);
// The terminal's wire when the terminal is its end 0, else NULL.
WireRec* own_wire(Terminal* terminal);
// The element a terminal belongs to.
Element* terminal_element(const Terminal* terminal);
// Both end terminals carry the selected flag.
int wire_is_selected(const WireRec* wire);
// The corner points of the path in the workspace frame: end 0's connection
// point, then one point per segment. A wire without segments gives its two
// drawn points (1 unit out of each end).
void wire_points(const WireRec* wire, std::vector<POINT>* points);

// ---- Attaching --------------------------------------------------------------
// Sets the wire's ends (when a wire is given) and each given terminal's wire
// field; an end without a node record takes the other end's; the bounds of
// both elements are recomputed. The first call also installs the wire hooks
// of the element and terminal modules.
void attach_wire(WireRec* wire, Terminal* a, Terminal* b);
// Clears the wire field of each end that still points to this wire (bounds
// recomputed); the record itself is untouched.
void detach_wire(WireRec* wire);
// NULL ignored; erases it, clears the selected flag of both ends, detaches
// and frees it.
void delete_wire(WireRec* wire);

// ---- Drawing ----------------------------------------------------------------
// Exclusive-or drawing of the path through end 0's element (in its
// workspace); with offset set and the wire selected the offset copy is drawn
// first, so that the wire shows two units wide.
void draw_wire(WireRec* wire, int offset);
// The same into another area, shifted by (dx, dy).
void draw_wire_in(Area* area, WireRec* wire, int dx, int dy);
// Draws each wire on the element's terminals: all, or only those whose end 0
// is on it.
void draw_element_wires(Element* element, int all);
// Extends the rect over every corner point of the path.
void wire_box(const WireRec* wire, Rect* rect);

// ---- The wires of an element --------------------------------------------------
// Re-attaches every wire of its terminals to both ends.
void attach_element_wires(Element* element);
// Clears the far ends' wire fields of every wire of the element (their
// bounds recomputed).
void release_far_ends(Element* element);
// Routes every terminal wire afresh (all, or those whose first_wire_end is
// on the element) between the same ends in the same colour; where no new
// wire can be made the old one is re-attached without segments. Returns 1.
int reroute_element_wires(Element* element, int all);
// One wire (not on the screen) routed afresh between its ends in its colour,
// or back as a straight line when no new wire can be made; the record is
// freed when a new one replaced it.
void reroute_wire(WireRec* wire);
// Erases, detaches and frees every wire of the element; each far element is
// told. With rejoin and exactly two wired terminals whose far ends lie on
// different elements standing in workspaces, the two far ends are joined in
// the first wire's colour.
void delete_element_wires(Element* element, int rejoin);
// Tells the element's wiring hook (instruments; ammeter and voltmeter
// readings when meters is set) that its wiring changed.
void notify_wiring_changed(Element* element, int meters);
// Erases the wire, gives it the colour, draws it again and tells both end
// elements (the part of the colour dialog after the choice).
void recolour_wire(WireRec* wire, int16_t colour);

// Fills the wire module's entries of the editor's services record.
struct AppServices;
void wire_fill_services(AppServices* services);
