// The bridge between subcircuits and the simulator: node numbering's hooks,
// the node-number offset of an occurrence, and the devices of the shown
// occurrences linked into the definitions' components.
#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/subcircuit/macro.h"
#include "engine/circuit/circuit.h"
#include "gprim/window/window.h"

namespace {

MacroNumbering* numbering_of(Element* e) {
  return is_macro_icon(e) ? &static_cast<MacroIcon*>(e)->numbering : nullptr;
}
Area* definition_of(Element* e) {
  return is_macro_icon(e) ? static_cast<MacroIcon*>(e)->face : nullptr;
}
Element* contact_of(Element* e, int pin) {
  MacroFace* face = is_macro_icon(e) ? static_cast<MacroIcon*>(e)->face : nullptr;
  return face && pin >= 0 && pin < MACRO_SLOTS ? face->contacts[pin] : nullptr;
}
int contact_test(Element* e) { return is_macro_contact_element(e); }

// Instances in a tree: the instance and every nested one (as numbering
// counts its paths).
int tree_size(Element* instance, int depth) {
  if (depth > 64 || !is_macro_icon(instance)) return 1;
  int n = 1;
  MacroFace* face = static_cast<MacroIcon*>(instance)->face;
  for (Area* a = face ? face->children : nullptr; a; a = static_cast<Area*>(a->next))
    if (is_macro_icon(a)) n += tree_size(static_cast<Element*>(a), depth + 1);
  return n;
}

// The occurrence an instance stands for: the top-level instance of the
// circuit and the path index inside it. An instance inside a definition
// stands in the occurrence its definition's window shows.
bool occurrence(Element* instance, Element** top, int* path, int depth) {
  if (depth > 64) return false;
  Area* parent = instance->parent;
  if (!is_macro_face(parent)) {
    *top = instance;
    *path = 0;
    return true;
  }
  auto* face = static_cast<MacroFace*>(parent);
  if (!face->shown || !occurrence(face->shown, top, path, depth + 1)) return false;
  int p = *path + 1;
  for (Area* a = face->children; a && a != instance; a = static_cast<Area*>(a->next))
    if (is_macro_icon(a)) p += tree_size(static_cast<Element*>(a), 0);
  *path = p;
  return true;
}

void link_shown(Area* workspace) { link_macro_devices(workspace); }

Area* service_definition(const char* name) { return find_macro(name); }
Area* service_instance_definition(Element* instance, const char** name) {
  if (!is_macro_icon(instance)) return nullptr;
  auto* icon = static_cast<MacroIcon*>(instance);
  if (name) *name = icon->name;
  return icon->face;
}
int service_is_connector(Element* e) { return is_macro_contact_element(e); }
int service_is_instance(Element* e) { return is_macro_icon(e); }
int service_is_definition(Area* a) { return is_macro_face(a); }

}  // namespace

int get_instance_node_offset(Element* instance, int* offset) {
  Element* top = nullptr;
  int path = 0;
  if (!is_macro_icon(instance) || !occurrence(instance, &top, &path, 0)) return 0;
  MacroNumbering* m = numbering_of(top);
  if (!m || !m->path_offsets || path >= m->path_count) return 0;
  *offset = m->base_index + m->path_offsets[path];
  return 1;
}

void link_macro_devices(Area*) {
  Area* root = a_root_area();
  for (Area* a = root ? root->children : nullptr; a; a = static_cast<Area*>(a->next)) {
    MacroFace* face = macro_face_in(a);
    if (!face) continue;
    Element* top = nullptr;
    int path = 0;
    const bool found = face->shown && occurrence(face->shown, &top, &path, 0);
    for (Area* e = face->children; e; e = static_cast<Area*>(e->next)) {
      if (!is_component(e)) continue;
      auto* c = static_cast<Component*>(e);
      c->device = found && current_circuit ? find_device_of_component(c, top, path) : nullptr;
    }
  }
}

void subcircuit_fill_services(AppServices* s) {
  s->is_subcircuit_connector = service_is_connector;
  s->is_subcircuit_instance = service_is_instance;
  s->is_subcircuit_definition = service_is_definition;
  s->subcircuit_definition = service_definition;
  s->instance_definition = service_instance_definition;
  s->make_subcircuit = make_macro_dialog;
  s->confirm_contact_removal = confirm_contact_removal;
  // Node numbering's hooks, unless someone (a test's own world) set them.
  if (!net_element_hooks.macro_numbering) {
    net_element_hooks.macro_numbering = numbering_of;
    net_element_hooks.macro_definition = definition_of;
    net_element_hooks.macro_contact = contact_of;
    net_element_hooks.is_macro_contact = contact_test;
  }
  if (!net_element_hooks.link_shown_devices) net_element_hooks.link_shown_devices = link_shown;
  install_macro_records();
}
