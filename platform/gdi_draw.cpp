// Lines, polygons, rectangles, ellipses, arcs, fills and pixels. Every
// primitive becomes a set of spans in which each pixel appears once, so that
// exclusive-or drawing inverts each pixel exactly once.
#include "platform/gdi_draw.h"
#include "platform/gdi_internal.h"
#include "platform/gdi_printer_hooks.h"
#include "platform/gdi_objects.h"
#include <algorithm>
#include <cmath>

namespace {

// Pen dash patterns (on, off, on, off...) in pixels.
const std::vector<int>& dash_pattern(int style) {
  // These are static, so PenPixels can keep a pointer to the result. Any other style, solid
  // included, gets the empty list, which plot reads as always on.
  static const std::vector<int> none, dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6},
      dashdotdot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashdot;
    case PS_DASHDOTDOT: return dashdotdot;
    default: return none;
  }
}

// Gathers the pixels of one outline without painting them. Spans may repeat or overlap here;
// stroke or the caller normalises them before use. One object serves a whole outline, so crossings
// merge and the dash pattern runs on through the corners.
struct PenPixels {
  std::vector<Span> on, off;  // off: dash gaps (painted only when opaque)
  int width = 1;
  const std::vector<int>* dashes = nullptr;
  long step = 0;
  // The defaults stay near half the int range, so that line can widen them by the pen width and
  // its far margin without overflow.
  RECT lim{-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF};  // rows and columns that can show

  void plot(int x, int y) {
    bool is_on = true;
    if (dashes && !dashes->empty()) {
      long total = 0;
      for (int v : *dashes) total += v;
      // Finds the pattern entry holding this step; even entries are dashes and odd ones gaps. For
      // {9, 6, 3, 6} the total is 24, so step 40 gives pos 16, which drops to 7 and then 1, inside
      // entry 2: a dash pixel.
      long pos = step % total;
      for (size_t i = 0; i < dashes->size(); i++) {
        if (pos < (*dashes)[i]) {
          is_on = (i % 2) == 0;
          break;
        }
        pos -= (*dashes)[i];
      }
    }
    step++;
    std::vector<Span>& out = is_on ? on : off;
    if (width <= 1) {
      out.push_back(Span{y, x, x + 1});
      return;
    }
    // A wide pen stamps a square around the point. Division truncates towards zero, so width 3
    // covers -1 to 1 and width 4 covers -1 to 2, the extra pixel going right and down. Rectangle
    // widens its outer edge by the same amounts.
    int lo = -(width - 1) / 2;
    for (int dy = 0; dy < width; dy++) out.push_back(Span{y + lo + dy, x + lo, x + lo + width});
  }

  // Bresenham from (x0, y0) towards (x1, y1), the last point left out.
  // Segments reaching far beyond what can show are cut to it first, so
  // that wild coordinates cost no time; near ones keep their exact pixels.
  void line(int x0, int y0, int x1, int y1) {
    const int far = 4096;
    // Widened by the pen width, because a line running just outside the limit can still reach into
    // it with its stamp.
    RECT box{lim.left - width - 2, lim.top - width - 2, lim.right + width + 2,
             lim.bottom + width + 2};
    if (std::max(x0, x1) < box.left || std::min(x0, x1) >= box.right ||
        std::max(y0, y1) < box.top || std::min(y0, y1) >= box.bottom)
      return;
    // Only ends more than 4096 pixels beyond the box cause a cut. The cut ends are rounded, which
    // can shift the steps of the line, so nearer lines are walked whole.
    auto outside_far = [&](int x, int y) {
      return x < box.left - far || x >= box.right + far || y < box.top - far ||
             y >= box.bottom + far;
    };
    if (outside_far(x0, y0) || outside_far(x1, y1)) {
      // Liang-Barsky against the box.
      double t0 = 0, t1 = 1, dx = double(x1) - x0, dy = double(y1) - y0;
      // Narrows t0..t1 for one side of the box: p is the movement across that side and q the room
      // up to it. Negative p enters and raises t0, positive p leaves and lowers t1; with p zero
      // the line is parallel and must already be inside. From x -10000 to 10000 with the left side
      // at -10, r is -9990 / -20000 = 0.4995, which is x = -10.
      auto clipt = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) {
          if (r > t1) return false;
          if (r > t0) t0 = r;
        } else {
          if (r < t0) return false;
          if (r < t1) t1 = r;
        }
        return true;
      };
      if (!clipt(-dx, x0 - double(box.left)) || !clipt(dx, double(box.right) - x0) ||
          !clipt(-dy, y0 - double(box.top)) || !clipt(dy, double(box.bottom) - y0))
        return;
      // Both new ends are worked out from the old start before anything is assigned; overwriting
      // x0 or y0 first would spoil the second end.
      int nx0 = int(std::lround(x0 + t0 * dx)), ny0 = int(std::lround(y0 + t0 * dy));
      int nx1 = int(std::lround(x0 + t1 * dx)), ny1 = int(std::lround(y0 + t1 * dy));
      x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
    }
    // dy is kept negative, so err balances the two directions in integers. From (0, 0) to (3, 1),
    // err starts at 2 and the points plotted are (0, 0), (1, 0) and (2, 1).
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    // Leaving out the end lets the next segment plot the shared corner once. A segment whose ends
    // coincide plots nothing.
    while (x != x1 || y != y1) {
      plot(x, y);
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }
};

// The pen as the shapes need it, in surface pixels and colour index. The defaults mean that
// nothing is drawn, which is what a missing pen gives.
struct PenInfo {
  bool null = true;
  uint8_t value = 0;
  int width = 1;
  int style = PS_SOLID;
};

PenInfo pen_info(HDC__* d) {
  PenInfo pi;
  GdiPen* p = gdi_pen(d->st.pen);
  if (!p || p->style == PS_NULL) return pi;
  pi.null = false;
  pi.value = gdi_colour_index(p->colour, gdi_surface(d).depth);
  // A scaled pen never gets thinner than one pixel, and a logical width of 0 or 1 stays one pixel
  // at any scale.
  pi.width = std::max(1, gdi_scale_x(d, p->width));
  if (p->width <= 1) pi.width = 1;
  // Only pens one pixel wide keep their dashes. A wide PS_INSIDEFRAME pen is reported as solid
  // too, so Rectangle has to look at the pen itself for that style.
  pi.style = pi.width > 1 ? PS_SOLID : p->style;
  return pi;
}

// What can show of a context, widened by a pixel so that shapes see the
// neighbours of their edge rows.
RECT limit_of(HDC__* d) {
  RECT b = rl_bounds(gdi_effective_clip(d));
  return RECT{b.left - 1, b.top - 1, b.right + 1, b.bottom + 1};
}

void paint_value(HDC__* d, std::vector<Span>& spans, uint8_t value, uint8_t table) {
  // Reorders and merges the caller's own list. Without it, a pixel listed twice would be painted
  // twice and an exclusive-or would cancel itself.
  spans_normalise(spans);
  Paint p;
  p.value = value;
  gdi_paint_spans(d, spans, p, table);
}

void stroke(HDC__* d, PenPixels& px, const PenInfo& pi) {
  uint8_t table = rop2_as_rop3(d->st.rop2);
  // Gap pixels are painted before the dashes, with pixels shared between
  // the two left to the dashes.
  if (!px.off.empty() && d->st.bk_mode == OPAQUE) {
    // Both lists must be normalised before the comparison. A pixel can be a dash of one segment
    // and a gap of another where lines cross, and painting it in both colours would apply the ROP
    // twice.
    spans_normalise(px.on);
    spans_normalise(px.off);
    std::vector<Span> gaps;
    // Remove dash pixels from the gap set (both sorted).
    for (const Span& g : px.off)
      for (int x = g.x0; x < g.x1; x++) {
        bool covered = false;
        for (const Span& o : px.on)
          if (o.y == g.y && x >= o.x0 && x < o.x1) {
            covered = true;
            break;
          }
        if (!covered) gaps.push_back(Span{g.y, x, x + 1});
      }
    // Gaps take the background colour but go through the same ROP2 as the dashes. In transparent
    // mode they are left untouched.
    paint_value(d, gaps, gdi_colour_index(d->st.bk_colour, gdi_surface(d).depth), table);
  }
  paint_value(d, px.on, pi.value, table);
}

bool draw_polyline(HDC__* d, const POINT* pts, int count) {
  if (!pts || count < 2) return false;
  // The printer hook receives the points still in logical coordinates; the mapping to surface
  // pixels below is for the other contexts only.
  if (d->printer) {
    gdi_printer_polyline(d, pts, count);
    return true;
  }
  PenInfo pi = pen_info(d);
  // A null pen counts as success, with nothing drawn.
  if (pi.null) return true;
  PenPixels px;
  px.width = pi.width;
  px.dashes = &dash_pattern(pi.style);
  px.lim = limit_of(d);
  POINT prev = gdi_lp_to_sp(d, pts[0].x, pts[0].y);
  for (int i = 1; i < count; i++) {
    POINT p = gdi_lp_to_sp(d, pts[i].x, pts[i].y);
    px.line(prev.x, prev.y, p.x, p.y);
    prev = p;
  }
  stroke(d, px, pi);
  return true;
}

// Rows of the ellipse inscribed in a surface rect: inclusive x ranges per
// row (x0 > x1 for an empty row).
struct EllipseRows {
  int top = 0;
  std::vector<std::pair<int, int>> rows;
  std::pair<int, int> at(int y) const {
    // Rows outside the stored range read as empty, so the row above the top and the one below the
    // bottom need no special case in ellipse_parts.
    if (y < top || y >= top + int(rows.size())) return {1, 0};
    return rows[size_t(y - top)];
  }
};

EllipseRows ellipse_rows(const RECT& r, const RECT& lim) {
  EllipseRows e;
  int y0 = std::max(r.top, lim.top), y1 = std::min(r.bottom, lim.bottom);
  e.top = y0;
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return e;
  // Works with pixel centres, the right and bottom edges being exclusive. For 0 to 10 both ways,
  // the centre is 4.5 and the radius 5; row 0 has t = -0.9 and hw about 2.18, giving columns 3 to
  // 6.
  double cx = (double(r.left) + r.right - 1) / 2.0, cy = (double(r.top) + r.bottom - 1) / 2.0;
  double a = (double(w) - 1) / 2.0 + 0.5, b = (double(h) - 1) / 2.0 + 0.5;
  for (int y = y0; y < y1; y++) {
    double t = (y - cy) / b;
    double q = 1.0 - t * t;
    if (q < 0) {
      // An empty row still takes its place, since rows are found by their distance from top.
      e.rows.push_back({1, 0});
      continue;
    }
    double hw = a * std::sqrt(q);
    // The tiny allowance keeps an edge pixel that rounding error would otherwise just miss. The
    // clamps below hold it inside the rect.
    int x0 = int(std::ceil(cx - hw - 1e-9)), x1 = int(std::floor(cx + hw + 1e-9));
    x0 = std::max<int>(x0, r.left);
    x1 = std::min<int>(x1, r.right - 1);
    e.rows.push_back({x0, x1});
  }
  return e;
}

// Splits an ellipse into its one-pixel outline and its interior.
void ellipse_parts(const EllipseRows& e, std::vector<Span>* outline, std::vector<Span>* inner) {
  for (size_t i = 0; i < e.rows.size(); i++) {
    int y = e.top + int(i);
    auto row = e.rows[i];
    if (row.first > row.second) continue;
    auto up = e.at(y - 1), down = e.at(y + 1);
    // An interior pixel needs neighbours left and right in its own row and must be covered by the
    // rows above and below. In the 10 by 10 ellipse, row 1 spans 1 to 8 and row 0 spans 3 to 6, so
    // 3 to 6 is interior and the rest outline. An empty neighbour, {1, 0}, always makes il exceed
    // ir, so the whole row becomes outline; limit_of's extra row keeps that from happening at a
    // clip edge.
    int il = std::max({row.first + 1, up.first, down.first});
    int ir = std::min({row.second - 1, up.second, down.second});
    if (il > ir) {
      if (outline) outline->push_back(Span{y, row.first, row.second + 1});
      continue;
    }
    if (outline) {
      outline->push_back(Span{y, row.first, il});
      outline->push_back(Span{y, ir + 1, row.second + 1});
    }
    if (inner) inner->push_back(Span{y, il, ir + 1});
  }
}

std::vector<Span> rect_spans(const RECT& r, const RECT& lim) {
  std::vector<Span> s;
  for (int y = std::max(r.top, lim.top); y < std::min(r.bottom, lim.bottom); y++)
    s.push_back(Span{y, std::max(r.left, lim.left), std::min(r.right, lim.right)});
  return s;
}

// a minus b; both normalised.
std::vector<Span> spans_subtract(const std::vector<Span>& a, const std::vector<Span>& b) {
  std::vector<Span> out;
  // Moves only forward, which is why both lists must be sorted. The inner loop uses its own index,
  // because one span of b can also reach into the next span of a.
  size_t j = 0;
  for (const Span& s : a) {
    while (j < b.size() && (b[j].y < s.y || (b[j].y == s.y && b[j].x1 <= s.x0))) j++;
    // x is the first column not yet settled. Taking [3, 5) and [7, 12) from [0, 10) puts out [0,
    // 3) and [5, 7); x is then 12, so no tail is left.
    int x = s.x0;
    for (size_t k = j; k < b.size() && b[k].y == s.y && b[k].x0 < s.x1; k++) {
      if (b[k].x0 > x) out.push_back(Span{s.y, x, b[k].x0});
      x = std::max(x, b[k].x1);
    }
    if (x < s.x1) out.push_back(Span{s.y, x, s.x1});
  }
  return out;
}

bool fill_spans_with_brush(HDC__* d, std::vector<Span>& spans, HBRUSH brush, uint8_t table) {
  Paint p;
  // When the brush gives no paint, a valid brush still counts as success with nothing drawn; only
  // a handle that is no brush fails.
  if (!gdi_brush_paint(d, gdi_brush(brush), &p)) return gdi_brush(brush) != nullptr;
  spans_normalise(spans);
  gdi_paint_spans(d, spans, p, table);
  return true;
}

std::vector<Span> region_spans(HDC__* d, const GdiRegion* g) {
  std::vector<Span> s;
  RECT lim = limit_of(d);
  for (const RECT& r : g->rects) {
    // Region rects are taken as logical coordinates and mapped one by one. Any that overlap after
    // scaling are merged when the caller's fill normalises the spans.
    std::vector<Span> part = rect_spans(gdi_lrect_to_srect(d, r), lim);
    s.insert(s.end(), part.begin(), part.end());
  }
  return s;
}

}  // namespace

BOOL LineTo(HDC dc, int x, int y) {
  HDC__* d = gdi_dc(dc);
  if (!d) return FALSE;
  POINT pts[2] = {d->st.cur_pos, POINT{x, y}};
  draw_polyline(d, pts, 2);
  // The position moves even when a null pen drew nothing. It is kept in logical coordinates, so a
  // later mapping change applies to it too.
  d->st.cur_pos = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  HDC__* d = gdi_dc(dc);
  if (!d || !points || count < 2) return FALSE;
  return draw_polyline(d, points, count);
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
  HDC__* d = gdi_dc(dc);
  if (!d || !points || count == 0) return FALSE;
  std::vector<POINT> pts;
  // The current position supplies the first point, so a count of 1 is enough to draw a line here,
  // unlike in Polyline.
  pts.push_back(d->st.cur_pos);
  pts.insert(pts.end(), points, points + count);
  draw_polyline(d, pts.data(), int(pts.size()));
  d->st.cur_pos = points[count - 1];
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  HDC__* d = gdi_dc(dc);
  if (!d || !points || count < 2) return FALSE;
  if (d->printer) {
    gdi_printer_polygon(d, points, count);
    return TRUE;
  }
  std::vector<POINT> sp(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) sp[size_t(i)] = gdi_lp_to_sp(d, points[i].x, points[i].y);
  // Interior: pixel centres inside the polygon, right and bottom edges out.
  int ymin = sp[0].y, ymax = sp[0].y;
  for (const POINT& p : sp) {
    ymin = std::min<int>(ymin, p.y);
    ymax = std::max<int>(ymax, p.y);
  }
  std::vector<Span> fill;
  std::vector<std::pair<double, int>> xs;
  RECT lim = limit_of(d);
  ymin = std::max<int>(ymin, lim.top);
  ymax = std::min<int>(ymax, lim.bottom);
  for (int y = ymin; y < ymax; y++) {
    // Vertices lie on whole rows, so a scan at the half row never passes through one and each edge
    // is either crossed or not.
    double yc = y + 0.5;
    xs.clear();
    for (int i = 0; i < count; i++) {
      const POINT& a = sp[size_t(i)];
      const POINT& b = sp[size_t((i + 1) % count)];
      // Level edges cross no scan row, and would divide by zero below.
      if (a.y == b.y) continue;
      double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      if (yc < lo || yc >= hi) continue;
      double x = a.x + (yc - a.y) * double(b.x - a.x) / double(b.y - a.y);
      xs.push_back({x, b.y > a.y ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t k = 0; k + 1 < xs.size(); k++) {
      wind += xs[k].second;
      // Column range k lies between crossings k and k + 1. For two nested squares drawn in the
      // same direction, the ALTERNATE rule takes ranges 0 and 2 and leaves a hole, while the
      // winding counts 1, 2, 1 fill it all.
      bool in = d->st.poly_fill == ALTERNATE ? (k % 2) == 0 : wind != 0;
      if (!in) continue;
      // Clamping before the conversion to int keeps far crossings in range and the spans no wider
      // than what can show.
      double xa = std::clamp(xs[k].first, double(lim.left), double(lim.right));
      double xb = std::clamp(xs[k + 1].first, double(lim.left), double(lim.right));
      // A pixel is in when its centre is at or right of xa and left of xb. From 2.0 to 5.0 this
      // gives columns 2 to 4, so polygons sharing an edge do not both fill it.
      int x0 = int(std::ceil(xa - 0.5)), x1 = int(std::ceil(xb - 0.5));
      if (x1 > x0) fill.push_back(Span{y, x0, x1});
    }
  }
  // Stays in logical coordinates because draw_polyline maps the points itself; sp holds the mapped
  // copy used for the fill.
  std::vector<POINT> closed(points, points + count);
  closed.push_back(points[0]);
  PenInfo pi = pen_info(d);
  if (!pi.null) {
    // The interior leaves out the outline's pixels, so that an inverting
    // polygon inverts each pixel once.
    PenPixels px;
    // No dash pattern is set, so the gap pixels of a dashed pen land in px.on and are left out of
    // the interior as well.
    px.width = pi.width;
    px.lim = lim;
    POINT prev = sp[0];
    for (size_t i = 1; i < closed.size(); i++) {
      POINT p = i < sp.size() ? sp[i] : sp[0];
      px.line(prev.x, prev.y, p.x, p.y);
      prev = p;
    }
    spans_normalise(px.on);
    spans_normalise(fill);
    fill = spans_subtract(fill, px.on);
  }
  fill_spans_with_brush(d, fill, d->st.brush, rop2_as_rop3(d->st.rop2));
  draw_polyline(d, closed.data(), int(closed.size()));
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  HDC__* d = gdi_dc(dc);
  if (!d) return FALSE;
  if (d->printer) {
    gdi_printer_rectangle(d, RECT{left, top, right, bottom}, false);
    return TRUE;
  }
  RECT r = gdi_lrect_to_srect(d, RECT{left, top, right, bottom});
  PenInfo pi = pen_info(d);
  uint8_t table = rop2_as_rop3(d->st.rop2);
  RECT lim = limit_of(d);
  if (pi.null) {
    std::vector<Span> s = rect_spans(RECT{r.left, r.top, r.right - 1, r.bottom - 1}, lim);
    fill_spans_with_brush(d, s, d->st.brush, table);
    return TRUE;
  }
  int w = pi.width;
  RECT outer = r;
  if (w > 1) {
    // Other wide pens are centred on the edge pixels. With width 3 and columns 10 to 20 exclusive,
    // outer runs from 9 to 21 and inner from 12 to 18. An inside-frame pen keeps outer equal to
    // the rect.
    GdiPen* p = gdi_pen(d->st.pen);
    if (!p || p->style != PS_INSIDEFRAME) {
      int lo = (w - 1) / 2, hi = w / 2;
      outer = RECT{r.left - lo, r.top - lo, r.right + hi, r.bottom + hi};
    }
  }
  RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
  // A pen thick enough to cover the whole rect leaves no interior, and the loop below then makes
  // every row solid frame.
  if (!rect_is_empty(inner)) {
    std::vector<Span> s = rect_spans(inner, lim);
    fill_spans_with_brush(d, s, d->st.brush, table);
  }
  std::vector<Span> frame;
  for (int y = std::max(outer.top, lim.top); y < std::min(outer.bottom, lim.bottom); y++) {
    if (rect_is_empty(inner) || y < inner.top || y >= inner.bottom) {
      frame.push_back(Span{y, outer.left, outer.right});
    } else {
      frame.push_back(Span{y, outer.left, inner.left});
      frame.push_back(Span{y, inner.right, outer.right});
    }
  }
  if (pi.style == PS_SOLID || pi.style == PS_INSIDEFRAME) {
    paint_value(d, frame, pi.value, table);
  } else {
    // Dashed outline: walk the edges clockwise.
    PenPixels px;
    px.dashes = &dash_pattern(pi.style);
    px.lim = lim;
    // Each edge leaves out its last point, which is the first of the next, so each corner is
    // plotted once and the dashes run on around it.
    px.line(r.left, r.top, r.right - 1, r.top);
    px.line(r.right - 1, r.top, r.right - 1, r.bottom - 1);
    px.line(r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    px.line(r.left, r.bottom - 1, r.left, r.top);
    stroke(d, px, pi);
  }
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  HDC__* d = gdi_dc(dc);
  if (!d) return FALSE;
  if (d->printer) {
    gdi_printer_rectangle(d, RECT{left, top, right, bottom}, true);
    return TRUE;
  }
  RECT r = gdi_lrect_to_srect(d, RECT{left, top, right, bottom});
  PenInfo pi = pen_info(d);
  uint8_t table = rop2_as_rop3(d->st.rop2);
  RECT lim = limit_of(d);
  EllipseRows e = ellipse_rows(r, lim);
  std::vector<Span> outline, inner;
  if (pi.null) {
    for (size_t i = 0; i < e.rows.size(); i++)
      if (e.rows[i].first <= e.rows[i].second)
        inner.push_back(Span{e.top + int(i), e.rows[i].first, e.rows[i].second + 1});
  } else if (pi.width <= 1) {
    ellipse_parts(e, &outline, &inner);
  } else {
    // A wide outline is the area between the ellipse and a smaller one, so it stays inside the
    // rect. If the pen fills the shape, this rect is empty, ei has no rows and each row becomes
    // outline.
    RECT in{r.left + pi.width, r.top + pi.width, r.right - pi.width, r.bottom - pi.width};
    EllipseRows ei = ellipse_rows(in, lim);
    for (size_t i = 0; i < e.rows.size(); i++) {
      int y = e.top + int(i);
      auto row = e.rows[i];
      if (row.first > row.second) continue;
      auto irow = ei.at(y);
      if (irow.first > irow.second) {
        outline.push_back(Span{y, row.first, row.second + 1});
      } else {
        outline.push_back(Span{y, row.first, irow.first});
        outline.push_back(Span{y, irow.second + 1, row.second + 1});
        inner.push_back(Span{y, irow.first, irow.second + 1});
      }
    }
  }
  // The two span sets share no pixel, so the ROP applies once to each, whichever is painted first.
  fill_spans_with_brush(d, inner, d->st.brush, table);
  if (!pi.null) paint_value(d, outline, pi.value, table);
  return TRUE;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  HDC__* d = gdi_dc(dc);
  if (!d) return FALSE;
  PenInfo pi = pen_info(d);
  if (pi.null) return TRUE;
  RECT r = gdi_lrect_to_srect(d, RECT{left, top, right, bottom});
  POINT s = gdi_lp_to_sp(d, xs, ys), e = gdi_lp_to_sp(d, xe, ye);
  RECT lim = limit_of(d);
  EllipseRows rows = ellipse_rows(r, lim);
  std::vector<Span> outline;
  ellipse_parts(rows, &outline, nullptr);
  for (Span& sp : outline) {
    // Cuts the columns before the pixel-by-pixel angle test below, so that a huge ellipse costs
    // only what can show.
    sp.x0 = std::max<int>(sp.x0, lim.left);
    sp.x1 = std::min<int>(sp.x1, lim.right);
  }
  double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
  // Angles counter-clockwise as seen on the screen (y grows downward).
  auto angle = [&](double x, double y) { return std::atan2(-(y - cy), x - cx); };
  const double two_pi = 2 * M_PI;
  double a0 = angle(s.x, s.y), a1 = angle(e.x, e.y);
  // fmod keeps the sign of its argument, so two full turns are added first to make it positive.
  // Starting at 90 degrees and ending at 0, -90 + 720 = 630 leaves a sweep of 270.
  double sweep = std::fmod(a1 - a0 + 2 * two_pi, two_pi);
  // Start and end on the same radial mean the whole ellipse.
  if (sweep == 0) sweep = two_pi;
  std::vector<Span> keep;
  for (const Span& sp : outline)
    for (int x = sp.x0; x < sp.x1; x++) {
      double a = std::fmod(angle(x, sp.y) - a0 + 2 * two_pi, two_pi);
      if (a <= sweep + 1e-9) keep.push_back(Span{sp.y, x, x + 1});
    }
  paint_value(d, keep, pi.value, rop2_as_rop3(d->st.rop2));
  return TRUE;
}

int FillRect(HDC dc, const RECT* r, HBRUSH brush) {
  HDC__* d = gdi_dc(dc);
  if (!d || !r || !gdi_brush(brush)) return 0;
  if (d->printer) {
    gdi_printer_fill_rect(d, *r, brush);
    return 1;
  }
  std::vector<Span> s = rect_spans(gdi_lrect_to_srect(d, *r), limit_of(d));
  // The fixed table stands in for the context's ROP2. The result is 1 even when the clip hides the
  // rect.
  fill_spans_with_brush(d, s, brush, 0xF0);
  return 1;
}

int FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
  HDC__* d = gdi_dc(dc);
  if (!d || !r || !gdi_brush(brush)) return 0;
  RECT o = gdi_lrect_to_srect(d, *r);
  if (rect_is_empty(o)) return 1;
  std::vector<Span> s;
  RECT lim = limit_of(d);
  for (int y = std::max(o.top, lim.top); y < std::min(o.bottom, lim.bottom); y++) {
    // The frame is built in surface pixels, so it is one pixel thick at any mapping scale. In a
    // rect one column wide both side spans are the same pixel, which normalising merges.
    if (y == o.top || y == o.bottom - 1) {
      s.push_back(Span{y, o.left, o.right});
    } else {
      s.push_back(Span{y, o.left, o.left + 1});
      s.push_back(Span{y, o.right - 1, o.right});
    }
  }
  fill_spans_with_brush(d, s, brush, 0xF0);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* r) {
  HDC__* d = gdi_dc(dc);
  if (!d || !r) return FALSE;
  std::vector<Span> s = rect_spans(gdi_lrect_to_srect(d, *r), limit_of(d));
  // Table 0x55 inverts the destination and ignores the paint, so the value 0 has no influence.
  paint_value(d, s, 0, 0x55);
  return TRUE;
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  HDC__* d = gdi_dc(dc);
  GdiRegion* g = gdi_region(rgn);
  if (!d || !g || !gdi_brush(brush)) return FALSE;
  std::vector<Span> s = region_spans(d, g);
  return fill_spans_with_brush(d, s, brush, 0xF0);
}

BOOL PaintRgn(HDC dc, HRGN rgn) {
  HDC__* d = gdi_dc(dc);
  GdiRegion* g = gdi_region(rgn);
  if (!d || !g) return FALSE;
  std::vector<Span> s = region_spans(d, g);
  // Unlike FillRgn, this uses the context's own brush and ROP2.
  return fill_spans_with_brush(d, s, d->st.brush, rop2_as_rop3(d->st.rop2));
}

BOOL InvertRgn(HDC dc, HRGN rgn) {
  HDC__* d = gdi_dc(dc);
  GdiRegion* g = gdi_region(rgn);
  if (!d || !g) return FALSE;
  std::vector<Span> s = region_spans(d, g);
  paint_value(d, s, 0, 0x55);
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  HDC__* d = gdi_dc(dc);
  if (!d) return CLR_INVALID;
  POINT p = gdi_lp_to_sp(d, x, y);
  // This test also guards the direct access to the row below, which has no other bounds check.
  if (!rl_contains(gdi_effective_clip(d), p.x, p.y)) return CLR_INVALID;
  Surface s = gdi_surface(d);
  uint8_t v = gdi_colour_index(colour, s.depth);
  s.row(p.y)[p.x] = v;
  // The write bypasses gdi_paint_spans, so the changed pixel is reported here. ROP2 plays no part.
  gdi_damage(s, RECT{p.x, p.y, p.x + 1, p.y + 1});
  // Returns the colour of the index actually stored, which can differ from the one asked for.
  return gdi_index_colour(v, s.depth);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour) {
  return SetPixel(dc, x, y, colour) != CLR_INVALID;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  HDC__* d = gdi_dc(dc);
  if (!d) return CLR_INVALID;
  POINT p = gdi_lp_to_sp(d, x, y);
  if (!rl_contains(gdi_effective_clip(d), p.x, p.y)) return CLR_INVALID;
  Surface s = gdi_surface(d);
  return gdi_index_colour(s.row(p.y)[p.x], s.depth);
}
