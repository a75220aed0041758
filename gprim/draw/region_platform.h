// Hand-over of toolkit regions to and from the platform's regions (HRGN),
// for the drawing port's clip and the main window's paint and update
// regions. The platform region holds the same pixels with y negated: a
// toolkit Rect {x, y, w, h} is the device rectangle (x, -(y + h), x + w, -y).
#pragma once

#include "gprim/draw/region.h"
#include "platform/win_types.h"

// A new platform region of the same pixels; NULL when it cannot be made.
// The caller deletes it (DeleteObject).
HRGN rgn_to_platform(const Region* rgn);

// A new toolkit region of the platform region's pixels; NULL when it cannot
// be made.
Region* rgn_from_platform(HRGN hrgn);
