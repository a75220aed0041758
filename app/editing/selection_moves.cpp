// What moves the whole selection: the drag of the selection as one
// outline, the arrow-key nudge, and rotation.
#include <algorithm>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/editing/element_edit.h"
#include "app/editing/selection.h"
#include "app/files/app_message.h"
#include "app/program/sim_control.h"
#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "app/wires/wire_rubber.h"
#include "app/workspace/grid.h"
#include "app/workspace/workspace.h"
#include "gprim/area/cursor.h"
#include "gprim/core/list.h"
#include "gprim/area/event.h"
#include "gprim/drag/drag.h"
#include "gprim/draw/port.h"
#include "messages/wvyr_msg.h"

namespace {

// A list of its own, in the order of the window's children, so that callers can move or relink
// elements while they go through it.
std::vector<Element*> selected_elements(Area* window) {
  std::vector<Element*> out;
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next))
    if (is_element(a) && is_selected(static_cast<Element*>(a)))
      out.push_back(static_cast<Element*>(a));
  return out;
}

// Every wire of the elements, once each.
std::vector<WireRec*> wires_of(const std::vector<Element*>& elements) {
  std::vector<WireRec*> out;
  for (Element* e : elements)
    for (Area* a = e->children; a; a = static_cast<Area*>(a->next)) {
      if (!is_terminal(a)) continue;
      WireRec* w = static_cast<Terminal*>(a)->wire;
      // A wire between two of the elements hangs on a terminal of each; without the search it
      // would be drawn and rerouted twice.
      if (w && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    }
  return out;
}

// Serves as the picture on the screen and as the result: drag_selection reads the distance moved
// from it.
struct GroupDrag {
  Rect outline;
};

int group_feedback(Area* area, void* data, int dx, int dy, int draw) {
  auto* d = static_cast<GroupDrag*>(data);
  // The outline moves only on a drawing call. The inverting pen removes a frame by drawing it
  // again in the same place, so an erasing call must find the rect unchanged.
  if (draw && (dx || dy)) {
    d->outline.x += dx;
    d->outline.y += dy;
    // Kept inside the window.
    Rect bounds{0, 0, area->rect.w, area->rect.h};
    r_constrain(&d->outline, &bounds);
  }
  a_frame_rect(area, &d->outline, PEN_INVERT);
  return 0;
}

}  // namespace

int drag_selection(Area* window, int end_type) {
  Rect bounds;
  if (!get_selection_bounds(window, &bounds, 0)) return 0;
  std::vector<Element*> group = selected_elements(window);
  GroupDrag d{bounds};
  drag_run(window, &d, nullptr, group_feedback, end_type);
  // Taken from the outline and not from the pointer, so the limit at the window's edge counts:
  // bounds at x 10 dragged 30 to the left stop at 0, and dx is -10.
  int dx = d.outline.x - bounds.x, dy = d.outline.y - bounds.y;
  if (!dx && !dy) return 1;
  t_shape_push(T_SHAPE_WAIT);
  std::vector<WireRec*> wires = wires_of(group);
  // Done while the elements still stand at their old places; the loop after the move draws or
  // reroutes each of these wires again.
  for (WireRec* w : wires) draw_wire(w, 1);
  // The group snaps by the offset its first element needs.
  move_element_quietly(group.front(), dx, dy);
  int sx, sy;
  get_snap_offset(group.front(), window, &sx, &sy);
  move_element_quietly(group.front(), sx, sy);
  // The others get the drag and the snap in one step, which keeps the group's shape: with dx 13
  // and sx -1 the first element moves 13 and then -1, the rest 12.
  for (size_t i = 1; i < group.size(); i++) move_element_quietly(group[i], dx + sx, dy + sy);
  for (WireRec* w : wires) {
    bool both = w->ends[0] && w->ends[1] && is_selected(terminal_element(w->ends[0])) &&
                is_selected(terminal_element(w->ends[1]));
    if (both) draw_wire(w, 1);  // moved rigidly with both ends
    else reroute_wire(w);
  }
  for (Element* e : group) {
    e->flags |= E_PLACED;
    update_element_bounds(e);
  }
  t_shape_pop();
  mark_modified(MODIFIED_CHANGED);
  return 1;
}

int nudge_selection(Area* window, int dx, int dy) {
  for (Element* e : selected_elements(window)) {
    // Instruments are moved here directly, with their wires drawn before the move and rerouted
    // after it; other elements leave both to move_element_with_wires.
    if (app_services.is_instrument && app_services.is_instrument(e)) {
      std::vector<WireRec*> wires = wires_of({e});
      for (WireRec* w : wires) draw_wire(w, 1);
      move_element_quietly(e, dx, dy);
      for (WireRec* w : wires) reroute_wire(w);
      update_element_bounds(e);
    } else {
      move_element_with_wires(e, dx, dy, window);
    }
  }
  mark_modified(MODIFIED_CHANGED);
  return 1;
}

void rotate_component(Component* c) {
  Area* ws = c->parent;
  if (!ws || !is_workspace(ws)) return;
  // The sibling before it is noted now, because place_element_after needs it to put the component
  // back at its place in the list.
  auto* before = static_cast<Element*>(l_prev(ws->children, c));
  int old = c->rotation;
  c->flags |= E_WORK_MARK;
  for (WireRec* w : wires_of({c})) draw_wire(w, 1);
  // Only this bit is kept, so the or-ing below restores the flag if it was set and changes nothing
  // if it was not.
  int32_t placed = c->flags & E_PLACED;
  c->flags &= ~E_PLACED;
  bool shown = !(c->flags & A_HIDDEN);
  if (shown) a_hide(c);
  set_component_rotation(c, c->rotation - 1);
  snap_element(c, ws);
  if (shown) a_show(c);
  // When the turned component cannot be placed, the old rotation and the placed flag are put back.
  if (!place_element_after(c, before, ws, ws)) {
    set_component_rotation(c, old);
    c->flags |= placed;
  }
  c->flags &= ~E_WORK_MARK;
}

void rotate_selection(Area* window) {
  std::vector<Element*> group = selected_elements(window);
  if (group.empty()) {
    app_message(MSGT_PROGRAM, MSG_NOTHING_SELECTED, MSGS_INFO);
    return;
  }
  // Other selected elements are skipped without a message; the message above is for an empty
  // selection only.
  for (Element* e : group)
    if (is_component(e)) rotate_component(static_cast<Component*>(e));
}
