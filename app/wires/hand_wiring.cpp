// Drawing wires by hand from a terminal: the terminal's press and
// highlight, the rubber line that follows the pointer, junctions made on a
// wire, and what a change of wiring tells a run.
#include "app/wires/hand_wiring.h"

#include <algorithm>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/editing/element_edit.h"
#include "app/program/sim_control.h"
#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "app/workspace/grid.h"
#include "app/workspace/workspace.h"
#include "gprim/area/cursor.h"
#include "gprim/area/event.h"
#include "gprim/draw/port.h"
#include "gprim/scroll/scroll_pane.h"

namespace {

constexpr int INST_MULTIMETER = 0;
constexpr int INST_OSCILLOSCOPE = 2;
constexpr int INST_BODE_PLOTTER = 3;
constexpr int SCROLL_MIN_CS = 2;  // between handled non-motion events outside the pane
constexpr int PROBE_HALF = 4;  // the pointer's neighbourhood: 9 x 9

int instrument_index(Element* e) {
  return app_services.is_instrument ? app_services.is_instrument(e) - 1 : -1;
}

Area* workspace_of(Terminal* t) {
  Element* e = terminal_element(t);
  Area* ws = e ? e->parent : nullptr;
  return ws && app_services.is_workspace && app_services.is_workspace(ws) ? ws : nullptr;
}

// The terminal under the point (workspace frame) on another element.
Terminal* terminal_at(Area* ws, int x, int y, Element* besides) {
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a) || a == besides || (a->flags & A_HIDDEN)) continue;
    for (Area* c = a->children; c; c = static_cast<Area*>(c->next)) {
      if (!is_terminal(c)) continue;
      Rect r;
      a_get_rect(c, ws, &r);
      if (r_contains(&r, x, y)) return static_cast<Terminal*>(c);
    }
  }
  return nullptr;
}

Rect probe_rect(int x, int y) {
  return Rect{x - PROBE_HALF, y - PROBE_HALF, 2 * PROBE_HALF + 1, 2 * PROBE_HALF + 1};
}

// The wire crossing the pointer's neighbourhood with an entering and a
// leaving side, and where a junction would go on it.
WireRec* junction_place(Area* ws, int x, int y, int* jx, int* jy) {
  Rect r = probe_rect(x, y);
  int in = 0, out = 0;
  POINT ip{0, 0}, op{0, 0};
  WireRec* w = find_wire_in_rect(ws, ws, &r, &in, &out, &ip, &op);
  if (!w || !in || !out) return nullptr;
  if (ip.x == op.x || ip.y == op.y) {
    *jx = (ip.x + op.x) / 2;
    *jy = (ip.y + op.y) / 2;
  } else if (in & (SIDE_LEFT | SIDE_RIGHT)) {
    // Entered on a horizontal run: its y; the vertical run gives x.
    *jx = op.x;
    *jy = ip.y;
  } else {
    *jx = ip.x;
    *jy = op.y;
  }
  return w;
}

// A hidden connector centred on the point; NULL without memory.
Component* make_connector(Area* ws, int x, int y) {
  Component* c = create_component(&Component_class, ws, x, y, &part_kinds[KIND_CONNECTOR], 0);
  if (!c) return nullptr;
  int cx, cy;
  r_middle(&c->rect, &cx, &cy);
  // The connection points surround the middle of the terminal table.
  const TermEntry* t = part_kinds[KIND_CONNECTOR].terms[0];
  int mx = 0, my = 0, n = part_kinds[KIND_CONNECTOR].term_count;
  for (int i = 0; i < n; i++) {
    mx += t[i].x;
    my += t[i].y;
  }
  if (n) a_move_by(c, -mx / n, -my / n);
  return c;
}

int junction_possible(Area* ws, int x, int y) {
  int jx, jy;
  if (!junction_place(ws, x, y, &jx, &jy)) return 0;
  Component* trial = make_connector(ws, jx, jy);
  if (!trial) return 0;
  r_expand(&trial->rect, 2, 1);
  int overlap = element_overlap(trial, ws);
  o_free(trial);
  return overlap == -1;
}

// Makes a junction on the wire under the pointer; its free terminal that
// faces the start is the target.
Terminal* make_junction(Area* ws, int x, int y, Terminal* start) {
  int jx, jy;
  if (!junction_place(ws, x, y, &jx, &jy)) return nullptr;
  Component* c = make_connector(ws, jx, jy);
  if (!c) return nullptr;
  if (!splice_into_wire(c, ws)) {
    o_free(c);
    return nullptr;
  }
  a_move_by(c, 0, 1);
  snap_element(c, ws);
  a_show(c);
  reroute_element_wires(c, 1);
  update_element_bounds(c);
  c->flags |= E_PLACED;
  int sx, sy, cx, cy;
  terminal_point(start, &sx, &sy);
  r_middle(&c->rect, &cx, &cy);
  Terminal *facing = nullptr, *first_free = nullptr;
  for (Area* a = c->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_terminal(a)) continue;
    auto* t = static_cast<Terminal*>(a);
    if (t->wire) continue;
    if (!first_free) first_free = t;
    if (dir_dx(t->side) * (sx - cx) + dir_dy(t->side) * (sy - cy) > 0) facing = t;
  }
  return facing ? facing : first_free;
}

// What a wiring change tells the run: when every connection made or broken
// has an end that does not load the circuit, only the wiring hooks of
// those elements hear of it; otherwise the circuit changed for the run.
void tell_wiring(Element* const pairs[][2], int count) {
  bool quiet = true;
  for (int i = 0; i < count; i++)
    if (!element_does_not_load(pairs[i][0]) && !element_does_not_load(pairs[i][1])) quiet = false;
  if (!quiet) {
    mark_modified(MODIFIED_SIMULATION);
    return;
  }
  for (int i = 0; i < count; i++)
    for (Element* e : pairs[i])
      if (e && element_does_not_load(e) && !is_connector(e)) notify_wiring_changed(e, 1);
}

struct Follow {
  Area* ws;
  int x0, y0;  // the start's point
  int ex, ey;  // the line's end
  int pen;
};

void toggle_line(const Follow& f) { a_line(f.ws, f.x0, f.y0, f.ex, f.ey, f.pen); }

// Scrolls the pane toward the pointer by step where the pointer is outside.
void scroll_toward(Area* ws, int rx, int ry, int step, Follow* f) {
  Area* pane = ws->parent;
  if (!pane || !o_is_a(pane, &ScrollPane_class)) return;
  Rect pr;
  a_get_rect(pane, a_root(pane), &pr);
  int ox, oy;
  r_delta(&pr, rx, ry, &ox, &oy);
  if (!ox && !oy) return;
  int dx = ox > 0 ? -step : ox < 0 ? step : 0;
  int dy = oy > 0 ? -step : oy < 0 ? step : 0;
  toggle_line(*f);
  spane_scroll(static_cast<ScrollPane*>(pane), &dx, &dy);
  // The content moved: the line's end stays under the pointer.
  f->ex -= dx;
  f->ey -= dy;
  toggle_line(*f);
}

}  // namespace

int element_does_not_load(Element* e) {
  if (!e) return 1;
  int index = instrument_index(e);
  if (index == INST_OSCILLOSCOPE || index == INST_BODE_PLOTTER) return 1;
  if (index == INST_MULTIMETER && app_services.multimeter_measures_voltage &&
      app_services.multimeter_measures_voltage(e))
    return 1;
  return get_component_kind(e) == KIND_VOLTMETER;
}

void terminal_light(Terminal* t, int) {
  Area* ws = workspace_of(t);
  if (!ws) return;
  Element* e = terminal_element(t);
  int x, y;
  terminal_point(t, &x, &y);
  if (instrument_index(e) >= 0) {
    Rect r{x - 1, y - 1, 3, 3};
    a_fill_rect(ws, &r, PEN_INVERT);
    return;
  }
  Bitmap* dot = part_kinds[KIND_CONNECTOR].bitmaps[0];
  if (!dot) return;
  Rect tr;
  a_get_rect(t, ws, &tr);
  Rect src;
  b_rect(dot, &src);
  a_stencil(ws, tr.x, tr.y, dot, &src, PEN_INVERT);
  if (Bitmap* mark = part_kinds[KIND_CONNECTOR].select_bitmaps[0]) {
    b_rect(mark, &src);
    a_stencil(ws, tr.x + 1, tr.y + 1, mark, &src, PEN_INVERT);
  }
}

Terminal* wire_from_terminal(Terminal* start, int colour) {
  Area* ws = workspace_of(start);
  if (!ws) return nullptr;
  Element* own = terminal_element(start);
  Follow f{ws, 0, 0, 0, 0, wire_pen(colour)};
  terminal_point(start, &f.x0, &f.y0);
  int px, py;
  i_last_pos(&px, &py);
  c_shift(a_root(ws), px, py, ws, &f.ex, &f.ey);
  t_shape_push(T_SHAPE_NONE);
  toggle_line(f);
  Terminal* candidate = nullptr;
  int last_time = i_last_event() ? i_last_event()->time : 0;
  for (;;) {
    Event ev;
    e_event(ws, E_ALL, &ev);
    if (ev.type == E_LEFT_UP) {
      candidate = terminal_at(ws, ev.x, ev.y, own);
      toggle_line(f);
      f.ex = ev.x;
      f.ey = ev.y;
      toggle_line(f);
      break;
    }
    if (ev.type != E_MOTION) {
      Area* pane = ws->parent;
      Rect pr;
      if (!pane || !o_is_a(pane, &ScrollPane_class)) continue;
      a_get_rect(pane, a_root(pane), &pr);
      if (r_contains(&pr, ev.root_x, ev.root_y) || ev.time - last_time < SCROLL_MIN_CS) continue;
    }
    const int step = std::max(1, ev.time - last_time);
    last_time = ev.time;
    candidate = terminal_at(ws, ev.x, ev.y, own);
    if (ev.type == E_MOTION) {
      a_set_current(candidate);
      if (!candidate)
        t_shape_set(junction_possible(ws, ev.x, ev.y) ? T_SHAPE_CONNECT : T_SHAPE_NONE);
    }
    toggle_line(f);
    f.ex = ev.x;
    f.ey = ev.y;
    toggle_line(f);
    scroll_toward(ws, ev.root_x, ev.root_y, step, &f);
  }
  toggle_line(f);
  a_clear_current();
  Terminal* target = candidate;
  if (!target) target = make_junction(ws, f.ex, f.ey, start);
  t_shape_pop();
  return target;
}

int terminal_press(Terminal* t, Event* ev) {
  if (!workspace_of(t)) return 0;
  if (ev->type != E_LEFT_DOWN) return 0;
  Element* pressed = terminal_element(t);
  Terminal* start = t;
  int colour;
  const bool picked = t->wire != nullptr;
  if (picked) {
    colour = t->wire->colour;
    start = other_wire_end(t->wire, t);
    delete_wire(t->wire);
  } else {
    colour = new_wire_colour();
  }
  Element* start_element = terminal_element(start);
  Terminal* target = wire_from_terminal(start, colour);
  if (target) {
    Element* target_element = terminal_element(target);
    Element* target_old = nullptr;
    if (target->wire) {
      target_old = terminal_element(other_wire_end(target->wire, target));
      delete_wire(target->wire);
    }
    route_wire(start, target, int16_t(colour));
    if (!(picked && target == t)) {
      Element* pairs[3][2] = {
          {start_element, target_element}, {nullptr, nullptr}, {nullptr, nullptr}};
      int n = 1;
      if (picked) {
        pairs[n][0] = start_element;
        pairs[n++][1] = pressed;
      }
      if (target_old) {
        pairs[n][0] = target_element;
        pairs[n++][1] = target_old;
      }
      tell_wiring(pairs, n);
    }
    if (picked && target != t) remove_stray_connector(pressed);
    else update_element_bounds(pressed);
  } else if (picked) {
    Element* pairs[1][2] = {{start_element, pressed}};
    tell_wiring(pairs, 1);
    remove_stray_connector(start_element);
    if (pressed != start_element) remove_stray_connector(pressed);
  }
  mark_modified(MODIFIED_CHANGED);
  return 1;
}
