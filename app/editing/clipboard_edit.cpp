// Cut, copy, paste and delete of the selection.
#include "app/editing/clipboard_edit.h"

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
#include "app/workspace/workspace.h"
#include "gprim/clip/clip.h"
#include "gprim/scroll/scroll_pane.h"
#include "messages/wvyr_msg.h"

namespace {

// Added around the selection bounds, so a copied element at the left edge of the selection sits 16
// units inside the off-screen window.
constexpr int COPY_MARGIN = 16;

// Collects the pointers before callers insert or delete, because both change the child list being
// walked here. The result keeps child order.
std::vector<Element*> elements_of(Area* window, bool selected_only) {
  std::vector<Element*> out;
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next))
    if (is_element(a) && (!selected_only || is_selected(static_cast<Element*>(a))))
      out.push_back(static_cast<Element*>(a));
  return out;
}

// Compares only the x and y of the rects, so elements that merely overlap do not count.
bool lands_on_element(const std::vector<Element*>& sources, Area* dest, int dx, int dy) {
  for (Element* s : sources)
    for (Area* a = dest->children; a; a = static_cast<Area*>(a->next))
      if (is_element(a) && a->rect.x == s->rect.x + dx && a->rect.y == s->rect.y + dy) return true;
  return false;
}

// Compares addresses without reading through area, so it can be asked about an element that may
// already have been freed.
bool is_child(Area* parent, Area* area) {
  for (Area* a = parent->children; a; a = static_cast<Area*>(a->next))
    if (a == area) return true;
  return false;
}

// The centre of what the window shows, in its frame.
void shown_centre(Area* window, int* x, int* y) {
  Area* pane = window->parent;
  if (pane && o_is_a(pane, &ScrollPane_class)) {
    c_shift(pane, pane->rect.w / 2, pane->rect.h / 2, window, x, y);
    return;
  }
  *x = window->rect.w / 2;
  *y = window->rect.h / 2;
}

}  // namespace

void paste_elements(Area* source, Area* dest, int dx, int dy, int all, int select) {
  std::vector<Element*> sources = elements_of(source, !all);
  // With sources at y 40 and dy 0, and elements at the same x in dest at y 40 and 32, dy goes to
  // -8, then -16, and the copy lands at 24. The whole group shifts together, keeping its layout.
  if (all) {
    // Bounded: each step moves every copy further down.
    for (int guard = 0; guard < 10000 && lands_on_element(sources, dest, dx, dy); guard++)
      dy -= PASTE_STEP_DOWN;
  }
  std::vector<Element*> copies;
  const bool placed = is_workspace(dest);
  for (Element* s : sources) {
    auto* c = static_cast<Element*>(o_copy(s));
    if (!c) continue;  // no memory: that element is not pasted
    // Copies stay hidden until their outside wires are dropped and their bounds recomputed; the
    // last loop shows them.
    c->flags |= A_HIDDEN;
    c->flags &= ~(E_SELECTED | E_PLACED | E_WORK_MARK);
    if (select) c->flags |= E_SELECTED;
    // Inserting each copy behind the previous one keeps the order the sources had.
    a_insert(c, dest, copies.empty() ? nullptr : copies.back());
    c->rect.x += dx;
    c->rect.y += dy;
    copies.push_back(c);
  }
  // Wires whose far end was not copied along go.
  for (Element* c : copies)
    for (Area* a = c->children; a; a = static_cast<Area*>(a->next)) {
      if (!is_terminal(a)) continue;
      auto* t = static_cast<Terminal*>(a);
      WireRec* w = t->wire;
      Terminal* far = w ? other_wire_end(w, t) : nullptr;
      // A far end whose element has another parent than dest was not copied, so this wire would
      // lead out of the window.
      if (w && (!far || terminal_element(far)->parent != dest)) {
        t->wire = nullptr;
        // The far terminal still points to this record, so freeing it would leave that terminal
        // with a dangling pointer.
        if (far && far->wire == w) continue;  // shared with the far end: not ours
        free_wire(w);
      }
    }
  for (Element* c : copies) {
    if (placed) c->flags |= E_PLACED;
    update_element_bounds(c);
  }
  for (Element* c : copies) a_show(c);
}

Area* copy_selection(Area* window) {
  Rect b;
  if (!get_selection_bounds(window, &b, MSG_NO_INSTRUMENT_COPY)) return nullptr;
  r_expand(&b, COPY_MARGIN, COPY_MARGIN);
  Area* root = a_root(window);
  Rect in_root;
  c_shift_rect(window, &b, root, &in_root);
  Area* area = create_vyr_wnd(&VyrWnd_class, root, &in_root);
  if (!area) return nullptr;
  // b is still in the source window's frame; only in_root was converted, to place the new window.
  paste_elements(window, area, -b.x, -b.y, 0, 0);
  return area;
}

int clipboard_copy(Area* window) {
  if (!clip_area()) return 0;
  Area* area = copy_selection(window);
  if (!area) return 0;
  clip_put(area);
  return 1;
}

int delete_selection(Area* window, int ask, int cut) {
  const int refusal = cut ? MSG_CANNOT_CUT : MSG_CANNOT_DELETE;
  Area* shelf = app_services.instrument_shelf ? app_services.instrument_shelf() : nullptr;
  if (window == shelf) {
    app_message(MSGT_PROGRAM, refusal, MSGS_INFO);
    return 0;
  }
  Rect b;
  if (!get_selection_bounds(window, &b, refusal)) return 0;
  if (ask && app_message(MSGT_PROGRAM, MSG_DELETE_SELECTION, MSGS_YES_NO) != MSG_ANSWER_YES)
    return 0;
  // The copy has to be taken while the elements and their wires still exist.
  if (cut) clipboard_copy(window);
  std::vector<Element*> group = elements_of(window, true);
  std::vector<Element*> connectors;
  int count = 0;
  for (Element* e : group) {
    // A wire to another selected element means no re-joining. With A wired to B and both selected,
    // A goes without re-joining; B, if it has no other wire into the selection, then goes with it.
    bool inner = false;
    for (Area* a = e->children; a; a = static_cast<Area*>(a->next)) {
      if (!is_terminal(a) || !static_cast<Terminal*>(a)->wire) continue;
      Element* far = terminal_element(
          other_wire_end(static_cast<Terminal*>(a)->wire, static_cast<Terminal*>(a)));
      if (far != e && is_selected(far)) inner = true;
      if (far != e && is_connector(far) && !is_selected(far) &&
          std::find(connectors.begin(), connectors.end(), far) == connectors.end())
        connectors.push_back(far);
    }
    delete_element(e, inner ? 0 : 1);
    count++;
  }
  // Deletions above may have removed a noted connector, so each must still be a child of the
  // window before it is examined.
  for (Element* c : connectors)
    if (is_child(window, c)) remove_stray_connector(c);
  mark_modified(MODIFIED_SIMULATION);
  return count;
}

void clipboard_paste(Area* window) {
  if (!clip_area()) return;
  Area* content = clip_get();
  if (!content) return;
  if (is_workspace(window)) {
    int cx, cy;
    shown_centre(window, &cx, &cy);
    // Clearing the old selection first leaves just the pasted copies selected.
    deselect_all(window);
    focus_set(window);
    // With the shown centre at x 300 and content 100 wide, dx is 250.
    paste_elements(content, window, cx - content->rect.w / 2, cy - content->rect.h / 2, 1, 1);
    mark_modified(MODIFIED_SIMULATION);
  }
  // Reached for other windows too, so whatever clip_get returned is released either way.
  clip_release(content);
}
