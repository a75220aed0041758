// route_wire: takes a snapshot of the workspace's elements and wires as
// obstacles, runs the search and attaches the new wire.
#include <vector>

#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "gprim/area/area.h"
#include "gprim/area/cursor.h"
#include "app/circuit/app_services.h"

namespace {

// How much of an element's own rect the router keeps clear of.
Rect fine_rect(Element* e) {
  if (is_component(e)) {
    // Shrinking by 2 cancels ROUTE_FINE_MARGIN and leaves the element's own rect; 4 lets wires
    // come 2 units inside a connector's edge.
    int s = is_connector(e) ? 4 : 2;
    return route_fine_rect(&e->rect, s, s);
  }
  if (app_services.is_subcircuit_instance && app_services.is_subcircuit_instance(e))
    return route_fine_rect(&e->rect, 3, 2);
  return route_fine_rect(&e->rect, 2, 2);
}

void add_wire_runs(WireRec* w, std::vector<RouteWireRun>* runs) {
  if (!w->ends[0]) return;
  int x, y;
  terminal_point(w->ends[0], &x, &y);
  for (auto* s = w->segments; s; s = static_cast<WireSegment*>(s->next)) {
    runs->push_back(route_wire_run(x, y, s->direction, s->length));
    x += dir_dx(s->direction) * s->length;
    y += dir_dy(s->direction) * s->length;
  }
}

struct Snapshot {
  std::vector<RouteObstacle> obstacles;
  std::vector<RouteWireRun> runs;
  RouteSpace space{};
};

void take_snapshot(Area* ws, Snapshot* snap) {
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a)) continue;
    auto* e = static_cast<Element*>(a);
    RouteObstacle o{};
    o.bounds = e->bounds;
    o.fine = fine_rect(e);
    // An index is stored rather than a pointer, because runs may move its storage while it grows.
    o.first_run = int32_t(snap->runs.size());
    for (Area* c = e->children; c; c = static_cast<Area*>(c->next)) {
      // A wire is entered under each element holding one of its terminals, as probe looks at runs
      // only after the ray meets that element's grown bounds.
      if (is_terminal(c) && static_cast<Terminal*>(c)->wire)
        add_wire_runs(static_cast<Terminal*>(c)->wire, &snap->runs);
    }
    o.run_count = int32_t(snap->runs.size()) - o.first_run;
    snap->obstacles.push_back(o);
  }
  snap->space.width = ws->rect.w;
  snap->space.height = ws->rect.h;
  // The pointers are taken once both vectors are complete; adding to either afterwards could leave
  // them dangling. They are valid only as long as the Snapshot lives.
  snap->space.obstacles = snap->obstacles.data();
  snap->space.count = int32_t(snap->obstacles.size());
  snap->space.runs = snap->runs.data();
  snap->space.run_count = int32_t(snap->runs.size());
}

// Needs a terminal that has an element; route_wire checks this first.
RouteEnd end_of(Terminal* t, int key) {
  RouteEnd r{};
  terminal_point(t, &r.x, &r.y);
  r.side = t->side;
  Element* e = terminal_element(t);
  r.origin_x = e->rect.x;
  r.origin_y = e->rect.y;
  r.key = key;
  return r;
}

}  // namespace

int route_wire(Terminal* a, Terminal* b, int16_t colour) {
  if (!a || !b || a == b || a->wire || b->wire) return 0;
  Element* ea = terminal_element(a);
  Element* eb = terminal_element(b);
  if (!ea || !eb || !ea->parent || ea->parent != eb->parent) return 0;
  WireRec* wire = new_wire(colour, "rout");
  if (!wire) return 0;
  t_shape_push(T_SHAPE_WAIT);
  Snapshot snap;
  // Taken before the new wire is attached, so the wire is not an obstacle to itself.
  take_snapshot(ea->parent, &snap);
  RouteEnd ra = end_of(a, 0), rb = end_of(b, 1);
  RouteResult result{};
  route_search_path(&snap.space, &ra, &rb, wire, &result);
  // The search may have swapped the ends, so the key tells which terminal the path starts from.
  // That one must become end 0, because the segments are laid out from there.
  Terminal* start = result.start.key == 0 ? a : b;
  Terminal* target = start == a ? b : a;
  attach_wire(wire, start, target);
  draw_wire(wire, 1);
  t_shape_pop();
  return result.found;
}
