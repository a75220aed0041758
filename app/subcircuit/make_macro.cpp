// Making a subcircuit from the selection: copy, move or replace.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/terminal.h"
#include "app/editing/clipboard_edit.h"
#include "app/editing/element_edit.h"
#include "app/editing/selection.h"
#include "app/files/app_message.h"
#include "app/program/sim_control.h"
#include "app/subcircuit/macro.h"
#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "messages/wvyr_msg.h"

namespace {

// Turns the selected elements of a workspace into a named subcircuit definition. Wires that leave
// the selection are gathered first, while both ends still exist. The selection is then pasted into
// a new definition window, and each such wire becomes a contact there, wired to the copied
// terminal. An older definition of the same name is taken over and destroyed, and a library or
// hidden instance is arranged for the new one. Depending on the mode, the originals stay, are
// deleted, or give way to an instance whose terminals are wired to the outside ends.
constexpr int BORDER_GROWTH = 32;
constexpr int CROSSING_GROWTH = 4;

// A wire from a selected element to one outside the selection.
struct Crossing {
  Terminal* inside;  // on the selected element
  // Still needed after the selection is deleted: replace mode wires the new instance to it.
  Terminal* outside;
  // Copied from the wire, because replace mode deletes that wire before the new ones are routed.
  int16_t colour;
  int index = -1;  // the contact made for it
};

// Lists each crossing once: the far end is not selected, so the walk never meets the same wire
// from its other side. A wire between two selected elements is no crossing.
std::vector<Crossing> crossings_of(Area* window) {
  std::vector<Crossing> out;
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a) || !is_selected(static_cast<Element*>(a))) continue;
    for (Area* t = a->children; t; t = static_cast<Area*>(t->next)) {
      if (!is_terminal(t) || !static_cast<Terminal*>(t)->wire) continue;
      auto* term = static_cast<Terminal*>(t);
      Terminal* far = other_wire_end(term->wire, term);
      if (far && !is_selected(terminal_element(far)))
        out.push_back(Crossing{term, far, term->wire->colour});
    }
  }
  return out;
}

// Where the wire from the inside end leaves the rect: the point on the
// border and the side crossed; false when its path never leaves it.
bool border_crossing(const Crossing& c, const Rect& r, int* x, int* y, int* side) {
  // The points are put in order from the inside end outward, so the first step from inside to
  // outside is the exit. With r = {10, 10, 20, 20}, a step from (15, 15) to (40, 15) gives
  // SIDE_RIGHT at (29, 15).
  std::vector<POINT> pts;
  wire_points(c.inside->wire, &pts);
  if (c.inside->wire->ends[0] != c.inside) std::reverse(pts.begin(), pts.end());
  auto inside = [&](const POINT& p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
  };
  for (size_t i = 1; i < pts.size(); i++) {
    if (!inside(pts[i - 1]) || inside(pts[i])) continue;
    const POINT a = pts[i - 1], b = pts[i];
    // The coordinate along the side is taken from the last point inside, which is exact for
    // horizontal and vertical segments. Left and right are tested before top and bottom, so they
    // win when a point lies beyond two sides.
    if (b.x >= r.x + r.w) *side = SIDE_RIGHT, *x = r.x + r.w - 1, *y = a.y;
    else if (b.x < r.x) *side = SIDE_LEFT, *x = r.x, *y = a.y;
    else if (b.y >= r.y + r.h) *side = SIDE_TOP, *x = a.x, *y = r.y + r.h - 1;
    else *side = SIDE_BOTTOM, *x = a.x, *y = r.y;
    return true;
  }
  // The out parameters are left unset here, so the caller must supply its own position and side.
  return false;
}

// Quotes are dropped before the blanks are trimmed, so blanks just inside quotes go too: " Amp "
// typed with its quotes becomes Amp. NULL or nothing but blanks and quotes gives an empty string.
std::string clean_name(const char* name) {
  std::string s;
  for (const char* p = name ? name : ""; *p; p++)
    if (*p != '"') s += *p;
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  s = s.substr(a, s.find_last_not_of(" \t") - a + 1);
  return s.substr(0, MACRO_NAME_MAX);
}

// 1 when a selected instance's definition is the face or holds it.
bool selection_holds(Area* window, MacroFace* face) {
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next))
    if (is_macro_icon(a) && is_selected(static_cast<Element*>(a)) &&
        macro_contains(static_cast<MacroIcon*>(a)->face, face))
      return true;
  return false;
}

// Keeps the definition alive: the first library holds an instance of it.
void keep_in_library(MacroFace* face) {
  // The hook is optional. An instance already in the library is enough, so making a definition
  // again adds no second sample.
  Area* lib = app_services.first_library_window ? app_services.first_library_window() : nullptr;
  if (lib)
    for (MacroIcon* i = face->first_instance; i; i = i->next_instance)
      if (i->parent == lib) return;
  Area* holder = lib ? lib : a_root_area();
  MacroIcon* icon = make_instance(holder, 0, 0, face->name, nullptr, face);
  if (!icon) return;
  if (lib && app_services.add_bin_sample) app_services.add_bin_sample(lib, icon);
  else a_hide(icon);  // no library window: a hidden instance holds the definition
}

}  // namespace

// Searches the nested definitions depth first with an explicit stack. If A holds an instance of B
// and B one of C, asking for C in A takes A, pushes B, then finds C among B's children. A
// definition counts as containing itself, and NULL on either side gives 0.
int macro_contains(MacroFace* outer, MacroFace* inner) {
  if (!outer || !inner) return 0;
  if (outer == inner) return 1;
  std::vector<MacroFace*> todo{outer}, seen;
  while (!todo.empty()) {
    MacroFace* f = todo.back();
    todo.pop_back();
    // A definition reached by several paths is searched once, which also ends the loop if
    // definitions form a cycle.
    if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
    seen.push_back(f);
    for (Area* a = f->children; a; a = static_cast<Area*>(a->next)) {
      if (!is_macro_icon(a)) continue;
      MacroFace* g = static_cast<MacroIcon*>(a)->face;
      if (g == inner) return 1;
      if (g) todo.push_back(g);
    }
  }
  return 0;
}

// Returns the new definition, or NULL when refused, declined or failed. With asking 0 an existing
// definition of that name is replaced without a question, but the recursion test still applies.
MacroFace* make_macro(Area* window, const char* raw_name, int mode, int asking) {
  if (!is_workspace(window) || count_selected(window) == 0) {
    app_message(MSGT_PROGRAM, MSG_SUBCKT_NOTHING_SELECTED, MSGS_INFO);
    return nullptr;
  }
  const std::string name = clean_name(raw_name);
  if (name.empty()) return nullptr;
  if (MacroFace* existing = find_macro(name.c_str())) {
    // Replacing a definition by one that holds an instance of it, directly or deeper, would make
    // it contain itself.
    if (selection_holds(window, existing)) {
      app_message(MSGT_PROGRAM, MSG_SUBCKT_RECURSIVE, MSGS_INFO);
      return nullptr;
    }
    if (asking &&
        app_message(MSGT_PROGRAM, MSG_SUBCKT_EXISTS, MSGS_YES_NO, name.c_str()) != MSG_ANSWER_YES)
      return nullptr;
  }
  std::vector<Crossing> cross = crossings_of(window);
  if (cross.size() > size_t(MACRO_SLOTS)) {
    // Refused before anything changes: contacts for only some of the wires
    // would lose the others.
    const std::string n = std::to_string(cross.size()), max = std::to_string(MACRO_SLOTS);
    app_message(MSGT_PROGRAM, MSG_SUBCKT_TOO_MANY_WIRES, MSGS_INFO, n.c_str(), max.c_str());
    return nullptr;
  }
  Rect b;
  if (!get_selection_bounds(window, &b, MSG_NO_INSTRUMENT_COPY)) return nullptr;
  // Two frames grow from the same bounds: the tighter one decides where wires cross, the wider one
  // becomes the workspace, leaving room around the contacts.
  Rect border = b;
  r_expand(&border, CROSSING_GROWTH, CROSSING_GROWTH);
  r_expand(&b, BORDER_GROWTH, BORDER_GROWTH);
  Area* root = a_root_area();
  // The definition window is placed in root coordinates, while b stays in window coordinates for
  // the paste and the contacts.
  Rect on_screen = b;
  if (root) c_shift_rect(window, &b, root, &on_screen);
  MacroFace* face = make_definition_window(&on_screen, name.c_str(), nullptr);
  if (!face) return nullptr;
  // The workspace is the selection's bounds: keep the copies where they
  // stood relative to them.
  Rect fr{face->rect.x, face->rect.y, b.w, b.h};
  a_shape(face, &fr);
  // Moves the origin to the corner of b: with b.x = 68, an element at x = 100 lands at 32.
  paste_elements(window, face, -b.x, -b.y, 0, 0);
  for (Area* a = face->children; a; a = static_cast<Area*>(a->next))
    if (is_element(a)) a->flags |= E_PLACED;
  // The copies of the crossing terminals: same element (by copy source), same id.
  auto copy_of = [&](Terminal* t) -> Terminal* {
    Element* e = terminal_element(t);
    for (Area* a = face->children; a; a = static_cast<Area*>(a->next))
      if (is_element(a) && static_cast<Element*>(a)->copy_source == e)
        return find_terminal(static_cast<Element*>(a), t->id);
    return nullptr;
  };
  // Runs while the original wires still exist, since their paths give the contact positions.
  for (Crossing& c : cross) {
    int x, y, side;
    // A path that never leaves the frame puts the contact at the terminal itself, on the
    // terminal's own side.
    if (!border_crossing(c, border, &x, &y, &side)) {
      terminal_point(c.inside, &x, &y);
      side = c.inside->side;
    }
    MacroContact* contact = make_contact(face, x - b.x - 2, y - b.y - 2, side, -1);
    Terminal* inner = copy_of(c.inside);
    // A skipped crossing keeps index -1, and the instance gets no outer wire for it later.
    if (!contact || !inner) continue;
    c.index = contact->index;
    route_wire(inner, find_terminal(contact, 0), c.colour);
  }
  // Comes after the contacts are made and before any instance is: the icon size is read below to
  // centre the instance.
  layout_icon(face);
  if (mode == MACRO_REPLACE)
    for (Crossing& c : cross) delete_wire(c.inside->wire);
  const int cx = b.x + b.w / 2, cy = b.y + b.h / 2;
  // The old definition must still exist while it is taken over, so it is destroyed second.
  if (MacroFace* old = find_other_macro(name.c_str(), face)) {
    take_over_definition(face, old);
    destroy_definition_window(old);
  }
  // Copy and move put no instance in the window, so the definition relies on this one.
  keep_in_library(face);
  if (mode != MACRO_COPY) {
    // Collected first, because deleting an element changes the child list being walked.
    std::vector<Element*> selected;
    for (Area* a = window->children; a; a = static_cast<Area*>(a->next))
      if (is_element(a) && is_selected(static_cast<Element*>(a)))
        selected.push_back(static_cast<Element*>(a));
    for (Element* e : selected) delete_element(e, 0);
  }
  // The instance is centred on the old selection: with cx = 200 and an icon 60 wide it starts at x
  // = 170.
  if (mode == MACRO_REPLACE) {
    MacroIcon* icon = make_instance(window, cx - face->icon_w / 2, cy - face->icon_h / 2,
                                    face->name, nullptr, face);
    if (icon) {
      icon->flags |= E_PLACED;
      update_element_bounds(icon);
      a_show(icon);
      for (Crossing& c : cross)
        if (c.index >= 0) route_wire(c.outside, find_terminal(icon, c.index), c.colour);
    }
  }
  // A copy leaves the circuit's own elements and wires as they were; move and replace alter them,
  // hence the stronger mark.
  mark_modified(mode == MACRO_COPY ? MODIFIED_CHANGED : MODIFIED_SIMULATION);
  return face;
}
