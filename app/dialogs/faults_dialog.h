// The faults dialog: a picture of the part with its numbered terminals, one
// check box per terminal, the fault kind and the leakage resistance; the
// fault goes to every selected component.
#pragma once

struct Area;
struct Bitmap;
struct Component;

// Control values: terminal box of display number i + 1, the radio buttons
// (their messages), the resistance field and its prefix spinner.
constexpr int FAULT_BOX = 100;
constexpr int FAULT_RESISTANCE = 2, FAULT_PREFIX = 3;
constexpr int FAULT_RADIO_LEAKAGE = 752, FAULT_RADIO_SHORT = 39, FAULT_RADIO_OPEN = 38,
              FAULT_RADIO_NONE = 19;

// For the first selected component of the window (the current workspace
// when NULL): 1 on OK (the circuit marked modified, level 3), else 0.
int faults_dialog(Area* window);

// The part's picture with the display number of each terminal beside it
// (order as terminal_display_order gives it); NULL without memory.
Bitmap* fault_picture(const Component* component, const int* order, int count);
