// An outline zooming from one rectangle to another: the interpolated
// outlines are framed once to show them and once more to erase them.
#include <cstdlib>

#include "gprim/area/cursor.h"
#include "gprim/draw/port.h"
#include "gprim/drag/drag.h"
#include "gprim/startup/startup.h"

namespace {

void frame_steps(Area* area, const Rect& from, const Rect& to, int steps) {
  for (int i = 0; i < steps; ++i) {
    Rect r{from.x + scale_int(to.x - from.x, i, steps), from.y + scale_int(to.y - from.y, i, steps),
           from.w + scale_int(to.w - from.w, i, steps),
           from.h + scale_int(to.h - from.h, i, steps)};
    a_frame_rect(area, &r, PEN_INVERT);
  }
}

}  // namespace

void animate_zoom(Area* area, const Rect* from, const Rect* to) {
  if (from->x == to->x && from->y == to->y) return;
  // The outlines invert what the screen shows: it must be up to date, or
  // they would only become damage of everything they enclose.
  a_flush_damage();
  t_shape_push(0);
  int adx = std::abs(to->x - from->x), ady = std::abs(to->y - from->y);
  int steps = (adx > ady ? adx : ady) / 16;
  frame_steps(area, *from, *to, steps);
  frame_steps(area, *from, *to, steps);
  t_shape_pop();
}

void zoom(Area* from, Area* to) {
  Area* root = a_root(from);
  Rect a, b;
  a_get_rect(from, root, &a);
  a_get_rect(to, root, &b);
  a_flush_damage();
  animate_zoom(root, &a, &b);
}
