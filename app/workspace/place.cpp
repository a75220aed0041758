// Placing an element into a workspace (with the splice into a wire it
// lands on and the re-routing of its wires) and the search for a wire
// under a rectangle.
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/element.h"
#include "app/circuit/component.h"
#include "app/circuit/terminal.h"
#include "app/editing/element_edit.h"
#include "app/program/sim_control.h"
#include "app/wires/wire.h"
#include "app/wires/wire_hit.h"
#include "app/wires/wire_routing.h"
#include "app/workspace/workspace.h"

namespace {

// Puts elements into a workspace and finds wires under a rectangle. The placing functions share
// put_into_workspace, which refuses an instrument in a subcircuit definition before changing
// anything, then tries the splice, moves the element over and shows it. Its callers route the
// wires next, and finish comes last so that the element's bounds are refreshed after its wires
// have their paths. find_wire_in_rect stands apart and writes only to its outputs.
int is_instrument(Element* e) {
  return app_services.is_instrument && app_services.is_instrument(e);
}

template <typename F>
void each_terminal(Element* e, F f) {
  for (Area* a = e->children; a;) {
    // The next child is read first, so f may take the terminal out of the list.
    Area* next = static_cast<Area*>(a->next);
    if (is_terminal(a)) f(static_cast<Terminal*>(a));
    a = next;
  }
}

// Steps 1 to 4 of placing: -1 refused, else whether it was spliced.
int put_into_workspace(Element* e, Element* after, Area* ws, Area* from) {
  if (is_instrument(e) && app_services.is_subcircuit_definition &&
      app_services.is_subcircuit_definition(ws))
    return -1;
  if (ws != from) focus_set(ws);
  int spliced = 0;
  if (element_overlap(e, ws) == -1) {
    spliced = splice_into_wire(e, ws);
    if (spliced) mark_modified(MODIFIED_SIMULATION);
  }
  // The element's real parent decides whether it is shifted; from only affects the focus above. A
  // sibling outside ws cannot give a position, so null is passed for it.
  if (e->parent != ws) a_shift(e, ws, after && after->parent == ws ? after : nullptr);
  if (spliced && is_component(e) &&
      (get_component_kind(e) == KIND_AMMETER || get_component_kind(e) == KIND_VOLTMETER))
    notify_wiring_changed(e, 1);
  if (e->flags & A_HIDDEN) a_show(e);
  return spliced;
}

int finish(Element* e, Area* ws) {
  update_element_bounds(e);
  e->flags |= E_PLACED;
  mark_modified(MODIFIED_CHANGED);
  focus_set(ws);
  return 1;
}

}  // namespace

int place_element(Element* element, Area* workspace, Area* from) {
  return place_element_after(element, nullptr, workspace, from);
}

int place_element_after(Element* e, Element* after, Area* ws, Area* from) {
  if (put_into_workspace(e, after, ws, from) < 0) return 0;
  reroute_element_wires(e, 1);
  return finish(e, ws);
}

int place_element_moved(Element* e, Element* after, Area* ws, Area* from) {
  int spliced = put_into_workspace(e, after, ws, from);
  if (spliced < 0) return 0;
  if (spliced) {
    reroute_element_wires(e, 1);
  } else {
    // Only the straight lines left by a move get a real path.
    each_terminal(e, [](Terminal* t) {
      // A wire joining two terminals of e is met twice; once it has segments, the second visit
      // leaves it alone.
      WireRec* w = t->wire;
      if (!w || w->segments) return;
      Terminal* a = w->ends[0];
      Terminal* b = w->ends[1];
      // The ends and the colour are copied out because w must not be read after delete_wire.
      int16_t colour = w->colour;
      delete_wire(w);
      route_wire(a, b, colour);
    });
  }
  return finish(e, ws);
}

WireRec* find_wire_in_rect(Area* ws, Area* frame, const Rect* rect, int* in_sides, int* out_sides,
                           POINT* in_point, POINT* out_point) {
  Rect r = *rect;
  if (frame && frame != ws) c_shift_rect(frame, rect, ws, &r);
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a)) continue;
    auto* e = static_cast<Element*>(a);
    // This skips elements cheaply but makes the search depend on current bounds, which finish
    // refreshes after each placing.
    if (!r_in_rect(&e->bounds, &r)) continue;
    for (Area* c = e->children; c; c = static_cast<Area*>(c->next)) {
      if (!is_terminal(c)) continue;
      WireRec* w = static_cast<Terminal*>(c)->wire;
      if (!w || !w->ends[0] || !w->ends[1]) continue;
      int in = 0, out = 0;
      POINT ip{0, 0}, op{0, 0};
      if (wire_crossing(w, &r, &in, &out, &ip, &op) > 0) {
        // The outputs are optional and are written only on a hit; when null is returned they keep
        // whatever they held.
        if (in_sides) *in_sides = in;
        if (out_sides) *out_sides = out;
        if (in_point) *in_point = ip;
        if (out_point) *out_point = op;
        return w;
      }
    }
  }
  return nullptr;
}
