// Regions as y-x banded rectangle lists, and their boolean algebra.
#include "platform/gdi_region.h"
#include "platform/gdi_internal.h"
#include <algorithm>
#include <cstring>

namespace {

// Keeps pixel sets as lists of rectangles in bands and does boolean algebra on them, with the
// region handle functions on top. rl_combine cuts the plane into horizontal slabs at the top and
// bottom edges of both operands; in each slab band_at fetches the x intervals, combine_intervals
// applies the mode and emit_band appends the result, joining it to the band above when they match.
// The searches, bounds and comparison further down rely on this sorted, joined form, so code that
// changes a list must keep it.
typedef std::vector<std::pair<int, int>> Intervals;  // sorted, disjoint [x0, x1)

// The intervals of the band of `r` that covers row y (bands are contiguous
// runs of rects with equal top and bottom). `pos` walks forward.
void band_at(const RectList& r, size_t& pos, int y, Intervals& out) {
  out.clear();
  while (pos < r.size() && r[pos].bottom <= y) pos++;
  size_t i = pos;
  if (i < r.size() && r[i].top <= y) {
    LONG top = r[i].top;
    for (; i < r.size() && r[i].top == top; i++) out.emplace_back(r[i].left, r[i].right);
  }
}

// Between two neighbouring edges neither operand changes, so testing x0 settles the whole piece.
// For [0, 10) minus [4, 6) the edges are 0, 4, 6, 10, and the pieces [0, 4) and [6, 10) remain.
void combine_intervals(const Intervals& a, const Intervals& b, int mode, Intervals& out) {
  out.clear();
  // Sweep over all edges; inside-ness of each operand toggles at its edges.
  std::vector<int> xs;
  xs.reserve((a.size() + b.size()) * 2);
  for (auto& p : a) {
    xs.push_back(p.first);
    xs.push_back(p.second);
  }
  for (auto& p : b) {
    xs.push_back(p.first);
    xs.push_back(p.second);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < xs.size(); k++) {
    int x0 = xs[k], x1 = xs[k + 1];
    while (ia < a.size() && a[ia].second <= x0) ia++;
    while (ib < b.size() && b[ib].second <= x0) ib++;
    bool in_a = ia < a.size() && a[ia].first <= x0;
    bool in_b = ib < b.size() && b[ib].first <= x0;
    bool in = false;
    switch (mode) {
      case RGN_AND: in = in_a && in_b; break;
      case RGN_OR: in = in_a || in_b; break;
      case RGN_XOR: in = in_a != in_b; break;
      case RGN_DIFF: in = in_a && !in_b; break;
      default: in = in_a; break;
    }
    if (!in) continue;
    // Neighbouring pieces that both belong to the result are joined, so an edge of one operand
    // inside the other leaves no seam.
    if (!out.empty() && out.back().second == x0) out.back().second = x1;
    else out.emplace_back(x0, x1);
  }
}

// Appends a band, merging it with the previous band when that one ends
// where this begins and has the same intervals.
void emit_band(RectList& out, size_t& last_band_start, int y0, int y1, const Intervals& iv) {
  if (iv.empty()) return;
  if (last_band_start < out.size() && out[last_band_start].bottom == y0 &&
      out.size() - last_band_start == iv.size()) {
    bool same = true;
    for (size_t k = 0; k < iv.size(); k++)
      if (out[last_band_start + k].left != iv[k].first ||
          out[last_band_start + k].right != iv[k].second) {
        same = false;
        break;
      }
    if (same) {
      for (size_t k = last_band_start; k < out.size(); k++) out[k].bottom = y1;
      return;
    }
  }
  last_band_start = out.size();
  for (auto& p : iv) out.push_back(RECT{p.first, y0, p.second, y1});
}

int region_kind(const RectList& r) {
  return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

RECT rect_intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (rect_is_empty(r)) return RECT{0, 0, 0, 0};
  return r;
}

RECT rect_normalise(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
}

// An empty rect becomes an empty list; no stored list should hold a rect without pixels.
RectList rl_from_rect(const RECT& r) {
  RectList out;
  if (!rect_is_empty(r)) out.push_back(r);
  return out;
}

// Both operands must already be banded; the result is too. Example: {0, 0, 10, 10} OR {0, 5, 10,
// 20} gives slabs at 0, 5, 10 and 20, all with the interval [0, 10), and emit_band joins them into
// {0, 0, 10, 20}.
RectList rl_combine(const RectList& a, const RectList& b, int mode) {
  if (mode == RGN_COPY) return a;
  // Fast paths that keep the common cases (clip to a rect) cheap.
  if (mode == RGN_AND && (a.empty() || b.empty())) return {};
  if ((mode == RGN_OR || mode == RGN_XOR) && b.empty()) return a;
  if ((mode == RGN_OR || mode == RGN_XOR) && a.empty()) return b;
  if (mode == RGN_DIFF && (a.empty() || b.empty())) return a;
  std::vector<int> ys;
  ys.reserve((a.size() + b.size()) * 2);
  for (auto& r : a) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  for (auto& r : b) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RectList out;
  // SIZE_MAX stands for no band yet: it fails the size check in emit_band, so the first band is
  // appended without looking at an earlier one.
  size_t pa = 0, pb = 0, last = SIZE_MAX;
  Intervals ia, ib, io;
  for (size_t k = 0; k + 1 < ys.size(); k++) {
    int y0 = ys[k], y1 = ys[k + 1];
    // Every top and bottom edge is in ys, so what holds at row y0 holds for the whole slab down to
    // y1.
    band_at(a, pa, y0, ia);
    band_at(b, pb, y0, ib);
    combine_intervals(ia, ib, mode, io);
    emit_band(out, last, y0, y1, io);
  }
  return out;
}

// Each rect is merged in with a full union, which is what allows any order and overlaps; the cost
// grows with the list for every rect added.
RectList rl_from_rects(const RECT* rects, int count) {
  RectList out;
  for (int i = 0; i < count; i++) {
    RECT r = rect_normalise(rects[i]);
    if (rect_is_empty(r)) continue;
    out = rl_combine(out, RectList{r}, RGN_OR);
  }
  return out;
}

// Edges are held within -0x3FFFFFFF to 0x3FFFFFFF, with the sum made in 64 bits before the
// comparison.
void rl_offset(RectList& r, int dx, int dy) {
  // Saturating, so that a wild offset cannot overflow; bands keep their order.
  auto add = [](LONG v, int d) {
    long long s = (long long)v + d;
    return LONG(s < -0x3FFFFFFFLL ? -0x3FFFFFFFLL : s > 0x3FFFFFFFLL ? 0x3FFFFFFFLL : s);
  };
  for (RECT& x : r) {
    x.left = add(x.left, dx);
    x.right = add(x.right, dx);
    x.top = add(x.top, dy);
    x.bottom = add(x.bottom, dy);
  }
  // Saturation can flatten rects; drop the empty ones.
  r.erase(std::remove_if(r.begin(), r.end(), [](const RECT& x) { return rect_is_empty(x); }),
          r.end());
}

// Bands run downwards, so the first rect has the top and the last one the bottom; left and right
// can come from any band and need the full scan.
RECT rl_bounds(const RectList& r) {
  if (r.empty()) return RECT{0, 0, 0, 0};
  RECT b = r.front();
  for (const RECT& x : r) {
    b.left = std::min(b.left, x.left);
    b.right = std::max(b.right, x.right);
  }
  b.bottom = r.back().bottom;
  return b;
}

bool rl_contains(const RectList& r, int x, int y) {
  // Bands are sorted by top; find the first rect whose bottom is below y.
  auto it =
      std::lower_bound(r.begin(), r.end(), y, [](const RECT& a, int yy) { return a.bottom <= yy; });
  for (; it != r.end() && it->top <= y; ++it)
    if (y < it->bottom && x >= it->left && x < it->right) return true;
  return false;
}

// --- Handles ---------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* g = new GdiRegion;
  g->rects = rl_from_rect(rect_normalise(RECT{left, top, right, bottom}));
  gdi_register(g);
  return g;
}

HRGN CreateRectRgnIndirect(const RECT* r) {
  if (!r) return nullptr;
  return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

// A count of 0 is allowed, even with a NULL array, and creates an empty region.
HRGN gdi_create_region_from_rects(const RECT* rects, int count) {
  if (count < 0 || (count > 0 && !rects)) return nullptr;
  auto* g = new GdiRegion;
  g->rects = rl_from_rects(rects, count);
  gdi_register(g);
  return g;
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  GdiRegion* g = gdi_region(rgn);
  if (!g) return FALSE;
  g->rects = rl_from_rect(rect_normalise(RECT{left, top, right, bottom}));
  return TRUE;
}

// The destination must be an existing region, as its contents are replaced. A copy never looks at
// b, so b may be NULL then. On ERROR the destination keeps its old contents.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  GdiRegion* d = gdi_region(dest);
  GdiRegion* ra = gdi_region(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->rects = ra->rects;
    return region_kind(d->rects);
  }
  GdiRegion* rb = gdi_region(b);
  if (!rb) return ERROR;
  // Built in a separate list and swapped in afterwards, since dest may be one of the operands
  // still being read.
  RectList r = rl_combine(ra->rects, rb->rects, mode);
  d->rects.swap(r);
  return region_kind(d->rects);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  GdiRegion* g = gdi_region(rgn);
  if (!g) return ERROR;
  rl_offset(g->rects, dx, dy);
  return region_kind(g->rects);
}

int GetRgnBox(HRGN rgn, RECT* box) {
  GdiRegion* g = gdi_region(rgn);
  if (!g || !box) return ERROR;
  *box = rl_bounds(g->rects);
  return region_kind(g->rects);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  GdiRegion* g = gdi_region(rgn);
  return g && rl_contains(g->rects, x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* r) {
  GdiRegion* g = gdi_region(rgn);
  if (!g || !r) return FALSE;
  RECT n = rect_normalise(*r);
  if (rect_is_empty(n)) return FALSE;
  for (const RECT& x : g->rects) {
    // Tops never decrease along the list, so no later rect can reach n either.
    if (x.top >= n.bottom) break;
    if (!rect_is_empty(rect_intersect(x, n))) return TRUE;
  }
  return FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  GdiRegion* ra = gdi_region(a);
  GdiRegion* rb = gdi_region(b);
  if (!ra || !rb) return FALSE;
  // Banded, coalesced lists are canonical: equal sets have equal lists.
  if (ra->rects.size() != rb->rects.size()) return FALSE;
  for (size_t i = 0; i < ra->rects.size(); i++) {
    const RECT &x = ra->rects[i], &y = rb->rects[i];
    if (x.left != y.left || x.top != y.top || x.right != y.right || x.bottom != y.bottom)
      return FALSE;
  }
  return TRUE;
}

// A NULL buffer or a size of 0 is a query for the byte count. Callers ask first, allocate, and
// call again; the region must not grow in between or the second call returns 0.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data) {
  GdiRegion* g = gdi_region(rgn);
  if (!g) return 0;
  DWORD need = DWORD(sizeof(RGNDATAHEADER) + g->rects.size() * sizeof(RECT));
  if (!data || size == 0) return need;
  if (size < need) return 0;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = DWORD(g->rects.size());
  data->rdh.nRgnSize = DWORD(g->rects.size() * sizeof(RECT));
  data->rdh.rcBound = rl_bounds(g->rects);
  if (!g->rects.empty())
    std::memcpy(reinterpret_cast<char*>(data) + sizeof(RGNDATAHEADER), g->rects.data(),
                g->rects.size() * sizeof(RECT));
  return need;
}

int gdi_region_rect_count(HRGN rgn) {
  GdiRegion* g = gdi_region(rgn);
  return g ? int(g->rects.size()) : 0;
}

// NULL means either a bad handle or an empty region, matching a count of 0 from
// gdi_region_rect_count. The pointer goes straight into the region's own storage.
const RECT* gdi_region_rects(HRGN rgn) {
  GdiRegion* g = gdi_region(rgn);
  return g && !g->rects.empty() ? g->rects.data() : nullptr;
}
