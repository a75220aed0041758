// Frames of the area tree: converting points and rects between areas, and
// placing areas (through a_shape).
#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/core/internal_error.h"

void area_origin(const Area* area, int* x, int* y) {
  long long ox = 0, oy = 0;
  for (const Area* a = area; a->parent; a = a->parent) {
    ox += a->rect.x;
    oy += a->rect.y;
  }
  *x = (int)ox;
  *y = (int)oy;
}

int c_shift(Area* from, int x, int y, Area* to, int* ox, int* oy) {
  area_check_arg(from, "c_shift", __LINE__);
  area_check_arg(to, "c_shift", __LINE__);
  if (!ox || !oy) internal_error("c_shift: NULL result", "c_shift", __LINE__);
  if (a_root(from) != a_root(to))
    internal_error("c_shift: areas of different trees", "c_shift", __LINE__);
  // Through the root: the two origins' sums differ by exactly the path
  // between the areas, so this equals the direct walk when one is an
  // ancestor of the other.
  int fx, fy, tx, ty;
  area_origin(from, &fx, &fy);
  area_origin(to, &tx, &ty);
  *ox = x + fx - tx;
  *oy = y + fy - ty;
  return 1;
}

void c_shift_rect(Area* from, const Rect* r, Area* to, Rect* out) {
  if (!r || !out) internal_error("c_shift_rect: NULL rect", "c_shift", __LINE__);
  Rect in = *r;
  c_shift(from, in.x, in.y, to, &out->x, &out->y);
  out->w = in.w;
  out->h = in.h;
}

Rect* a_get_rect(Area* area, Area* other, Rect* out) {
  if (!out) internal_error("a_get_rect: NULL rect", "a_get_rect", __LINE__);
  int x, y;
  a_get_position(area, other, &x, &y);
  *out = {x, y, area->rect.w, area->rect.h};
  return out;
}

void a_get_position(Area* area, Area* other, int* x, int* y) { c_shift(area, 0, 0, other, x, y); }

void a_middle(Area* area, int* x, int* y) {
  area_check_arg(area, "a_middle", __LINE__);
  Rect r = {0, 0, area->rect.w, area->rect.h};
  r_middle(&r, x, y);
}

int a_in_area(Area* area, Area* other) {
  Rect mine;
  a_get_rect(area, other, &mine);
  Rect theirs = {0, 0, other->rect.w, other->rect.h};
  return r_in_rect(&mine, &theirs);
}

void a_move(Area* area, int x, int y) {
  area_check_arg(area, "a_move", __LINE__);
  Rect r = {x, y, area->rect.w, area->rect.h};
  a_shape(area, &r);
}

void a_move_by(Area* area, int dx, int dy) {
  area_check_arg(area, "a_move", __LINE__);
  a_move(area, area->rect.x + dx, area->rect.y + dy);
}

void a_centre(Area* area, int x, int y) {
  area_check_arg(area, "a_centre", __LINE__);
  Rect r = area->rect;
  r_centre(&r, x, y);
  a_shape(area, &r);
}

void a_position(Area* area, int x, int y, Area* other, int ox, int oy) {
  area_check_arg(area, "a_position", __LINE__);
  // The target point in the area's own frame, then the move that brings
  // (x, y) there.
  int px, py;
  c_shift(other, ox, oy, area, &px, &py);
  a_move_by(area, px - x, py - y);
}

void a_constrain(Area* area) {
  area_check_arg(area, "a_constrain", __LINE__);
  if (!area->parent) return;
  Rect r = area->rect;
  const Rect& p = area->parent->rect;
  auto clamp = [](int v, int size, int room) {
    if (size > room) return 0;
    if (v < 0) return 0;
    if (v > room - size) return room - size;
    return v;
  };
  r.x = clamp(r.x, r.w, p.w);
  r.y = clamp(r.y, r.h, p.h);
  a_shape(area, &r);
}
