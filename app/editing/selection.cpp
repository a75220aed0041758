// Selecting elements and the bounds of a selection.
#include "app/editing/selection.h"

#include <utility>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/files/app_message.h"
#include "app/wires/wire.h"
#include "messages/wvyr_msg.h"

namespace {

template <typename F>
void each_element(Area* window, F f) {
  // The next sibling is read before f runs, so the walk does not depend on the element's link
  // afterwards. A null window gives no calls.
  for (Area* a = window ? window->children : nullptr; a;) {
    Area* next = static_cast<Area*>(a->next);
    if (is_element(a)) f(static_cast<Element*>(a));
    a = next;
  }
}

int is_subcircuit_connector(Element* e) {
  return app_services.is_subcircuit_connector && app_services.is_subcircuit_connector(e);
}

}  // namespace

int select_element(Element* e, int on) {
  if (is_subcircuit_connector(e)) return 0;
  bool now = (e->flags & E_SELECTED) != 0;
  // A second exclusive-or drawing would wipe the mark out again, so a call that changes nothing
  // has to leave before the drawing.
  if (now == (on != 0)) return 1;
  // The mark is drawn in exclusive-or: erased while the flag still says on.
  if (a_disp(e)) e_class(e)->selected(e, on);
  if (on) e->flags |= E_SELECTED;
  else e->flags &= ~E_SELECTED;
  return 1;
}

int is_selected(Element* e) { return (e->flags & E_SELECTED) != 0; }

int count_selected(Area* window) {
  int n = 0;
  each_element(window, [&](Element* e) { n += is_selected(e); });
  return n;
}

void deselect_all(Area* window) {
  each_element(window, [](Element* e) { select_element(e, 0); });
}

// Pairs with reselect_marked. rotate_component clears the same flag, so a component rotated
// between the two calls is not selected again.
int deselect_and_mark(Area* window) {
  int n = 0;
  each_element(window, [&](Element* e) {
    if (!is_selected(e)) return;
    select_element(e, 0);
    e->flags |= E_WORK_MARK;
    n++;
  });
  return n;
}

void reselect_marked(Area* window) {
  each_element(window, [](Element* e) {
    if (!(e->flags & E_WORK_MARK)) return;
    // The mark goes first and whatever select_element answers, so none is left over for a later
    // pass.
    e->flags &= ~E_WORK_MARK;
    select_element(e, 1);
  });
}

int get_selection_bounds(Area* window, Rect* out, int refusal) {
  bool any = false, instrument = false;
  Rect b{0, 0, 0, 0};
  each_element(window, [&](Element* e) {
    if (!is_selected(e)) return;
    if (app_services.is_instrument && app_services.is_instrument(e)) instrument = true;
    Rect r = e->rect;
    if (is_component(e)) {
      char label[COMPONENT_TEXT_SIZE], value[COMPONENT_TEXT_SIZE];
      Rect lr, vr;
      if (layout_component_texts(static_cast<Component*>(e), label, &lr, value, &vr)) {
        for (auto [text, tr] : {std::pair{label, &lr}, std::pair{value, &vr}}) {
          if (!text[0]) continue;
          // The text rects are relative to the component; adding its position brings them into the
          // frame of e->rect before the union.
          r_move_by(tr, tr, e->rect.x, e->rect.y);
          r_union(&r, tr, &r);
        }
      }
    }
    // Only the wires between selected elements belong to the selection.
    for (Area* a = e->children; a; a = static_cast<Area*>(a->next)) {
      if (!is_terminal(a)) continue;
      WireRec* w = static_cast<Terminal*>(a)->wire;
      Terminal* far = w ? other_wire_end(w, static_cast<Terminal*>(a)) : nullptr;
      if (far && is_selected(terminal_element(far))) wire_box(w, &r);
    }
    // The first selected element replaces the zero rect, which is only a placeholder and must not
    // pull the bounds towards the window's origin.
    if (!any) b = r;
    else r_union(&b, &r, &b);
    any = true;
  });
  if (!any) {
    app_message(MSGT_PROGRAM, MSG_NOTHING_SELECTED, MSGS_INFO);
    return 0;
  }
  // Both refusals come before out is written, so the caller's rect is untouched when the result is
  // 0.
  if (instrument && refusal) {
    app_message(MSGT_PROGRAM, refusal, MSGS_INFO);
    return 0;
  }
  if (out) *out = b;
  return 1;
}
