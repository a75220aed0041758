// Drawing into areas: each call opens the area, draws through its port in
// the area's frame and closes it; while a repaint is pending it only damages
// what it would have drawn.
#include <algorithm>

#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/draw/font.h"
#include "gprim/core/internal_error.h"
#include "gprim/draw/port.h"

namespace {
// Whether drawing into the area is left to the pending repaint; an area
// being painted draws at once, or what it draws would never show while
// something damages the screen during every paint.
bool left_to_repaint(const Area* area) { return a_repaint_pending() && !area_being_painted(area); }

// Runs fn with the area's port begun, or damages bounds while a repaint is
// pending.
template <typename Fn>
void draw_or_damage(Area* area, const Rect& bounds, Fn fn) {
  if (left_to_repaint(area)) {
    a_damage(area, &bounds);
    return;
  }
  if (!a_open(area)) return;
  gp_begin(area->port);
  fn(area->port);
  gp_end(area->port);
  a_close(area);
}

Rect own_rect(Area* area) { return Rect{0, 0, area->rect.w, area->rect.h}; }

Rect bitmap_bounds(int x, int y, Bitmap* bitmap, const Rect* source) {
  if (source) return Rect{x, y, source->w, source->h};
  if (!bitmap) return Rect{x, y, 0, 0};
  return Rect{x, y, bitmap->width, bitmap->height};
}
}  // namespace

void a_line(Area* area, int x0, int y0, int x1, int y1, int pen) {
  area_check_arg(area, "a_line", __LINE__);
  Rect b = {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1};
  draw_or_damage(area, b, [&](GPort* p) { gp_line(p, x0, y0, x1, y1, pen); });
}

void a_polyline(Area* area, const POINT* points, int count, int pen) {
  area_check_arg(area, "a_polyline", __LINE__);
  if (!points || count <= 0) return;
  // The points' bounds, so that a line left to the repaint is repainted.
  int x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
  for (int i = 1; i < count; i++) {
    x0 = std::min<int>(x0, points[i].x);
    y0 = std::min<int>(y0, points[i].y);
    x1 = std::max<int>(x1, points[i].x);
    y1 = std::max<int>(y1, points[i].y);
  }
  Rect b = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  draw_or_damage(area, b, [&](GPort* p) { gp_polyline(p, points, count, pen); });
}

void a_frame_rect(Area* area, const Rect* r, int pen) {
  area_check_arg(area, "a_frame_rect", __LINE__);
  if (!r) internal_error("a_frame_rect: NULL rect", "a_frame_rect", __LINE__);
  Rect rr = *r;
  draw_or_damage(area, rr, [&](GPort* p) { gp_frame_rect(p, &rr, pen); });
}

void a_fill_rect(Area* area, const Rect* r, int pen) {
  area_check_arg(area, "a_fill_rect", __LINE__);
  if (!r) internal_error("a_fill_rect: NULL rect", "a_fill_rect", __LINE__);
  Rect rr = *r;
  draw_or_damage(area, rr, [&](GPort* p) { gp_fill_rect(p, &rr, pen); });
}

void a_text(Area* area, int x, int y, Font* font, const char* text, int length, int pen) {
  area_check_arg(area, "a_text", __LINE__);
  if (!font || !text || length <= 0) return;
  Rect b = {x, y, f_text_width(font, text, length), font->height};
  draw_or_damage(area, b, [&](GPort* p) { gp_text(p, x, y, font, text, length, pen); });
}

void a_copy_bitmap(Area* area, int x, int y, Bitmap* bitmap, const Rect* source) {
  area_check_arg(area, "a_copy_bitmap", __LINE__);
  draw_or_damage(area, bitmap_bounds(x, y, bitmap, source),
                 [&](GPort* p) { gp_copy_bitmap(p, x, y, bitmap, source); });
}

void a_stencil(Area* area, int x, int y, Bitmap* bitmap, const Rect* source, int pen) {
  area_check_arg(area, "a_stencil", __LINE__);
  draw_or_damage(area, bitmap_bounds(x, y, bitmap, source),
                 [&](GPort* p) { gp_stencil(p, x, y, bitmap, source, pen); });
}

void a_frame(Area* area, int pen) {
  area_check_arg(area, "a_frame", __LINE__);
  Rect r = own_rect(area);
  a_frame_rect(area, &r, pen);
}

void a_paint(Area* area, int pen) {
  area_check_arg(area, "a_paint", __LINE__);
  Rect r = own_rect(area);
  a_fill_rect(area, &r, pen);
}

void a_clear(Area* area) { a_paint(area, PEN_BG); }
void a_invert(Area* area) { a_paint(area, PEN_INVERT); }

void a_box(Area* area) {
  a_paint(area, PEN_BG);
  a_frame(area, PEN_FG);
}
