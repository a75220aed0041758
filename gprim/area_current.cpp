// The area under the pointer: enter and leave events, highlighting and the
// cursor shape of the area's class.
#include "gprim/area.h"
#include "gprim/area_internal.h"
#include "gprim/cursor.h"
#include "gprim/event.h"
#include "gprim/internal_error.h"

namespace {
Area*& current() {
  static Area* c = nullptr;
  return c;
}

// Sends a copy of ev of the given type to the area and each ancestor up to,
// not including, the first one that is also an ancestor of (or is) other.
void send_up(Area* from, Area* other, const Event* model, int type) {
  for (Area* a = from; a; a = a->parent) {
    if (other && a_is_child(other, a)) break;
    Event ev = *model;
    ev.type = (int16_t)type;
    ev.detail = 0;
    e_send(&ev, a);
  }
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
  if (old) {
    a_high(old, 0);
    send_up(old, area, &model, E_LEAVE);
  }
  // A leave handler may have changed the current area again.
  if (area && current() == area) {
    a_high(area, 1);
    send_up(area, old, &model, E_ENTER);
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
