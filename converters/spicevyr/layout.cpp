/*
 * Finds positions for one level's records by repeated relaxation: nets pull their members
 * together, a repulsion pushes all records apart, and limits keep them in the workspace.
 * Layout::run drives it, tuning the repulsion strength until the density fits and splitting nets
 * of three or more members into two-ended ones joined by connectors. LayoutNet members are indices
 * into the records and their connections, so number_nets must run again after the records or their
 * nets change. The random numbers come from one sequence, so the order of the calls affects the
 * result.
 */
#include "converters/spicevyr/layout.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "converters/spicevyr/repulsion.h"
#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/spice_text.h"

namespace spice {

namespace {

using Records = std::vector<PartRecord>;
using Point = RepulsionField::Point;

struct Box {
  double left = 0, bottom = 0, width = 0, height = 0;
};

// The records' bounding box, widened by 50 on every side.
Box bounds(const Records& records) {
  // An empty level still gets a box with an area, so density can divide by it.
  if (records.empty()) return {0, 0, 100, 100};
  double x0 = records[0].x, x1 = x0, y0 = records[0].y, y1 = y0;
  for (const PartRecord& r : records) {
    x0 = std::min(x0, r.x), x1 = std::max(x1, r.x);
    y0 = std::min(y0, r.y), y1 = std::max(y1, r.y);
  }
  // The margin makes each side at least 100, even for a single record, so density and rescale do
  // not divide by zero.
  return {x0 - 50, y0 - 50, x1 - x0 + 100, y1 - y0 + 100};
}

double sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

std::pair<double, double> Layout::spiral_position(int n, MessageLog& log) {
  int i = 0, j = 0;
  if (n > 0) {
    // Ring r is a square of odd side r around the (r - 2) squared places already used. For n = 10
    // the root is 3, so r = 5, c = 9, side = 0, e = 1 and h = 2, which gives i = 0, j = 2: two
    // rows of 30 from the middle.
    int root = (int)std::sqrt((double)n);
    int r = root % 2 == 0 ? root + 1 : root + 2;
    int c = (r - 2) * (r - 2);
    int side = (n - c) / (r - 1), e = (n - c) % (r - 1), h = (r - 1) / 2;
    switch (side) {
      case 0: i = 1 + e - h, j = h; break;
      case 1: i = h, j = h - e - 1; break;
      case 2: i = h - e - 1, j = -h; break;
      case 3: i = -h, j = 1 + e - h; break;
      default: log.report(MSG_LAYOUT_ERROR, "0");
    }
  }
  double x = 999 + 50 * i + random() % 2;
  double y = 299 + 30 * j + random() % 2;
  return {x, y};
}

// Nets are matched without regard to case and numbered in the order of their upper-case names:
// "out", "OUT" and "in" give IN 0 and OUT 1. The list is built afresh, so bars made earlier are
// not carried over.
std::vector<LayoutNet> Layout::number_nets(Records& records) {
  std::map<std::string, int> numbers;
  for (PartRecord& r : records)
    for (Connection& c : r.connections) numbers.emplace(to_upper(c.net), 0);
  int n = 0;
  for (auto& [name, number] : numbers) number = n++;
  std::vector<LayoutNet> nets((size_t)n);
  for (size_t i = 0; i < records.size(); i++) {
    for (size_t k = 0; k < records[i].connections.size(); k++) {
      Connection& c = records[i].connections[k];
      c.net_number = numbers[to_upper(c.net)];
      nets[(size_t)c.net_number].members.emplace_back(i, k);
    }
  }
  return nets;
}

// Turns the two nets with the most members into bars, horizontal segments 20 wide around the
// members' mean: a mean x of 500 gives 490 to 510. Marking the first as kind 1 keeps the second
// pass from choosing it again, and on a tie the lower number wins.
void Layout::make_bars(Records& records, std::vector<LayoutNet>& nets) {
  for (int pass = 0; pass < 2; pass++) {
    LayoutNet* best = nullptr;
    for (LayoutNet& n : nets)
      if (n.kind == 0 && (!best || n.members.size() > best->members.size())) best = &n;
    if (!best || best->members.empty()) return;
    double sx = 0, sy = 0;
    for (auto [r, c] : best->members) sx += records[r].x, sy += records[r].y;
    double m = (double)best->members.size();
    best->kind = 1;
    best->y = sy / m;
    best->x1 = sx / m - 10;
    best->x2 = sx / m + 10;
  }
}

void Layout::relax(Records& records, std::vector<LayoutNet>& nets, int n, double k) {
  auto jitter = [this] {
    // Drawn in a statement of its own because C++ leaves the order of argument evaluation open,
    // and a swap would change the layout for the same seed.
    const double dx = 0.01 * (random() % 100);
    return Point(dx, 0.01 * (random() % 100));
  };
  // A count of zero or less still gives one pass.
  int iterations = n <= 0 ? 1 : n, patience = 20;
  double last = 0;
  for (int it = 0; it < iterations && patience > 0; it++) {
    for (LayoutNet& net : nets) {
      if (net.members.empty()) continue;
      double sx = 0, sy = 0;
      for (auto [r, c] : net.members) sx += records[r].x, sy += records[r].y;
      net.y = sy / (double)net.members.size();
      if (net.kind == 0) {
        net.x1 = sx / (double)net.members.size();
      } else {
        // A bar shrinks by 3% at each end in every pass, while parts beyond an end pull that end
        // outwards again below, so its length settles around its members.
        double d = (net.x2 - net.x1) * 0.03;
        net.x1 += d, net.x2 -= d;
      }
    }
    for (PartRecord& r : records) {
      // Records without connections feel no pull but are still pushed apart and kept in the
      // workspace below.
      if (r.fixed || r.connections.empty()) continue;
      double ax = 0, ay = 0;
      for (const Connection& c : r.connections) {
        LayoutNet& net = nets[(size_t)c.net_number];
        if (net.kind == 0) {
          ax += (net.x1 - r.x) * net.weight;
        } else {
          double d1 = net.x1 - r.x, d2 = net.x2 - r.x;
          // A part exactly at an end counts as inside the bar: the two signs then cancel and term
          // is 0.
          if (d1 == 0) d1 = -1;
          if (d2 == 0) d2 = 1;
          double m = std::min(std::fabs(d1), std::fabs(d2));
          // Zero between the ends, otherwise the distance to the nearer end. For a bar from 490 to
          // 510 with weight 1, a part at 470 has d1 = 20 and d2 = 40, so term is 20 and the left
          // end moves out to about 476.7.
          double term = m * (sign(d1) + sign(d2)) / 2 * net.weight;
          double sum = d1 + d2;
          ax += term + (sum <= 0 ? -0.5 : 0.5) * std::sqrt(std::fabs(sum));
          if (term > 0.0001) net.x1 -= term * 2 / 3;
          if (term < -0.0001) net.x2 += -term * 2 / 3;
        }
        ay += (net.y - r.y) * net.weight;
      }
      // The mean over the connections, so a part with many terminals is not pulled harder. It
      // takes effect at once, and bar ends moved here also count for the records that follow.
      r.x += ax / (double)r.connections.size();
      r.y += ay / (double)r.connections.size();
    }
    // Each record's push uses the positions already updated in this pass.
    std::vector<Point> points(records.size());
    for (size_t i = 0; i < records.size(); i++) points[i] = {records[i].x, records[i].y};
    const bool far_field = records.size() > exact_limit_;
    RepulsionField field;
    if (far_field) {
      // Every position of the pass lies in the box: the records start in
      // it, and each one moves into the workspace's clamp.
      double x0 = 100, x1 = 1900, y0 = 100, y1 = 600;
      for (const Point& p : points) {
        x0 = std::min(x0, p.real()), x1 = std::max(x1, p.real());
        y0 = std::min(y0, p.imag()), y1 = std::max(y1, p.imag());
      }
      field.build(points, x0, y0, x1, y1);
    }
    for (size_t i = 0; i < records.size(); i++) {
      PartRecord& r = records[i];
      if (r.fixed) continue;
      const Point push = far_field ? field.push(i, jitter) : repulsion_exact(points, i, jitter);
      // The push is shared over the other records, so a lone record has none and must not divide
      // by zero.
      if (records.size() > 1) {
        r.x += k * push.real() / (double)(records.size() - 1);
        r.y += k * push.imag() / (double)(records.size() - 1);
      }
      r.x = std::clamp(r.x, 100.0, 1900.0);
      r.y = std::clamp(r.y, 100.0, 600.0);
      // A slight pull to the middle at (1000, 300), which cannot leave the limits: x 1900 becomes
      // 1888.75.
      r.x += 0.0125 * (1000 - r.x);
      r.y += 0.025 * (300 - r.y);
      if (far_field) field.move(i, {r.x, r.y});
      else points[i] = {r.x, r.y};
    }
    double movement = 0;
    for (PartRecord& r : records) {
      movement += std::fabs(r.x - r.prev_x) + std::fabs(r.y - r.prev_y);
      r.prev_x = r.x, r.prev_y = r.y;
    }
    // Compares this pass's total movement with the last one's, so a steady drift counts as settled
    // too. Twenty such passes in a row end the loop, and one larger change starts the count again.
    patience = std::fabs(movement - last) >= 2 ? 20 : patience - 1;
    last = movement;
  }
}

double Layout::density(const Records& records) {
  Box b = bounds(records);
  // Records per 100 by 100 square of the widened box: 6 records in 300 by 200 give 1.
  return (double)records.size() / ((b.width / 100) * (b.height / 100));
}

// Raises k while the parts stand too close and lowers it while they are too far apart, until the
// density is within 20% of the target. The records move along with it. At density 1.5 and target
// 1, err is 0.5 and k goes from 4000 to about 4667. The target must not be zero.
double Layout::fit_density(Records& records, std::vector<LayoutNet>& nets, double target) {
  double k = 4000, last = 0;
  for (int pass = 0; pass < 30; pass++) {
    const double now = density(records);
    double err = (now - target) / target;
    if (std::fabs(err) < 0.2) break;
    // The workspace's clamp bounds how far parts can spread: once a pass
    // no longer thins them out, stronger repulsion only presses them onto
    // its edges.
    if (pass > 0 && err > 0 && now >= last * 0.99) break;
    last = now;
    double step = std::clamp(err / 3, -0.5, 0.5);
    k *= 1 + step;
    relax(records, nets, 25, k);
  }
  return k;
}

void Layout::rescale(Records& records) {
  Box b = bounds(records);
  for (PartRecord& r : records) {
    if (r.fixed) continue;
    // Maps the box to x 750 to 1200 and y 130 to 480. A single record lies in the middle of its
    // box and lands on (975, 305).
    r.x = std::floor((r.x - b.left) / b.width * 450 + 750);
    r.y = std::floor((r.y - b.bottom) / b.height * 350 + 130);
  }
}

// Afterwards a net that had three or more members is a chain of nets with two members each, which
// is what place_components can wire. New connectors are gathered in a list of their own, so the
// member indices stay valid during the loop.
void Layout::split_nets(Records& records, const std::string& connector_type) {
  std::vector<LayoutNet> nets = number_nets(records);
  double mx = 0, my = 0;
  for (const PartRecord& r : records) mx += r.x, my += r.y;
  if (!records.empty()) mx /= (double)records.size(), my /= (double)records.size();
  Records added;
  for (LayoutNet& net : nets) {
    size_t n = net.members.size();
    if (n < 3) continue;
    auto& m = net.members;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (auto [r, c] : m) {
      x0 = std::min(x0, records[r].x), x1 = std::max(x1, records[r].x);
      y0 = std::min(y0, records[r].y), y1 = std::max(y1, records[r].y);
    }
    bool by_x = x1 - x0 > y1 - y0;
    // Sorted along the net's longer extent, so members that lie near each other share a connector.
    std::stable_sort(m.begin(), m.end(), [&](auto a, auto b) {
      return by_x ? records[a.first].x < records[b.first].x
                  : records[a.first].y < records[b.first].y;
    });
    // Copied first, because join overwrites the net names of the members.
    std::string name = records[m[0].first].connections[m[0].second].net;
    unsigned counter = 0;
    auto fresh = [&] { return name + "_NEW_" + std::to_string(counter++); };
    // The reference holds only until the next connector is added, which is why join takes an
    // index.
    auto connector = [&]() -> PartRecord& {
      PartRecord c;
      c.type = connector_type;
      c.label = name;
      c.x = (double)(long)mx + random() % 100;
      c.y = (double)(long)my + random() % 100;
      c.prev_x = c.x, c.prev_y = c.y;
      added.push_back(std::move(c));
      return added.back();
    };
    // Puts member i on terminal t of connector index ci.
    auto join = [&](size_t ci, int t, size_t i) {
      std::string net_name = fresh();
      records[m[i].first].connections[m[i].second].net = net_name;
      added[ci].connect(t, net_name);
    };
    // A chain of connectors with three used terminals each. Five members need three: the first
    // takes members 0 and 1, the second takes 2, and the last takes 3 and 4.
    if (settings_.style == 2) {
      size_t ci = added.size();
      connector();
      join(ci, 0, 0);
      join(ci, 1, 1);
      size_t i = 2;
      while (n - i >= 2) {
        std::string link = fresh();
        added[ci].connect(2, link);
        ci = added.size();
        connector().connect(0, link);
        join(ci, 1, i++);
      }
      if (i < n) join(ci, 2, i);
    } else if (n <= 4) {
      size_t ci = added.size();
      connector();
      for (size_t i = 0; i < n; i++) join(ci, (int)i, i);
    } else {
      // The first connector takes three members and each further one two, linked from terminal 3
      // to terminal 0. Five members need two connectors.
      size_t ci = added.size();
      connector();
      for (size_t i = 0; i < 3; i++) join(ci, (int)i, i);
      size_t i = 3;
      std::string link = fresh();
      added[ci].connect(3, link);
      while (n - i >= 2) {
        ci = added.size();
        connector().connect(0, link);
        join(ci, 1, i++);
        join(ci, 2, i++);
        // The last pair's connector needs no link onwards.
        if (n - i >= 1) {
          link = fresh();
          added[ci].connect(3, link);
        }
      }
      // A single member left over goes straight onto the open link: with six members, the last one
      // joins terminal 3 of the second connector without a third.
      if (i < n) records[m[i].first].connections[m[i].second].net = link;
    }
  }
  for (PartRecord& c : added) records.push_back(std::move(c));
}

void Layout::run(Records& records, const std::string& connector_type) {
  // The shares of the effort below are integer divisions: with 8, a / 3 is 2 and a / 6 is 1.
  const int a = settings_.effort;
  const double s = settings_.spacing;
  // relax measures movement from these, so they must hold the start positions.
  for (PartRecord& r : records) r.prev_x = r.x, r.prev_y = r.y;
  if (settings_.method == 1 || settings_.method == 2) {
    std::vector<LayoutNet> nets = number_nets(records);
    if (settings_.method == 1) make_bars(records, nets);
    relax(records, nets, a / 3, 4000);
    double k = fit_density(records, nets, settings_.method == 1 ? s * 0.7142857142857143 : s);
    relax(records, nets, a / 2, k);
    // Holds the parts already placed, so the last relaxation settles the new connectors among
    // them, with a weaker push. They are released again at the end.
    for (PartRecord& r : records) r.fixed = 1;
    split_nets(records, connector_type);
    nets = number_nets(records);
    relax(records, nets, a / 6, 0.4 * k);
    for (PartRecord& r : records) r.fixed = 0;
  } else {
    // Here the nets are split first, so connectors take part in the whole relaxation like other
    // parts.
    split_nets(records, connector_type);
    std::vector<LayoutNet> nets = number_nets(records);
    rescale(records);
    relax(records, nets, 2 * a / 3, 4000);
    // fit_density is an argument, so it runs, and moves the records, before this last relaxation
    // starts.
    relax(records, nets, a / 3, fit_density(records, nets, s));
  }
  number_nets(records);
}

}  // namespace spice
