// Repainting an area tree: opaque children in front are painted first and cut
// from everything painted later; the rest is painted back to front.
#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/draw/bitmap.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/draw/port.h"
#include "gprim/draw/region.h"
#include "gprim/core/toolkit_services.h"

#include <vector>

namespace {
Area* next_of(Area* a) { return static_cast<Area*>(a->next); }

// The areas g_draw is painting now, innermost last.
std::vector<const Area*>& painting() {
  static std::vector<const Area*> p;
  return p;
}

// Marks an area as being painted for as long as it lives, also when a draw
// slot ends the program's paint by throwing.
struct PaintingMark {
  explicit PaintingMark(const Area* a) { painting().push_back(a); }
  ~PaintingMark() { painting().pop_back(); }
  PaintingMark(const PaintingMark&) = delete;
  PaintingMark& operator=(const PaintingMark&) = delete;
};

// Children that can be skipped: nothing of their own to paint and nothing
// hidden behind them.
int trivial(const Area* c) {
  if (area_opaque(c) || c->children || area_has_own_draw(c)) return 0;
  if ((c->flags & A_HIGHLIGHTED) && area_has_own_highlight(c)) return 0;
  return 1;
}

// Re-applies a clip changed in place to a begun port.
void clip_changed(GPort* port) {
  if (port->begin_count > 0) gp_set_clip(port, port->clip);
}

// A sub-port of parent for the child: the child's origin and parent's region
// (cut to `shows` unless the child is a toolkit window) cut to the child.
// NULL when it cannot be made.
GPort* sub_port(GPort* parent, Area* child, const Region* shows) {
  GPort* sub = gp_copy(parent);
  if (!sub) return nullptr;
  sub->x += child->rect.x;
  sub->y += child->rect.y;
  Region* rg = rgn_copy(parent->clip);
  if (rg && shows && !a_is_window(child) && !rgn_intersect(rg, shows, &rg)) {
    rgn_free(rg);
    rg = nullptr;
  }
  if (!rg) {
    gp_free(sub);
    return nullptr;
  }
  AreaClass* c = a_class(child);
  if (c->outline) {
    c->outline(child, rg, sub->x, sub->y);
  } else if (!(child->flags & A_UNCLIPPED)) {
    Rect r = {sub->x, sub->y, child->rect.w, child->rect.h};
    if (!rgn_intersect_rect(rg, &r, &rg)) {
      rgn_free(rg);
      gp_free(sub);
      return nullptr;
    }
  }
  gp_set_clip(sub, rg);
  return sub;
}

// The area's own drawing: draw slot, then the highlight when highlighted;
// cut to `shows` when given. 0 when the cut region could not be made.
int paint_self(GPort* port, Area* area, const Region* shows) {
  AreaClass* c = a_class(area);
  int high = (area->flags & A_HIGHLIGHTED) && c->highlight;
  if (!c->draw && !high) return 1;
  Region* whole = nullptr;
  if (shows) {
    Region* cut = nullptr;
    if (!rgn_intersect(port->clip, shows, &cut)) return 0;
    whole = port->clip;
    port->clip = cut;
    clip_changed(port);
  }
  gp_begin(port);
  if (c->draw) c->draw(area, 1);
  if (high) c->highlight(area, 1);
  gp_end(port);
  if (shows) {
    rgn_free(port->clip);
    port->clip = whole;
    clip_changed(port);
  }
  return 1;
}

// What shows of the main window, when the port draws the root through it:
// the root's own drawing and its children other than toolkit windows are
// cut to it. NULL otherwise; *failed when it could not be made.
Region* root_shows(GPort* port, Area* area, int* failed) {
  *failed = 0;
  if (area->parent || area != a_root_area() || !tk_services.root_clip || port->area != area)
    return nullptr;
  Region* shows = tk_services.root_clip(area);
  if (!shows) *failed = 1;
  return shows;
}

// Paints one child through its own sub-port; 0 when the port failed.
int paint_child(GPort* port, Area* child, const Region* shows) {
  GPort* sub = sub_port(port, child, shows);
  if (!sub) return 0;
  int ok = 1;
  if (!rgn_is_empty(sub->clip)) {
    if (AreaClass* c = a_class(child); c->colours) c->colours(child, sub);
    ok = g_draw(sub, child);
  }
  gp_free(sub);
  return ok;
}
}  // namespace

int g_draw(GPort* port, Area* area) {
  if (!port) internal_error("g_draw: NULL port", "g_draw", __LINE__);
  area_check_arg(area, "g_draw", __LINE__);
  int old_level = mem_set_level(1);
  if (!port->clip) {
    // No clip: the area's own rect.
    Rect r = {port->x, port->y, area->rect.w, area->rect.h};
    Region* rg = rgn_from_rect(&r);
    if (!rg) {
      mem_set_level(old_level);
      return 0;
    }
    gp_set_clip(port, rg);
  }
  if (rgn_is_empty(port->clip)) {
    mem_set_level(old_level);
    return 1;
  }
  GPort* saved = area->port;
  area->port = port;
  port->open_count++;
  PaintingMark mark(area);
  int ok = 1;
  int done = 0;
  int background_first = (area->flags & A_BACKGROUND_FIRST) != 0;
  int failed = 0;
  Region* shows = root_shows(port, area, &failed);
  if (failed) {
    // Nothing may be drawn on the screen without knowing what shows.
    port->open_count--;
    area->port = saved;
    mem_set_level(old_level);
    return 0;
  }
  if (background_first && !paint_self(port, area, shows)) ok = 0;

  // First pass, front to back: opaque children are painted and cut out.
  Area* stop = nullptr;
  for (Area* c = area->children; c; c = next_of(c)) {
    if (area_hidden(c) || trivial(c)) continue;
    if (!area_opaque(c)) {
      stop = c;
      break;
    }
    GPort* sub = sub_port(port, c, shows);
    if (!sub) {
      ok = 0;
      continue;
    }
    if (rgn_is_empty(sub->clip)) {
      gp_free(sub);
      continue;
    }
    AreaClass* cc = a_class(c);
    if (cc->cover) cc->cover(c, port->clip, sub->x, sub->y);
    else if (!rgn_subtract(port->clip, sub->clip, &port->clip)) ok = 0;
    clip_changed(port);
    if (cc->colours) cc->colours(c, sub);
    if (!g_draw(sub, c)) ok = 0;
    gp_free(sub);
    if (rgn_is_empty(port->clip)) {
      done = 1;
      break;
    }
  }

  if (!done) {
    if (!background_first && !paint_self(port, area, shows)) ok = 0;
    if (stop) {
      // The rest, back to front, over the area's own drawing.
      std::vector<Area*> order;
      for (Area* c = stop; c; c = next_of(c))
        if (!area_hidden(c) && !trivial(c)) order.push_back(c);
      for (size_t i = order.size(); i-- > 0;)
        if (!paint_child(port, order[i], shows)) ok = 0;
    }
  }
  rgn_free(shows);
  port->open_count--;
  area->port = saved;
  mem_set_level(old_level);
  return ok;
}

int area_being_painted(const Area* area) {
  for (const Area* a : painting())
    if (a == area) return 1;
  return 0;
}

int a_redraw(Area* area, const Region* region) {
  area_check_arg(area, "a_redraw", __LINE__);
  if (!a_disp(area)) return 1;
  int old_level = mem_set_level(1);
  // The root's port keeps the parts under toolkit windows: g_draw gives
  // them to the windows and cuts the rest to what shows.
  GPort* p = area_make_port_clipped(area, area->parent != nullptr);
  int ok = p != nullptr;
  if (p && region) ok = rgn_intersect(p->clip, region, &p->clip);
  if (ok && !rgn_is_empty(p->clip)) {
    g_lock(p->bitmap);
    ok = g_draw(p, area);
    g_unlock(p->bitmap);
  }
  gp_free(p);
  mem_set_level(old_level);
  return ok;
}

void a_draw(Area* area) {
  area_check_arg(area, "a_draw", __LINE__);
  if (!a_disp(area)) return;
  if (a_repaint_pending()) {
    a_damage_all(area);
    return;
  }
  // Through the root, so that what lies in front is painted over it again.
  int old_level = mem_set_level(1);
  Region* rg = area_visible(area);
  int ok = rg && a_redraw(a_root(area), rg);
  if (!ok) a_damage_all(area);
  rgn_free(rg);
  mem_set_level(old_level);
}
