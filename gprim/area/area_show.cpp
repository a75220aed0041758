// Showing, hiding, reshaping and raising areas with the least repainting:
// overlays draw and erase themselves, moved opaque areas are scrolled, and
// everything else turns into damage or a repaint of what changed.
#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/draw/bitmap.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/draw/port.h"
#include "gprim/draw/region.h"
#include "platform/user_wm.h"
#include "gprim/core/toolkit_services.h"

namespace {
// Erases a displayed overlay: its visible children first, then its own
// draw slot with mode 0.
void erase(Area* area) {
  if (!a_open(area)) return;
  for (Area* c = area->children; c; c = static_cast<Area*>(c->next))
    if (!area_hidden(c)) erase(c);
  AreaClass* cls = a_class(area);
  if (cls->draw) {
    gp_begin(area->port);
    cls->draw(area, 0);
    gp_end(area->port);
  }
  a_close(area);
}

// Repaints the root of the area over a region (taken); damages it instead
// when that cannot be done.
void repaint_root(Area* area, Region* rg) {
  if (!a_redraw(a_root(area), rg)) a_damage_region(rg);
  rgn_free(rg);
}

// Moves the pixels of a moved opaque area on the screen; returns what must
// be repainted (root frame) or NULL.
Region* scroll_moved(Area* area, const Rect& old_rect, const Region* before, const Region* after) {
  Area* above = area->parent ? area->parent : area;
  GPort* p = gp_new();
  if (!p) return nullptr;
  p->bitmap = gb_screen_bitmap();
  a_colours_chain(above, p);
  p->x = p->y = 0;
  Region* clip = rgn_copy(after);
  if (!clip) {
    gp_free(p);
    return nullptr;
  }
  gp_set_clip(p, clip);
  int px = 0, py = 0;
  if (area->parent) area_origin(area->parent, &px, &py);
  Rect from = {px + old_rect.x, py + old_rect.y, old_rect.w, old_rect.h};
  int dx = area->rect.x - old_rect.x, dy = area->rect.y - old_rect.y;
  g_lock(p->bitmap);
  gp_begin(p);
  Region* rep = gp_scroll(p, dx, dy, &from, before);
  gp_end(p);
  g_unlock(p->bitmap);
  gp_free(p);
  return rep;
}
}  // namespace

void a_show(Area* area) {
  area_check_arg(area, "a_show", __LINE__);
  area->flags &= ~A_HIDDEN;
  if (a_is_window(area)) ShowWindow(static_cast<HostArea*>(area)->hwnd, SW_SHOWNOACTIVATE);
  if (!a_disp(area)) return;
  a_forget_current(area);
  if (!a_repaint_pending()) {
    if (!area->parent) {
      if (!a_redraw(area, nullptr)) a_damage_all(area);
      return;
    }
    if ((area->flags & A_OVERLAY) && a_open(area)) {
      g_draw(area->port, area);
      a_close(area);
      return;
    }
  }
  a_damage_all(area);
}

void a_hide(Area* area) {
  area_check_arg(area, "a_hide", __LINE__);
  int displayed = a_disp(area);
  if (a_is_window(area)) ShowWindow(static_cast<HostArea*>(area)->hwnd, SW_HIDE);
  if (!displayed) {
    area->flags |= A_HIDDEN;
    return;
  }
  a_forget_current(area);
  if ((area->flags & A_OVERLAY) && !a_repaint_pending()) {
    int old_level = mem_set_level(1);
    erase(area);
    mem_set_level(old_level);
    area->flags |= A_HIDDEN;
    return;
  }
  area->flags |= A_HIDDEN;
  area_damage_rect_in_parent(area, &area->rect);
}

void a_shape(Area* area, const Rect* r) {
  area_check_arg(area, "a_shape", __LINE__);
  if (!r) internal_error("a_shape: NULL rect", "a_shape", __LINE__);
  if (a_is_window(area) && tk_services.window_shape) {
    tk_services.window_shape(area, r);
    return;
  }
  if (r_equal(&area->rect, r)) return;
  if (area->port) internal_error("a_shape: area is open", "a_shape", __LINE__);
  Rect nr = *r;
  if (!a_disp(area)) {
    area->rect = nr;
    return;
  }
  if (area->flags & A_OVERLAY) {
    a_hide(area);
    area->rect = nr;
    a_show(area);
    return;
  }
  Rect old = area->rect;
  if (a_repaint_pending()) {
    area_damage_rect_in_parent(area, &old);
    area->rect = nr;
    area_damage_rect_in_parent(area, &nr);
    return;
  }
  int old_level = mem_set_level(1);
  Region* before = area_visible(area);
  area->rect = nr;
  Region* after = before ? area_visible(area) : nullptr;
  Region* rep = nullptr;
  if (before && after) {
    if (area_opaque(area)) {
      rep = scroll_moved(area, old, before, after);
    } else {
      // The area's pixels stay where they were: its old place and its new
      // one are both painted again.
      rep = rgn_copy(before);
      if (rep && !rgn_union(rep, after, &rep)) {
        rgn_free(rep);
        rep = nullptr;
      }
    }
  }
  rgn_free(before);
  rgn_free(after);
  if (rep) {
    repaint_root(area, rep);
  } else {
    area_damage_rect_in_parent(area, &old);
    area_damage_rect_in_parent(area, &nr);
  }
  mem_set_level(old_level);
}

void a_up_front(Area* area) {
  area_check_arg(area, "a_up_front", __LINE__);
  Area* parent = area->parent;
  if (!parent) return;
  if (!a_disp(area) || parent->children == area) {
    a_add(area, parent);
    return;
  }
  int old_level = mem_set_level(1);
  Region* before = area_visible(area);
  a_add(area, parent);
  Region* after = before ? area_visible(area) : nullptr;
  if (before && after && rgn_subtract(after, before, &after)) {
    rgn_free(before);
    repaint_root(area, after);
  } else {
    rgn_free(before);
    rgn_free(after);
    a_damage_all(area);
  }
  mem_set_level(old_level);
}
