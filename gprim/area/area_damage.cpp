// Damage: what must be repainted, collected as a region of the root's frame
// with its bounding rect, and painted in one flush after each event. When a
// region cannot be had, the damage degrades to the bounding rect until the
// next flush.
#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/draw/region.h"

namespace {
struct DamageState {
  Region* rgn = nullptr;  // NULL when none is pending or the damage degraded
  int degraded = 0;  // only the bounding rect is kept
  Rect bounds = {0, 0, 0, 0};
  int bounds_valid = 0;
  int pending = 0;
};
DamageState& dm() {
  static DamageState s;
  return s;
}

Rect box_of(const Region* rgn) {
  const RECT* b = rgn_box(rgn);
  return Rect{b->left, -b->bottom, b->right - b->left, b->bottom - b->top};
}

void degrade() {
  DamageState& d = dm();
  rgn_free(d.rgn);
  d.rgn = nullptr;
  d.degraded = 1;
}

// Adds damage of the root's frame: rg (taken; may be NULL when it could not
// be made) or, without it, the rect.
void add(Region* rg, Rect box) {
  DamageState& d = dm();
  if (rg) {
    if (rgn_is_empty(rg)) {
      rgn_free(rg);
      return;
    }
    box = box_of(rg);
  } else if (box.w <= 0 || box.h <= 0) {
    return;
  }
  if (d.degraded || !rg) {
    rgn_free(rg);
    if (!d.degraded) degrade();
    if (d.bounds_valid && r_in_rect(&box, &d.bounds) == 1) {
      d.pending = 1;
      return;
    }
  } else if (!d.rgn) {
    d.rgn = rg;
  } else {
    if (!rgn_union(d.rgn, rg, &d.rgn)) degrade();
    rgn_free(rg);
  }
  if (d.bounds_valid) r_union(&d.bounds, &box, &d.bounds);
  else d.bounds = box;
  d.bounds_valid = 1;
  d.pending = 1;
}
}  // namespace

void a_damage(Area* area, const Rect* r) {
  area_check_arg(area, "a_damage", __LINE__);
  if (!r) internal_error("a_damage: NULL rect", "a_damage", __LINE__);
  if (r->w <= 0 || r->h <= 0 || !a_disp(area)) return;
  int old_level = mem_set_level(1);
  Rect box = *r;
  Region* rg = dm().degraded ? nullptr : rgn_from_rect(&box);
  auto fail = [&rg] {
    rgn_free(rg);
    rg = nullptr;
  };
  for (Area* level = area;; level = level->parent) {
    Rect extent = {0, 0, level->rect.w, level->rect.h};
    if (!r_common(&box, &extent, &box)) {
      fail();
      mem_set_level(old_level);
      return;
    }
    if (rg && !rgn_intersect_rect(rg, &extent, &rg)) fail();
    AreaClass* lc = a_class(level);
    if (rg && area_opaque(level) && lc->outline) lc->outline(level, rg, 0, 0);
    if (!level->parent) break;
    // Opaque siblings in front of this level hide part of the damage.
    for (Area* s = level->parent->children; s && s != level; s = static_cast<Area*>(s->next)) {
      if (area_hidden(s) || !area_opaque(s)) continue;
      Rect sr = {s->rect.x - level->rect.x, s->rect.y - level->rect.y, s->rect.w, s->rect.h};
      AreaClass* sc = a_class(s);
      if (rg) {
        if (sc->cover) sc->cover(s, rg, sr.x, sr.y);
        else if (!rgn_subtract_rect(rg, &sr, &rg)) fail();
      }
      if (!sc->cover) {
        Rect common, pieces[4];
        int count = 0;
        if (r_inter(&box, &sr, &common, pieces, &count)) {
          if (count == 0) {
            fail();
            mem_set_level(old_level);
            return;
          }
          if (count == 1) box = pieces[0];
        }
      }
    }
    if (rg && rgn_is_empty(rg)) {
      fail();
      mem_set_level(old_level);
      return;
    }
    box.x += level->rect.x;
    box.y += level->rect.y;
    if (rg) rgn_offset(rg, level->rect.x, level->rect.y);
  }
  add(rg, box);
  mem_set_level(old_level);
}

void a_damage_all(Area* area) {
  area_check_arg(area, "a_damage", __LINE__);
  Rect r = {0, 0, area->rect.w, area->rect.h};
  a_damage(area, &r);
}

void a_damage_region(const Region* region) {
  if (!region) internal_error("a_damage_region: NULL region", "a_damage", __LINE__);
  if (rgn_is_empty(region)) return;
  Rect box = box_of(region);
  add(dm().degraded ? nullptr : rgn_copy(region), box);
}

void area_damage_rect_in_parent(Area* area, const Rect* rect_in_parent) {
  if (area->parent) {
    a_damage(area->parent, rect_in_parent);
  } else {
    a_damage_all(area);
  }
}

int a_repaint_pending() { return dm().pending; }

int a_damage_bounds(Rect* out) {
  DamageState& d = dm();
  if (!d.pending) return 0;
  if (out) *out = d.bounds;
  return 1;
}

void a_drop_damage() {
  DamageState& d = dm();
  rgn_free(d.rgn);
  d = DamageState{};
}

void a_flush_damage() {
  DamageState& d = dm();
  if (!d.pending) return;
  int old_level = mem_set_level(1);
  Region* rg = d.rgn;
  if (!rg) {
    rg = rgn_from_rect(&d.bounds);
    if (!rg) {
      // Still pending: the next flush tries again.
      mem_set_level(old_level);
      return;
    }
  }
  d = DamageState{};
  Area* root = a_root_area();
  if (root && a_disp(root) && !a_redraw(root, rg)) a_damage_region(rg);
  rgn_free(rg);
  mem_set_level(old_level);
}
