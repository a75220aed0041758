// Checking element handles against the live elements.
#include "ext/api/api_handles.h"

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/files/circuit_records.h"
#include "ext/types/ext_comp.h"
#include "gprim/area/area.h"

namespace {

// Elements nest through subcircuit definitions at most this deep.
constexpr int MAX_DEPTH = 16;

bool holds(const Area* parent, const void* handle, int depth) {
  if (!parent || depth > MAX_DEPTH) return false;
  for (const Area* a = parent->children; a; a = static_cast<const Area*>(a->next)) {
    if (a == handle) return is_element(const_cast<Area*>(a));
    if (holds(a, handle, depth + 1)) return true;
    // The elements of a subcircuit used in the circuit are the circuit's too.
    auto* e = static_cast<Element*>(const_cast<Area*>(a));
    if (app_services.is_subcircuit_instance && app_services.instance_definition && is_element(e) &&
        app_services.is_subcircuit_instance(e) &&
        holds(app_services.instance_definition(e, nullptr), handle, depth + 1))
      return true;
  }
  return false;
}

// The subcircuit definitions and the parts bins stand in windows under the
// root area.
bool under_root(const void* handle) {
  Area* root = a_root_area();
  return root && holds(root, handle, 0);
}

}  // namespace

Area* api_main_circuit() { return get_circuit_workspace(); }

Element* api_element(const void* handle) {
  if (!handle) return nullptr;
  if (is_live_ext_comp(handle)) return static_cast<Element*>(const_cast<void*>(handle));
  if (holds(api_main_circuit(), handle, 0) || under_root(handle))
    return static_cast<Element*>(const_cast<void*>(handle));
  return nullptr;
}

Component* api_component(const void* handle) {
  Element* e = api_element(handle);
  return e && is_component(e) ? static_cast<Component*>(e) : nullptr;
}
