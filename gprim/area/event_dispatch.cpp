// Building, sending and routing events: the last event read, hit tests down
// the area tree and bubbling up through the ancestors.
#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/core/depmgr.h"
#include "gprim/area/event.h"
#include "gprim/focus/focus.h"
#include "gprim/core/internal_error.h"
#include "gprim/startup/startup.h"

namespace {
struct LastState {
  Event last = {};
  int left_down = 0;
  int right_down = 0;
};
LastState& ls() {
  static LastState s;
  return s;
}

// Watches an area through a weak cell while handlers run; the cell leaves
// the list however the handler ends (a stop unwinds through it).
struct Watch {
  WeakRef cell{};
  explicit Watch(Area* a) { weak_add(&cell, a); }
  ~Watch() { weak_remove(&cell); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  int gone() { return weak_get(&cell) == nullptr; }
};

int send_registered(Area* area, void* data) { return e_send(static_cast<Event*>(data), area); }

int hits(Area* area, int x, int y) {
  AreaClass* c = a_class(area);
  return c->hit ? c->hit(area, x, y) : area_hit(area, x, y);
}
}  // namespace

void event_set_last(const Event* ev) { ls().last = *ev; }

void event_note_buttons(const Event* ev) {
  LastState& s = ls();
  switch (ev->type) {
    case E_LEFT_DOWN: s.left_down = 1; break;
    case E_LEFT_UP: s.left_down = 0; break;
    case E_RIGHT_DOWN: s.right_down = 1; break;
    case E_RIGHT_UP: s.right_down = 0; break;
    default: break;
  }
}

const Event* i_last_event() { return &ls().last; }

void i_last_pos(int* x, int* y) {
  if (x) *x = ls().last.root_x;
  if (y) *y = ls().last.root_y;
}

int i_alt_down() { return (ls().last.modifiers & MOD_ALT) != 0; }
int i_left_down() { return ls().left_down; }
int i_right_down() { return ls().right_down; }

Event* e_build(Event* ev, int type, int detail) {
  if (!ev) internal_error("e_build: NULL event", "e_event", __LINE__);
  const Event& last = ls().last;
  *ev = Event{};
  ev->type = (int16_t)type;
  ev->detail = (int16_t)detail;
  ev->x = ev->root_x = last.root_x;
  ev->y = ev->root_y = last.root_y;
  ev->dx = last.dx;
  ev->dy = last.dy;
  ev->modifiers = last.modifiers;
  ev->time = gb_time(nullptr);
  return ev;
}

int e_send(Event* ev, Area* area) {
  if (!ev) internal_error("e_send: NULL event", "e_send", __LINE__);
  area_check_arg(area, "e_send", __LINE__);
  AreaClass* c = a_class(area);
  if (!c->event) return 0;
  Event copy = *ev;
  c_shift(a_root(area), ev->root_x, ev->root_y, area, &copy.x, &copy.y);
  return c->event(area, &copy);
}

void e_shift(Area* from, Event* ev, Area* to, Event* out) {
  if (!ev || !out) internal_error("e_shift: NULL event", "e_shift", __LINE__);
  Event copy = *ev;
  c_shift(from, ev->x, ev->y, to, &copy.x, &copy.y);
  *out = copy;
}

Area* e_hit(Event* ev, Area* area) {
  if (!ev) internal_error("e_hit: NULL event", "e_dispat", __LINE__);
  area_check_arg(area, "e_dispat", __LINE__);
  ev->target = nullptr;
  int x = ev->x, y = ev->y;
  if (!hits(area, x, y) || !a_disp(area) || !(area->flags & A_SENSITIVE)) return nullptr;
  Area* found = area;
  for (;;) {
    Area* deeper = nullptr;
    for (Area* c = found->children; c; c = static_cast<Area*>(c->next)) {
      if (area_hidden(c) || !(c->flags & A_SENSITIVE)) continue;
      if (hits(c, x - c->rect.x, y - c->rect.y)) {
        deeper = c;
        break;
      }
    }
    if (!deeper) break;
    x -= deeper->rect.x;
    y -= deeper->rect.y;
    found = deeper;
  }
  ev->target = found;
  ev->x = x;
  ev->y = y;
  return found;
}

int e_dispatch(Event* ev, Area* top) {
  if (!ev) internal_error("e_dispatch: NULL event", "e_dispat", __LINE__);
  area_check_arg(top, "e_dispat", __LINE__);
  ev->target = nullptr;
  if (int r = a_ticks_each(ev->type, send_registered, ev)) return r;
  if (int r = focus_key(ev)) return r;
  c_shift(a_root(top), ev->root_x, ev->root_y, top, &ev->x, &ev->y);
  Area* hit = e_hit(ev, top);
  a_current(hit, ev);
  // A leave or enter handler may have removed the hit area (a destroyed or
  // hidden area is no longer current): the event has nowhere to go.
  if (hit && a_current_area() != hit) return 0;
  a_set_cursor(hit);
  if (!hit) return e_send(ev, top);
  for (Area* a = hit; a; a = a->parent) {
    // A handler may free its own area (a close box its dialog) and answer
    // 0: then there is no parent left to read and the event goes no further.
    Watch alive(a);
    int r = e_send(ev, a);
    int gone = alive.gone();
    if (r) return r;
    if (gone || a == top) break;
  }
  return 0;
}
