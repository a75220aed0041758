// The rubber band: the wires of elements being dragged stay attached, drawn
// as polylines that follow the motion, and are turned back into segments
// when the drag ends. One band at a time.
#pragma once
#include <vector>

#include "platform/win_types.h"

struct Area;
struct Element;
struct Terminal;
struct WireRec;
struct WireSegment;

// The length a wire runs straight out of a terminal: 5 + 4 x the number of
// terminals of the same element on the same side whose connection point
// lies further right or further up.
int terminal_stub_spacing(Terminal* terminal);
// The sideways jog of a wire that turns back past its terminal: 3 when the
// element has more than two terminals on that side, else 10.
int terminal_jog_offset(Terminal* terminal);

// Starts a band for the element's wires in the workspace (NULL: the
// element's parent). With all set every wire of the element follows as a
// band; otherwise a wire whose far element is selected moves rigidly with
// the group. May be called for several elements before the first step.
void rubber_begin(Element* element, int all, Area* workspace);
// After each motion: the band polylines follow by (dx, dy). A step of (0, 0)
// only notes that the polylines now on screen are to be erased by the next
// step.
void rubber_step(int dx, int dy);
// Ends the band: every band wire gets its new segments and is attached again;
// the wires that moved rigidly are drawn at the accumulated offset. The
// elements are moved by the caller after this.
void rubber_end();
// 1 while a band is running.
int rubber_active();
// The three above, then the element moved by (dx, dy) and its bounds
// recomputed.
void move_element_with_wires(Element* element, int dx, int dy, Area* workspace);

// Turns a polyline from end 0's connection point to end 1's into the wire's
// segments (tag "W"): loops where runs cross are cut out, runs of one
// direction merged, and runs shorter than 5 units absorbed into a parallel
// run two places before or after, never shortening the first or last run
// below the stub spacing given. 1, or 0 when memory runs out (the wire's
// segments are then unchanged).
int points_to_segments(std::vector<POINT> points, WireRec* wire, int first_stub, int last_stub);
// Removes repeated points and the corners where the path goes straight on or
// turns back, until nothing changes.
void clean_points(std::vector<POINT>* points);

// Moves one run of a wire across its own axis by delta units (a horizontal
// run up or down, a vertical one left or right), as dragging the run does:
// when the run is one of the two at the terminals and longer than 16 units,
// two corners 5 units from the terminal keep the wire leaving it along its
// side (a shorter run there stays). The path is cleaned and turned into
// segments again; the wire is erased and drawn again. 1 when it moved.
int shift_wire_run(WireRec* wire, const WireSegment* segment, int delta);
