// The element's event slot, dropping a copy of a bin part, and moving one
// element with its wires detached or following as a rubber band.
#include <utility>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/editing/element_edit.h"
#include "app/editing/selection.h"
#include "app/program/sim_control.h"
#include "app/wires/wire.h"
#include "app/wires/wire_rubber.h"
#include "app/workspace/grid.h"
#include "app/workspace/workspace.h"
#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/list.h"
#include "gprim/drag/drag.h"
#include "gprim/draw/port.h"
#include "gprim/window/window.h"

namespace {

constexpr int RESTRICT_FIRST_LIBRARY = 0x40;
constexpr int RESTRICT_OTHER_BINS = 0x80;
constexpr int RESTRICT_SHELF = 0x08;
constexpr int PROPERTIES_ALL = 7;  // label, model and value

int is_instrument(Element* e) {
  return app_services.is_instrument && app_services.is_instrument(e);
}
int is_subcircuit_connector(Element* e) {
  return app_services.is_subcircuit_connector && app_services.is_subcircuit_connector(e);
}
int restricted(int bit) {
  return app_services.restriction_allows && !app_services.restriction_allows(bit);
}

// The outline of an element dragged over its window: its rect in the frame
// of the area the loop runs in, moved by the pointer.
struct OutlineDrag {
  Rect outline;
  int band;  // the rubber band follows
  int total_x, total_y;
};

int outline_feedback(Area* area, void* data, int dx, int dy, int draw) {
  auto* d = static_cast<OutlineDrag*>(data);
  if (draw && (dx || dy)) {
    d->outline.x += dx;
    d->outline.y += dy;
    d->total_x += dx;
    d->total_y += dy;
    if (d->band) rubber_step(dx, dy);
  }
  // The inverting pen draws and removes alike.
  a_frame_rect(area, &d->outline, PEN_INVERT);
  return 0;
}

// Drags the element's outline over the area until the left button goes up:
// the outline's final rect in the root's frame and the total motion.
Rect drag_outline(Element* e, Area* area, int band, int* tx, int* ty) {
  OutlineDrag d{{}, band, 0, 0};
  a_get_rect(e, area, &d.outline);
  drag_run(area, &d, nullptr, outline_feedback, E_LEFT_UP);
  *tx = d.total_x;
  *ty = d.total_y;
  Rect in_root;
  c_shift_rect(area, &d.outline, a_root(area), &in_root);
  return in_root;
}

// Each wire of the element drawn once (erasing it when it is on the screen).
void toggle_element_wires(Element* e) {
  for (Area* a = e->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_terminal(a)) continue;
    auto* t = static_cast<Terminal*>(a);
    WireRec* w = t->wire;
    if (!w) continue;
    Terminal* far = other_wire_end(w, t);
    if (w->ends[0] == t || !far || terminal_element(far) != e) draw_wire(w, 1);
  }
}

Element* predecessor(Element* e) {
  return e->parent ? static_cast<Element*>(l_prev(e->parent->children, e)) : nullptr;
}

// The element goes to the other workspace: its wires deleted with
// re-joining, placed where it was dropped.
void move_to_other_workspace(Element* e, Area* dest, const Rect* dropped) {
  Area* from = e->parent;
  delete_element_wires(e, 1);
  e->flags &= ~E_PLACED;
  a_shift(e, dest, nullptr);
  int x, y;
  c_shift(a_root(dest), dropped->x, dropped->y, dest, &x, &y);
  a_move(e, x, y);
  snap_element(e, dest);
  place_element(e, dest, from);
  mark_modified(MODIFIED_SIMULATION);
}

// Dropped on no window: removed when it may be, else it stays.
void dropped_nowhere(Element* e, Area* dest) {
  if (!may_remove(e, dest)) return;
  discard_element(e);
  mark_modified(MODIFIED_SIMULATION);
}

}  // namespace

void move_element_quietly(Element* e, int dx, int dy) {
  int32_t placed = e->flags & E_PLACED;
  e->flags &= ~E_PLACED;
  a_move_by(e, dx, dy);
  e->flags |= placed;
  update_element_bounds(e);
}

int element_event(Area* area, Event* ev) {
  auto* e = static_cast<Element*>(area);
  Area* window = e->parent;
  const bool shift_or_ctrl = ev->modifiers & (MOD_SHIFT | MOD_CTRL);
  if (ev->type == E_LEFT_DOWN && !shift_or_ctrl) {
    if (ev->detail) {
      if (e_class(e)->open) {
        e_class(e)->open(e);
      } else if (e_class(e)->properties) {
        int was = deselect_and_mark(window);
        select_element(e, 1);
        e_class(e)->properties(e, PROPERTIES_ALL, window);
        select_element(e, 0);
        if (was) reselect_marked(window);
      }
      return 1;
    }
    if (!is_workspace(window)) {
      drop_from_bin(e, window, ev);
      return 1;
    }
    if (is_selected(e) && count_selected(window) > 1) {
      drag_selection(window, E_LEFT_UP);
      return 1;
    }
    if (!is_selected(e)) {
      deselect_all(window);
      select_element(e, 1);
    }
    if (is_instrument(e) || is_subcircuit_connector(e) || (ev->modifiers & MOD_ALT) || i_alt_down())
      move_element(e, ev);
    else move_element_with_band(e, ev);
    return 1;
  }
  if (ev->type == E_RIGHT_DOWN || (ev->type == E_LEFT_DOWN && shift_or_ctrl)) {
    if (window) focus_set(window);
    select_element(e, !is_selected(e));
    return 1;
  }
  return 0;
}

void drop_from_bin(Element* e, Area* from, Event*) {
  auto* copy = static_cast<Element*>(o_copy(e));
  if (!copy) return;  // no memory: the drop is dropped
  if (copy->flags & E_PLACED) {
    delete_element_wires(copy, 1);
    copy->flags &= ~E_PLACED;
  }
  Area* root = a_root(from);
  copy->flags |= A_HIDDEN;
  a_shift(copy, root, nullptr);
  int x, y;
  a_get_position(e, root, &x, &y);
  a_move(copy, x + 1, y + 1);
  int tx, ty;
  Rect dropped = drag_outline(copy, root, 0, &tx, &ty);
  a_move(copy, dropped.x, dropped.y);
  Area* dest = window_under_rect(&dropped);
  if (dest && is_workspace(dest)) {
    snap_element(copy, dest);
    if (place_element(copy, dest, from)) {
      deselect_all(dest);
      select_element(copy, 1);
      return;
    }
  }
  if (is_instrument(copy) && app_services.instrument_to_shelf) {
    app_services.instrument_to_shelf(copy);
    return;
  }
  discard_element(copy);
}

Area* window_under_rect(const Rect* r) {
  Area* root = a_root_area();
  if (!root) return nullptr;
  for (Area* a = root->children; a; a = static_cast<Area*>(a->next)) {
    if (a->flags & A_HIDDEN) continue;
    Area* content = a;
    Area* pane = a;
    if (win_is_a(a)) {
      Window* w = static_cast<Window*>(a);
      pane = w->pane ? w->pane : w->content;
      content = pane && pane->children ? pane->children : nullptr;
    }
    if (!content || !is_workspace(content)) continue;
    Rect p;
    a_get_rect(pane, root, &p);
    r_expand(&p, -4, -4);
    if (r_in_rect(&p, r)) return content;
  }
  return nullptr;
}

Area* window_under(Element* e) {
  Rect r;
  a_get_rect(e, a_root(e), &r);
  return window_under_rect(&r);
}

int may_remove(Element* e, Area* dest) {
  // A subcircuit connector always, once the user agrees when it is wired.
  if (is_subcircuit_connector(e))
    return !app_services.confirm_contact_removal || app_services.confirm_contact_removal(e);
  Area* first_library =
      app_services.first_library_window ? app_services.first_library_window() : nullptr;
  Rect er;
  a_get_rect(e, a_root(e), &er);
  auto apart = [&](Area* a) {
    if (!a) return true;
    Rect ar;
    a_get_rect(a, a_root(a), &ar);
    return r_in_rect(&ar, &er) == 0;
  };
  bool bad_destination = !dest || (dest == first_library && restricted(RESTRICT_FIRST_LIBRARY)) ||
                         (dest != first_library && restricted(RESTRICT_OTHER_BINS)) || apart(dest);
  Area* shelf = app_services.instrument_shelf ? app_services.instrument_shelf() : nullptr;
  bool shelf_closed = apart(shelf) || restricted(RESTRICT_SHELF);
  return bad_destination && shelf_closed ? 0 : 1;
}

void move_element(Element* e, Event*) {
  Area* ws = e->parent;
  if (!is_element(e) || !ws || !is_vyr_wnd(ws)) internal_error("", "element", __LINE__);
  if (!is_workspace(ws)) return;
  Element* before = predecessor(e);
  int tx, ty;
  Rect dropped = drag_outline(e, ws, 0, &tx, &ty);
  Area* dest = window_under_rect(&dropped);
  if (dest == ws) {
    if (!tx && !ty) return;
    toggle_element_wires(e);
    move_element_quietly(e, tx, ty);
    snap_element(e, ws);
    place_element_after(e, before, ws, ws);
  } else if (dest && !is_subcircuit_connector(e)) {
    if (!is_instrument(e)) move_to_other_workspace(e, dest, &dropped);
  } else {
    // A subcircuit connector dropped on another workspace is removed as well.
    dropped_nowhere(e, dest);
  }
}

void move_element_with_band(Element* e, Event*) {
  Area* ws = e->parent;
  if (!is_element(e) || !ws || !is_vyr_wnd(ws)) internal_error("", "element", __LINE__);
  if (!is_workspace(ws)) return;
  // The wires as they were, for going back.
  std::vector<std::pair<WireRec*, WireRec*>> saved;
  int terminals = 0;
  for (Area* a = e->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_terminal(a)) continue;
    if (++terminals > BAND_MOVE_MAX_TERMINALS) break;
    WireRec* w = static_cast<Terminal*>(a)->wire;
    bool seen = false;
    for (auto& s : saved) seen |= s.first == w;
    if (w && !seen) saved.push_back({w, copy_wire(w)});
  }
  auto free_saved = [&] {
    for (auto& s : saved) free_wire(s.second);
  };
  if (terminals > BAND_MOVE_MAX_TERMINALS) {
    free_saved();
    return;
  }
  Element* before = predecessor(e);
  rubber_begin(e, 1, ws);
  int tx, ty;
  Rect dropped = drag_outline(e, ws, 1, &tx, &ty);
  rubber_end();
  Area* dest = window_under_rect(&dropped);
  if (dest == ws) {
    free_saved();
    move_element_quietly(e, tx, ty);
    snap_element_with_wires(e, ws, ws);
    place_element_moved(e, before, ws, ws);
    return;
  }
  // Going back: the wires take their old paths again.
  toggle_element_wires(e);
  for (auto& s : saved) {
    if (!s.second) continue;
    std::swap(s.first->segments, s.second->segments);
  }
  free_saved();
  toggle_element_wires(e);
  if (dest) {
    if (!is_instrument(e)) move_to_other_workspace(e, dest, &dropped);
  } else {
    dropped_nowhere(e, dest);
  }
}
