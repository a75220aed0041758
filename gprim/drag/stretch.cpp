// Rubber bands: a rectangle stretched from an anchor, and a line from a
// fixed point, both drawn with a pen that removes what it drew.
#include <cstdlib>

#include "gprim/core/internal_error.h"
#include "gprim/drag/drag.h"

namespace {

// Both bands keep their moving end in a state on the stack and write the current shape straight
// into the caller's result, which is therefore final when drag_run returns. The feedback changes
// the shape only when drawing; a removing call draws the unchanged shape again with the same pen
// to take it off.
struct RectState {
  int anchor_x, anchor_y;
  int corner_x, corner_y;
  Rect* result;
  int pen;
};

struct LineState {
  int x, y;
  int* end;
  int pen;
};

int rect_feedback(Area* area, void* data, int dx, int dy, int draw) {
  auto* s = static_cast<RectState*>(data);
  if (draw) {
    // The corner may cross the anchor, so the rectangle starts at the smaller coordinate, and both
    // end pixels count: anchor 10 and corner 4 give x 4 and width 7.
    s->corner_x += dx;
    s->corner_y += dy;
    *s->result =
        Rect{s->corner_x < s->anchor_x ? s->corner_x : s->anchor_x,
             s->corner_y < s->anchor_y ? s->corner_y : s->anchor_y,
             std::abs(s->corner_x - s->anchor_x) + 1, std::abs(s->corner_y - s->anchor_y) + 1};
  }
  a_frame_rect(area, s->result, s->pen);
  return 0;
}

int line_feedback(Area* area, void* data, int dx, int dy, int draw) {
  auto* s = static_cast<LineState*>(data);
  if (draw) {
    s->end[0] += dx;
    s->end[1] += dy;
  }
  a_line(area, s->x, s->y, s->end[0], s->end[1], s->pen);
  return 0;
}

}  // namespace

int stretch_rect(Area* area, int anchor_x, int anchor_y, int corner_x, int corner_y, Rect* result,
                 int end_type, int pen) {
  if (!area || !o_is_a(area, &Area_class) || !result) internal_error("", "stretch", 30);
  RectState state{anchor_x, anchor_y, corner_x, corner_y, result, pen};
  *result =
      Rect{anchor_x < corner_x ? anchor_x : corner_x, anchor_y < corner_y ? anchor_y : corner_y,
           std::abs(corner_x - anchor_x) + 1, std::abs(corner_y - anchor_y) + 1};
  return drag_run(area, &state, nullptr, rect_feedback, end_type);
}

int stretch_from_point(Area* area, Rect* rect, int ignored, int end_type) {
  (void)ignored;
  if (!rect) internal_error("", "stretch", 30);
  return stretch_rect(area, rect->x, rect->y, rect->x, rect->y, rect, end_type, 3);
}

int stretch_line(Area* area, int x, int y, int* end_point, int end_type, int pen) {
  if (!area || !o_is_a(area, &Area_class) || !end_point) internal_error("", "stretch", 65);
  // The caller must fill end_point beforehand: it is the line's starting end as well as the
  // result.
  LineState state{x, y, end_point, pen};
  return drag_run(area, &state, nullptr, line_feedback, end_type);
}
