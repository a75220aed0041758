// Area services: changing an area in several steps with one repaint (freeze
// and thaw), painting an area into a bitmap, and the device-rectangle
// conversion of bitmaps.
#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/draw/bitmap.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/draw/port.h"
#include "gprim/draw/region.h"

void a_freeze(Area* area, AreaFreeze* saved) {
  area_check_arg(area, "a_freeze", __LINE__);
  if (!saved) internal_error("a_freeze: NULL record", "env", __LINE__);
  a_forget_current(area);
  saved->was_hidden = area_hidden(area);
  saved->rect = area->rect;
  area->flags |= A_HIDDEN;
}

void a_thaw(Area* area, AreaFreeze* saved, int flags) {
  area_check_arg(area, "a_thaw", __LINE__);
  if (!saved) internal_error("a_thaw: NULL record", "env", __LINE__);
  if (saved->was_hidden) return;
  area->flags &= ~A_HIDDEN;
  if (!r_equal(&saved->rect, &area->rect)) {
    Rect both;
    r_union(&saved->rect, &area->rect, &both);
    area_damage_rect_in_parent(area, &both);
  } else if (flags & 1) {
    a_damage(area, &saved->explicit_rect);
  } else if (flags & 2) {
    area_damage_rect_in_parent(area, &area->rect);
  }
}

int a_to_bitmap(Area* area, Bitmap* bitmap, const Rect* source) {
  area_check_arg(area, "a_to_bitmap", __LINE__);
  if (!bitmap || !source) internal_error("a_to_bitmap: NULL argument", "env", __LINE__);
  int old_level = mem_set_level(1);
  GPort* p = gp_open_bitmap(bitmap, nullptr);
  if (!p) {
    mem_set_level(old_level);
    return 0;
  }
  // The colours of the area's chain, but the target stays the bitmap.
  a_colours_chain(area, p);
  p->area = nullptr;
  p->bitmap = bitmap;
  // Drawing begins the port (and its sub-ports) as it needs; the source
  // rect lands at the bitmap's origin.
  gp_end(p);
  p->x = -source->x;
  p->y = -source->y;
  Rect own = {0, 0, area->rect.w, area->rect.h};
  Rect cut;
  int ok = 1;
  if (r_common(&own, source, &cut)) {
    r_move_by(&cut, &cut, p->x, p->y);
    Region* rg = rgn_from_rect(&cut);
    ok = rg != nullptr;
    if (ok) {
      gp_set_clip(p, rg);
      // Pending damage waits: drawing now must not turn into damage.
      Region* set_aside = nullptr;
      Rect bounds;
      int had = a_damage_bounds(&bounds);
      if (had) {
        set_aside = rgn_from_rect(&bounds);
        a_drop_damage();
      }
      ok = g_draw(p, area);
      if (had) {
        if (set_aside) a_damage_region(set_aside);
        rgn_free(set_aside);
      }
    }
  }
  gp_close(p);
  b_sync_bits(bitmap);
  mem_set_level(old_level);
  return ok;
}

void rect_to_device(Bitmap* bitmap, const Rect* r, RECT* out) {
  if (!bitmap || !r || !out) internal_error("rect_to_device: NULL argument", "env", __LINE__);
  int h = bitmap->height;
  *out = RECT{r->x, h - (r->y + r->h), r->x + r->w, h - r->y};
}

void device_to_rect(Bitmap* bitmap, const RECT* in, Rect* out) {
  if (!bitmap || !in || !out) internal_error("device_to_rect: NULL argument", "env", __LINE__);
  int h = bitmap->height;
  *out = Rect{in->left, h - in->bottom, in->right - in->left, in->bottom - in->top};
}
