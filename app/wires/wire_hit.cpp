// Hit tests on wire paths.
#include "app/wires/wire_hit.h"

#include <algorithm>

#include "app/circuit/terminal.h"
#include "app/wires/wire.h"

namespace {

// Walks a wire's path from end 0's connection point, adding up segment lengths to get each corner,
// and tests the runs against a rectangle. Rectangles are half-open: the right and top limits lie
// outside. The first two tests clip a segment to the distances it spends inside, while the corner
// test looks at the joints alone. A wire without end 0 has no starting point and gives 0.
bool inside(const Rect* r, int x, int y) {
  return x >= r->x && x < r->x + r->w && y >= r->y && y < r->y + r->h;
}

// The part of a segment from (x, y) along d over n that lies in the rect:
// the distances from its start of the first and last points inside; false
// when none is.
bool overlap(int x, int y, int d, int n, const Rect* r, int* t0, int* t1) {
  int lo = 0, hi = n;
  auto clip = [&](int p, int v, int a, int b) {
    // The points p + v * t with a <= p + v * t < b.
    if (v == 0) return p >= a && p < b;
    // For v = -1 the larger coordinate is met first: p = 10 with a = 3, b = 6 gives from 5 to 7,
    // the points 5 down to 3.
    int from = v > 0 ? a - p : p - (b - 1);
    int to = v > 0 ? b - 1 - p : p - a;
    lo = std::max(lo, from);
    hi = std::min(hi, to);
    return true;
  };
  if (!clip(x, dir_dx(d), r->x, r->x + r->w) || !clip(y, dir_dy(d), r->y, r->y + r->h))
    return false;
  if (lo > hi) return false;
  *t0 = lo;
  *t1 = hi;
  return true;
}

}  // namespace

int find_segment_at(const WireRec* wire, const Rect* rect, WireSegment** previous,
                    WireSegment** segment, WireSegment** next) {
  if (!wire->ends[0]) return 0;
  int x, y;
  terminal_point(wire->ends[0], &x, &y);
  WireSegment* prev = nullptr;
  for (auto* s = wire->segments; s; prev = s, s = static_cast<WireSegment*>(s->next)) {
    int t0, t1;
    // A rect touching only the segment's last point (t0 equal to length) is left to the next
    // segment, which starts there.
    if (overlap(x, y, s->direction, s->length, rect, &t0, &t1) && t0 < s->length) {
      if (previous) *previous = prev;
      if (segment) *segment = s;
      if (next) *next = static_cast<WireSegment*>(s->next);
      return 1;
    }
    x += dir_dx(s->direction) * s->length;
    y += dir_dy(s->direction) * s->length;
  }
  return 0;
}

int wire_crossing(const WireRec* wire, const Rect* rect, int* in_sides, int* out_sides,
                  POINT* in_point, POINT* out_point) {
  *in_sides = *out_sides = 0;
  if (!wire->ends[0]) return 0;
  int x, y, count = 0;
  terminal_point(wire->ends[0], &x, &y);
  for (auto* s = wire->segments; s; s = static_cast<WireSegment*>(s->next)) {
    int d = s->direction, n = s->length, t0, t1;
    int ex = x + dir_dx(d) * n, ey = y + dir_dy(d) * n;
    // A run straight through counts twice, once in and once out. Later crossings overwrite the
    // points, so each holds the last one found, and stays unset when its side mask is 0.
    if (overlap(x, y, d, n, rect, &t0, &t1)) {
      if (!inside(rect, x, y)) {
        *in_sides |= dir_opposite(d);
        *in_point = POINT{x + dir_dx(d) * t0, y + dir_dy(d) * t0};
        count++;
      }
      if (!inside(rect, ex, ey)) {
        *out_sides |= d;
        *out_point = POINT{x + dir_dx(d) * t1, y + dir_dy(d) * t1};
        count++;
      }
    }
    x = ex;
    y = ey;
  }
  return count;
}

int wire_corner_in_rect(const WireRec* wire, const Rect* rect, POINT* corner, int* dir_in,
                        int* dir_out) {
  if (!wire->ends[0]) return 0;
  int x, y;
  terminal_point(wire->ends[0], &x, &y);
  for (auto* s = wire->segments; s; s = static_cast<WireSegment*>(s->next)) {
    x += dir_dx(s->direction) * s->length;
    y += dir_dy(s->direction) * s->length;
    auto* n = static_cast<WireSegment*>(s->next);
    // The last segment has no successor, so the path's end at end 1 is not a corner.
    if (n && n->direction != s->direction && inside(rect, x, y)) {
      *corner = POINT{x, y};
      *dir_in = s->direction;
      *dir_out = n->direction;
      return 1;
    }
  }
  return 0;
}
