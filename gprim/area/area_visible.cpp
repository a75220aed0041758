// Visible regions of areas and the ports that draw into them: a_open and
// a_close, the colours chain.
#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/draw/bitmap.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/draw/port.h"
#include "gprim/draw/region.h"
#include "gprim/core/toolkit_services.h"

namespace {
// The region of the area in the root's frame, built from the root down;
// (ox, oy) receives the area's origin. NULL when memory runs out.
Region* walk(Area* area, int* ox, int* oy, int root_clip) {
  if (!area->parent) {
    *ox = *oy = 0;
    Rect r = {0, 0, area->rect.w, area->rect.h};
    Region* rg = rgn_from_rect(&r);
    if (!rg) return nullptr;
    if (AreaClass* c = a_class(area); c->outline) c->outline(area, rg, 0, 0);
    if (root_clip && tk_services.root_clip) {
      Region* shows = tk_services.root_clip(area);
      // A NULL from root_clip counts as a failure of the whole walk, not as an empty region.
      int ok = shows && rgn_intersect(rg, shows, &rg);
      rgn_free(shows);
      if (!ok) {
        rgn_free(rg);
        return nullptr;
      }
    }
    return rg;
  }
  int px, py;
  // The region comes back with the cuts of the levels above, so this level only adds its own.
  // Origins add up: a parent at (10,20) and a rect at (5,5) give (15,25).
  Region* rg = walk(area->parent, &px, &py, root_clip);
  if (!rg) return nullptr;
  *ox = px + area->rect.x;
  *oy = py + area->rect.y;
  // An empty region is a valid answer, meaning nothing shows. It is returned only after the origin
  // is set, and NULL is kept for failure.
  if (rgn_is_empty(rg)) return rg;
  AreaClass* c = a_class(area);
  if (c->outline) {
    c->outline(area, rg, *ox, *oy);
  } else if (!(area->flags & A_UNCLIPPED)) {
    Rect r = {*ox, *oy, area->rect.w, area->rect.h};
    if (!rgn_intersect_rect(rg, &r, &rg)) {
      rgn_free(rg);
      return nullptr;
    }
  }
  // Siblings ahead of the area in the list lie above it and may cover it. The loop stops at the
  // area because those after it lie beneath.
  for (Area* s = area->parent->children; s && s != area && !rgn_is_empty(rg);
       s = static_cast<Area*>(s->next)) {
    if (area_hidden(s)) continue;
    Rect sr = {px + s->rect.x, py + s->rect.y, s->rect.w, s->rect.h};
    if (!rgn_rect_in(rg, &sr)) continue;
    AreaClass* sc = a_class(s);
    // A class with a cover slot decides itself what to take from the region. Without one, an
    // opaque sibling removes its whole rect and any other leaves the region as it is.
    if (sc->cover) {
      sc->cover(s, rg, sr.x, sr.y);
    } else if (area_opaque(s) && !rgn_subtract_rect(rg, &sr, &rg)) {
      rgn_free(rg);
      return nullptr;
    }
  }
  return rg;
}

// Whether the area is drawn through the main window (no toolkit window
// between it and the root), so that the root's showing part applies.
int through_root(Area* area) {
  for (Area* a = area; a->parent; a = a->parent)
    if (a_is_window(a)) return 0;
  return 1;
}
}  // namespace

Region* area_visible(Area* area) {
  int ox, oy;
  int old_level = mem_set_level(1);
  Region* rg = walk(area, &ox, &oy, through_root(area));
  mem_set_level(old_level);
  return rg;
}

Region* a_visible_region(Area* area, int* ox, int* oy) {
  area_check_arg(area, "a_open", __LINE__);
  int x, y;
  int old_level = mem_set_level(1);
  Region* rg = walk(area, &x, &y, through_root(area));
  mem_set_level(old_level);
  if (ox) *ox = x;
  if (oy) *oy = y;
  return rg;
}

// Ancestors go first, so that the colours of a nearer area override those set further up.
void a_colours_chain(Area* area, GPort* port) {
  if (!area || !port) internal_error("a_colours_chain: NULL argument", "env", __LINE__);
  if (area->parent) a_colours_chain(area->parent, port);
  if (AreaClass* c = a_class(area); c->colours) c->colours(area, port);
}

GPort* area_make_port(Area* area) { return area_make_port_clipped(area, 1); }

GPort* area_make_port_clipped(Area* area, int root_clip) {
  int old_level = mem_set_level(1);
  GPort* p = gp_new();
  if (!p) {
    mem_set_level(old_level);
    return nullptr;
  }
  p->bitmap = gb_screen_bitmap();
  area_origin(area, &p->x, &p->y);
  a_colours_chain(area, p);
  Region* rg = walk(area, &p->x, &p->y, root_clip && through_root(area));
  mem_set_level(old_level);
  if (!rg) {
    gp_free(p);
    return nullptr;
  }
  gp_set_clip(p, rg);
  return p;
}

// Opens nest: while the area has a port, a further open only raises the count and reuses that
// port, with the clip worked out at the first open. Two opens need two calls of a_close.
int a_open(Area* area) {
  area_check_arg(area, "a_open", __LINE__);
  if (area->port) {
    area->port->open_count++;
    return 1;
  }
  if (!a_disp(area)) return 0;
  GPort* p = area_make_port(area);
  if (!p) {
    // What could not be drawn for lack of a port is recorded as damage, so that it can be
    // repainted later.
    a_damage_all(area);
    return 0;
  }
  p->open_count = 1;
  area->port = p;
  g_lock(p->bitmap);
  return 1;
}

void a_close(Area* area) {
  area_check_arg(area, "a_close", __LINE__);
  GPort* p = area->port;
  if (!p || p->open_count <= 0) internal_error("a_close: area not open", "a_close", __LINE__);
  if (--p->open_count > 0) return;
  // Once this is cleared, the next a_open builds a new port and works out the visible region
  // afresh.
  area->port = nullptr;
  g_unlock(p->bitmap);
  gp_free(p);
}
