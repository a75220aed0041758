// The toolkit-wide colours of message boxes and toolkit-drawn buttons,
// palette indices set by the program; -1 = not set (the plain look).
#pragma once
#include <cstdint>

struct BoxColours {
  int16_t background = -1;
  int16_t text = -1;
  int16_t button = -1;
  int16_t default_button = -1;
  int16_t cancel_button = -1;
  int16_t highlight = -1;
  int16_t light = -1;  // the lit edges of a 3-D look
  int16_t dark = -1;  // the shaded edges
  int16_t default_frame = -1;
};
extern BoxColours tk_box_colours;

// Both 3-D colours are set.
inline bool box_has_3d() { return tk_box_colours.light >= 0 && tk_box_colours.dark >= 0; }
