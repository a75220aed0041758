// The area under the pointer: enter and leave events, highlighting and the
// cursor shape of the area's class.
#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/area/cursor.h"
#include "gprim/core/depmgr.h"
#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"

namespace {
Area*& current() {
  static Area* c = nullptr;
  return c;
}

// Watches an area through a weak cell while handlers run; the cell leaves
// the list however the handler ends (a stop unwinds through it).
struct Watch {
  WeakRef cell{};
  explicit Watch(Area* a) { weak_add(&cell, a); }
  ~Watch() { weak_remove(&cell); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  Area* get() { return static_cast<Area*>(weak_get(&cell)); }
};

// Sends a copy of ev of the given type to the area and each ancestor up to,
// not including, shared (the nearest area that the old and the new current
// area both lie in; NULL for none). A handler may free its area or shared:
// then nothing is left to walk up through.
void send_up(Area* from, Area* shared, const Event* model, int type) {
  Watch stop(shared);
  for (Area* a = from; a && a != shared; a = a->parent) {
    Event ev = *model;
    ev.type = (int16_t)type;
    ev.detail = 0;
    Watch alive(a);
    e_send(&ev, a);
    if (!alive.get() || (shared && !stop.get())) break;
  }
}

// The nearest of a's ancestors (or a itself) that other lies in.
Area* shared_ancestor(Area* a, Area* other) {
  if (!other) return nullptr;
  for (; a; a = a->parent)
    if (a_is_child(other, a)) return a;
  return nullptr;
}
}  // namespace

Area* a_current_area() { return current(); }

int a_high(Area* area, int on) {
  area_check_arg(area, "a_high", __LINE__);
  int was = (area->flags & A_HIGHLIGHTED) != 0;
  on = on != 0;
  AreaClass* c = a_class(area);
  if (!c->highlight || was == on) return was;
  if (on) area->flags |= A_HIGHLIGHTED;
  else area->flags &= ~A_HIGHLIGHTED;
  // The slot paints through the area's port; an area that cannot be opened
  // now shows its highlight when it is next painted.
  if (a_open(area)) {
    c->highlight(area, on);
    a_close(area);
  }
  return was;
}

void a_current(Area* area, Event* ev) {
  if (area) area_check_arg(area, "a_current", __LINE__);
  Area* old = current();
  if (area == old) {
    if (area) a_high(area, 1);
    return;
  }
  Event model;
  if (ev) model = *ev;
  else e_build(&model, E_ENTER, 0);
  current() = area;
  // Found before any handler runs: a leave handler may free the old area.
  Area* shared = old ? shared_ancestor(old, area) : nullptr;
  if (old) {
    Watch shared_cell(shared);
    a_high(old, 0);
    send_up(old, shared, &model, E_LEAVE);
    shared = shared_cell.get();
  }
  // A leave handler may have changed the current area again, or freed it.
  if (area && current() == area) {
    a_high(area, 1);
    send_up(area, shared, &model, E_ENTER);
  }
}

void a_set_current(Area* area) { a_current(area, nullptr); }
void a_clear_current() { a_current(nullptr, nullptr); }

void a_forget_current(Area* area) {
  area_check_arg(area, "a_forget_current", __LINE__);
  Area* c = current();
  if (!c || !a_is_child(c, area)) return;
  current() = nullptr;
  a_high(c, 0);
}

void a_set_cursor(Area* area) {
  int shape = T_SHAPE_ARROW;
  if (area && area->cls->cursor) shape = area->cls->cursor(area);
  t_shape_set(shape);
}
