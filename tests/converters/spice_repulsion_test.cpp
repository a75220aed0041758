// The layout's far-field repulsion against the pair-by-pair sums: on
// scattered and clustered records, after records moved between cells, for
// records on top of one another; and a large level laid out through it
// against the same level laid out pair by pair.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "converters/spicevyr/layout.h"
#include "converters/spicevyr/repulsion.h"

namespace {

using spice::RepulsionField;
using Point = RepulsionField::Point;

Point no_jitter() { return {1, 0}; }

// The largest error of the field's pushes, as a share of the sum of the
// pairs' magnitudes (the scale the far cells' error is bounded by).
double worst_error(const RepulsionField& field) {
  std::vector<Point> points;
  for (size_t i = 0; i < field.size(); i++) points.push_back(field.point(i));
  double worst = 0;
  for (size_t i = 0; i < points.size(); i += 7) {
    double scale = 0;
    for (size_t j = 0; j < points.size(); j++)
      if (j != i) scale += 1 / std::max(std::abs(points[i] - points[j]), 3.0);
    const Point exact = spice::repulsion_exact(points, i, no_jitter);
    worst = std::max(worst, std::abs(field.push(i, no_jitter) - exact) / scale);
  }
  return worst;
}

std::vector<Point> scatter(size_t n, unsigned seed, bool clustered) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(100, 1900), y(100, 600), near(-20, 20);
  std::vector<Point> points;
  for (size_t i = 0; i < n; i++) {
    if (clustered && i % 4 != 0 && !points.empty())
      points.push_back(points[i - i % 4] + Point(near(rng), near(rng)));
    else points.push_back({x(rng), y(rng)});
  }
  return points;
}

TEST(SpiceRepulsion, TheFarFieldMatchesThePairSums) {
  for (bool clustered : {false, true}) {
    for (size_t n : {3u, 40u, 500u, 3000u}) {
      SCOPED_TRACE(std::to_string(n) + (clustered ? " clustered" : " scattered"));
      RepulsionField field;
      field.build(scatter(n, (unsigned)n, clustered), 0, 50, 2000, 650);
      EXPECT_LT(worst_error(field), 1e-3);
    }
  }
}

TEST(SpiceRepulsion, MovedRecordsAreFollowedAcrossCells) {
  RepulsionField field;
  field.build(scatter(2000, 11, true), 100, 100, 1900, 600);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> x(100, 1900), y(100, 600), step(-30, 30);
  for (int round = 0; round < 3; round++) {
    for (size_t i = 0; i < field.size(); i++) {
      Point p = i % 3 == 0 ? Point(x(rng), y(rng)) : field.point(i) + Point(step(rng), step(rng));
      p = {std::clamp(p.real(), 100.0, 1900.0), std::clamp(p.imag(), 100.0, 600.0)};
      field.move(i, p);
    }
    EXPECT_LT(worst_error(field), 1e-3) << "round " << round;
  }
}

TEST(SpiceRepulsion, RecordsOnTopOfEachOtherArePushedApartByTheJitter) {
  std::vector<Point> points(300, Point(700, 300));
  points.push_back({1500, 500});
  RepulsionField field;
  field.build(points, 100, 100, 1900, 600);
  int asked = 0;
  auto jitter = [&asked] {
    asked++;
    return asked % 2 ? Point(0, 0) : Point(0.5, 0.25);  // the first try still meets
  };
  const Point got = field.push(0, jitter);
  EXPECT_EQ(asked, 2 * 299);
  const Point alone = Point(0.5, 0.25) / (std::abs(Point(0.5, 0.25)) * 3.0);
  const Point far = (Point(700, 300) - Point(1500, 500)) / std::norm(Point(800, 200));
  EXPECT_NEAR(got.real(), 299.0 * alone.real() + far.real(), 1e-9);
  EXPECT_NEAR(got.imag(), 299.0 * alone.imag() + far.imag(), 1e-9);
}

// A ladder of n rungs: series parts between neighbouring nodes, a part from
// every node to ground.
std::vector<spice::PartRecord> ladder(int n) {
  std::vector<spice::PartRecord> r;
  spice::Layout spiral(1);
  struct Quiet : spice::MessageLog {
    void report(int, std::string_view) override {}
  } log;
  for (int i = 0; i < n; i++) {
    for (int k = 0; k < 2; k++) {
      spice::PartRecord p;
      p.type = "Resistor";
      p.label = (k ? "C" : "R") + std::to_string(i);
      std::tie(p.x, p.y) = spiral.next_position(log);
      p.connect(0, k ? "n" + std::to_string(i + 1) : "n" + std::to_string(i));
      p.connect(1, k ? "0" : "n" + std::to_string(i + 1));
      r.push_back(std::move(p));
    }
  }
  return r;
}

// The mean distance between the two members of each net.
double wire_length(std::vector<spice::PartRecord>& r) {
  double sum = 0;
  int wires = 0;
  for (const spice::LayoutNet& n : spice::Layout::number_nets(r)) {
    if (n.members.size() != 2) continue;
    const auto& a = r[n.members[0].first];
    const auto& b = r[n.members[1].first];
    sum += std::hypot(a.x - b.x, a.y - b.y);
    wires++;
  }
  return sum / wires;
}

TEST(SpiceRepulsion, ALargeLevelIsLaidOutAsThePairSumsLayItOut) {
  for (int method : {2, 3}) {
    SCOPED_TRACE(method);
    double density[2], length[2];
    for (int exact : {0, 1}) {
      spice::Layout layout(9);
      spice::LayoutSettings s;
      s.method = method;
      layout.set(s);
      layout.set_exact_limit(exact ? 100000 : 0);
      std::vector<spice::PartRecord> r = ladder(100);
      layout.run(r, "Connector");
      for (const auto& p : r) {
        EXPECT_GE(p.x, 100);
        EXPECT_LE(p.x, 1900);
        EXPECT_GE(p.y, 100);
        EXPECT_LE(p.y, 600);
      }
      density[exact] = spice::Layout::density(r);
      length[exact] = wire_length(r);
    }
    EXPECT_NEAR(density[0], density[1], 0.1 * density[1]);
    EXPECT_NEAR(length[0], length[1], 0.15 * length[1]);
  }
}

}  // namespace
