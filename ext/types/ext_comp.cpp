// Components of extension types.
#include "ext/types/ext_comp.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/files/circuit_records.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "ext/devices/digital_pins.h"
#include "ext/devices/ext_device.h"
#include "ext/types/ext_types.h"
#include "gprim/area/area.h"
#include "instruments/instrument.h"
#include "gprim/core/memory.h"
#include "gprim/draw/port.h"
#include "gprim/misc/strings.h"

namespace {

// Makes, copies, shelves and destroys components of extension types and keeps the set of live
// ones. A component enters the set once its parts are ready, just before the library's create
// callback, and leaves it after the destroy callback. The set thus decides which handles are
// accepted and whether a destroy callback is still due. An instrument's component, once made, is
// moved between shelf and circuits instead of being copied. Before the libraries are unloaded,
// ext_release_components empties the set, so that freeing the components later calls no library
// code.
std::unordered_set<const void*> g_live;
int g_shelf_x = -1;
// Restriction bit 8 hides the instrument icons still on the shelf.
constexpr int32_t RESTRICT_HIDE_INSTRUMENT_ICONS = 0x100;

ExtComp* as_ext(Object* obj) { return static_cast<ExtComp*>(obj); }

char* copy_data(const char* text) { return strdup(text ? text : ""); }

void call(ExtCompFn fn, ExtComp* comp) {
  if (fn) fn(comp);
}

ExtCompDef* def_of(const ExtComp* c) { return c->type ? c->type->def : nullptr; }

Area* shelf() { return instrument_shelf(); }

// The instrument type's component on the shelf, or NULL.
ExtComp* on_shelf(const ExtCompType* type) {
  Area* s = shelf();
  if (!s) return nullptr;
  for (Area* a = s->children; a; a = static_cast<Area*>(a->next))
    if (is_live_ext_comp(a) && as_ext(a)->type == type) return as_ext(a);
  return nullptr;
}

// Takes a shelved instrument into the parent at (x, y).
Element* take_from_shelf(ExtComp* c, Area* parent, int x, int y) {
  c->flags &= ~E_SELECTED;
  a_hide(c);
  a_add(c, parent);
  a_move(c, x, y);
  a_show(c);
  return c;
}

// The instrument type's one component where it is placed, or NULL.
ExtComp* placed_instrument(const ExtCompType* type) {
  for (const void* h : g_live) {
    auto* c = static_cast<ExtComp*>(const_cast<void*>(h));
    // A component without a parent does not count as placed, nor does one on the shelf, which
    // on_shelf finds.
    if (c->type == type && c->parent && c->parent != shelf()) return c;
  }
  return nullptr;
}

// An instrument placed again moves where it is asked for, as the built-in
// ones do: into another circuit without its wires.
Element* move_instrument(ExtComp* c, Area* parent, int x, int y) {
  if (c->parent != parent) {
    delete_element_wires(c, 0);
    return take_from_shelf(c, parent, x, y);
  }
  a_move(c, x, y);
  // In the same circuit the wires are kept, so they have to follow the component to its new
  // position.
  reroute_element_wires(c, 1);
  update_element_bounds(c);
  return c;
}

// A private model, one without library, and one just made in a library
// that has no file yet (all its values still zero) hold the type's
// defaults.
bool takes_defaults(const ModelRec* m, int count) {
  if (!m->name[0] || m->library < 0) return true;
  const ModelFile* f = model_library(m->library);
  if (!f || !f->in_memory) return false;
  for (int i = 0; i < count; ++i)
    if (m->values[i] != 0.0) return false;
  return true;
}

// The model of a new component: the type's default one, or private values
// with the type's defaults.
bool give_model(ExtComp* c) {
  ExtCompType* t = c->type;
  // A type without parameters needs no model; that counts as success and leaves c->model alone.
  if (t->params.size <= 0) return true;
  const char* name = t->default_model ? t->default_model : "";
  ModelRec* m = find_model(t->kind.kind, name);
  // The -1 makes the new model one without library, which takes_defaults accepts, so it is filled
  // with the type's defaults below.
  if (!m) m = create_model(t->kind.kind, nullptr, -1, name);
  if (!m) return false;
  if (takes_defaults(m, t->params.count) && t->default_values)
    for (int i = 0; i < t->params.count; ++i) {
      m->values[i] = t->default_values[i];
      m->info->prefix[i] = 0;
    }
  use_model(m);
  c->model = m;
  return true;
}

bool clone_subcircuit(ExtComp* c, Element* source) {
  // Cleared before the test, so that a component without a source holds no pointer its destruction
  // would free.
  c->subcircuit = nullptr;
  if (!source) return true;
  c->subcircuit = static_cast<Element*>(o_copy(source));
  return c->subcircuit != nullptr;
}

// ---- Slots -------------------------------------------------------------------

void ext_comp_destroy(Object* obj) {
  ExtComp* c = as_ext(obj);
  if (g_live.count(c)) {
    // The callback runs before the erase and the frees, so the library can still use the handle
    // and read the component's data.
    if (ExtCompDef* d = def_of(c)) call(d->destroy, c);
    g_live.erase(c);
  }
  forget_ext_component(c);
  mem_free(c->data);
  c->data = nullptr;
  free_dinfo(c);
  if (c->subcircuit) o_free(c->subcircuit);
  c->subcircuit = nullptr;
  // The base class comes last: obj and c are one object, whose fields are read up to here.
  Component_class.destroy(obj);
}

Object* ext_comp_clone(Object* obj) {
  ExtComp* c = as_ext(obj);
  if (c->type && (c->type->flags & EXT_INSTRUMENT)) {
    // One component per instrument type: taken off the shelf, never copied.
    Area* ws = get_circuit_workspace();
    // The result is the component itself, moved into the workspace at its shelf coordinates. One
    // already in a circuit gives NULL.
    if (c->parent && c->parent == shelf() && ws)
      return take_from_shelf(c, ws, c->rect.x, c->rect.y);
    return nullptr;
  }
  auto* copy = static_cast<ExtComp*>(Component_class.clone(obj));
  if (!copy) return nullptr;
  copy->type = c->type;
  copy->mask = c->mask;
  copy->info = 0;
  // Digital pins are released with the component that holds them, so the copy starts without any
  // and makes its own.
  copy->digital = nullptr;
  copy->data = copy_data(c->data);
  if (!copy->data || !clone_subcircuit(copy, c->subcircuit)) {
    copy->type = nullptr;  // not live: no Destroy callback
    o_free(copy);
    return nullptr;
  }
  g_live.insert(copy);
  if (ExtCompDef* d = def_of(copy)) call(d->create, copy);
  return copy;
}

void ext_comp_open(Element* e) {
  ExtComp* c = as_ext(e);
  ExtCompDef* d = def_of(c);
  // A library's zoom callback replaces the built-in opening altogether.
  if (d && d->zoom) {
    d->zoom(c);
    return;
  }
  if (Component_class.open) Component_class.open(e);
  else if (Component_class.properties) Component_class.properties(e, 0, nullptr);
}

}  // namespace

ElementClass ExtComp_class = {{{&Component_class, ext_comp_class_init, sizeof(ExtComp), "ExtComp",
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
                              nullptr,
                              nullptr,
                              nullptr};

void ext_comp_class_init(ClassRec* rec) {
  // The base initialiser runs first, so that the three assignments after it have the last word.
  component_class_init(rec);
  rec->destroy = ext_comp_destroy;
  rec->clone = ext_comp_clone;
  static_cast<ElementClass*>(rec)->open = ext_comp_open;
}

void ext_release_components() {
  // Copied first: a library's Destroy may reach back into the interface.
  std::vector<const void*> live(g_live.begin(), g_live.end());
  for (const void* handle : live) {
    // An earlier callback in this loop may have destroyed this component too. The copied list
    // still names it, so the set is asked before the pointer is followed.
    if (!g_live.count(handle)) continue;
    auto* c = static_cast<ExtComp*>(const_cast<void*>(handle));
    if (ExtCompDef* d = def_of(c)) call(d->destroy, c);
    g_live.erase(handle);
  }
}

int is_live_ext_comp(const void* handle) { return handle && g_live.count(handle) ? 1 : 0; }

ExtComp* as_live_ext_comp(const void* handle) {
  return is_live_ext_comp(handle) ? static_cast<ExtComp*>(const_cast<void*>(handle)) : nullptr;
}

Element* create_ext_comp_of(ExtCompType* type, Area* parent, int x, int y, int orientation) {
  if (!type) return nullptr;
  // The shelf is tried first, then the circuits; a new component is made only when neither has
  // one. A moved instrument keeps its orientation, as the argument is not applied to it.
  if (type->flags & EXT_INSTRUMENT) {
    if (ExtComp* c = on_shelf(type)) return take_from_shelf(c, parent, x, y);
    if (ExtComp* c = placed_instrument(type)) return move_instrument(c, parent, x, y);
  }
  auto* c = static_cast<ExtComp*>(
      create_component(&ExtComp_class, parent, x, y, &type->kind, orientation));
  if (!c) return nullptr;
  // Set before give_model, which reads the parameters and defaults through c->type.
  c->type = type;
  c->data = copy_data(type->default_data);
  if (!c->data || !give_model(c) || !clone_subcircuit(c, type->subcircuit)) {
    c->type = nullptr;
    o_free(c);
    return nullptr;
  }
  // Inserted before the callback, so that a handle the library passes back from inside it is
  // already accepted.
  g_live.insert(c);
  if (ExtCompDef* d = def_of(c)) call(d->create, c);
  return c;
}

Element* create_ext_comp(ElementClass*, Area* parent, const char* type, int x, int y,
                         int orientation) {
  return create_ext_comp_of(find_ext_type(type), parent, x, y, orientation);
}

int set_ext_comp_data(ExtComp* comp, const char* text) {
  // Copied before the old data is freed: text may be comp->data itself, and a failed copy leaves
  // the old data in place.
  char* copy = copy_data(text);
  if (!copy) return 0;
  mem_free(comp->data);
  comp->data = copy;
  return 1;
}

void toggle_ext_overlays(ExtComp* c, int32_t changed) {
  if (!c->type) return;
  for (int i = 0; i < EXT_OVERLAYS; ++i) {
    Bitmap* b = c->type->overlays[i];
    // To go from mask 3 to mask 6, changed must be 5, the bits that differ: overlay 0 disappears,
    // overlay 2 appears and overlay 1 is left alone.
    if (!b || !(changed & (1 << i))) continue;
    if (c->port && c->port->begin_count) gp_stencil(c->port, 2, 2, b, nullptr, PEN_INVERT);
    else a_stencil(c, 2, 2, b, nullptr, PEN_INVERT);
  }
}

void ext_comp_live_state(Component* component) {
  // After ext_release_components no component is live, so no overlays are drawn from here.
  if (!is_live_ext_comp(component)) return;
  ExtComp* c = as_ext(component);
  toggle_ext_overlays(c, c->mask);
}

void shelve_ext_instrument(ExtComp* c) {
  Area* s = shelf();
  if (!s || !c->type) return;
  c->flags &= ~E_SELECTED;
  a_hide(c);
  a_add(c, s);
  a_move(c, c->type->shelf_x, 21);
  // An icon kept hidden is still a child of the shelf, so on_shelf finds it and the instrument can
  // be placed.
  if (!(restriction_flags & RESTRICT_HIDE_INSTRUMENT_ICONS)) a_show(c);
}

int ext_shelf_position() {
  // A negative value means not measured yet. The first call takes the rightmost edge: children
  // ending at 90 and 130 give 130. With no shelf it stays 0.
  if (g_shelf_x < 0) {
    // Right of the built-in instruments.
    g_shelf_x = 0;
    if (Area* s = shelf())
      for (Area* a = s->children; a; a = static_cast<Area*>(a->next))
        if (a->rect.x + a->rect.w > g_shelf_x) g_shelf_x = a->rect.x + a->rect.w;
  }
  return g_shelf_x;
}

// Goes through ext_shelf_position so that an unmeasured shelf is measured first and -1 is never
// added to.
void ext_advance_shelf(int dx) { g_shelf_x = ext_shelf_position() + dx; }
