// An area sliding to a new place in steps of 8 pixels.
#include "gprim/area/cursor.h"
#include "gprim/drag/drag.h"
#include "gprim/startup/startup.h"

// Slides an area in a straight line: the longer distance sets the step count, each step is flushed
// to show, and a closing move lands exactly on x, y, even for zero steps.
void animate_move(Area* area, int x, int y) {
  a_flush_damage();
  int sx = area->rect.x, sy = area->rect.y;
  int dx = x - sx, dy = y - sy;
  if (!dx && !dy) return;
  t_shape_push(0);
  int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  int steps = (adx > ady ? adx : ady) / 8;
  for (int i = 0; i < steps; ++i) {
    a_move(area, sx + scale_int(dx, i, steps), sy + scale_int(dy, i, steps));
    a_flush_damage();
  }
  a_move(area, x, y);
  a_flush_damage();
  t_shape_pop();
}
