// The Library class, the list of bins and the stacking of a column.
#include "app/library/library.h"

#include <algorithm>

#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/part_kinds.h"
#include "app/editing/selection.h"
#include "app/program/program_options.h"
#include "app/wires/wire.h"
#include "gprim/draw/port.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/window/window.h"

namespace {

// Head of the chain through next_bin and bin number 0. bin_of_kind falls back to it, and
// relayout_library treats it differently from the other bins.
Library* g_first = nullptr;
// The parent class's slots, saved by library_class_init so that the overrides below can call them.
void (*g_super_colours)(Area*, GPort*) = nullptr;
void (*g_super_destroy)(Object*) = nullptr;

void library_draw(Area* area, int) { a_paint(area, PEN_BG); }

void library_colours(Area* area, GPort* port) {
  // The inherited colours go first; the parts bin background then replaces theirs while the
  // foreground stays.
  if (g_super_colours) g_super_colours(area, port);
  gp_set_colours(port, port->foreground, C_PartsBin);
}

// A bin that goes leaves the list.
void library_destroy(Object* obj) {
  // The bin is unlinked before the inherited destroy runs, while its next_bin can still be read. A
  // bin that was never in the list passes through unchanged.
  auto* lib = static_cast<Library*>(obj);
  if (g_first == lib) {
    g_first = lib->next_bin;
  } else {
    for (Library* l = g_first; l; l = l->next_bin)
      if (l->next_bin == lib) {
        l->next_bin = lib->next_bin;
        break;
      }
  }
  if (g_super_destroy) g_super_destroy(obj);
}

Element* first_element(Library* lib) {
  for (Area* a = lib->children; a; a = static_cast<Area*>(a->next))
    if (is_element(a)) return static_cast<Element*>(a);
  return nullptr;
}

Element* next_element(Area* a) {
  for (a = static_cast<Area*>(a->next); a; a = static_cast<Area*>(a->next))
    if (is_element(a)) return static_cast<Element*>(a);
  return nullptr;
}

Area* last_child(Area* parent) {
  Area* last = nullptr;
  for (Area* a = parent->children; a; a = static_cast<Area*>(a->next)) last = a;
  return last;
}

// The top of the element's share of the column (its rect is larger than
// its share by the same amount at top and bottom).
int share_top(Element* e) {
  // y grows upward, so the top is y plus height. A component at y 10 with height 24 has a share of
  // 20: its top is at 32 and its bottom at 12.
  return e->rect.y + e->rect.h - (e->rect.h - library_element_height(e)) / 2;
}
int share_bottom(Element* e) { return share_top(e) - library_element_height(e); }

// Moves an element so that its share's top is at y, centred on cx.
void put_at(Element* e, int cx, int top) {
  int h = library_element_height(e);
  // The inverse of share_top: a top of 32 with a share of 20 and a rect height of 24 gives y 10
  // again.
  a_move(e, cx - e->rect.w / 2, top - h - (e->rect.h - h) / 2);
}

// The centre the column's elements share: that of the first element not
// at x 0, else the column's.
int column_centre(Library* lib, Element* except) {
  for (Area* a = lib->children; a; a = static_cast<Area*>(a->next))
    if (is_element(a) && a != except && a->rect.x != 0) return a->rect.x + a->rect.w / 2;
  return lib->rect.w / 2;
}

// next_y is the lowest share bottom in the column, or the column's top edge when it holds no
// elements; add_to_library hangs the next element below it.
void update_next_y(Library* lib) {
  int y = lib->rect.h;
  for (Area* a = lib->children; a; a = static_cast<Area*>(a->next))
    if (is_element(a)) y = std::min(y, share_bottom(static_cast<Element*>(a)));
  lib->next_y = y;
}

}  // namespace

FocusClass Library_class = {{{&VyrWnd_class, library_class_init, sizeof(Library), "Library",
                              nullptr, nullptr, nullptr, nullptr, 0},
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr},
                            nullptr,
                            nullptr,
                            nullptr};

void library_class_init(ClassRec* rec) {
  vyr_wnd_class_init(rec);
  auto* c = static_cast<FocusClass*>(rec);
  // Saved after the parent's init has filled the slots and before they are replaced below; taken
  // later, library_destroy would call itself without end.
  if (!g_super_colours) g_super_colours = c->colours;
  if (!g_super_destroy) g_super_destroy = rec->destroy;
  rec->destroy = library_destroy;
  c->draw = library_draw;
  c->colours = library_colours;
}

int is_library(Object* obj) { return obj && obj->cls && cl_is_a(obj->cls, &Library_class); }

Library* get_first_library() { return g_first; }
// Only the head changes; no next_bin is touched.
void set_first_library(Library* library) { g_first = library; }

// An empty list gives 0 and stays empty; the first bin has to come in through set_first_library.
int append_library(Library* library) {
  if (!g_first) return 0;
  Library* l = g_first;
  while (l->next_bin) l = l->next_bin;
  l->next_bin = library;
  library->next_bin = nullptr;
  return 1;
}

// A number past the end gives NULL, as a negative one does.
Library* bin_by_number(int n) {
  Library* l = g_first;
  for (int i = 0; l && i < n; i++) l = l->next_bin;
  return n < 0 ? nullptr : l;
}

// An unknown kind, a bin number of 0 or less and a number with no bin behind it all lead to the
// first bin.
Library* bin_of_kind(int kind) {
  const PartKind* k = get_kind_record(kind);
  Library* bin = k && k->bin > 0 ? bin_by_number(k->bin) : nullptr;
  return bin ? bin : g_first;
}

// A component's rect is 4 higher than its share, 2 at each end. The limit at 0 keeps a very flat
// one from counting as negative height.
int library_element_height(Element* e) {
  return is_component(e) ? std::max(0, e->rect.h - 4) : e->rect.h;
}

void relayout_library(Library* lib) {
  Window* w = win_of(lib);
  Area* pane = lib->parent;
  if (pane && o_is_a(pane, &ScrollPane_class)) {
    // The column's top at the pane's top.
    if (lib == g_first && w && w->content) {
      // The first bin is widened to fill its pane but never narrowed. This comes before the
      // elements are centred, since their centre is taken from the width.
      Rect r = lib->rect;
      r.w = std::max(r.w, pane->rect.w);
      if (r.w != lib->rect.w) a_shape(lib, &r);
    }
    // With a pane 300 high and a column 500 high, y becomes -200, which puts the two tops level.
    a_move(lib, lib->rect.x, pane->rect.h - lib->rect.h);
  }
  if (Element* first = first_element(lib)) {
    // One dy, taken from the first element, moves the whole column, so the spacing stays as it
    // was; restack_library is what closes gaps.
    int dy = lib->rect.h - LIBRARY_GAP - share_top(first);
    // 0 stands for no centring: elements of the other bins keep their x.
    int cx = lib == g_first ? lib->rect.w / 2 : 0;
    for (Area* a = lib->children; a; a = static_cast<Area*>(a->next)) {
      if (!is_element(a)) continue;
      auto* e = static_cast<Element*>(a);
      int dx = cx ? cx - (e->rect.x + e->rect.w / 2) : 0;
      if (dx || dy) a_move_by(e, dx, dy);
    }
  }
  update_next_y(lib);
  if (pane && o_is_a(pane, &ScrollPane_class)) spane_update_bars(static_cast<ScrollPane*>(pane));
  a_damage_all(lib);
}

// Places each element one gap below the one before, in child order, and leaves the pane, the
// scroll bars and next_y to relayout_library.
void restack_library(Library* lib) {
  int top = lib->rect.h - LIBRARY_GAP;
  const int cx = lib->rect.w / 2;
  for (Area* a = lib->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a)) continue;
    auto* e = static_cast<Element*>(a);
    put_at(e, cx, top);
    top -= library_element_height(e) + LIBRARY_GAP;
  }
  relayout_library(lib);
}

void add_to_library(Library* lib, Element* e, Element* after) {
  a_hide(e);
  // An element in a bin carries no wires, selection or placed flag, so these are cleared before it
  // joins the column.
  delete_element_wires(e, 0);
  if (is_component(e)) {
    auto* c = static_cast<Component*>(e);
    c->state = 1;
    c->shown_state = 1;
  }
  if (is_selected(e)) select_element(e, 0);
  e->flags &= ~E_PLACED;
  // Taken before the element moves and without counting it, so its old place cannot set the
  // column's centre.
  const int cx = column_centre(lib, e);
  const int h = library_element_height(e);
  if (after && after->parent == lib) {
    // The free top is worked out first; then everything below moves down by the new share plus a
    // gap, which leaves exactly the room put_at fills.
    int top = share_bottom(after) - LIBRARY_GAP;
    for (Element* below = next_element(after); below; below = next_element(below))
      if (below != e) a_move_by(below, 0, -(h + LIBRARY_GAP));
    library_move(e, lib, after);
    put_at(e, cx, top);
  } else {
    Area* last = last_child(lib);
    // An element that is already the last child keeps its place in the list and is only
    // positioned.
    if (last != e) library_move(e, lib, last);
    put_at(e, cx, lib->next_y - LIBRARY_GAP);
  }
  lib->next_y -= h + LIBRARY_GAP;
  update_next_y(lib);
  a_show(e);
}

void library_move(Area* e, Area* lib, Area* after) {
  if (a_root(e) == a_root(lib)) {
    a_shift(e, lib, after);
    return;
  }
  // From a column of another tree (a read's scratch column, a column
  // without a window): there is no common frame to keep the place in; the
  // caller places it.
  const int was_visible = !(e->flags & A_HIDDEN);
  if (was_visible) a_hide(e);
  a_insert(e, lib, after);
  if (was_visible) a_show(e);
}

void remove_from_library(Library* lib, Element* e) {
  a_hide(e);
  // The height and the elements below are needed while the element still exists, so the gap is
  // closed before o_free.
  const int h = library_element_height(e);
  for (Element* below = next_element(e); below; below = next_element(below))
    a_move_by(below, 0, h + LIBRARY_GAP);
  o_free(e);
  update_next_y(lib);
  a_damage_all(lib);
}

void empty_library(Library* lib) {
  Area* a = lib->children;
  while (a) {
    // The link is read before the element is freed. Children that are not elements stay in the
    // column.
    Area* next = static_cast<Area*>(a->next);
    if (is_element(a)) o_free(a);
    a = next;
  }
  lib->next_y = lib->rect.h;
  a_damage_all(lib);
}

// NULL and elements that are not components give NULL, so a caller must check the result.
Element* copy_if_component(Element* e) {
  return e && is_component(e) ? static_cast<Element*>(o_copy(e)) : nullptr;
}
