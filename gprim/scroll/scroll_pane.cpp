// Scroll panes: the child is moved, never past the pane's edges, and the
// bound bars follow.
#include "gprim/scroll/scroll_pane.h"

#include <algorithm>

#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/window/window.h"

namespace {
constexpr const char* MODULE = "spane";

void pane_draw(Area* area, int) { a_paint(area, 1); }

int pane_event(Area* area, Event* ev) {
  // Alt is tested only for the press; letting go of it later does not end the drag.
  if (ev->type != E_LEFT_DOWN || !(ev->modifiers & MOD_ALT)) return area_event(area, ev);
  auto* pane = static_cast<ScrollPane*>(area);
  // The child follows the pointer until the button comes up.
  for (;;) {
    Event e;
    i_get_event(E_ALL & ~E_NULL, &e, I_IDLE);
    if (e.type == E_LEFT_UP) break;
    if (e.type != E_MOTION) continue;
    int dx = e.dx, dy = e.dy;
    // Each motion is trimmed on its own, so movement past the edge is dropped and not saved up.
    spane_scroll(pane, &dx, &dy);
  }
  return 1;
}

int bar_axes(ScrollPane* pane) {
  int axes = 0;
  for (ScrollBox* b : {pane->first, pane->second})
    if (b) axes |= b->axis & (SB_AXIS_H | SB_AXIS_V);
  return axes;
}

int pane_cursor(Area* area) {
  if (!i_alt_down()) return -1;
  switch (bar_axes(static_cast<ScrollPane*>(area))) {
    case SB_AXIS_H | SB_AXIS_V: return 17;
    case SB_AXIS_H: return 16;
    case SB_AXIS_V: return 15;
    default: return -1;
  }
}

Object* pane_clone(Object* obj) {
  Object* copy = area_clone(obj);
  if (copy) {
    auto* p = static_cast<ScrollPane*>(copy);
    p->hook = static_cast<ScrollPane*>(obj)->hook;
    // A bar points back to a single pane, so the copy starts without bars.
    p->first = p->second = nullptr;
  }
  return copy;
}

void check_pane(ScrollPane* pane, int null_line, int class_line) {
  if (!pane) internal_error("", MODULE, null_line);
  if (!o_is_a(pane, &ScrollPane_class)) internal_error("", MODULE, class_line);
}

// The least move along one axis that brings [pos, pos + size) into [0, view).
int reveal(int pos, int size, int view) {
  // With a view of 100: pos 90 and size 20 gives -10, pos -15 gives 15. Something larger than the
  // view is aligned at its start, so pos 20 and size 150 gives -20.
  if (size > view || pos < 0) return -pos;
  if (pos + size > view) return view - (pos + size);
  return 0;
}
}  // namespace

AreaClass ScrollPane_class = {{&Area_class, spane_class_init, sizeof(ScrollPane), "ScrollPane",
                               nullptr, nullptr, nullptr, nullptr, 0},
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

void spane_class_init(ClassRec* rec) {
  area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  rec->clone = pane_clone;
  rec->cursor = pane_cursor;
  c->draw = pane_draw;
  c->event = pane_event;
}

ScrollPane* spane_create(AreaClass* cls, Area* parent, const Rect* rect) {
  if (!cl_valid(cls, &ScrollPane_class)) internal_error("", MODULE, 14);
  if (!o_valid(parent, &Area_class)) internal_error("", MODULE, 15);
  auto* pane = static_cast<ScrollPane*>(a_create(cls, parent, rect));
  if (!pane) return nullptr;
  pane->flags |= A_OPAQUE;
  pane->first = pane->second = nullptr;
  pane->hook = nullptr;
  return pane;
}

// The links run both ways: the pane needs its bars to update them, and a bar needs its pane to
// measure and scroll it.
void spane_set_bars(ScrollPane* pane, ScrollBox* first, ScrollBox* second) {
  check_pane(pane, 28, 29);
  pane->first = first;
  pane->second = second;
  if (first) first->pane = pane;
  if (second) second->pane = pane;
}

// The amounts are trimmed in place, so the caller can read back how far the child really moved.
void spane_scroll(ScrollPane* pane, int* dx, int* dy) {
  Area* child = pane->children;
  if (!child) {
    *dx = *dy = 0;
    return;
  }
  const Rect& c = child->rect;
  int w = pane->rect.w, h = pane->rect.h;
  // The requests are kept for the sign test below. With a pane 100 wide and a child 150 wide at
  // -30, a request of -40 becomes -20 and one of 40 becomes 30.
  int want_x = *dx, want_y = *dy;
  *dx = want_x < 0 ? std::max(want_x, w - c.x - c.w) : std::min(want_x, -c.x);
  *dy = want_y < 0 ? std::max(want_y, h - c.y - c.h) : std::min(want_y, -c.y);
  // A child smaller than the pane would be pushed the other way; it stays.
  if ((want_x < 0) != (*dx < 0) && *dx) *dx = 0;
  // For a child of 60 at 0 in a pane of 100, a request of -10 would come out as 40; the changed
  // sign reveals it and the move becomes 0.
  if ((want_y < 0) != (*dy < 0) && *dy) *dy = 0;
  if (!*dx && !*dy) {
    // The bars are set even without a move, so that a dragged thumb returns to the true position.
    spane_update_bars(pane);
    return;
  }
  a_move_by(child, *dx, *dy);
  // The hook runs after a real move only, when the child is in place but the bars are not yet
  // updated.
  if (pane->hook) pane->hook(pane);
  spane_update_bars(pane);
}

void spane_update_bars(ScrollPane* pane) {
  if (!pane || !o_is_a(pane, &ScrollPane_class)) internal_error("", MODULE, 82);
  // A pane without bars of its own may be the window's main pane, whose bars belong to the window.
  if (!pane->first && !pane->second) {
    Window* w = win_of(pane);
    if (w && w->pane == pane) win_update_bars(w);
    return;
  }
  if (pane->first) sbox_update(pane->first);
  if (pane->second) sbox_update(pane->second);
}

void spane_place_content(ScrollPane* pane, int x, int y, int w, int h) {
  Area* child = pane->children;
  if (!child) return;
  int pw = pane->rect.w, ph = pane->rect.h;
  // Making the child at least as large as the pane keeps the clamp ranges valid. For a pane of 100
  // and a width of 250, an x of -200 becomes -150.
  w = std::max(w, pw);
  h = std::max(h, ph);
  Rect r{std::clamp(x, pw - w, 0), std::clamp(y, ph - h, 0), w, h};
  a_shape(child, &r);
  spane_update_bars(pane);
}

void spane_show_rect(ScrollPane* pane, const Rect* rect) {
  Area* child = pane->children;
  if (!child) return;
  // rect is relative to the child, so the child's position is added to get pane coordinates.
  int dx = reveal(child->rect.x + rect->x, rect->w, pane->rect.w);
  int dy = reveal(child->rect.y + rect->y, rect->h, pane->rect.h);
  spane_scroll(pane, &dx, &dy);
}

int spane_alt_hit(Area* area, int x, int y) {
  if (!area_hit(area, x, y)) return 0;
  // While Alt is held, the content of a pane claims a point only where a visible, sensitive child
  // is hit. Elsewhere the answer is 0, which leaves the press to the pane for dragging.
  if (!i_alt_down() || !area->parent || !o_is_a(area->parent, &ScrollPane_class)) return 1;
  for (Area* c = area->children; c; c = static_cast<Area*>(c->next)) {
    if ((c->flags & A_HIDDEN) || !(c->flags & A_SENSITIVE)) continue;
    // Each child is asked in its own coordinates.
    if (a_class(c)->hit(c, x - c->rect.x, y - c->rect.y)) return 1;
  }
  return 0;
}

void spane_service_scroll(Area* pane, int dx, int dy) {
  if (pane && o_is_a(pane, &ScrollPane_class)) {
    spane_scroll(static_cast<ScrollPane*>(pane), &dx, &dy);
    return;
  }
  // An area that is not a scroll pane has its first child moved by the full amounts, with no limit
  // at the edges. The window is told only when this area is its main pane.
  if (!pane || !pane->children) return;
  a_move_by(pane->children, dx, dy);
  if (Window* w = win_of(pane); w && w->pane == pane && w->notify) w->notify(w, WN_SCROLLED);
}
