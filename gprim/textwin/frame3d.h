// The 3D frame drawn around the parts of dialogs, spin fields and the
// status display: light top and left edges, dark bottom and right edges.
#pragma once

#include <cstdint>

#include "gprim/area/area.h"

// The options C_Dbox3D1 and C_Dbox3D2 (palette indices; -1 unset).
extern int16_t frame3d_colour1;
extern int16_t frame3d_colour2;

// A one-unit frame around rect grown by inset on every side (area frame):
// top and left in the first colour, bottom and right in the second (the two
// exchanged with swap); a plain outline in the foreground pen unless both
// colours are set.
void draw_3d_frame(Area* area, const Rect* rect, int swap, int inset);
