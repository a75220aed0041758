#include "converters/spicevyr/repulsion.h"

#include <algorithm>
#include <cmath>

namespace spice {

namespace {

using Point = RepulsionField::Point;

// One pair's push on p from q.
Point pair_push(Point p, Point q, const std::function<Point()>& jitter) {
  // sqrt of the norm rather than abs (hypot): this is the layout's inner loop.
  Point d = p - q;
  double r = std::sqrt(std::norm(d));
  while (r == 0) {
    d = jitter();
    r = std::sqrt(std::norm(d));
  }
  return d * (1 / (r * std::max(r, 3.0)));
}

constexpr int kPerCell = 3;  // records per finest cell, on average
constexpr double kSmallestCell = 8;  // keeps far records beyond the force's knee at 3

}  // namespace

Point repulsion_exact(const std::vector<Point>& points, size_t i,
                      const std::function<Point()>& jitter) {
  Point sum = 0;
  for (size_t j = 0; j < points.size(); j++)
    if (j != i) sum += pair_push(points[i], points[j], jitter);
  return sum;
}

void RepulsionField::build(const std::vector<Point>& points, double left, double bottom,
                           double right, double top) {
  points_ = points;
  levels_.clear();
  const double width = std::max(right - left, 1.0), height = std::max(top - bottom, 1.0);
  // Square cells: the coarsest grid has as many columns as the box is
  // wider than high (or rows, as it is higher), and the box grows to fit.
  const int bx = std::max(1, (int)std::lround(width / height));
  const int by = std::max(1, (int)std::lround(height / width));
  const double side = std::max({width / bx, height / by, kSmallestCell});
  left_ = left, bottom_ = bottom;
  int depth = 0;
  while ((double)bx * by * std::pow(4.0, depth) * kPerCell < (double)points.size() &&
         side / std::pow(2.0, depth + 1) >= kSmallestCell)
    depth++;
  for (int d = 0; d <= depth; d++) {
    Level l;
    l.nx = bx << d, l.ny = by << d;
    l.w = l.h = side / (double)(1 << d);
    l.terms.assign((size_t)l.nx * (size_t)l.ny, Terms{});
    levels_.push_back(std::move(l));
  }
  const Level& fine = levels_.back();
  members_.assign(fine.terms.size(), {});
  fine_cell_.resize(points.size());
  slot_.resize(points.size());
  for (size_t i = 0; i < points.size(); i++) {
    for (Level& l : levels_) add(l, cell_of(l, points[i]), points[i], 1);
    const int c = cell_of(fine, points[i]);
    fine_cell_[i] = c;
    slot_[i] = (uint32_t)members_[(size_t)c].size();
    members_[(size_t)c].push_back((uint32_t)i);
  }
}

int RepulsionField::cell_of(const Level& l, Point p) const {
  const int x = std::clamp((int)std::floor((p.real() - left_) / l.w), 0, l.nx - 1);
  const int y = std::clamp((int)std::floor((p.imag() - bottom_) / l.h), 0, l.ny - 1);
  return y * l.nx + x;
}

Point RepulsionField::centre(const Level& l, int cell) const {
  const int x = cell % l.nx, y = cell / l.nx;
  return {left_ + (x + 0.5) * l.w, bottom_ + (y + 0.5) * l.h};
}

void RepulsionField::add(Level& l, int cell, Point p, double sign) {
  Terms& t = l.terms[(size_t)cell];
  const Point d = p - centre(l, cell);
  Point power = sign;
  for (Point& term : t) {
    term += power;
    power *= d;
  }
}

// The cell's push on a point at from_centre from its centre: the sum over
// its points q of 1 / conj(p - q), from the expansion of 1 / (p - q).
Point RepulsionField::far(const Terms& t, Point from_centre) {
  const Point u = std::conj(from_centre) * (1 / std::norm(from_centre));
  Point s = 0;
  for (int k = kTerms; k >= 0; k--) s = s * u + t[(size_t)k];
  return std::conj(s * u);
}

Point RepulsionField::push(size_t i, const std::function<Point()>& jitter) const {
  const Point p = points_[i];
  const int depth = (int)levels_.size() - 1;
  const Level& fine = levels_.back();
  const int fx = fine_cell_[i] % fine.nx, fy = fine_cell_[i] / fine.nx;
  Point sum = 0;
  // Near: the point's own and neighbouring finest cells, pair by pair.
  for (int y = std::max(0, fy - 1); y <= std::min(fine.ny - 1, fy + 1); y++)
    for (int x = std::max(0, fx - 1); x <= std::min(fine.nx - 1, fx + 1); x++)
      for (uint32_t j : members_[(size_t)(y * fine.nx + x)])
        if (j != i) sum += pair_push(p, points_[j], jitter);
  // Far: at each level the cells not next to the point's own whose parents
  // were (on the coarsest level, every cell not next to it).
  for (int d = 0; d <= depth; d++) {
    const Level& l = levels_[(size_t)d];
    const int ox = fx >> (depth - d), oy = fy >> (depth - d);
    int x0 = 0, x1 = l.nx - 1, y0 = 0, y1 = l.ny - 1;
    if (d > 0) {
      x0 = std::max(0, ((ox >> 1) - 1) * 2), x1 = std::min(l.nx - 1, ((ox >> 1) + 1) * 2 + 1);
      y0 = std::max(0, ((oy >> 1) - 1) * 2), y1 = std::min(l.ny - 1, ((oy >> 1) + 1) * 2 + 1);
    }
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) {
        if (std::abs(x - ox) <= 1 && std::abs(y - oy) <= 1) continue;
        const int c = y * l.nx + x;
        const Terms& t = l.terms[(size_t)c];
        if (t[0].real() == 0) continue;  // an empty cell
        sum += far(t, p - centre(l, c));
      }
  }
  return sum;
}

void RepulsionField::move(size_t i, Point p) {
  const Point was = points_[i];
  for (Level& l : levels_) {
    add(l, cell_of(l, was), was, -1);
    add(l, cell_of(l, p), p, 1);
  }
  points_[i] = p;
  const int from = fine_cell_[i], to = cell_of(levels_.back(), p);
  if (from == to) return;
  std::vector<uint32_t>& out = members_[(size_t)from];
  const uint32_t last = out.back();
  out[slot_[i]] = last;
  slot_[last] = slot_[i];
  out.pop_back();
  slot_[i] = (uint32_t)members_[(size_t)to].size();
  members_[(size_t)to].push_back((uint32_t)i);
  fine_cell_[i] = to;
}

}  // namespace spice
