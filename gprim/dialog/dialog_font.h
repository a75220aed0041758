// The dialog font's metrics that the layout works with.
#pragma once
#include "gprim/draw/font.h"

struct DialogMetrics {
  Font* font;
  int height, ascent, descent, leading, avg, widest;
};
// The metrics of the toolkit's dialog font (a default font when none is set).
DialogMetrics dlg_metrics();
// A label's width: one '&' is not counted.
int dlg_label_width(const char* text);
// The point size and face of the DialogFont setting.
void dlg_font_face(char* face, int size, int* points);
