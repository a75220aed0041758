// Wires between terminals: ends, attaching and detaching, drawing in
// exclusive-or, bounds, and the wires of an element as a whole.
#include "app/wires/wire.h"

#include <cstdlib>
#include <functional>

#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire_routing.h"
#include "gprim/area/area.h"
#include "gprim/core/list.h"
#include "app/circuit/app_services.h"

namespace {

// Links terminals by wires, draws the wires and keeps them in step when elements are deleted,
// copied or rerouted. A wire names its two terminals in ends, and each terminal points back
// through its wire field; attach_wire sets both directions, while detach_wire clears the
// terminals' side alone. Paths start at end 0 and follow the segments, or run straight when there
// are none. Drawing is exclusive-or, so the same call draws and erases: a wire must be erased
// before its ends, colour or selection change. Element and terminal code reaches the hooks through
// the table that wire_fill_services fills.
Terminal* next_terminal(Area* a) {
  for (; a; a = static_cast<Area*>(a->next))
    if (is_terminal(a)) return static_cast<Terminal*>(a);
  return nullptr;
}
Terminal* first_terminal(Element* e) { return next_terminal(e->children); }
Terminal* following_terminal(Terminal* t) { return next_terminal(static_cast<Area*>(t->next)); }

#define FOR_TERMINALS(t, e) for (Terminal* t = first_terminal(e); t; t = following_terminal(t))

void update_bounds_of(Terminal* t) {
  Element* e = t ? terminal_element(t) : nullptr;
  if (e && is_element(e)) update_element_bounds(e);
}

// The workspace a wire is drawn in: the parent of end 0's element.
Area* wire_workspace(const WireRec* wire) {
  if (!wire->ends[0]) return nullptr;
  Element* e = terminal_element(wire->ends[0]);
  return e ? e->parent : nullptr;
}

void polyline(Area* area, const std::vector<POINT>& pts, int pen) {
  if (pts.size() >= 2) a_polyline(area, pts.data(), int(pts.size()), pen);
}

// The path moved one unit to one side throughout: left of the travel when the
// first run points right or up, right of it otherwise; each corner lies one
// unit off both runs that meet there, which lengthens or shortens the offset
// runs by one as the turn requires.
void offset_points(const WireRec* wire, int x, int y, std::vector<POINT>* out) {
  // Zero-length segments are left out here and in the loop below, so that i stays matched to the
  // runs and they make no corners.
  std::vector<int> dirs;
  for (auto* s = wire->segments; s; s = static_cast<WireSegment*>(s->next))
    if (s->length) dirs.push_back(s->direction);
  out->clear();
  if (dirs.empty()) return;
  bool left = dirs[0] == 1 || dirs[0] == 2;
  auto off = [&](int d) { return left ? dir_ccw(d) : dir_cw(d); };
  out->push_back({x + dir_dx(off(dirs[0])), y + dir_dy(off(dirs[0]))});
  size_t i = 0;
  for (auto* s = wire->segments; s; s = static_cast<WireSegment*>(s->next)) {
    if (!s->length) continue;
    x += dir_dx(s->direction) * s->length;
    y += dir_dy(s->direction) * s->length;
    int d1 = off(dirs[i]);
    i++;
    // From (0,0), 10 right then 5 up gives (0,1), (9,1), (9,5): the corner at (10,0) moves up for
    // the first run and left for the second. Where the direction does not change, one offset is
    // enough; two would move the point 2 units.
    if (i < dirs.size() && dirs[i] != dirs[i - 1]) {
      int d2 = off(dirs[i]);
      out->push_back({x + dir_dx(d1) + dir_dx(d2), y + dir_dy(d1) + dir_dy(d2)});
    } else {
      out->push_back({x + dir_dx(d1), y + dir_dy(d1)});
    }
  }
}

void draw_points(Area* area, const WireRec* wire, int offset, int dx, int dy) {
  int pen = wire_pen(wire->colour);
  std::vector<POINT> pts;
  // A selected wire gets a second line one unit beside it, then the normal line below.
  if (offset && wire_is_selected(wire)) {
    if (wire->segments) {
      int x, y;
      terminal_point(wire->ends[0], &x, &y);
      offset_points(wire, x, y, &pts);
    } else {
      wire_points(wire, &pts);
      if (pts.size() == 2) {
        // A straight wire shifts across its longer extent: up when at least as wide as high,
        // otherwise left.
        bool flat = std::abs(pts[1].x - pts[0].x) >= std::abs(pts[1].y - pts[0].y);
        for (auto& p : pts) {
          if (flat) p.y += 1;
          else p.x -= 1;
        }
      }
    }
    for (auto& p : pts) {
      p.x += dx;
      p.y += dy;
    }
    polyline(area, pts, pen);
  }
  wire_points(wire, &pts);
  for (auto& p : pts) {
    p.x += dx;
    p.y += dy;
  }
  polyline(area, pts, pen);
}

// ---- Hooks of the element and terminal modules ----------------------------

void hook_detach_wires(Element* e) {
  FOR_TERMINALS(t, e) {
    WireRec* w = t->wire;
    if (!w) continue;
    // Erased while still attached. A wire joining two terminals of this element is gone from both
    // after the first visit, so it is not freed twice.
    draw_wire(w, 1);
    detach_wire(w);
    free_wire(w);
  }
}

void hook_wire_bounds(Element* e, Rect* bounds) {
  FOR_TERMINALS(t, e) {
    // Counting a wire just at its end 0 puts it in the bounds of one element, not both.
    if (WireRec* w = own_wire(t)) wire_box(w, bounds);
  }
}

// Draws the wires that start at this element, so a pass over the elements draws each wire once; a
// second exclusive-or would erase it.
void hook_draw_wires(Element* e) { draw_element_wires(e, 0); }

void hook_release_wire(Terminal* t) {
  WireRec* w = t->wire;
  if (!w) return;
  detach_wire(w);
  // detach_wire clears only terminals named in ends; this also covers a terminal that merely holds
  // the pointer, before the record is freed.
  t->wire = nullptr;
  free_wire(w);
}

// A copied terminal takes the copy of its wire that the copy of the other end
// already made, or makes the copy itself.
int hook_clone_wire(Terminal* from, Terminal* copy) {
  // The copy of the other end may stand in the circuit's tree or, not yet
  // placed, in the tree the copy is being made in.
  Area* roots[2] = {a_root(from), a_root(copy)};
  for (Area* root : roots) {
    for (Area* a = root; a; a = a_traverse(a)) {
      if (!is_terminal(a) || a == from) continue;
      WireRec* w = static_cast<Terminal*>(a)->wire;
      // The original wire also joins these two terminals and would match below, so the copy would
      // steal it from its owner.
      if (!w || w == from->wire) continue;
      for (int i = 0; i < 2; i++) {
        // With A and B joined, copying A makes a wire from A' to B. Copying B then finds A'
        // holding a wire that still names B, and puts B' in its place.
        if (w->ends[i] == from && w->ends[1 - i] == static_cast<Terminal*>(a)) {
          w->ends[i] = copy;
          copy->wire = w;
          return 1;
        }
      }
    }
    if (roots[0] == roots[1]) break;
  }
  WireRec* c = copy_wire(from->wire);
  if (!c) return 0;
  for (int i = 0; i < 2; i++)
    if (c->ends[i] == from) c->ends[i] = copy;
  copy->wire = c;
  return 1;
}

}  // namespace

void wire_fill_services(AppServices* services) {
  services->detach_wires = hook_detach_wires;
  services->wire_bounds = hook_wire_bounds;
  services->draw_wires = hook_draw_wires;
  services->release_wire = hook_release_wire;
  services->clone_wire = hook_clone_wire;
}

Element* terminal_element(const Terminal* t) { return static_cast<Element*>(t->parent); }

// The connection point in the workspace frame: an element at (100,40) with a terminal at (10,0)
// and offset (2,3) gives (112,43).
void terminal_point(Terminal* t, int* x, int* y) {
  int px = t->rect.x + t->dx, py = t->rect.y + t->dy;
  if (Area* e = t->parent) {
    px += e->rect.x;
    py += e->rect.y;
  }
  *x = px;
  *y = py;
}

Terminal* other_wire_end(const WireRec* wire, const Terminal* t) {
  return wire->ends[0] == t ? wire->ends[1] : wire->ends[0];
}

// Picks one end by address, whichever of them is end 0. std::less orders unrelated pointers
// reliably, which a plain < does not promise.
Terminal* first_wire_end(const WireRec* wire) {
  return std::less<const Terminal*>()(wire->ends[0], wire->ends[1]) ? wire->ends[0] : wire->ends[1];
}

WireRec* own_wire(Terminal* t) { return t->wire && t->wire->ends[0] == t ? t->wire : nullptr; }

int wire_is_selected(const WireRec* wire) {
  return wire->ends[0] && wire->ends[1] && (wire->ends[0]->flags & E_SELECTED) &&
         (wire->ends[1]->flags & E_SELECTED);
}

void wire_points(const WireRec* wire, std::vector<POINT>* pts) {
  pts->clear();
  if (!wire->ends[0]) return;
  int x, y;
  terminal_point(wire->ends[0], &x, &y);
  if (!wire->segments) {
    if (!wire->ends[1]) return;
    int x1, y1;
    terminal_point(wire->ends[1], &x1, &y1);
    // Without segments the line runs between points one unit out from each terminal, on the side
    // it faces.
    pts->push_back({x + dir_dx(wire->ends[0]->side), y + dir_dy(wire->ends[0]->side)});
    pts->push_back({x1 + dir_dx(wire->ends[1]->side), y1 + dir_dy(wire->ends[1]->side)});
    return;
  }
  pts->push_back({x, y});
  for (auto* s = wire->segments; s; s = static_cast<WireSegment*>(s->next)) {
    x += dir_dx(s->direction) * s->length;
    y += dir_dy(s->direction) * s->length;
    pts->push_back({x, y});
  }
}

// A null wire unlinks both terminals. A terminal without a node takes the other's; two that
// already have nodes keep their own.
void attach_wire(WireRec* wire, Terminal* a, Terminal* b) {
  if (wire) {
    wire->ends[0] = a;
    wire->ends[1] = b;
  }
  if (a) a->wire = wire;
  if (b) b->wire = wire;
  if (a && b) {
    if (!a->node) a->node = b->node;
    if (!b->node) b->node = a->node;
  }
  update_bounds_of(a);
  if (b && (!a || terminal_element(b) != terminal_element(a))) update_bounds_of(b);
}

void detach_wire(WireRec* wire) {
  for (int i = 0; i < 2; i++) {
    Terminal* t = wire->ends[i];
    // The terminal may already hold another wire, which must stay. The wire's own ends are kept,
    // so it can be attached again.
    if (t && t->wire == wire) {
      t->wire = nullptr;
      update_bounds_of(t);
    }
  }
}

void delete_wire(WireRec* wire) {
  if (!wire) return;
  // Erase before clearing the flags: the second line of a selected wire is drawn only while both
  // ends are selected, and would otherwise stay on the display.
  draw_wire(wire, 1);
  for (Terminal* t : wire->ends)
    if (t) t->flags &= ~E_SELECTED;
  detach_wire(wire);
  free_wire(wire);
}

void draw_wire(WireRec* wire, int offset) {
  Area* ws = wire_workspace(wire);
  if (ws) draw_points(ws, wire, offset, 0, 0);
}

void draw_wire_in(Area* area, WireRec* wire, int dx, int dy) {
  if (area && wire->ends[0]) draw_points(area, wire, 1, dx, dy);
}

void draw_element_wires(Element* e, int all) {
  FOR_TERMINALS(t, e) {
    WireRec* w = all ? t->wire : own_wire(t);
    if (w) draw_wire(w, 1);
  }
}

// Grows the caller's rectangle to hold the wire; it is not reset first.
void wire_box(const WireRec* wire, Rect* rect) {
  std::vector<POINT> pts;
  wire_points(wire, &pts);
  if (!wire->segments && wire->ends[0] && wire->ends[1]) {
    // The connection points too, not only the drawn ends.
    int x, y;
    terminal_point(wire->ends[0], &x, &y);
    pts.push_back({x, y});
    terminal_point(wire->ends[1], &x, &y);
    pts.push_back({x, y});
  }
  for (const POINT& p : pts) r_include(rect, p.x, p.y);
}

// Restores the links that release_far_ends cut, from the ends each wire still records.
void attach_element_wires(Element* e) {
  FOR_TERMINALS(t, e) {
    if (WireRec* w = t->wire) attach_wire(w, w->ends[0], w->ends[1]);
  }
}

void release_far_ends(Element* e) {
  FOR_TERMINALS(t, e) {
    WireRec* w = t->wire;
    if (!w) continue;
    Terminal* far = other_wire_end(w, t);
    if (far && far->wire == w) {
      far->wire = nullptr;
      update_bounds_of(far);
    }
  }
}

void reroute_wire(WireRec* w) {
  Terminal* a = w->ends[0];
  Terminal* b = w->ends[1];
  int16_t colour = w->colour;
  // Both terminals must be free first, because the test below takes two empty terminals to mean
  // that no route was made.
  detach_wire(w);
  route_wire(a, b, colour);
  if (!a->wire && !b->wire) {
    // Nothing could be made: the old wire comes back as a straight line.
    clear_wire_segments(w);
    attach_wire(w, a, b);
    draw_wire(w, 1);
  } else {
    free_wire(w);
  }
}

int reroute_element_wires(Element* e, int all) {
  FOR_TERMINALS(t, e) {
    WireRec* w = t->wire;
    if (!w) continue;
    // When both elements of a wire are rerouted in turn, this lets just one of them do it.
    if (!all && terminal_element(first_wire_end(w)) != e) continue;
    reroute_wire(w);
  }
  return 1;
}

void delete_element_wires(Element* e, int rejoin) {
  Terminal* far[2] = {nullptr, nullptr};
  int wired = 0;
  int16_t colour = 0;
  if (rejoin) {
    FOR_TERMINALS(t, e) {
      if (!t->wire) continue;
      // Gathered before the next loop frees the wires. All wires are counted though two ends are
      // kept, so an element with three wires is not rejoined.
      if (wired < 2) far[wired] = other_wire_end(t->wire, t);
      if (wired == 0) colour = t->wire->colour;
      wired++;
    }
  }
  FOR_TERMINALS(t, e) {
    WireRec* w = t->wire;
    if (!w) continue;
    Terminal* other = other_wire_end(w, t);
    draw_wire(w, 1);
    detach_wire(w);
    free_wire(w);
    t->flags &= ~E_SELECTED;
    if (other) {
      other->flags &= ~E_SELECTED;
      notify_wiring_changed(terminal_element(other), 1);
    }
  }
  if (rejoin && wired == 2 && far[0] && far[1]) {
    Element* e0 = terminal_element(far[0]);
    Element* e1 = terminal_element(far[1]);
    auto in_workspace = [](Element* x) {
      return x && x->parent && app_services.is_workspace && app_services.is_workspace(x->parent);
    };
    // The neighbours must be two different elements, neither the one being removed, and both in a
    // workspace.
    if (e0 != e1 && e0 != e && e1 != e && in_workspace(e0) && in_workspace(e1))
      route_wire(far[0], far[1], colour);
  }
  notify_wiring_changed(e, 0);
}

void notify_wiring_changed(Element* e, int meters) {
  if (e && app_services.wiring_changed) app_services.wiring_changed(e, meters);
}

void recolour_wire(WireRec* wire, int16_t colour) {
  // The pen depends on the colour, so the old line has to be erased before the colour changes.
  draw_wire(wire, 1);
  wire->colour = colour;
  draw_wire(wire, 1);
  for (Terminal* t : wire->ends)
    if (t) notify_wiring_changed(terminal_element(t), 0);
}
