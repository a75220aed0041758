// The rubber band that keeps the wires of dragged elements attached, and the
// turning of a polyline back into wire segments.
#include "app/wires/wire_rubber.h"

#include <algorithm>
#include <cstdlib>

#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "gprim/area/area.h"
#include "gprim/core/list.h"
#include "gprim/core/memory.h"

namespace {

constexpr int SHORT_RUN = 5;  // runs shorter than this are absorbed
constexpr int ABSORB_PASSES = 3;

bool same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
bool aligned(POINT a, POINT b) { return a.x == b.x || a.y == b.y; }
POINT moved(POINT p, int d, int n) { return POINT{p.x + dir_dx(d) * n, p.y + dir_dy(d) * n}; }
int span(POINT a, POINT b) { return int(std::abs(b.x - a.x) + std::abs(b.y - a.y)); }
// The direction from a to b along an axis; 0 for the same point or a slant.
int dir_between(POINT a, POINT b) {
  if (a.y == b.y && a.x != b.x) return b.x > a.x ? 1 : 4;
  if (a.x == b.x && a.y != b.y) return b.y > a.y ? 2 : 8;
  return 0;
}

struct Band {
  WireRec* wire;
  Terminal* moving;  // the end on the dragged element
  Terminal* fixed;
  bool straight;  // no segments: the two drawn points only
  std::vector<POINT> pts;  // from the moving end
  bool drawn;  // the polyline is on the screen
};

struct RubberState {
  bool active = false;
  Area* ws = nullptr;
  int off_x = 0, off_y = 0;
  std::vector<Band> bands;
  std::vector<WireRec*> inner;  // both ends move: carried rigidly
};
RubberState rb;

void toggle(const Band& b) {
  if (rb.ws && b.pts.size() >= 2)
    a_polyline(rb.ws, b.pts.data(), int(b.pts.size()), wire_pen(b.wire->colour));
}

// Makes the run at p[0] leave terminal t along its side: a run pointing into
// the element gets a stub out and a sideways jog; a run leaving in another
// direction, or shorter than the stub spacing, has its first corner pushed
// out along the side.
void leave_along_side(std::vector<POINT>& p, Terminal* t) {
  if (p.size() < 2) return;
  int s = t->side;
  if (!dir_valid(s)) return;
  int st = terminal_stub_spacing(t);
  int d = dir_between(p[0], p[1]);
  if (d == 0) return;
  if (d == dir_opposite(s)) {
    int perp = p.size() >= 3 ? dir_between(p[1], p[2]) : 0;
    if (perp == 0 || perp == s || perp == dir_opposite(s)) perp = dir_cw(s);
    int j = terminal_jog_offset(t);
    POINT c1 = moved(p[0], s, st), c2 = moved(c1, perp, j);
    if (p.size() >= 3) {
      // The run back past the element keeps the jog's distance from it.
      p[1] = moved(p[1], perp, j);
      p.insert(p.begin() + 1, {c1, c2});
    } else {
      p.insert(p.begin() + 1, {c1, c2, moved(p[1], perp, j)});
    }
  } else if (d != s) {
    POINT q = moved(p[0], s, st);
    if (p.size() >= 3) {
      p[1] = moved(p[1], s, st);
      p.insert(p.begin() + 1, q);
    } else {
      p.insert(p.begin() + 1, {q, moved(p[1], s, st)});
    }
  } else if (span(p[0], p[1]) < st && p.size() >= 3) {
    int sh = st - span(p[0], p[1]);
    POINT m_old = p[2];
    p[1] = moved(p[1], s, sh);
    p[2] = moved(p[2], s, sh);
    if (p.size() == 3 || !aligned(p[2], p[3])) p.insert(p.begin() + 3, m_old);
  }
}

void leave_both_ends(std::vector<POINT>& p, Terminal* first, Terminal* last) {
  leave_along_side(p, first);
  std::reverse(p.begin(), p.end());
  leave_along_side(p, last);
  std::reverse(p.begin(), p.end());
}

// Where two axis-parallel runs meet, if they are not parallel.
bool runs_meet(POINT a0, POINT a1, POINT b0, POINT b1, POINT* at) {
  bool ah = a0.y == a1.y, bh = b0.y == b1.y;
  if (ah == bh) return false;
  POINT h0 = ah ? a0 : b0, h1 = ah ? a1 : b1, v0 = ah ? b0 : a0, v1 = ah ? b1 : a1;
  if (v0.x < std::min(h0.x, h1.x) || v0.x > std::max(h0.x, h1.x)) return false;
  if (h0.y < std::min(v0.y, v1.y) || h0.y > std::max(v0.y, v1.y)) return false;
  *at = POINT{v0.x, h0.y};
  return true;
}

// Where two runs of the path cross, the loop between them is cut out.
void cut_loops(std::vector<POINT>& p) {
  bool cut = true;
  while (cut) {
    cut = false;
    for (size_t i = 0; i + 1 < p.size() && !cut; i++) {
      for (size_t j = p.size() - 2; j >= i + 2 && j + 1 < p.size(); j--) {
        POINT at;
        if (runs_meet(p[i], p[i + 1], p[j], p[j + 1], &at)) {
          std::vector<POINT> q(p.begin(), p.begin() + long(i) + 1);
          if (!same(q.back(), at)) q.push_back(at);
          for (size_t k = j + 1; k < p.size(); k++)
            if (!same(q.back(), p[k])) q.push_back(p[k]);
          p.swap(q);
          cut = true;
          break;
        }
        if (j == 0) break;
      }
    }
  }
}

struct Run {
  int axis;  // 0 x, 1 y
  int len;  // signed
};

// Runs of length 0 go and neighbours along one axis merge.
void normalise(std::vector<Run>& runs) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 0; i < runs.size(); i++) {
      if (runs[i].len == 0) {
        runs.erase(runs.begin() + long(i));
        changed = true;
        break;
      }
      if (i + 1 < runs.size() && runs[i].axis == runs[i + 1].axis) {
        runs[i].len += runs[i + 1].len;
        runs.erase(runs.begin() + long(i) + 1);
        changed = true;
        break;
      }
    }
  }
}

// The first (or last) run still leaves its terminal the same way and is not
// shortened below the stub spacing.
bool end_run_kept(const Run& before, const Run& after, int stub) {
  if (before.axis != after.axis || (before.len > 0) != (after.len > 0)) return false;
  return std::abs(after.len) >= std::abs(before.len) || std::abs(after.len) >= stub;
}

void absorb_short_runs(std::vector<Run>& runs, int first_stub, int last_stub) {
  for (int pass = 0; pass < ABSORB_PASSES; pass++) {
    bool changed = false;
    for (size_t k = 1; k + 1 < runs.size(); k++) {
      if (std::abs(runs[k].len) >= SHORT_RUN) continue;
      for (long cand : {long(k) - 2, long(k) + 2}) {
        if (cand < 0 || cand >= long(runs.size()) || runs[size_t(cand)].axis != runs[k].axis)
          continue;
        std::vector<Run> trial = runs;
        trial[size_t(cand)].len += trial[k].len;
        trial[k].len = 0;
        normalise(trial);
        if (trial.empty() || !end_run_kept(runs.front(), trial.front(), first_stub) ||
            !end_run_kept(runs.back(), trial.back(), last_stub))
          continue;
        runs.swap(trial);
        changed = true;
        break;
      }
    }
    if (!changed) break;
  }
}

int run_direction(const Run& r) { return r.axis == 0 ? (r.len > 0 ? 1 : 4) : (r.len > 0 ? 2 : 8); }

int count_on_side(Terminal* t, bool further_only) {
  int n = 0;
  int tx, ty;
  terminal_point(t, &tx, &ty);
  Area* e = t->parent;
  if (!e) return 0;
  for (Area* a = e->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_terminal(a)) continue;
    auto* o = static_cast<Terminal*>(a);
    if (o->side != t->side) continue;
    if (further_only) {
      if (o == t) continue;
      int ox, oy;
      terminal_point(o, &ox, &oy);
      if (!(ox > tx || oy > ty)) continue;
    }
    n++;
  }
  return n;
}

}  // namespace

int terminal_stub_spacing(Terminal* t) { return 5 + 4 * count_on_side(t, true); }

int terminal_jog_offset(Terminal* t) { return count_on_side(t, false) > 2 ? 3 : 10; }

void clean_points(std::vector<POINT>* points) {
  std::vector<POINT>& p = *points;
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 0; i + 1 < p.size();) {
      if (same(p[i], p[i + 1])) {
        // The path's own end points stay.
        p.erase(p.begin() + long(i + 1 == p.size() - 1 ? i : i + 1));
        changed = true;
      } else {
        i++;
      }
    }
    for (size_t i = 1; i + 1 < p.size(); i++) {
      POINT a = p[i - 1], b = p[i], c = p[i + 1];
      bool straight = (a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y);
      if (!straight) continue;
      // A spike that comes back to where it started loses both its points
      // (the second as a repeated point), unless only three are left.
      if (same(a, c) && p.size() <= 3) continue;
      p.erase(p.begin() + long(i));
      changed = true;
      break;
    }
  }
}

int points_to_segments(std::vector<POINT> p, WireRec* wire, int first_stub, int last_stub) {
  cut_loops(p);
  std::vector<Run> runs;
  for (size_t i = 0; i + 1 < p.size(); i++) {
    // A slanting step (never made here) becomes its two runs.
    if (p[i + 1].x != p[i].x) runs.push_back(Run{0, int(p[i + 1].x - p[i].x)});
    if (p[i + 1].y != p[i].y) runs.push_back(Run{1, int(p[i + 1].y - p[i].y)});
  }
  normalise(runs);
  absorb_short_runs(runs, first_stub, last_stub);
  // Built aside, so that running out of memory leaves the wire as it was.
  WireRec* fresh = new_wire(wire->colour, "W");
  if (!fresh) return 0;
  for (const Run& r : runs) {
    if (!add_segment(fresh, run_direction(r), std::abs(r.len), 1)) {
      free_wire(fresh);
      return 0;
    }
  }
  clear_wire_segments(wire);
  wire->segments = fresh->segments;
  fresh->segments = nullptr;
  free_wire(fresh);
  return 1;
}

int rubber_active() { return rb.active ? 1 : 0; }

void rubber_begin(Element* element, int all, Area* workspace) {
  if (!rb.active) {
    rb = RubberState{};
    rb.active = true;
  }
  rb.ws = workspace ? workspace : element->parent;
  for (Area* a = element->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_terminal(a)) continue;
    auto* t = static_cast<Terminal*>(a);
    WireRec* w = t->wire;
    if (!w) continue;
    if (wire_is_selected(w)) {
      draw_wire(w, 1);
      for (Terminal* e : w->ends) e->flags &= ~E_SELECTED;
      draw_wire(w, 1);
    }
    Terminal* far = other_wire_end(w, t);
    Element* fe = far ? terminal_element(far) : nullptr;
    bool leads_out = fe && fe != element && (all || !(fe->flags & E_SELECTED));
    if (!leads_out) {
      if (std::find(rb.inner.begin(), rb.inner.end(), w) == rb.inner.end()) {
        draw_wire(w, 1);
        rb.inner.push_back(w);
      }
      continue;
    }
    bool already = false;
    for (const Band& b : rb.bands) already |= b.wire == w;
    if (already) continue;
    Band b{w, t, far, w->segments == nullptr, {}, true};
    wire_points(w, &b.pts);
    if (w->ends[0] != t) std::reverse(b.pts.begin(), b.pts.end());
    rb.bands.push_back(std::move(b));
  }
}

void rubber_step(int dx, int dy) {
  if (!rb.active) return;
  if (dx == 0 && dy == 0) {
    for (Band& b : rb.bands) b.drawn = true;
    return;
  }
  rb.off_x += dx;
  rb.off_y += dy;
  for (Band& b : rb.bands) {
    if (b.drawn) toggle(b);
    b.drawn = false;
    std::vector<POINT>& p = b.pts;
    if (p.size() < 2) continue;
    if (!b.straight) {
      auto horizontal_first = [&]() {
        if (p[0].y == p[1].y && p[0].x != p[1].x) return true;
        if (p[0].x == p[1].x && p[0].y != p[1].y) return false;
        return dir_horizontal(b.moving->side);
      };
      // A single run that the motion crosses gets a corner.
      if (p.size() == 2 && (horizontal_first() ? dy != 0 : dx != 0)) p.insert(p.begin() + 1, p[1]);
      // Keep the run out of the terminal at least its stub spacing long.
      int s = b.moving->side;
      if (p.size() >= 3 && dir_valid(s) && dir_between(p[0], p[1]) == s) {
        int along = dir_dx(s) * dx + dir_dy(s) * dy;
        int needed = terminal_stub_spacing(b.moving) + std::max(along, 0);
        int first = span(p[0], p[1]);
        if (first < needed) {
          int sh = needed - first;
          POINT m_old = p[2];
          p[1] = moved(p[1], s, sh);
          p[2] = moved(p[2], s, sh);
          if (p.size() == 3 || !aligned(p[2], p[3])) p.insert(p.begin() + 3, m_old);
        }
      }
      // The corner next to the moving end follows across the first run's axis.
      POINT n_old = p[1];
      if (horizontal_first()) p[1].y += dy;
      else p[1].x += dx;
      if (p.size() >= 3 && !aligned(p[1], p[2])) p.insert(p.begin() + 2, n_old);
    }
    p[0].x += dx;
    p[0].y += dy;
    toggle(b);
    b.drawn = true;
  }
}

void rubber_end() {
  if (!rb.active) return;
  for (Band& b : rb.bands) {
    if (b.drawn) toggle(b);
    WireRec* w = b.wire;
    if (!b.straight) {
      std::vector<POINT>& p = b.pts;
      clean_points(&p);
      leave_both_ends(p, b.moving, b.fixed);
      clean_points(&p);
      if (w->ends[0] != b.moving) std::reverse(p.begin(), p.end());
      if (p.size() >= 2)
        points_to_segments(p, w, terminal_stub_spacing(w->ends[0]),
                           terminal_stub_spacing(w->ends[1]));
      // What is drawn is the wire as it now stands, from end 0's point.
      POINT at = p.empty() ? POINT{0, 0} : p.front();
      std::vector<POINT> fin{at};
      for (auto* s = w->segments; s; s = static_cast<WireSegment*>(s->next)) {
        at = moved(at, s->direction, s->length);
        fin.push_back(at);
      }
      b.pts.swap(fin);
    }
    attach_wire(w, w->ends[0], w->ends[1]);
    toggle(b);
  }
  for (WireRec* w : rb.inner) draw_wire_in(rb.ws, w, rb.off_x, rb.off_y);
  rb = RubberState{};
}

void move_element_with_wires(Element* element, int dx, int dy, Area* workspace) {
  rubber_begin(element, 1, workspace);
  rubber_step(dx, dy);
  rubber_end();
  // Moved without drawing its wires: they are on the screen already.
  int32_t placed = element->flags & E_PLACED;
  element->flags &= ~E_PLACED;
  a_move_by(element, dx, dy);
  element->flags |= placed;
  update_element_bounds(element);
}

namespace {
constexpr int RUN_DRAG_MIN = 16;  // a run at a terminal longer than this may move
constexpr int RUN_DRAG_STUB = 5;  // what stays at the terminal when it does
}  // namespace

int shift_wire_run(WireRec* wire, const WireSegment* segment, int delta) {
  if (!wire->ends[0] || !wire->ends[1] || !wire->segments || delta == 0) return 0;
  std::vector<POINT> p;
  wire_points(wire, &p);
  size_t k = 0;
  const WireSegment* s = wire->segments;
  for (; s && s != segment; s = static_cast<const WireSegment*>(s->next)) k++;
  if (!s || s->length == 0) return 0;
  size_t last = p.size() - 2;
  int d = s->direction;
  if (k == 0 || k == last) {
    if (s->length <= RUN_DRAG_MIN) return 0;
    if (k == 0) {
      POINT c = moved(p[0], d, RUN_DRAG_STUB);
      p.insert(p.begin() + 1, {c, c});
      k = 2;
      last += 2;
    }
    if (k == last) {
      POINT c = moved(p[k + 1], dir_opposite(d), RUN_DRAG_STUB);
      p.insert(p.begin() + long(k) + 1, {c, c});
    }
  }
  int ox = dir_horizontal(d) ? 0 : delta, oy = dir_horizontal(d) ? delta : 0;
  p[k].x += ox;
  p[k].y += oy;
  p[k + 1].x += ox;
  p[k + 1].y += oy;
  clean_points(&p);
  draw_wire(wire, 1);
  int ok = points_to_segments(p, wire, terminal_stub_spacing(wire->ends[0]),
                              terminal_stub_spacing(wire->ends[1]));
  attach_wire(wire, wire->ends[0], wire->ends[1]);
  draw_wire(wire, 1);
  return ok;
}
