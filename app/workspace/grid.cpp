// The grid pattern and snapping.
#include "app/workspace/grid.h"

#include "app/circuit/display_settings.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire_rubber.h"
#include "app/workspace/workspace.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/port.h"

int32_t C_WsGrid = -1;
int32_t C_Screen = -1;

namespace {

int step = 0;
int shown = 0;
Bitmap* pattern = nullptr;
int pattern_step = -1;  // the step the pattern was made for

// Cleared, then one dot every pitch; without memory there is no pattern
// (and no grid is drawn) until the next change.
void make_pattern() {
  if (!pattern) pattern = b_create(BM_2, GRID_PATTERN_W, GRID_PATTERN_H);
  pattern_step = step;
  if (!pattern) return;
  for (int y = 0; y < GRID_PATTERN_H; y++)
    for (int x = 0; x < GRID_PATTERN_W; x++) b_set_pixel(pattern, x, y, 0);
  if (step) {
    const int g = step * GRID_UNIT;
    for (int y = 0; y < GRID_PATTERN_H; y += g)
      for (int x = 0; x < GRID_PATTERN_W; x += g) b_set_pixel(pattern, x, y, 1);
  }
  b_bits_changed(pattern);
}

int snap_one(int v, int g) { return g * ((v + g / 2 + 2) / g) - v - 2; }

}  // namespace

void set_grid(int new_step, int new_shown) {
  // The step is 0 or 1 in every file the program writes; a damaged one may
  // hold anything, and a pitch beyond the pattern (or below 0) would
  // overflow the pattern's and the snap's arithmetic: such a step is on.
  if (new_step < 0 || new_step > GRID_MAX_STEP) new_step = 1;
  bool changed = new_step != step || new_shown != shown;
  int old_step = step;
  step = new_step;
  shown = new_shown;
  if (new_step != old_step || !pattern) make_pattern();
  if (changed && get_current_workspace()) a_damage_all(get_current_workspace());
}

int grid_step() { return step; }
int grid_shown() { return shown; }

void draw_grid(Area* area) {
  if (!shown || !step) return;
  if (pattern_step != step) make_pattern();
  if (!pattern) return;
  const int pen = pen_colour(C_WsGrid >= 0 ? C_WsGrid : 0);
  Rect src{0, 0, GRID_PATTERN_W, GRID_PATTERN_H};
  for (int y = 0; y < area->rect.h; y += GRID_PATTERN_H)
    for (int x = 0; x < area->rect.w; x += GRID_PATTERN_W)
      a_stencil(area, x, y, pattern, &src, pen);
}

void free_grid_pattern() {
  if (pattern) b_free(pattern);
  pattern = nullptr;
  pattern_step = -1;
}

void snap_offset(int x, int y, int* dx, int* dy) {
  *dx = *dy = 0;
  if (!step) return;
  const int g = step * GRID_UNIT;
  *dx = snap_one(x, g);
  *dy = snap_one(y, g);
}

void get_snap_offset(Element* element, Area* area, int* dx, int* dy) {
  *dx = *dy = 0;
  if (!step) return;
  Terminal *side = nullptr, *end = nullptr;
  for (Area* a = element->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_terminal(a)) continue;
    auto* t = static_cast<Terminal*>(a);
    if (!side && (t->side == SIDE_LEFT || t->side == SIDE_RIGHT)) side = t;
    if (!end && (t->side == SIDE_TOP || t->side == SIDE_BOTTOM)) end = t;
  }
  // The snap puts the point 2 units in from the border it is given on the
  // grid: the border of a terminal point is 2 units before it.
  int x, y, sx, sy;
  if (end) {
    terminal_point_in(end, area, &x, &y);
    snap_offset(x - 2, y - 2, &sx, &sy);
    *dx = sx;
  }
  if (side) {
    terminal_point_in(side, area, &x, &y);
    snap_offset(x - 2, y - 2, &sx, &sy);
    *dy = sy;
  }
}

void snap_element(Element* element, Area* area) {
  int dx, dy;
  get_snap_offset(element, area, &dx, &dy);
  if (dx || dy) a_move_by(element, dx, dy);
}

void snap_element_with_wires(Element* element, Area* area, Area* workspace) {
  int dx, dy;
  get_snap_offset(element, area, &dx, &dy);
  if (dx || dy) move_element_with_wires(element, dx, dy, workspace);
}
