/*
 * Turns a typed character into action on the circuit's parts: hot_key takes the character out of a
 * key event, hot_key_in limits its range, and walk goes through the elements, flipping key
 * switches and stepping percentages. A part holds its key as its first parameter, which is
 * compared with the upper-case form of the character. Each matching part of a walked window
 * answers, whereas subcircuit definitions are entered only until something has taken the key.
 */
#include "app/menus/hot_keys.h"

#include <cctype>
#include <cmath>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/part_kinds.h"
#include "app/models/model_record.h"
#include "app/simulate/live_state.h"
#include "app/files/circuit_records.h"
#include "gprim/area/event.h"

namespace {

constexpr int MAX_DEPTH = 64;  // subcircuits inside subcircuits

bool first_param_is(Component* c, const ParamBlock* block, int key) {
  return block && block->count > 0 && c->model && c->model->values &&
         int(c->model->values[0]) == key;
}

// Steps the first percentage row after the key by +-1 (times the next row's
// step when that is a percentage too); 1 when the part has such a row.
bool step_percentage(Component* c, const ParamBlock* block, int up) {
  for (int i = 1; i < block->count; i++) {
    if (!(block->rows[i].flags & PF_PERCENT)) continue;
    double change = up ? 1.0 : -1.0;
    if (i + 1 < block->count && (block->rows[i + 1].flags & PF_PERCENT))
      change *= c->model->values[i + 1];
    double now = c->model->values[i];
    // With 50 and a step row of 5, an upward key gives 55 and a downward one 45; 98 would give 103
    // and stops at 100.
    double next = std::trunc(now + change);
    if (!(next >= 0)) next = 0;  // NaN too
    if (next > 100) next = 100;
    if (next != now) {
      toggle_component_texts(c);
      c->model->values[i] = next;
      update_element_bounds(c);
      toggle_component_texts(c);
    }
    return true;
  }
  return false;
}

int walk(Area* window, int c, int C, int taken, int depth) {
  if (!window || depth > MAX_DEPTH) return taken;
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a)) continue;
    auto* e = static_cast<Element*>(a);
    if (app_services.is_subcircuit_instance && app_services.is_subcircuit_instance(e)) {
      if (!taken && app_services.instance_definition) {
        const char* name = nullptr;
        taken = walk(app_services.instance_definition(e, &name), c, C, taken, depth + 1);
      }
      continue;
    }
    if (!is_component(e)) continue;
    auto* part = static_cast<Component*>(e);
    const int kind = get_component_kind(part);
    const ParamBlock* block = get_kind_params(kind);
    if (kind == KIND_KEY_SWITCH) {
      if (!first_param_is(part, block, C)) continue;
      part->state = part->state == 1 ? 2 : 1;
      redraw_live_state(part);
      taken = 1;
      continue;
    }
    if (!block || block->count < 1 || !(block->rows[0].flags & PF_KEY)) continue;
    if (!first_param_is(part, block, C)) continue;
    // The case gives the direction: R steps up and r down, while a character without case, such as
    // 5, steps up because c equals C. first_param_is has already proved that the model and its
    // values exist.
    step_percentage(part, block, c == C);
    taken = 1;
  }
  return taken;
}

}  // namespace

int hot_key_in(Area* window, int c) {
  // std::toupper is defined only for EOF and values that fit an unsigned char, so other codes must
  // be turned away first.
  if (c < 0x20 || c > 0xFF) return 0;
  return walk(window, c, std::toupper(c), 0, 0);
}

int hot_key(Event* ev) {
  if (!ev || ev->type != E_KEY) return 0;
  return hot_key_in(current_circuit_area(), ev->detail & 0xFFFF);
}
