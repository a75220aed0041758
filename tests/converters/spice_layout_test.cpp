// The placement of imported parts without the program: the spiral's start
// positions, the splitting of nets into connectors in both styles (every
// wire then joins two terminals, and the connectors still join the same
// terminals), and a whole layout.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "converters/spicevyr/layout.h"

namespace {

using spice::Layout;
using spice::PartRecord;

// Builds small star circuits of resistors, hands them to Layout and checks positions and
// connectivity, not an exact drawing. star() puts terminal 0 of its resistors on one shared net;
// splitting or a whole run then adds Connector records to the same vector. connectors() finds
// those records, and joined_with_first() walks the nets to see whether the resistors still form
// one node. NoLog counts reports so that a test can demand silence.
struct NoLog : spice::MessageLog {
  int said = 0;
  void report(int, std::string_view) override { said++; }
};

// n parts, each with terminal 0 on net "A" and terminal 1 on a net of its own.
std::vector<PartRecord> star(int n) {
  std::vector<PartRecord> r((size_t)n);
  for (int i = 0; i < n; i++) {
    r[(size_t)i].type = "Resistor";
    r[(size_t)i].label = "R" + std::to_string(i);
    r[(size_t)i].x = 100.0 * i;
    r[(size_t)i].y = 300;
    r[(size_t)i].connect(0, "A");
    r[(size_t)i].connect(1, "own" + std::to_string(i));
  }
  return r;
}

std::vector<size_t> connectors(const std::vector<PartRecord>& r) {
  std::vector<size_t> out;
  for (size_t i = 0; i < r.size(); i++)
    if (r[i].type == "Connector") out.push_back(i);
  return out;
}

// The parts' terminals 0 that the nets and connectors join into one node.
std::set<std::string> joined_with_first(const std::vector<PartRecord>& r) {
  // One net may have become several linked by connectors, so this floods outward from record 0. A
  // record is queued only when it first enters seen, which ends the walk even on a loop. The
  // vector must not be empty, since record 0 is read unchecked.
  std::map<std::string, std::set<size_t>> members;
  for (size_t i = 0; i < r.size(); i++)
    for (const auto& c : r[i].connections) members[c.net].insert(i);
  std::set<size_t> seen{0};
  std::vector<size_t> todo{0};
  std::set<std::string> out;
  while (!todo.empty()) {
    size_t i = todo.back();
    todo.pop_back();
    for (const auto& c : r[i].connections) {
      // A connector joins all its terminals, but a resistor counts only through terminal 0;
      // crossing to terminal 1 would treat the part itself as a wire.
      if (r[i].type != "Connector" && c.terminal != 0) continue;
      for (size_t j : members[c.net])
        if (seen.insert(j).second) todo.push_back(j);
    }
  }
  for (size_t i : seen)
    if (r[i].type != "Connector") out.insert(r[i].label);
  return out;
}

TEST(SpiceLayout, TheSpiralStartsInTheMiddleAndRingsIt) {
  Layout layout(3);
  NoLog log;
  auto [x0, y0] = layout.spiral_position(0, log);
  EXPECT_TRUE(x0 == 999 || x0 == 1000);
  EXPECT_TRUE(y0 == 299 || y0 == 300);
  std::set<std::pair<int, int>> ring;
  for (int n = 1; n <= 8; n++) {
    auto [x, y] = layout.spiral_position(n, log);
    // Places lie on a grid of 50 by 30, and rounding absorbs the one-unit tolerance of the middle:
    // x = 1000 gives 1/50 = 0.02, so column 0.
    const int i = (int)std::lround((x - 999) / 50), j = (int)std::lround((y - 299) / 30);
    EXPECT_LE(std::abs(i), 1);
    EXPECT_LE(std::abs(j), 1);
    ring.insert({i, j});
  }
  EXPECT_EQ(ring.size(), 8u);
  EXPECT_FALSE(ring.count({0, 0}));
  EXPECT_EQ(log.said, 0);
}

TEST(SpiceLayout, NetsAreSplitIntoConnectorsThatStillJoinTheirMembers) {
  struct Case {
    int style, members;
    size_t connectors;
  };
  // A connector has at most four terminals in style 1 and three in style 2. Linking them in a tree
  // takes n - 2 connectors of three, or half that rounded up of four: 6 members need 4 or 2, and
  // 70 need 68 or 34. Two members need only a wire.
  for (Case c : {Case{1, 2, 0}, Case{2, 2, 0}, Case{1, 3, 1}, Case{2, 3, 1}, Case{1, 4, 1},
                 Case{1, 6, 2}, Case{2, 6, 4}, Case{1, 70, 34}, Case{2, 70, 68}}) {
    SCOPED_TRACE("style " + std::to_string(c.style) + ", " + std::to_string(c.members));
    Layout layout(1);
    spice::LayoutSettings s;
    s.style = c.style;
    layout.set(s);
    std::vector<PartRecord> r = star(c.members);
    layout.split_nets(r, "Connector");
    EXPECT_EQ(connectors(r).size(), c.connectors);
    auto nets = Layout::number_nets(r);
    for (const auto& n : nets) EXPECT_LE(n.members.size(), 2u);
    for (size_t k : connectors(r)) EXPECT_LE(r[k].connections.size(), c.style == 2 ? 3u : 4u);
    EXPECT_EQ(joined_with_first(r).size(), (size_t)c.members);
  }
}

TEST(SpiceLayout, AWholeLayoutKeepsThePartsInTheWorkspace) {
  for (int method : {1, 2, 3}) {
    SCOPED_TRACE(method);
    Layout layout(5);
    spice::LayoutSettings s;
    s.method = method;
    layout.set(s);
    std::vector<PartRecord> r = star(12);
    layout.run(r, "Connector");
    EXPECT_FALSE(connectors(r).empty());
    for (const PartRecord& p : r) {
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, 2000);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, 700);
    }
    EXPECT_EQ(joined_with_first(r).size(), 12u);
  }
}

}  // namespace
