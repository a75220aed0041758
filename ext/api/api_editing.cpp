// The exported interface that edits the circuit: opening and clearing it,
// making, deleting, moving and turning elements, and wiring them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/terminal.h"
#include "app/editing/selection.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/program/sim_control.h"
#include "app/simulate/node_numbering.h"
#include "app/subcircuit/macro.h"
#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "ext/api/api_handles.h"
#include "ext/include/vyrext.h"
#include "ext/types/ext_comp.h"
#include "ext/types/ext_types.h"
#include "gprim/area/area.h"
#include "gprim/files/filespec.h"
#include "instruments/instrument.h"

namespace {

// The workspace a name gives: "" the main circuit, else that subcircuit's
// definition.
Area* workspace_named(const char* name) {
  // Null and the empty string both mean the main circuit. Either path can give NULL, so callers
  // check the result before placing anything in it.
  if (!name || !name[0]) return api_main_circuit();
  return app_services.subcircuit_definition ? app_services.subcircuit_definition(name) : nullptr;
}

// A built-in kind by name: the kind table's names or "SIOPART" and the
// number; -1 when none.
int builtin_kind_named(const char* name) {
  // A name with this prefix is settled here and never reaches the kind table. "SIOPART12" gives 12
  // if that is below BUILTIN_KIND_COUNT; "SIOPART" alone and "SIOPART12x" give -1, since no digit
  // was read or text is left over. The range is tested on the long, before the cast to int could
  // cut it.
  if (strncmp(name, "SIOPART", 7) == 0) {
    char* end = nullptr;
    const long k = strtol(name + 7, &end, 10);
    return end != name + 7 && !*end && k >= 0 && k < BUILTIN_KIND_COUNT ? int(k) : -1;
  }
  for (int k = 0; k < BUILTIN_KIND_COUNT; ++k)
    if (const char* n = get_kind_name(k); n && strcmp(n, name) == 0) return k;
  return -1;
}

// A built-in part with its kind's model, as the parts bins give them.
Component* make_builtin(Area* ws, int kind, int x, int y, int orientation) {
  // The component comes back neither shown nor flagged as placed; the caller does that with
  // shown_and_placed once it has its final position.
  Component* c = create_component(&Component_class, ws, x, y, get_kind_record(kind), orientation);
  if (!c) return nullptr;
  // Only kinds with a parameter block of nonzero size need a model. When that model is missing the
  // component is freed again, so the caller gets a complete part or NULL.
  if (const ParamBlock* b = get_kind_params(kind); b && b->size > 0) {
    ModelRec* m = find_model(kind, "");
    if (!m) {
      o_free(c);
      return nullptr;
    }
    use_model(m);
    c->model = m;
  }
  return c;
}

// The last step for new built-in parts, extension components and subcircuit instances. The flag is
// set before a_show, so the element already counts as placed when it is shown.
void shown_and_placed(Element* e) {
  e->flags |= E_PLACED;
  a_show(e);
}

void wiring_changed(Element* e) {
  if (app_services.wiring_changed) app_services.wiring_changed(e, 1);
}

// A new instance of the definition in the workspace at (x, y), shown and
// placed; NULL when it would hold itself or cannot be made.
Element* place_instance(Area* ws, MacroFace* face, int x, int y) {
  // Only a workspace that is itself a definition can close a loop. If A already contains B,
  // putting an instance of A into B would nest without end, so it is refused before anything is
  // made.
  if (is_macro_face(ws) && macro_contains(face, static_cast<MacroFace*>(ws))) return nullptr;
  MacroIcon* icon = make_instance(ws, x, y, face->name, nullptr, face);
  if (!icon) return nullptr;
  update_element_bounds(icon);
  shown_and_placed(icon);
  return icon;
}

// "(MACRO):name": a copy of every instance of that name in the first parts
// bin; without parts bins (a run without the editor's windows) the
// definitions are held outside any bin, and one instance of the definition
// is made. The last one made, or NULL.
Element* place_macro_copies(Area* ws, const char* name, int x, int y) {
  // The definitions are collected first and placed afterwards, so the walk along the bin's
  // children is finished before place_instance changes any area. Two icons of one definition in
  // the bin give two copies.
  Area* bin = app_services.first_parts_bin ? app_services.first_parts_bin() : nullptr;
  Element* last = nullptr;
  if (bin) {
    std::vector<MacroFace*> faces;
    for (Area* a = bin->children; a; a = static_cast<Area*>(a->next))
      if (is_macro_icon(a) && static_cast<MacroIcon*>(a)->face &&
          strcmp(static_cast<MacroIcon*>(a)->name, name) == 0)
        faces.push_back(static_cast<MacroIcon*>(a)->face);
    // All copies land on the same (x, y). One that cannot be placed is skipped, and the result
    // stays the last one that could.
    for (MacroFace* f : faces)
      if (Element* e = place_instance(ws, f, x, y)) last = e;
  } else if (MacroFace* f = find_macro(name)) {
    last = place_instance(ws, f, x, y);
  }
  if (last) mark_modified(MODIFIED_SIMULATION);
  return last;
}

void centre_of(const Element* e, double* x, double* y) {
  *x = e->rect.x + e->rect.w / 2.0;
  *y = e->rect.y + e->rect.h / 2.0;
}

// The connector terminal that faces the direction (dx, dy) most closely.
Terminal* terminal_facing(Element* connector, double dx, double dy) {
  // Each side counts as a unit vector, with top as positive y, and the largest dot product with
  // (dx, dy) wins. For (30, -80) the right side scores 30 and the bottom 80, so the bottom
  // terminal is taken. On a tie the first child stays; without terminals the result is NULL.
  Terminal* best = nullptr;
  double best_dot = -1e300;
  for (Area* a = connector->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_terminal(a)) continue;
    auto* t = static_cast<Terminal*>(a);
    const double sx = t->side == SIDE_RIGHT ? 1 : t->side == SIDE_LEFT ? -1 : 0;
    const double sy = t->side == SIDE_TOP ? 1 : t->side == SIDE_BOTTOM ? -1 : 0;
    if (const double dot = sx * dx + sy * dy; dot > best_dot) {
      best_dot = dot;
      best = t;
    }
  }
  return best;
}

// Removes an element without marking the circuit modified, which suits the temporary parts of
// VyrDefineMacro. The wires go first, while the terminals they end on still exist.
void delete_plain(Element* e) {
  delete_element_wires(e, 0);
  a_hide(e);
  o_free(e);
}

// The subcircuit's pins: a connector for each terminal entry, on a circle
// around the elements, wired from the entry's terminal. Empty when one
// cannot be made (those made are gone again).
std::vector<Element*> pin_connectors(Area* ws, const std::vector<Element*>& elements,
                                     const std::vector<VyrMacroTerminal*>& entries,
                                     const Rect& bounds) {
  const double cx = bounds.x + bounds.w / 2.0, cy = bounds.y + bounds.h / 2.0;
  // Half the diagonal reaches the corners of the bounds, so 0.7 of it puts the circle outside
  // them. Bounds of 30 by 40 have a diagonal of 50: the corners lie 25 from the centre and the
  // circle 35.
  const double r = 0.7 * std::hypot(double(bounds.w), double(bounds.h));
  std::vector<Element*> made;
  for (size_t i = 0; i < entries.size(); ++i) {
    Element* from = elements[size_t(entries[i]->element)];
    double ex, ey;
    centre_of(from, &ex, &ey);
    double dx = ex - cx, dy = ey - cy;
    // An element exactly in the centre gives no direction, so a random one is taken, each part
    // from -100 to 99.
    if (dx == 0 && dy == 0) {
      dx = std::rand() % 200 - 100;
      dy = std::rand() % 200 - 100;
    }
    // With neither part zero, len cannot be zero in the division below, even when the random
    // numbers were both 0.
    if (dx == 0) dx = 1;
    if (dy == 0) dy = 1;
    const double len = std::hypot(dx, dy);
    // The offset is stretched to length r. With the centre at (100, 100), an offset of (9, 12) and
    // r = 35, len is 15 and the point is (121, 128).
    const int px = int(cx + dx * r / len), py = int(cy + dy * r / len);
    Component* c = make_builtin(ws, KIND_CONNECTOR, px, py, 0);
    if (c) {
      // a_move sets the corner of the rectangle, so half the connector's size is taken off to
      // centre it on the point.
      a_move(c, px - c->rect.w / 2, py - c->rect.h / 2);
      shown_and_placed(c);
      // Recorded before the wiring is tried, so that a failure below also removes this connector.
      made.push_back(c);
      setComponentLabel(c, std::to_string(i).c_str());
    }
    // The reversed direction picks the terminal that looks back towards the element, so the wire
    // need not go round the connector.
    Terminal* back = c ? terminal_facing(c, -dx, -dy) : nullptr;
    if (!back || !VyrAttach(from, entries[i]->terminal, c, back->id, 0)) {
      for (Element* m : made) delete_plain(m);
      return {};
    }
  }
  return made;
}

// The instance that making the subcircuit put into the workspace.
MacroIcon* new_instance(Area* ws, MacroFace* face) {
  // A definition can have instances in several workspaces, so the parent decides which one is
  // meant.
  for (MacroIcon* i = face->first_instance; i; i = i->next_instance)
    if (i->parent == ws) return i;
  return nullptr;
}

}  // namespace

extern "C" {

VYR_EXPORT int32_t VyrCircuitOpen(const char* path) {
  FileSpec spec;
  // The path must parse as a file specification before the open routine sees it. A missing routine
  // gives 0, like a failure.
  if (!path || !fs_parse_spec(&spec, path)) return 0;
  return app_services.open_circuit ? app_services.open_circuit(path) : 0;
}

VYR_EXPORT int32_t VyrClearWS(const char* title) {
  return app_services.clear_circuit ? app_services.clear_circuit(title ? title : "") : 0;
}

VYR_EXPORT int32_t VyrCircuitFile(char* out) {
  if (!out) return 0;
  // Emptied first, so the caller has a valid string even when no path routine is set. No size is
  // passed: the caller's buffer must have room for a whole path.
  out[0] = 0;
  return app_services.circuit_path ? app_services.circuit_path(out) : 0;
}

VYR_EXPORT const char* VyrGetParentWSName(void* element) {
  Element* e = api_element(element);
  if (!e || !e->parent) return nullptr;
  Area* p = e->parent;
  // The text belongs to the definition, so the caller must not free it or keep it beyond the
  // definition's life. Both this name and the "" below can be passed back as the workspace
  // argument of VyrCreateComp.
  if (is_macro_face(p)) return static_cast<MacroFace*>(p)->name;  // its window's title
  if (p == api_main_circuit() || is_workspace(p)) return "";
  return nullptr;
}

VYR_EXPORT void* VyrFirstInLib(const char* title) {
  Area* bin = title && app_services.parts_bin_by_title ? app_services.parts_bin_by_title(title, 0)
                                                       : nullptr;
  // Children that are not elements are passed over. An unknown title and a bin without elements
  // both give NULL.
  for (Area* a = bin ? bin->children : nullptr; a; a = static_cast<Area*>(a->next))
    if (is_element(a)) return a;
  return nullptr;
}

VYR_EXPORT int32_t VyrCompInLib(void* element) {
  Element* e = api_element(element);
  return e && e->parent && app_services.is_parts_bin && app_services.is_parts_bin(e->parent);
}

VYR_EXPORT void* VyrCreateComp(const char* workspace, const char* type, int32_t x, int32_t y,
                               int32_t orientation) {
  if (!type) return nullptr;
  Area* ws = workspace_named(workspace);
  if (!ws) return nullptr;
  Element* e = nullptr;
  // The type is tried in a fixed order: instrument, subcircuit, built-in kind, then extension
  // type. A built-in name therefore hides an extension type of the same name.
  if (strcmp(type, "Oscilloscope") == 0 || strcmp(type, "Bode") == 0) {
    const int index = type[0] == 'O' ? 2 : 3;
    // Instruments return here, past the show, place and modified steps below, and the orientation
    // is not used for them.
    return place_instrument(index, ws, x, y);
  }
  if (strncmp(type, "(MACRO):", 8) == 0) return place_macro_copies(ws, type + 8, x, y);
  // A "SIOPART" name with a bad number gives -1 here and is also kept from the extension types, so
  // it ends as NULL.
  if (const int kind = builtin_kind_named(type); kind >= 0)
    e = make_builtin(ws, kind, x, y, orientation);
  else if (strncmp(type, "SIOPART", 7) != 0)
    e = create_ext_comp(&ExtComp_class, ws, type, x, y, orientation);
  if (!e) return nullptr;
  shown_and_placed(e);
  mark_modified(MODIFIED_SIMULATION);
  return e;
}

VYR_EXPORT void VyrDeleteComp(void* element) {
  Element* e = api_element(element);
  if (!e) return;
  // Wires are removed in all three cases below, since a shelved instrument leaves the circuit as
  // well.
  delete_element_wires(e, 0);
  // Instruments, built-in or from an extension, are handed to their shelving routine instead of
  // being freed here; other elements are hidden and then freed. The index is -1 when the hook is
  // not set.
  if (const int i = net_element_hooks.instrument_index ? net_element_hooks.instrument_index(e) : -1;
      i >= 0) {
    shelve_instrument(instrument_at(i));
  } else if (ExtComp* x = as_live_ext_comp(e); x && x->type && (x->type->flags & EXT_INSTRUMENT)) {
    shelve_ext_instrument(x);
  } else {
    a_hide(e);
    o_free(e);
  }
  mark_modified(MODIFIED_SIMULATION);
}

VYR_EXPORT void VyrMoveComp(void* element, int32_t x, int32_t y) {
  Element* e = api_element(element);
  // A move to the present position ends here, so it neither reroutes wires nor marks the circuit
  // modified.
  if (!e || (e->rect.x == x && e->rect.y == y)) return;
  a_move(e, x, y);
  // Rerouting comes after the move because the wires have to reach the terminals' new positions.
  reroute_element_wires(e, 1);
  update_element_bounds(e);
  mark_modified(MODIFIED_SIMULATION);
}

VYR_EXPORT int32_t VyrSetCompDir(void* element, int32_t orientation) {
  Component* c = api_component(element);
  if (!c) return 0;
  // The order matters: the far ends are released before the turn, the component is hidden while
  // its rotation changes, and its wires are attached and rerouted only once the terminals have
  // their new places.
  release_far_ends(c);
  a_hide(c);
  const int r = set_component_rotation(c, orientation);
  a_show(c);
  attach_element_wires(c);
  reroute_element_wires(c, 1);
  return r;
}

VYR_EXPORT int32_t VyrAttach(void* a, int32_t ta, void* b, int32_t tb, int32_t colour) {
  Element* ea = api_element(a);
  Element* eb = api_element(b);
  if (!ea || !eb || ea == eb) return 0;
  Terminal* x = find_terminal(ea, ta);
  Terminal* y = find_terminal(eb, tb);
  if (!x || !y) return 0;
  // A terminal holds one wire, so old ones make way. If one wire already joins x and y, the second
  // test relies on delete_wire having cleared both ends.
  if (x->wire) delete_wire(x->wire);
  if (y->wire) delete_wire(y->wire);
  const int r = route_wire(x, y, int16_t(colour));
  // Both elements are updated even when route_wire fails, because their old wires may already be
  // gone.
  update_element_bounds(ea);
  update_element_bounds(eb);
  wiring_changed(ea);
  wiring_changed(eb);
  return r;
}

VYR_EXPORT int32_t VyrDetach(void* element, int32_t terminal) {
  Element* e = api_element(element);
  Terminal* t = e ? find_terminal(e, terminal) : nullptr;
  // Returns 1 only when there was a wire to delete; an unknown element or terminal and an unwired
  // one give 0 and change nothing.
  if (!t || !t->wire) return 0;
  delete_wire(t->wire);
  update_element_bounds(e);
  wiring_changed(e);
  return 1;
}

VYR_EXPORT void* VyrDefineMacro(const char* workspace, const char* name, void** list,
                                VyrMacroTerminal* terminals) {
  // The list ends with a null pointer and the terminal entries with element -1. Temporary
  // connectors are wired to the requested terminals, the elements are made into a subcircuit, and
  // the wires from its instance to those connectors show which terminal each entry became.
  // Connectors and instance are then deleted, and the definition is returned.
  Area* ws = workspace_named(workspace);
  if (!ws || !name || !name[0] || !list || !list[0]) return nullptr;
  // Everything is checked before the circuit changes.
  std::vector<Element*> elements;
  for (void** p = list; *p; ++p) {
    Element* e = api_element(*p);
    if (!e || e->parent != ws || is_macro_contact_element(e)) return nullptr;
    elements.push_back(e);
  }
  std::vector<VyrMacroTerminal*> entries;
  for (VyrMacroTerminal* t = terminals; t && t->element != -1; ++t) {
    // The index range is tested before elements is read with it. A null terminals array is allowed
    // and gives a subcircuit without requested pins.
    if (t->element < 0 || size_t(t->element) >= elements.size() ||
        !find_terminal(elements[size_t(t->element)], t->terminal) || entries.size() >= MACRO_SLOTS)
      return nullptr;
    // Stays -1 for an entry that no instance terminal is matched to.
    t->result = -1;
    entries.push_back(t);
  }
  // Only the listed elements go into the subcircuit.
  deselect_all(ws);
  // make_macro gets no list of elements; the selection tells it which to take. The connectors made
  // later are not selected, so they stay outside.
  for (Element* e : elements) select_element(e, 1);
  Rect bounds;
  if (count_selected(ws) == 0 || !get_selection_bounds(ws, &bounds, 0)) {
    deselect_all(ws);
    return nullptr;
  }
  std::vector<Element*> pins = pin_connectors(ws, elements, entries, bounds);
  // pin_connectors returns an empty list on failure, which differs from entries unless none were
  // asked for; then 0 equals 0 and the work goes on.
  if (pins.size() != entries.size()) {
    deselect_all(ws);
    return nullptr;
  }
  MacroFace* face = make_macro(ws, name, MACRO_REPLACE, 0);
  MacroIcon* icon = face ? new_instance(ws, face) : nullptr;
  if (!icon) {
    deselect_all(ws);
    for (Element* c : pins) delete_plain(c);
    return nullptr;
  }
  // Each instance terminal wired to a pin's connector is that pin's.
  for (Area* a = icon->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_terminal(a) || !static_cast<Terminal*>(a)->wire) continue;
    auto* t = static_cast<Terminal*>(a);
    // pins and entries share their index. If instance terminal 4 is wired to pins[1],
    // entries[1]->result becomes 4.
    Terminal* far = other_wire_end(t->wire, t);
    for (size_t i = 0; far && i < pins.size(); ++i)
      if (terminal_element(far) == pins[i]) entries[i]->result = t->id;
  }
  // Deleted only now, because the search above follows the wires between the instance and these
  // connectors.
  for (Element* c : pins) delete_plain(c);
  delete_plain(icon);
  mark_modified(MODIFIED_SIMULATION);
  return face;
}

}  // extern "C"
