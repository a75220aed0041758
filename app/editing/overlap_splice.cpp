// The overlap test of a dropped element and the splice of a part into the
// wires that cross it.
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/editing/element_edit.h"
#include "app/wires/wire.h"
#include "app/wires/wire_hit.h"
#include "app/wires/wire_routing.h"
#include "app/workspace/workspace.h"
#include "gprim/core/internal_error.h"

namespace {

// The rect the router keeps clear of, in the workspace frame.
Rect fine_rect_in(Element* e, Area* ws) {
  Rect r;
  a_get_rect(e, ws, &r);
  if (is_component(e)) {
    int s = is_connector(e) ? 4 : 2;
    return route_fine_rect(&r, s, s);
  }
  // The service may be unset; every element then falls through to the ordinary margin below.
  if (app_services.is_subcircuit_instance && app_services.is_subcircuit_instance(e))
    return route_fine_rect(&r, 3, 2);
  return route_fine_rect(&r, 2, 2);
}

// One wired terminal is enough: splice_into_wire refuses such an element, so it only rewires a
// part that has no wires yet.
bool has_wire(Element* e) {
  for (Area* a = e->children; a; a = static_cast<Area*>(a->next))
    if (is_terminal(a) && static_cast<Terminal*>(a)->wire) return true;
  return false;
}

struct Cut {
  WireRec* old;
  Terminal* in;  // joined to the old wire's end 0
  Terminal* out;  // joined to its end 1
  WireRec* first;
  WireRec* second;
};

}  // namespace

// Elements are tested before wires, so 1 (another element) wins over -1 (only a wire) when both
// are in the way; 0 means the place is free.
int element_overlap(Element* e, Area* ws) {
  if (!is_vyr_wnd(ws)) internal_error("", "overlap", __LINE__);
  Rect r = fine_rect_in(e, ws);
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) {
    if (a == e || !is_element(a)) continue;
    Rect o = fine_rect_in(static_cast<Element*>(a), ws);
    Rect common;
    if (r_common(&r, &o, &common)) return 1;
  }
  return find_wire_in_rect(ws, ws, &r, nullptr, nullptr, nullptr, nullptr) ? -1 : 0;
}

// Works in two passes. The first only plans cuts and makes the new wires, the second replaces the
// old ones, so a return of 0 leaves the circuit's wires as they were.
int splice_into_wire(Element* e, Area* ws) {
  if (has_wire(e)) return 0;
  Rect r;
  a_get_rect(e, ws, &r);
  if (is_connector(e)) r_expand(&r, -2, -2);
  std::vector<Terminal*> free_terms;
  for (Area* a = e->children; a; a = static_cast<Area*>(a->next))
    if (is_terminal(a)) free_terms.push_back(static_cast<Terminal*>(a));
  std::vector<Cut> cuts;
  bool failed = false;
  // Hands out the first free terminal on one of the sides in the mask and empties its slot, so no
  // two cuts can share a terminal.
  auto take = [&](int sides, Terminal* besides) -> Terminal* {
    for (Terminal*& t : free_terms)
      if (t && t != besides && (t->side & sides)) {
        Terminal* got = t;
        t = nullptr;
        return got;
      }
    return nullptr;
  };
  for (Area* a = ws->children; a && !failed; a = static_cast<Area*>(a->next)) {
    if (a == e || !is_element(a)) continue;
    for (Area* c = a->children; c && !failed; c = static_cast<Area*>(c->next)) {
      if (!is_terminal(c)) continue;
      WireRec* w = own_wire(static_cast<Terminal*>(c));
      // A wire without a second end is passed over, as the second half would have nothing to join.
      if (!w || !w->ends[1]) continue;
      int in = 0, out = 0;
      POINT ip, op;
      if (wire_crossing(w, &r, &in, &out, &ip, &op) <= 0) continue;
      if (int(cuts.size()) == SPLICE_MAX_WIRES) {
        failed = true;
        break;
      }
      Cut cut{w, take(in, nullptr), nullptr, nullptr, nullptr};
      cut.out = take(out, cut.in);
      cut.first = new_wire(w->colour, "element");
      cut.second = new_wire(w->colour, "element");
      // Stored before it is tested, so that the clean-up below also reaches the wires of the cut
      // that failed.
      cuts.push_back(cut);
      if (!cut.in || !cut.out || !cut.first || !cut.second) failed = true;
    }
  }
  if (failed || cuts.empty()) {
    for (Cut& c : cuts) {
      free_wire(c.first);
      free_wire(c.second);
    }
    return 0;
  }
  for (Cut& c : cuts) {
    // The ends are read before delete_wire takes the record away. A wire from a to b becomes a to
    // in and out to b.
    Terminal* a = c.old->ends[0];
    Terminal* b = c.old->ends[1];
    delete_wire(c.old);
    attach_wire(c.first, a, c.in);
    attach_wire(c.second, c.out, b);
    // Each terminal of the part takes the number of the outer terminal it is now joined to.
    c.in->global_number = a->global_number;
    c.out->global_number = b->global_number;
  }
  return 1;
}
