// Margins (framed areas with a drop shadow, the base of the toolkit's popups
// and message boxes) and icons (an area that shows a bitmap and reports
// presses).
#pragma once

#include <cstdint>
#include <cstdio>

#include "gprim/area/area.h"

struct Bitmap;

// Margin styles.
constexpr int16_t MARGIN_FRAME = 1;
constexpr int16_t MARGIN_DRAG = 2;
constexpr int16_t MARGIN_SHADOW = 4;

struct Margin : Area {
  int16_t style;
  int32_t shadow_width;  // at the right
  int32_t shadow_depth;  // at the bottom
};

extern AreaClass Margin_class;
void margin_class_init(ClassRec* rec);

// The rect grows by (grow_x, grow_y) on each side, then by the shadow, and
// is moved inside the root.
Margin* margin_create(AreaClass* cls, Area* parent, const Rect* rect, int style, int grow_x,
                      int grow_y, int shadow_width, int shadow_depth);

struct Icon;
typedef void (*IconClickFn)(Icon* icon, Event* ev);

// The bitmaps belong to the icon unless its area flag A_ON is set.
struct Icon : Area {
  Bitmap* picture;
  Bitmap* second;  // gives the size when there is no picture
  IconClickFn click;
};

extern AreaClass Icon_class;
void icon_class_init(ClassRec* rec);

// Sized to the picture, else to the second bitmap; NULL when both are
// missing.
Icon* icon_create(AreaClass* cls, Area* parent, int x, int y, Bitmap* picture, Bitmap* second,
                  IconClickFn click);
Icon* icon_load(FILE* stream, Area* parent, IconClickFn click);
