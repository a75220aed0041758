// The wire router: an orthogonal path between two terminals that keeps clear
// of the other elements of the workspace and does not run along other
// wires, found within a budget of search nodes and time. It always ends with
// a wire attached between the two terminals, even when no clear path fits.
#pragma once
#include <cstdint>

#include "gprim/draw/rect.h"

struct Terminal;
struct WireRec;

// Search constants.
constexpr int ROUTE_STUB = 12;  // the runs out of and into the terminals
constexpr int ROUTE_MAX_NODES = 200;  // search nodes per attempt
constexpr int ROUTE_MAX_TIME = 100;  // centiseconds per attempt
constexpr int ROUTE_COARSE_MARGIN = 6;  // element bounds grown by this for the cheap test
constexpr int ROUTE_FINE_MARGIN = 2;
constexpr int ROUTE_TURN_ROOM = 6;  // a turn needs more free space than this
constexpr int ROUTE_JOG_MAX = 20;  // jogs with a middle run up to this are removed

// Joins the terminals with a new wire (tag "rout") of the colour, attached
// and drawn: 1 when a path was found, 0 when the wire was attached without
// segments (drawn as one straight line). 0 with nothing made when either
// terminal is NULL, both are the same, either already carries a wire, the
// two elements do not stand in one parent, or memory runs out for the record.
int route_wire(Terminal* a, Terminal* b, int16_t colour);

// The clock of the time budget, in centiseconds (the tick count / 10 unless
// replaced). Returns the clock in force before; NULL restores the default.
typedef int32_t (*RouteClock)();
RouteClock route_set_clock(RouteClock clock);

// Removes small back-and-forth jogs from the finished path; its end point is
// unchanged.
void remove_jogs(WireRec* wire);

// ---- The search on plain data ----------------------------------------------
// route_wire takes a snapshot of the workspace and runs the search on it;
// tests run it directly.

// A wire segment on an element's terminals, as an obstacle: a rect 5 units
// thick along the segment, its axis and the coordinate of its line.
struct RouteWireRun {
  Rect rect;
  uint8_t horizontal;
  int32_t line;
};

// One element of the workspace in child order: its bounds (the cheap test
// grows them by the coarse margin), its exact obstacle rect (already shrunk
// and grown as its kind asks) and the runs of the wires on its terminals.
struct RouteObstacle {
  Rect bounds;
  Rect fine;
  int32_t first_run, run_count;  // into RouteSpace::runs
};

struct RouteSpace {
  int32_t width, height;  // the workspace rect taken at (0, 0)
  const RouteObstacle* obstacles;
  int32_t count;
  const RouteWireRun* runs;
  int32_t run_count;
};

// One end: its connection point and side, the origin of its element (which
// orders the ends) and a key the caller uses to tell the ends apart.
struct RouteEnd {
  int32_t x, y;
  uint8_t side;
  int32_t origin_x, origin_y;
  int32_t key;
};

struct RouteResult {
  int found;  // 1 when a path was found
  RouteEnd start;  // the end that became end 0
  RouteEnd target;
  int relaxed;  // 1 when the path came from the retry without obstacles
};

// The whole search between the ends: ordering, the attempts (depth 2 then 7,
// both ways round), the relaxed retry when memory or the budget ran out, and
// the removal of jogs. The path goes into wire->segments (left empty when
// none was found).
void route_search_path(const RouteSpace* space, const RouteEnd* a, const RouteEnd* b, WireRec* wire,
                       RouteResult* result);

// The obstacle rect of an element's own rect, shrunk by (sx, sy) and grown by
// the fine margin.
Rect route_fine_rect(const Rect* rect, int sx, int sy);
// The obstacle of a wire segment from (x, y) in the direction over length.
RouteWireRun route_wire_run(int x, int y, int direction, int32_t length);

// A ray from p along d against r: the distance (0 when p lies inside), or -1
// when the ray misses r; the extents of r beyond the ray toward the clockwise
// and the counter-clockwise side of d.
int ray_hit(int px, int py, int d, const Rect* r, int* cw_extent, int* ccw_extent);
