// The keys that work parts from the keyboard: key switches toggle, and
// adjustable parts (potentiometers and the like) step their percentage.
#pragma once

struct Area;
struct Event;

// A key event on the circuit: 1 when a part took the key.
int hot_key(Event* ev);
// The same on a character and a window's elements (subcircuit definitions
// entered while nothing has taken the key yet).
int hot_key_in(Area* window, int c);
