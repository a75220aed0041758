// What the field and cursor modules share.
#pragma once

#include "gprim/xline/xline.h"

// The default cursor, made with that cell size on first use (NULL without memory).
Xcursor* make_default_xcursor(int width, int height);
// Every cursor standing in the field leaves it (hidden first).
void xcursor_leave(Xline* line);
