/*
 * Does set arithmetic on pixel areas stored as sorted lists of disjoint rects. The public
 * operations go through the apply overloads, which turn the second operand into a rect list and
 * hand both lists to combine. That sweeps upward over the horizontal strips between neighbouring
 * band edges, lets combine_spans settle each strip from left to right, and joins equal strips
 * again, so the result is canonical and can serve as the next input. Allocation failures are
 * caught here and come back as NULL or 0. Apart from the static box of rgn_box, there is no shared
 * state.
 */
#include "gprim/draw/region.h"

#include <algorithm>
#include <new>
#include <vector>

#include "gprim/core/internal_error.h"

// A region is kept in canonical banded form: the rects are grouped in bands
// of equal y and h, bands sorted bottom to top and not overlapping; within a
// band rects are sorted left to right and neither overlap nor touch; two
// bands that touch vertically never have the same x spans (they are merged).
struct Region {
  // Holds no rect with w or h <= 0: constructors and operations drop them, and the sweeps rely on
  // that.
  std::vector<Rect> rects;
};

namespace {
// Covers rows y0 <= y < y1 and refers to its rects by index into the list it was made from, so
// that list must not change while the band is in use.
struct Band {
  int y0, y1;
  size_t first, last;  // rects[first, last)
};
}  // namespace

namespace {
struct Span {
  int x0, x1;
};
}  // namespace

enum RegionOp { OP_AND, OP_OR, OP_SUB, OP_XOR };

// Yields false for every op when the point is in neither operand, so gaps between rects never
// enter a result.
static bool keep(RegionOp op, bool in_a, bool in_b) {
  switch (op) {
    case OP_AND: return in_a && in_b;
    case OP_OR: return in_a || in_b;
    case OP_SUB: return in_a && !in_b;
    case OP_XOR: return in_a != in_b;
  }
  return false;
}

// Needs canonical input: rects of one band lie next to each other and share one height, so
// comparing y is enough and the first rect's h stands for the whole band.
static void bands_of(const std::vector<Rect>& rects, std::vector<Band>& out) {
  for (size_t i = 0; i < rects.size();) {
    size_t j = i;
    while (j < rects.size() && rects[j].y == rects[i].y) ++j;
    out.push_back(Band{rects[i].y, rects[i].y + rects[i].h, i, j});
    i = j;
  }
}

// Combines the spans of one band of a with one band of b (either may be
// absent) into out.
static void combine_spans(const Rect* a, size_t na, const Rect* b, size_t nb, RegionOp op,
                          std::vector<int>& xs, std::vector<Span>& out) {
  // xs is scratch space passed in so that its storage is reused from strip to strip.
  xs.clear();
  for (size_t i = 0; i < na; ++i) {
    xs.push_back(a[i].x);
    xs.push_back(a[i].x + a[i].w);
  }
  for (size_t i = 0; i < nb; ++i) {
    xs.push_back(b[i].x);
    xs.push_back(b[i].x + b[i].w);
  }
  // Between two neighbouring distinct edges nothing begins or ends, so testing the left one
  // decides the whole interval. For a = [0, 10) without b = [4, 6) the edges 0, 4, 6, 10 give the
  // spans [0, 4) and [6, 10).
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    int x0 = xs[k], x1 = xs[k + 1];
    while (ia < na && a[ia].x + a[ia].w <= x0) ++ia;
    while (ib < nb && b[ib].x + b[ib].w <= x0) ++ib;
    // The loops above skipped spans ending at or before x0; the one now current may still start
    // further right, which means x0 lies in a gap.
    bool in_a = ia < na && a[ia].x <= x0;
    bool in_b = ib < nb && b[ib].x <= x0;
    if (!keep(op, in_a, in_b)) continue;
    // Joins intervals that meet, as spans within a band may not touch: [0, 4) or [4, 8) becomes
    // [0, 8). It also requires out to be empty on entry.
    if (!out.empty() && out.back().x1 == x0) out.back().x1 = x1;
    else out.push_back(Span{x0, x1});
  }
}

// out = a op b in canonical form. May throw std::bad_alloc.
static void combine(const std::vector<Rect>& a, const std::vector<Rect>& b, RegionOp op,
                    std::vector<Rect>& out) {
  // out must be a different vector from a and b, since both are read while out is filled.
  std::vector<Band> ba, bb;
  bands_of(a, ba);
  bands_of(b, bb);
  std::vector<int> ys;
  ys.reserve(2 * (ba.size() + bb.size()));
  for (const Band& band : ba) {
    ys.push_back(band.y0);
    ys.push_back(band.y1);
  }
  for (const Band& band : bb) {
    ys.push_back(band.y0);
    ys.push_back(band.y1);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  std::vector<int> xs;
  std::vector<Span> spans;
  size_t ia = 0, ib = 0;
  size_t prev_first = 0, prev_count = 0;  // the last band written to out
  int prev_top = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    while (ia < ba.size() && ba[ia].y1 <= y0) ++ia;
    while (ib < bb.size() && bb[ib].y1 <= y0) ++ib;
    // Null when the strip lies in a vertical gap of that operand, which then counts as having no
    // spans there.
    const Band* pa = ia < ba.size() && ba[ia].y0 <= y0 ? &ba[ia] : nullptr;
    const Band* pb = ib < bb.size() && bb[ib].y0 <= y0 ? &bb[ib] : nullptr;
    spans.clear();
    combine_spans(pa ? &a[pa->first] : nullptr, pa ? pa->last - pa->first : 0,
                  pb ? &b[pb->first] : nullptr, pb ? pb->last - pb->first : 0, op, xs, spans);
    // prev_top stays behind here, so bands on either side of an empty strip are not merged across
    // it.
    if (spans.empty()) continue;
    // Merging needs the previous band to end exactly at y0 with identical spans. {0, 0, 10, 5} or
    // {0, 5, 10, 5} gives two equal strips, and the second only raises h to 10. The first strip
    // written never matches, because prev_count starts at 0.
    bool same = prev_count == spans.size() && prev_top == y0;
    for (size_t i = 0; same && i < spans.size(); ++i) {
      const Rect& r = out[prev_first + i];
      same = r.x == spans[i].x0 && r.x + r.w == spans[i].x1;
    }
    if (same) {
      for (size_t i = 0; i < prev_count; ++i) out[prev_first + i].h += y1 - y0;
    } else {
      prev_first = out.size();
      prev_count = spans.size();
      for (const Span& s : spans) out.push_back(Rect{s.x0, y0, s.x1 - s.x0, y1 - y0});
    }
    prev_top = y1;
  }
}

// line comes from the public function, so the error points at the entry that was called and not at
// a shared helper.
static void need(const void* p, int line) {
  if (!p) internal_error("", "region", line);
}

Region* rgn_empty() { return new (std::nothrow) Region; }

Region* rgn_from_rect(const Rect* r) {
  need(r, __LINE__);
  Region* rgn = new (std::nothrow) Region;
  if (!rgn) return nullptr;
  if (r->w > 0 && r->h > 0) {
    try {
      rgn->rects.push_back(*r);
    } catch (const std::bad_alloc&) {
      delete rgn;
      return nullptr;
    }
  }
  return rgn;
}

Region* rgn_copy(const Region* rgn) {
  need(rgn, __LINE__);
  Region* copy = new (std::nothrow) Region;
  if (!copy) return nullptr;
  try {
    copy->rects = rgn->rects;
  } catch (const std::bad_alloc&) {
    delete copy;
    return nullptr;
  }
  return copy;
}

void rgn_free(Region* rgn) { delete rgn; }

RECT* rgn_box(const Region* rgn) {
  need(rgn, __LINE__);
  static RECT box;
  box = RECT{0, 0, 0, 0};
  if (rgn->rects.empty()) return &box;
  int left = rgn->rects.front().x, right = left + rgn->rects.front().w;
  // Band order says nothing about the extreme x edges, so every rect is looked at; bottom and top
  // follow from the first and last rect alone.
  for (const Rect& r : rgn->rects) {
    left = std::min(left, int(r.x));
    right = std::max(right, int(r.x + r.w));
  }
  int bottom = rgn->rects.front().y;
  int top = rgn->rects.back().y + rgn->rects.back().h;
  // Negating y swaps the roles of the edges: the single rect {2, 3, 4, 5} gives left 2, top -8,
  // right 6, bottom -3.
  box = RECT{left, -top, right, -bottom};
  return &box;
}

// Shifting all rects alike keeps their order and gaps, so the form stays canonical without a
// rebuild.
void rgn_offset(Region* rgn, int dx, int dy) {
  need(rgn, __LINE__);
  for (Rect& r : rgn->rects) {
    r.x += dx;
    r.y += dy;
  }
}

static int apply(const Region* a, const std::vector<Rect>& b, RegionOp op, Region** result,
                 int line) {
  need(a, line);
  need(result, line);
  bool created = false;
  if (!*result) {
    *result = new (std::nothrow) Region;
    if (!*result) return 0;
    created = true;
  }
  try {
    // Building in a local and swapping at the end lets *result be a or b, and leaves it untouched
    // when combine throws.
    std::vector<Rect> out;
    combine(a->rects, b, op, out);
    (*result)->rects.swap(out);
  } catch (const std::bad_alloc&) {
    // A region supplied by the caller is kept; only one created in this call is deleted.
    if (created) {
      delete *result;
      *result = nullptr;
    }
    return 0;
  }
  return 1;
}

static int apply(const Region* a, const Region* b, RegionOp op, Region** result, int line) {
  need(b, line);
  return apply(a, b->rects, op, result, line);
}

static int apply(const Region* a, const Rect* r, RegionOp op, Region** result, int line) {
  need(r, line);
  try {
    std::vector<Rect> one;
    // An empty rect becomes an empty operand: intersecting with it gives nothing, while the other
    // three operations give a again.
    if (r->w > 0 && r->h > 0) one.push_back(*r);
    return apply(a, one, op, result, line);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int rgn_intersect(const Region* a, const Region* b, Region** result) {
  return apply(a, b, OP_AND, result, __LINE__);
}
int rgn_union(const Region* a, const Region* b, Region** result) {
  return apply(a, b, OP_OR, result, __LINE__);
}
int rgn_subtract(const Region* a, const Region* b, Region** result) {
  return apply(a, b, OP_SUB, result, __LINE__);
}
int rgn_xor(const Region* a, const Region* b, Region** result) {
  return apply(a, b, OP_XOR, result, __LINE__);
}

int rgn_intersect_rect(const Region* a, const Rect* r, Region** result) {
  return apply(a, r, OP_AND, result, __LINE__);
}
int rgn_union_rect(const Region* a, const Rect* r, Region** result) {
  return apply(a, r, OP_OR, result, __LINE__);
}
int rgn_subtract_rect(const Region* a, const Rect* r, Region** result) {
  return apply(a, r, OP_SUB, result, __LINE__);
}
int rgn_xor_rect(const Region* a, const Rect* r, Region** result) {
  return apply(a, r, OP_XOR, result, __LINE__);
}

int rgn_rect_in(const Region* rgn, const Rect* r) {
  need(rgn, __LINE__);
  need(r, __LINE__);
  // Needed because the strict test below would accept an empty rect inside p: with w = 0 at x = 5
  // and p spanning 0 to 10, both x comparisons hold.
  if (r->w <= 0 || r->h <= 0) return 0;
  for (const Rect& p : rgn->rects) {
    if (p.x < r->x + r->w && r->x < p.x + p.w && p.y < r->y + r->h && r->y < p.y + p.h) return 1;
  }
  return 0;
}

int rgn_is_empty(const Region* rgn) {
  need(rgn, __LINE__);
  return rgn->rects.empty();
}

// Points into the region's own storage, so the caller must not free it, nor read through it when
// *count is 0.
const Rect* rgn_rects(const Region* rgn, int* count) {
  need(rgn, __LINE__);
  need(count, __LINE__);
  *count = int(rgn->rects.size());
  return rgn->rects.data();
}
