// Dragging an area, or its outline, with the mouse.
#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/drag/drag.h"

namespace {

// Drags by giving drag_run a feedback function and a DragState on the stack, with the parent as
// tracking area so that movement and rectangles share its frame. A plain drag moves the area at
// each step; an outline drag moves only a rectangle and places the area once the loop has ended.
struct DragState {
  Area* area;
  int flags;
  int pen;
  Rect outline;  // in the parent's frame
};

void keep_inside(Rect* r, const Area* parent) {
  // The right and bottom limits come first, so a rectangle larger than the parent ends at 0: width
  // 120 in 100 gives -20, then 0.
  if (r->x > parent->rect.w - r->w) r->x = parent->rect.w - r->w;
  if (r->y > parent->rect.h - r->h) r->y = parent->rect.h - r->h;
  if (r->x < 0) r->x = 0;
  if (r->y < 0) r->y = 0;
}

int drag_feedback(Area* parent, void* data, int dx, int dy, int draw) {
  auto* s = static_cast<DragState*>(data);
  if (s->flags & DRAG_OUTLINE) {
    if (draw) {
      s->outline.x += dx;
      s->outline.y += dy;
      if (s->flags & DRAG_INSIDE) keep_inside(&s->outline, parent);
    }
    // The pen draws and removes alike.
    a_frame_rect(parent, &s->outline, s->pen);
    return 0;
  }
  if (draw && (dx || dy)) {
    a_move_by(s->area, dx, dy);
    if (s->flags & DRAG_INSIDE) a_constrain(s->area);
    s->outline = s->area->rect;
  }
  return 0;
}

}  // namespace

void drag_area(Area* area, Event* press, int end_type, int flags, int pen) {
  if (!area || !o_is_a(area, &Area_class) || !area->parent) internal_error("", "drag", 35);
  (void)press;
  bool shown_for_drag = !(flags & DRAG_OUTLINE) && (area->flags & A_HIDDEN);
  if (shown_for_drag) a_show(area);
  DragState state{area, flags, pen, area->rect};
  drag_run(area->parent, &state, nullptr, drag_feedback, end_type);
  if (flags & DRAG_OUTLINE) a_move(area, state.outline.x, state.outline.y);
  if (shown_for_drag) a_hide(area);
}
