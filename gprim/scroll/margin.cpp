// Margins: frame, drop shadow and what they hide of the areas behind.
#include "gprim/scroll/margin.h"

#include <algorithm>

#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/drag/drag.h"
#include "gprim/draw/region.h"

namespace {
constexpr const char* MODULE = "margin";
constexpr int DRAG_PEN = 3;  // the outline follows the pointer in pen 3

// Without MARGIN_SHADOW both shadow sizes count as 0 and the box fills the whole area.
int shadow_w(const Margin* m) { return (m->style & MARGIN_SHADOW) ? m->shadow_width : 0; }
int shadow_d(const Margin* m) { return (m->style & MARGIN_SHADOW) ? m->shadow_depth : 0; }

void margin_draw(Area* area, int) {
  auto* m = static_cast<Margin*>(area);
  int w = area->rect.w, h = area->rect.h, sw = shadow_w(m), sd = shadow_d(m);
  // y grows upward, so the box leaves its bottom strip and right strip to the shadow: an area of
  // 100 by 60 with a shadow of 4 by 3 gives a box at (0, 3) of 96 by 57.
  Rect box{0, sd, w - sw, h - sd};
  a_paint(area, 1);
  if (m->style & MARGIN_FRAME) a_frame_rect(area, &box, 0);
  if (!(m->style & MARGIN_SHADOW)) return;
  int right = box.x + box.w;
  // The strips stop short of two corners, which makes the shadow look offset. In the same example
  // the lower lines run from x 2 to 99, and the right ones from y 56 down to 0.
  for (int i = 1; i <= sd; ++i) a_line(area, box.x + 2, sd - i, right + sw - 1, sd - i, 0);
  for (int i = 0; i < sw; ++i) a_line(area, right + i, h - 1 - 3, right + i, 0, 0);
}

int margin_event(Area* area, Event* ev) {
  auto* m = static_cast<Margin*>(area);
  if (ev->type != E_LEFT_DOWN || !(m->style & MARGIN_DRAG)) return area_event(area, ev);
  drag_area(area, ev, E_LEFT_UP, DRAG_OUTLINE, DRAG_PEN);
  a_up_front(area);
  return 1;
}

void margin_cover(Area* area, Region* clip, int x, int y) {
  auto* m = static_cast<Margin*>(area);
  int w = area->rect.w, h = area->rect.h, sw = shadow_w(m), sd = shadow_d(m);
  // The two shadow corners (bottom left, top right) let what is behind show.
  Rect low{x, y + sd, w - sw, h - sd};
  // Together with low this covers all but the two corners: for 100 by 60 with a shadow of 4 by 3,
  // a 4 by 3 piece is left out at each.
  Rect high{x + sw, y, w - sw, h - sd};
  Region* hidden = rgn_from_rect(&low);
  // If the region cannot be made, clip is left unreduced.
  if (!hidden) return;
  if (rgn_union_rect(hidden, &high, &hidden)) rgn_subtract(clip, hidden, &clip);
  rgn_free(hidden);
}
}  // namespace

AreaClass Margin_class = {{&Area_class, margin_class_init, sizeof(Margin), "Margin", nullptr,
                           nullptr, nullptr, nullptr, 0},
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};

void margin_class_init(ClassRec* rec) {
  area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  c->draw = margin_draw;
  c->event = margin_event;
  c->cover = margin_cover;
}

Margin* margin_create(AreaClass* cls, Area* parent, const Rect* rect, int style, int grow_x,
                      int grow_y, int shadow_width, int shadow_depth) {
  if (!cl_valid(cls, &Margin_class)) internal_error("", MODULE, 11);
  // A rect at (10, 20) of 100 by 50, grown by 5 and with a shadow of 4 by 3, becomes (5, 12) of
  // 114 by 63. Lowering y by the depth keeps the box itself at y 15.
  Rect r{rect->x - grow_x, rect->y - grow_y, rect->w + 2 * grow_x, rect->h + 2 * grow_y};
  r.w += shadow_width;
  r.h += shadow_depth;
  r.y -= shadow_depth;
  auto* m = static_cast<Margin*>(a_create(cls, parent, &r));
  if (!m) return nullptr;
  m->flags |= A_BACKGROUND_FIRST | A_OPAQUE;
  m->style = (int16_t)style;
  m->shadow_width = shadow_width;
  m->shadow_depth = shadow_depth;
  if (Area* root = a_root_area(); root && a_root(m) == root) {
    Rect in_root;
    a_get_rect(m, root, &in_root);
    // The inner max keeps the clamp's range valid when the margin is wider than the root; it then
    // starts at 0. In a root 640 wide, a margin of 114 at 600 moves to 526.
    int x = std::clamp(in_root.x, 0, std::max(0, root->rect.w - in_root.w));
    int y = std::clamp(in_root.y, 0, std::max(0, root->rect.h - in_root.h));
    // Moved by the difference, because the margin's own rect is relative to its parent and not to
    // the root.
    a_move_by(m, x - in_root.x, y - in_root.y);
  }
  // The margin is not shown here, so that is left to the caller.
  return m;
}
