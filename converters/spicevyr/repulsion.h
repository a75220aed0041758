// The records' mutual repulsion for the layout's relaxation, for levels too
// large to sum pair by pair: every record pushes every other one by
// (p - q) / (d x max(d, 3)). Records in the same or a neighbouring cell of
// a fine grid are summed exactly; farther ones through the multipole
// expansions of the cells of a pyramid of grids (each level halves the
// cells of the one below), so a record meets a few dozen cells per level
// instead of every other record. The expansions follow the records as they
// move, so a record sees the positions already updated in its pass.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace spice {

class RepulsionField {
 public:
  using Point = std::complex<double>;
  // Terms of each cell's expansion; the far sum's relative error stays
  // below about 0.5 ^ (kTerms + 1).
  static constexpr int kTerms = 6;

  // The field of the points, which must all lie in the box, as must every
  // point they are moved to. Records to a cell of the finest grid: about
  // two on average.
  void build(const std::vector<Point>& points, double left, double bottom, double right,
             double top);
  size_t size() const { return points_.size(); }
  const Point& point(size_t i) const { return points_[i]; }

  // The sum over every other point q of (p - q) / (d x max(d, 3)), with p
  // the point i. A point on top of another is moved apart by jitter(), as
  // often as it takes, for that pair only.
  Point push(size_t i, const std::function<Point()>& jitter) const;

  // Point i is now at p.
  void move(size_t i, Point p);

 private:
  using Terms = std::array<Point, kTerms + 1>;
  struct Level {
    int nx = 0, ny = 0;
    double w = 0, h = 0;
    std::vector<Terms> terms;  // the sums of (q - centre)^k per cell
  };

  int cell_of(const Level& l, Point p) const;
  Point centre(const Level& l, int cell) const;
  void add(Level& l, int cell, Point p, double sign);
  static Point far(const Terms& t, Point from_centre);

  std::vector<Point> points_;
  std::vector<Level> levels_;  // coarsest first
  std::vector<int> fine_cell_;  // of each point
  std::vector<std::vector<uint32_t>> members_;  // points of each finest cell
  std::vector<uint32_t> slot_;  // of each point in its cell's members
  double left_ = 0, bottom_ = 0;
};

// The exact sum of RepulsionField::push over the points, for checks and
// small levels.
RepulsionField::Point repulsion_exact(const std::vector<RepulsionField::Point>& points, size_t i,
                                      const std::function<RepulsionField::Point()>& jitter);

}  // namespace spice
