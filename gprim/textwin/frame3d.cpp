/*
 * Draws a one-unit frame as four separate lines when both palette colours are set, and as one
 * plain outline otherwise.
 */
#include "gprim/textwin/frame3d.h"

#include "gprim/core/internal_error.h"
#include "gprim/draw/port.h"

int16_t frame3d_colour1 = -1;
int16_t frame3d_colour2 = -1;

void draw_3d_frame(Area* area, const Rect* rect, int swap, int inset) {
  if (!area || !rect) internal_error("", "frame3d", __LINE__);
  const Rect r{rect->x - inset, rect->y - inset, rect->w + 2 * inset, rect->h + 2 * inset};
  if (r.w <= 0 || r.h <= 0) return;
  if (frame3d_colour1 < 0 || frame3d_colour2 < 0) {
    a_frame_rect(area, &r, PEN_FG);
    return;
  }
  const int light = pen_colour(swap ? frame3d_colour2 : frame3d_colour1);
  const int dark = pen_colour(swap ? frame3d_colour1 : frame3d_colour2);
  // The edges are inclusive: x 10 with width 5 gives left 10 and right 14. Bottom is the smaller y
  // because y grows upward.
  const int left = r.x, right = r.x + r.w - 1, bottom = r.y, top = r.y + r.h - 1;
  a_line(area, left, top, right, top, light);
  a_line(area, left, bottom, left, top, light);
  a_line(area, left, bottom, right, bottom, dark);
  a_line(area, right, bottom, right, top, dark);
}
