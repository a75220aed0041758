// The live display of part states: lamps, LEDs, fuses, relays and switches
// show their simulated state over their picture while a circuit runs. The
// devices keep the state in the component's live-state word; this module
// paints what changed and resets every state before a run.
#pragma once

struct Area;
struct Component;

// The state pictures, one set of four rotations each.
enum StateBitmapSet : int {
  STATE_LED_LIT = 0,
  STATE_LAMP_LIT = 1,
  STATE_LAMP_BURNT = 2,
  STATE_FUSE_BLOWN = 3,
  STATE_RELAY_ENERGISED = 4,
  STATE_DELAY_SWITCH_CONTACT2 = 5,
  STATE_SWITCH_CLOSED = 6,
  STATE_KEY_SWITCH_CONTACT2 = 7,
  STATE_BITMAP_SETS = 8,
};

// Paints the set's picture for the component's rotation in exclusive-or, so
// that painting it again removes it. The painter is installed by the module
// that loads the state pictures (app_services.state_picture); without one
// nothing is painted.
void draw_state_bitmap(Component* component, int set);

// The draw hook of a kind (called when the part is drawn): paints the
// pictures the current live-state word asks for.
void draw_live_state(Component* component);
// After a solution: paints the pictures whose bits changed since the state
// last drawn, then remembers the state as drawn. Kinds without a live
// display are left alone.
void redraw_live_state(Component* component);
// The key switch's form of the above.
void redraw_state_if_changed(Component* component);

// Before every run, for every part of the circuit and of its subcircuits:
// an LED loses its lit bit; lamps, fuses, relays, time-delay and controlled
// switches get state 1; key switches keep their position; then each is
// redrawn.
void reset_part_states(Area* workspace);

// Installs the draw hooks in the kind table and the devices' redraw hook
// (idempotent).
void live_state_init();
