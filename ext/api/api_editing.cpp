// The exported interface that edits the circuit: opening and clearing it,
// making, deleting, moving and turning elements, and wiring them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/terminal.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/program/sim_control.h"
#include "app/simulate/node_numbering.h"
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
  if (!name || !name[0]) return api_main_circuit();
  return app_services.subcircuit_definition ? app_services.subcircuit_definition(name) : nullptr;
}

// A built-in kind by name: the kind table's names or "SIOPART" and the
// number; -1 when none.
int builtin_kind_named(const char* name) {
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
  Component* c = create_component(&Component_class, ws, x, y, get_kind_record(kind), orientation);
  if (!c) return nullptr;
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

void shown_and_placed(Element* e) {
  e->flags |= E_PLACED;
  a_show(e);
}

void wiring_changed(Element* e) {
  if (app_services.wiring_changed) app_services.wiring_changed(e, 1);
}

}  // namespace

extern "C" {

VYR_EXPORT int32_t VyrCircuitOpen(const char* path) {
  FileSpec spec;
  if (!path || !fs_parse_spec(&spec, path)) return 0;
  return app_services.open_circuit ? app_services.open_circuit(path) : 0;
}

VYR_EXPORT int32_t VyrClearWS(const char* title) {
  return app_services.clear_circuit ? app_services.clear_circuit(title ? title : "") : 0;
}

VYR_EXPORT int32_t VyrCircuitFile(char* out) {
  if (!out) return 0;
  out[0] = 0;
  return app_services.circuit_path ? app_services.circuit_path(out) : 0;
}

VYR_EXPORT const char* VyrGetParentWSName(void* element) {
  Element* e = api_element(element);
  if (!e || !e->parent) return nullptr;
  Area* p = e->parent;
  if (app_services.is_subcircuit_definition && app_services.is_subcircuit_definition(p))
    return "";  // the definition windows' titles belong to the subcircuits module
  if (app_services.is_workspace && app_services.is_workspace(p)) return "";
  return nullptr;
}

VYR_EXPORT void* VyrFirstInLib(const char* title) {
  Area* bin = title && app_services.parts_bin_by_title ? app_services.parts_bin_by_title(title, 0)
                                                       : nullptr;
  for (Area* a = bin ? bin->children : nullptr; a; a = static_cast<Area*>(a->next))
    if (is_element(a)) return a;
  return nullptr;
}

VYR_EXPORT int32_t VyrCompInLib(void* element) {
  Element* e = is_live_ext_comp(element) ? static_cast<Element*>(element) : nullptr;
  return e && e->parent && app_services.is_parts_bin && app_services.is_parts_bin(e->parent);
}

VYR_EXPORT void* VyrCreateComp(const char* workspace, const char* type, int32_t x, int32_t y,
                               int32_t orientation) {
  if (!type) return nullptr;
  Area* ws = workspace_named(workspace);
  if (!ws) return nullptr;
  Element* e = nullptr;
  if (strcmp(type, "Oscilloscope") == 0 || strcmp(type, "Bode") == 0) {
    const int index = type[0] == 'O' ? 2 : 3;
    return place_instrument(index, ws, x, y);
  }
  if (strncmp(type, "(MACRO):", 8) == 0) return nullptr;  // copies come with the subcircuits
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
  delete_element_wires(e, 0);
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
  if (!e || (e->rect.x == x && e->rect.y == y)) return;
  a_move(e, x, y);
  reroute_element_wires(e, 1);
  update_element_bounds(e);
  mark_modified(MODIFIED_SIMULATION);
}

VYR_EXPORT int32_t VyrSetCompDir(void* element, int32_t orientation) {
  Component* c = api_component(element);
  if (!c) return 0;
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
  if (x->wire) delete_wire(x->wire);
  if (y->wire) delete_wire(y->wire);
  const int r = route_wire(x, y, int16_t(colour));
  update_element_bounds(ea);
  update_element_bounds(eb);
  wiring_changed(ea);
  wiring_changed(eb);
  return r;
}

VYR_EXPORT int32_t VyrDetach(void* element, int32_t terminal) {
  Element* e = api_element(element);
  Terminal* t = e ? find_terminal(e, terminal) : nullptr;
  if (!t || !t->wire) return 0;
  delete_wire(t->wire);
  update_element_bounds(e);
  wiring_changed(e);
  return 1;
}

VYR_EXPORT void* VyrDefineMacro(const char*, const char*, void**, VyrMacroTerminal*) {
  // Subcircuits are made by the subcircuits module, which is not part of
  // this program yet.
  return nullptr;
}

}  // extern "C"
