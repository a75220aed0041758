// Live part states: the state pictures by kind, what changed, and the reset
// before a run.
#include "app/simulate/live_state.h"

#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "engine/devices/device.h"
#include "app/simulate/node_numbering.h"
#include "engine/circuit/engine_services.h"
#include "app/circuit/app_services.h"

namespace {

// Bits of the component's live-state word. A reset to 1 therefore means intact, with the blown,
// energised and lit bits clear.
constexpr int LIVE_INTACT = 0x01;
constexpr int LIVE_BLOWN = 0x02;
constexpr int LIVE_ENERGISED = 0x04;
constexpr int LIVE_LIT = 0x08;

// Gives -1 for a null component or one without a kind, which has_live_display rejects, so callers
// can test the kind before they touch the component.
int kind_of(Component* c) { return c && c->kind ? c->kind->kind : -1; }

// The picture a kind's any-change redraw toggles; -1 for other kinds.
int single_picture(int kind) {
  switch (kind) {
    case KIND_FUSE: return STATE_FUSE_BLOWN;
    case KIND_RELAY: return STATE_RELAY_ENERGISED;
    case KIND_TIME_DELAY_SWITCH: return STATE_DELAY_SWITCH_CONTACT2;
    case KIND_VOLTAGE_CONTROLLED_SWITCH:
    case KIND_CURRENT_CONTROLLED_SWITCH: return STATE_SWITCH_CLOSED;
    case KIND_KEY_SWITCH: return STATE_KEY_SWITCH_CONTACT2;
    default: return -1;
  }
}

// The bit of the state word that selects a kind's single picture.
int single_bit(int kind) { return kind == KIND_RELAY ? LIVE_ENERGISED : LIVE_BLOWN; }

bool has_live_display(int kind) {
  return kind == KIND_LED || kind == KIND_LAMP || single_picture(kind) >= 0;
}

// Walks subcircuit definitions recursively; the depth limit ends the walk when a definition
// contains itself.
void reset_in(Area* parent, int depth) {
  if (!parent || depth > 64) return;
  for (Area* a = parent->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a)) continue;
    auto* e = static_cast<Element*>(a);
    // Instances that share a definition reach the same parts again; by then state equals
    // shown_state, so the second redraw paints nothing.
    if (macro_numbering_of(e) && net_element_hooks.macro_definition) {
      reset_in(net_element_hooks.macro_definition(e), depth + 1);
      continue;
    }
    if (!is_component(e)) continue;
    auto* c = static_cast<Component*>(e);
    if (kind_of(c) >= KIND_EXT_FIRST) {
      if (app_services.ext_reset) app_services.ext_reset(c);
      continue;
    }
    switch (kind_of(c)) {
      // Clears only the lit bit, so 0x09 becomes 0x01 and an LED that is not intact stays so.
      case KIND_LED: c->state = int16_t(c->state & ~LIVE_LIT); break;
      case KIND_LAMP:
      case KIND_FUSE:
      case KIND_RELAY:
      case KIND_TIME_DELAY_SWITCH:
      case KIND_VOLTAGE_CONTROLLED_SWITCH:
      case KIND_CURRENT_CONTROLLED_SWITCH: c->state = 1; break;
      // This continues the for loop, so the redraw below is skipped as well.
      default: continue;  // key switches keep their position
    }
    redraw_live_state(c);
  }
}

}  // namespace

void draw_state_bitmap(Component* component, int set) {
  if (component && set >= 0 && set < STATE_BITMAP_SETS && app_services.state_picture)
    app_services.state_picture(component, set);
}

// Paints from the word alone, without looking at shown_state, so it expects a freshly drawn part
// with no state picture on it. Recording shown_state afterwards gives redraw_live_state its base
// for the next difference.
void draw_live_state(Component* c) {
  const int kind = kind_of(c);
  const int s = c ? c->state : 0;
  if (kind == KIND_LED) {
    if ((s & LIVE_INTACT) && (s & LIVE_LIT)) draw_state_bitmap(c, STATE_LED_LIT);
  } else if (kind == KIND_LAMP) {
    if (!(s & LIVE_INTACT)) draw_state_bitmap(c, STATE_LAMP_BURNT);
    else if (s & LIVE_LIT) draw_state_bitmap(c, STATE_LAMP_LIT);
  } else if (single_picture(kind) >= 0) {
    if (s & single_bit(kind)) draw_state_bitmap(c, single_picture(kind));
  }
  if (c && has_live_display(kind)) c->shown_state = c->state;
}

void redraw_live_state(Component* c) {
  const int kind = kind_of(c);
  // The kind test must come first: it is what keeps a null component from being dereferenced.
  if (!has_live_display(kind) || c->state == c->shown_state) return;
  // Painting is exclusive-or, so each changed bit toggles its picture. A lamp going from 0x09 to
  // 0x00 changes both bits: the lit picture is painted again and vanishes, and the burnt one
  // appears.
  const int changed = c->state ^ c->shown_state;
  if (kind == KIND_LED) {
    if (changed & LIVE_LIT) draw_state_bitmap(c, STATE_LED_LIT);
  } else if (kind == KIND_LAMP) {
    if (changed & LIVE_LIT) draw_state_bitmap(c, STATE_LAMP_LIT);
    if (changed & LIVE_INTACT) draw_state_bitmap(c, STATE_LAMP_BURNT);
  } else {
    // Any change of the word toggles the picture here. A fuse reset from 2 to 1 paints the blown
    // picture a second time, which removes it.
    draw_state_bitmap(c, single_picture(kind));
  }
  c->shown_state = c->state;
}

void redraw_state_if_changed(Component* component) { redraw_live_state(component); }

void reset_part_states(Area* workspace) { reset_in(workspace, 0); }

void live_state_init() {
  for (int k = 0; k < BUILTIN_KIND_COUNT; ++k)
    if (has_live_display(k)) part_kinds[k].live_hook = draw_live_state;
  engine_services.live_state_redraw = redraw_live_state;
}
