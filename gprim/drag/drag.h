// Mouse-tracking loops: a feedback function follows the pointer until the
// button is released (dragging areas and outlines, stretching rubber-band
// rectangles and lines), and the move and zoom animations.
#pragma once

#include "gprim/area/area.h"

struct Event;

// Set while a tracking loop runs (toolkit windows take clicks then).
int drag_running();
void drag_set_running(int on);
