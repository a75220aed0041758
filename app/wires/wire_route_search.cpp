// The router's search on a snapshot of the workspace: a depth-limited search
// that tries the directions toward the target first, runs legs as far as the
// obstacles let it, slides turning points past what blocks them, and gives
// up when the node or time budget is spent (then a retry without obstacles).
#include <algorithm>
#include <cstdlib>

#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "gprim/core/memory.h"
#include "platform/kernel_misc.h"

namespace {

// Finds an orthogonal path by recursion: search picks directions, step probes one and tries legs
// along it, and turn and leg call search again from the new point with less depth. Segments are
// put in front of the list as the recursion returns, so the path is built from the target back to
// the start. route_search_path drives this with both orderings of the ends and tidies the result.
// The clock and the relaxed flag are shared by the whole file, so one search must finish before
// another begins.
int32_t default_clock() { return int32_t(GetTickCount() / 10); }

RouteClock clock_fn = default_clock;
// Set only around the retry: no obstacle is considered while it is set.
bool relaxed = false;

// The extents taken when nothing but the workspace edge blocked a turn, and
// after a turn that fitted but led nowhere.
constexpr int DEFAULT_EXTENT = 24;
constexpr int LEG_FIRST_STEP = 6;
constexpr int LEG_STEP = 24;

// nodes, start_time and cut_short begin afresh for each attempt, while failed stays set, since a
// list that ran out of memory cannot be trusted to be complete.
struct Router {
  const RouteSpace* space;
  WireRec* wire;
  int target_side;
  int nodes;
  int32_t start_time;
  bool failed;  // memory ran out while building the path
  bool cut_short;  // the budget ran out
};

// run is the signed distance along the probed direction to the target's coordinate; free is how
// far the ray gets before something stops it.
struct Probe {
  int run, free;
  bool reachable;
  bool blocked;  // an obstacle (not the workspace edge) set free
  int ca, cc;  // its extents toward the clockwise and counter-clockwise side
};

int toward(int px, int py, int tx, int ty) {
  return (tx > px ? 1 : tx < px ? 4 : 0) | (ty > py ? 2 : ty < py ? 8 : 0);
}

bool prepend(Router& r, int d, int n) {
  if (add_segment(r.wire, d, n, 0)) return true;
  r.failed = true;
  return false;
}

// The strict comparison keeps the nearest hit, and on a tie the earlier one; a miss (-1) is
// ignored. Extents always belong to the obstacle that set free.
void take_hit(Probe& p, int dist, int a, int b) {
  if (dist >= 0 && dist < p.free) {
    p.free = dist;
    p.ca = a;
    p.cc = b;
    p.blocked = true;
  }
}

Probe probe(const Router& r, int px, int py, int tx, int ty, int d) {
  Probe p{};
  // Only one of the two terms is nonzero. Heading 4 from px = 50 to tx = 20 gives -1 * -30 = 30; a
  // target behind gives a negative run.
  p.run = dir_dx(d) * (tx - px) + dir_dy(d) * (ty - py);
  const RouteSpace* s = r.space;
  p.free = d == 1 ? s->width - px : d == 2 ? s->height - py : d == 4 ? px : py;
  if (!relaxed) {
    bool horizontal = dir_horizontal(d);
    int across = horizontal ? py : px;
    for (int i = 0; i < s->count; i++) {
      const RouteObstacle& o = s->obstacles[i];
      Rect coarse = o.bounds;
      coarse.x -= ROUTE_COARSE_MARGIN;
      coarse.y -= ROUTE_COARSE_MARGIN;
      coarse.w += 2 * ROUTE_COARSE_MARGIN;
      coarse.h += 2 * ROUTE_COARSE_MARGIN;
      int a, b;
      int dist = ray_hit(px, py, d, &coarse, &a, &b);
      // An element whose grown bounds are missed, or lie beyond the nearest hit so far, is skipped
      // together with its wire runs.
      if (dist < 0 || dist > p.free) continue;
      dist = ray_hit(px, py, d, &o.fine, &a, &b);
      take_hit(p, dist, a, b);
      for (int k = 0; k < o.run_count; k++) {
        int idx = o.first_run + k;
        if (idx < 0 || idx >= s->run_count) break;
        const RouteWireRun& w = s->runs[idx];
        // Only runs along the ray block it; crossing wires do not.
        if ((w.horizontal != 0) != horizontal || std::abs(w.line - across) > 1) continue;
        dist = ray_hit(px, py, d, &w.rect, &a, &b);
        take_hit(p, dist, a, b);
      }
    }
  }
  // The target must lie straight ahead: run > 0 along one axis and equal coordinates on the other.
  p.reachable = p.run > 0 && p.free >= p.run && (px == tx || py == ty);
  return p;
}

bool search(Router& r, int px, int py, int tx, int ty, int depth, int allowed);

bool leg(Router& r, int px, int py, int tx, int ty, int d, int n, int depth, int allowed) {
  int qx = px + n * dir_dx(d), qy = py + n * dir_dy(d);
  // The segment is added only after the rest of the path has succeeded, so a dead end adds nothing
  // for this leg.
  if (!search(r, qx, qy, tx, ty, depth, allowed)) return false;
  return prepend(r, d, n);
}

// A leg along d followed by a turn toward the target; the turning point
// slides past whatever blocks the turn, first one way, then the other.
bool turn(Router& r, int px, int py, int tx, int ty, int d, int perp, int free, int first,
          int depth) {
  int g = perp & toward(px, py, tx, ty);
  if (!g) return false;
  // s turns a slide toward one side of g into a change of n. With d = 1 and g = 8, the
  // counter-clockwise side of g is 1, so dirn = 1 lengthens the leg; with g = 2 it shortens it.
  int s = g == dir_cw(d) ? 1 : -1;
  int n = first, dirn = 0, best = 0, best_free = 0;
  bool flipped = false;
  int ca = DEFAULT_EXTENT, cc = DEFAULT_EXTENT;
  bool candidate = true;
  for (;;) {
    if (candidate) {
      int qx = px + n * dir_dx(d), qy = py + n * dir_dy(d);
      Probe p = probe(r, qx, qy, tx, ty, g);
      ca = p.blocked ? p.ca : DEFAULT_EXTENT;
      cc = p.blocked ? p.cc : DEFAULT_EXTENT;
      if (p.free >= p.run) {
        if (leg(r, px, py, tx, ty, d, n, depth, g)) return true;
        if (depth == 0 || r.failed || r.cut_short) return false;
        ca = cc = DEFAULT_EXTENT;
      } else if (p.free > best_free) {
        best_free = p.free;
        best = n;
      }
      // The first slide goes to the side where the obstacle ends sooner.
      if (dirn == 0) dirn = ca < cc ? -1 : 1;
    }
    int u = dirn == 1 ? cc : ca;
    // One unit more than the extent lands just past the obstacle: with an extent of 5 the turning
    // point moves 6.
    n += dirn * (u + 1) * s;
    if (n > 0 && n <= free) {
      candidate = true;
      continue;
    }
    // Both ways are exhausted, so the last resort is the turning point with the longest free run,
    // even though it stops short of the target's coordinate.
    if (flipped) return best != 0 && leg(r, px, py, tx, ty, d, best, depth, g);
    flipped = true;
    if (r.failed || r.cut_short) return false;
    dirn = -dirn;
    n = first;
    // The first position has been probed already, so this round only steps away from it.
    candidate = false;
  }
}

bool step(Router& r, int px, int py, int tx, int ty, int d, int depth) {
  if (r.cut_short) return false;
  Probe p = probe(r, px, py, tx, ty, d);
  // The stub into the terminal goes in first because the list grows from its front. It runs
  // against the target's side: a terminal on side 1 is entered in direction 4.
  if (p.reachable)
    return prepend(r, dir_opposite(r.target_side), ROUTE_STUB) && prepend(r, d, p.run);
  if (depth == 0) return false;
  int run = std::max(p.run, 0);
  int free = p.free;
  int rest = depth - 1;
  // With little depth left, a leg is worth trying only when it can reach the target's coordinate
  // unhindered; otherwise more than one further level is needed for a detour.
  if (!((run > 0 && free >= run) || rest > 1)) return false;
  int perp = dir_horizontal(d) ? (2 | 8) : (1 | 4);
  if (run >= free) {
    if (free <= ROUTE_TURN_ROOM) return false;
    // The leg now ends on the obstacle's first line. When that is an element, the turn's probe
    // there gives distance 0 and turn slides back off it.
    run = free;
  }
  if (turn(r, px, py, tx, ty, d, perp, free, run, rest)) return true;
  if (r.failed || r.cut_short || depth == 1) return false;
  bool shorter_ran_out = true;
  // Shorter legs come first, then longer ones: a run of 60 tries 54, 30 and 6, then 66, 90 and so
  // on up to free.
  for (int n = run - LEG_FIRST_STEP; n > 0; n -= LEG_STEP) {
    if (leg(r, px, py, tx, ty, d, n, rest, perp)) return true;
    if (r.failed || r.cut_short) {
      shorter_ran_out = false;
      break;
    }
  }
  if (!shorter_ran_out) return false;
  for (int n = run + LEG_FIRST_STEP; n <= free; n += LEG_STEP) {
    if (leg(r, px, py, tx, ty, d, n, rest, perp)) return true;
    if (r.failed || r.cut_short) return false;
  }
  return false;
}

bool search(Router& r, int px, int py, int tx, int ty, int depth, int allowed) {
  int tw = toward(px, py, tx, ty);
  r.nodes++;
  if (r.nodes > ROUTE_MAX_NODES || clock_fn() - r.start_time >= ROUTE_MAX_TIME) {
    r.cut_short = true;
    return false;
  }
  static constexpr int dirs[4] = {1, 2, 4, 8};
  // The first pass takes the directions toward the target, the second the remaining allowed ones.
  // A spent budget needs no test in the loop, since step then returns false at once.
  for (int pass = 0; pass < 2; pass++) {
    for (int d : dirs) {
      if (!(allowed & d)) continue;
      if (((tw & d) != 0) != (pass == 0)) continue;
      if (step(r, px, py, tx, ty, d, depth)) return true;
      if (r.failed) return false;
    }
  }
  return false;
}

void unlink_after(WireSegment* s) {
  auto* n = static_cast<WireSegment*>(s->next);
  s->next = n->next;
  mem_free(n);
}

// Drops runs of length 0 and merges neighbours along one axis, so that the
// list stays a chain of turning runs (and reads back as written).
void tidy_segments(WireRec* wire) {
  // Merging opposite runs of equal length leaves a run of 0, which can be dropped only from the
  // head or through its predecessor, so passes repeat until nothing changes.
  bool changed = true;
  while (changed) {
    changed = false;
    while (wire->segments && wire->segments->length == 0) {
      auto* s = wire->segments;
      wire->segments = static_cast<WireSegment*>(s->next);
      mem_free(s);
      changed = true;
    }
    for (WireSegment* s = wire->segments; s && s->next;) {
      auto* n = static_cast<WireSegment*>(s->next);
      if (n->length == 0) {
        unlink_after(s);
        changed = true;
      } else if (n->direction == s->direction) {
        s->length += n->length;
        unlink_after(s);
        changed = true;
      } else if (n->direction == dir_opposite(s->direction)) {
        if (s->length >= n->length) {
          s->length -= n->length;
        } else {
          s->length = n->length - s->length;
          s->direction = n->direction;
        }
        unlink_after(s);
        changed = true;
      } else {
        s = n;
      }
    }
  }
}

}  // namespace

RouteClock route_set_clock(RouteClock clock) {
  RouteClock old = clock_fn;
  clock_fn = clock ? clock : default_clock;
  // The default is reported as NULL, so handing the returned value back restores whichever clock
  // was in force.
  return old == default_clock ? nullptr : old;
}

// The rect's last points are inclusive. For x 10..19, y 0..9 and a ray from (4, 3) in direction 1
// the distance is 6, with extents 3 clockwise and 6 counter-clockwise. Extents are written before
// the miss tests and mean nothing with -1.
int ray_hit(int px, int py, int d, const Rect* r, int* cw_extent, int* ccw_extent) {
  int x0 = r->x, x1 = r->x + r->w - 1, y0 = r->y, y1 = r->y + r->h - 1;
  int a = 0, b = 0;  // clockwise side first
  switch (d) {
    case 1:
      a = py - y0;
      b = y1 - py;
      break;
    case 2:
      a = x1 - px;
      b = px - x0;
      break;
    case 4:
      a = y1 - py;
      b = py - y0;
      break;
    case 8:
      a = px - x0;
      b = x1 - px;
      break;
    default: return -1;
  }
  *cw_extent = a;
  *ccw_extent = b;
  if (px >= x0 && px <= x1 && py >= y0 && py <= y1) return 0;
  if (dir_horizontal(d)) {
    if (py < y0 || py > y1) return -1;
    if (d == 1) return x0 > px ? x0 - px : -1;
    return px > x1 ? px - x1 : -1;
  }
  if (px < x0 || px > x1) return -1;
  if (d == 2) return y0 > py ? y0 - py : -1;
  return py > y1 ? py - y1 : -1;
}

Rect route_fine_rect(const Rect* rect, int sx, int sy) {
  return Rect{rect->x + sx - ROUTE_FINE_MARGIN, rect->y + sy - ROUTE_FINE_MARGIN,
              rect->w - 2 * sx + 2 * ROUTE_FINE_MARGIN, rect->h - 2 * sy + 2 * ROUTE_FINE_MARGIN};
}

// The extra unit of length covers both end points: length 10 from x = 30 in direction 4 gives x =
// 20, width 11.
RouteWireRun route_wire_run(int x, int y, int direction, int32_t length) {
  RouteWireRun w{};
  if (dir_horizontal(direction)) {
    int x0 = std::min(x, x + dir_dx(direction) * length);
    w.rect = Rect{x0, y - 2, length + 1, 5};
    w.horizontal = 1;
    w.line = y;
  } else {
    int y0 = std::min(y, y + dir_dy(direction) * length);
    w.rect = Rect{x - 2, y0, 5, length + 1};
    w.horizontal = 0;
    w.line = x;
  }
  return w;
}

// Slides a window of four runs along the path and folds the middle two into the outer ones,
// keeping the net movement. For example +x 30, +y 10, -x 5, +y 20 becomes +x 25, +y 30. Outer runs
// may shrink to 0, which tidy_segments then removes.
void remove_jogs(WireRec* wire) {
  WireSegment* s0 = wire->segments;
  while (s0) {
    auto* s1 = static_cast<WireSegment*>(s0->next);
    auto* s2 = s1 ? static_cast<WireSegment*>(s1->next) : nullptr;
    auto* s3 = s2 ? static_cast<WireSegment*>(s2->next) : nullptr;
    if (!s3) break;
    bool o02 = s0->direction == dir_opposite(s2->direction);
    bool o13 = s1->direction == dir_opposite(s3->direction);
    bool rewrite = false;
    if (o02 && o13) {
      if (s3->length >= s1->length && s0->length >= s2->length) {
        s0->length -= s2->length;
        s3->length -= s1->length;
        rewrite = true;
      }
    } else if (o02) {
      if (s1->direction == s3->direction && s2->length < s0->length &&
          s1->length <= ROUTE_JOG_MAX) {
        s0->length -= s2->length;
        s3->length += s1->length;
        rewrite = true;
      }
    } else if (o13) {
      if (s0->direction == s2->direction && s1->length < s3->length &&
          s2->length <= ROUTE_JOG_MAX) {
        s0->length += s2->length;
        s3->length -= s1->length;
        rewrite = true;
      }
    }
    if (rewrite) {
      s0->next = s3;
      mem_free(s1);
      mem_free(s2);
      s0 = s3;
    } else {
      s0 = s1;
    }
  }
  tidy_segments(wire);
}

void route_search_path(const RouteSpace* space, const RouteEnd* a, const RouteEnd* b, WireRec* wire,
                       RouteResult* result) {
  RouteEnd start = *a, target = *b;
  // Ordering by element origin makes the search start from the same end whichever way round the
  // caller names them, unless both origins are equal.
  bool a_first =
      b->origin_x > a->origin_x || (b->origin_x == a->origin_x && b->origin_y >= a->origin_y);
  if (!a_first) std::swap(start, target);
  Router r{space, wire, 0, 0, 0, false, false};
  bool found = false;
  for (int attempt = 0; attempt < 2; attempt++) {
    r.target_side = target.side;
    int sx = start.x + ROUTE_STUB * dir_dx(start.side);
    int sy = start.y + ROUTE_STUB * dir_dy(start.side);
    int tx = target.x + ROUTE_STUB * dir_dx(target.side);
    int ty = target.y + ROUTE_STUB * dir_dy(target.side);
    r.nodes = 0;
    r.start_time = clock_fn();
    r.cut_short = false;
    // Depth 2 finds simple paths cheaply before depth 7 is tried; both draw on the same node and
    // time budget.
    for (int depth : {2, 7}) {
      if (r.failed) break;
      if (search(r, sx, sy, tx, ty, depth, start.side)) {
        if (prepend(r, start.side, ROUTE_STUB)) found = true;
        break;
      }
    }
    if (found) break;
    if (attempt == 0) {
      if (r.failed || r.cut_short) break;
      std::swap(start, target);
    }
  }
  if ((r.failed || r.cut_short) && !relaxed) {
    clear_wire_segments(wire);
    // The flag also stops the nested call from retrying again. That call fills in result itself,
    // hence the return.
    relaxed = true;
    route_search_path(space, &start, &target, wire, result);
    relaxed = false;
    return;
  }
  if (found) remove_jogs(wire);
  else clear_wire_segments(wire);
  result->found = found ? 1 : 0;
  result->start = start;
  result->target = target;
  result->relaxed = relaxed ? 1 : 0;
}
