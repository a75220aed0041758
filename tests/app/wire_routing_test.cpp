// The wire router on plain workspace snapshots: the path cases, the budget
// with an injected clock, the relaxed retry, jog removal and the ray test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "gprim/draw/rect.h"

namespace {

// A part: its rect and its wire runs (none here); bounds = rect.
struct Part {
  Rect rect;
};

std::string path_text(const WireRec* w) {
  std::string s;
  for (auto* g = w->segments; g; g = static_cast<WireSegment*>(g->next)) {
    if (!s.empty()) s += ' ';
    s += g->direction == 1 ? 'R' : g->direction == 2 ? 'U' : g->direction == 4 ? 'L' : 'D';
    s += std::to_string(g->length);
  }
  return s;
}

struct Space {
  std::vector<RouteObstacle> obstacles;
  std::vector<RouteWireRun> runs;
  RouteSpace space{};
  Space(int w, int h, const std::vector<Part>& parts,
        const std::vector<std::vector<int>>& wires = {}) {
    for (const Part& p : parts) {
      RouteObstacle o{};
      o.bounds = p.rect;
      o.fine = route_fine_rect(&p.rect, 2, 2);
      obstacles.push_back(o);
    }
    // Wires given as x, y, then direction/length pairs, all attached to the
    // first obstacle.
    for (const auto& wdef : wires) {
      int x = wdef[0], y = wdef[1];
      for (size_t i = 2; i + 1 < wdef.size(); i += 2) {
        runs.push_back(route_wire_run(x, y, wdef[i], wdef[i + 1]));
        x += dir_dx(wdef[i]) * wdef[i + 1];
        y += dir_dy(wdef[i]) * wdef[i + 1];
      }
    }
    if (!obstacles.empty()) {
      // The first part's bounds take in its wires, as element bounds do.
      for (const RouteWireRun& r : runs)
        r_union(&obstacles[0].bounds, &r.rect, &obstacles[0].bounds);
      obstacles[0].first_run = 0;
      obstacles[0].run_count = int(runs.size());
    }
    space =
        RouteSpace{w, h, obstacles.data(), int(obstacles.size()), runs.data(), int(runs.size())};
  }
};

struct Routed {
  std::string path;
  int found, relaxed, start_key;
  int end_x, end_y;  // where the path ends
};

Routed route(const Space& s, RouteEnd a, RouteEnd b) {
  a.key = 0;
  b.key = 1;
  WireRec* w = new_wire(0, "test");
  RouteResult r{};
  route_search_path(&s.space, &a, &b, w, &r);
  Routed out{path_text(w), r.found, r.relaxed, r.start.key, 0, 0};
  wire_path_end(w, r.start.x, r.start.y, &out.end_x, &out.end_y);
  if (r.found) {
    // A found path runs from end 0's point to end 1's and leaves end 0 by its side.
    EXPECT_EQ(out.end_x, r.target.x);
    EXPECT_EQ(out.end_y, r.target.y);
    EXPECT_EQ(w->segments->direction, r.start.side);
  }
  free_wire(w);
  return out;
}

// Does any run of the path pass through the inside of a rect (its outer ring
// of 2 units excepted, where terminals sit)?
bool path_crosses(const Space& s, RouteEnd a, RouteEnd b, const Rect& r) {
  a.key = 0;
  b.key = 1;
  WireRec* w = new_wire(0, "test");
  RouteResult res{};
  route_search_path(&s.space, &a, &b, w, &res);
  int x = res.start.x, y = res.start.y;
  bool hit = false;
  for (auto* g = w->segments; g; g = static_cast<WireSegment*>(g->next)) {
    for (int i = 0; i < g->length; i++) {
      x += dir_dx(g->direction);
      y += dir_dy(g->direction);
      if (x > r.x + 2 && x < r.x + r.w - 3 && y > r.y + 2 && y < r.y + r.h - 3) hit = true;
    }
  }
  free_wire(w);
  return hit;
}

RouteEnd end(int x, int y, int side, int ox, int oy) {
  return RouteEnd{x, y, uint8_t(side), ox, oy, 0};
}

class RouterTest : public ::testing::Test {
 protected:
  void TearDown() override { route_set_clock(nullptr); }
};

// ---- The path cases ---------------------------------------------------------

struct PathCase {
  const char* name;
  std::vector<Part> parts;
  RouteEnd a, b;
  const char* path;  // expected segments from end 0
  int start_key;  // which end became end 0
};

TEST_F(RouterTest, PathCases) {
  const Rect left_part{0, 45, 20, 10}, right_part{100, 45, 20, 10};
  const std::vector<PathCase> cases = {
      // Facing on one line, nothing between: start stub, run and target stub
      // merge into one straight segment.
      {"facing",
       {{left_part}, {right_part}},
       end(20, 50, 1, 0, 45),
       end(100, 50, 4, 100, 45),
       "R80",
       0},
      // The same asked for from the right: the left element's end starts.
      {"facing reversed",
       {{left_part}, {right_part}},
       end(100, 50, 4, 100, 45),
       end(20, 50, 1, 0, 45),
       "R80",
       1},
      // Offset vertically, facing: out, across, in (one turn each way).
      {"offset",
       {{Rect{0, 15, 20, 10}}, {Rect{100, 85, 20, 10}}},
       end(20, 20, 1, 0, 15),
       end(100, 90, 4, 100, 85),
       "R68 U70 R12",
       0},
      // Same x: the lower element starts, going up into the upper one's
      // bottom terminal.
      {"same x",
       {{Rect{40, 100, 20, 10}}, {Rect{40, 20, 20, 10}}},
       end(50, 100, 8, 40, 100),
       end(50, 30, 2, 40, 20),
       "U70",
       1},
      // Both sides pointing up, side by side: up, across, down.
      {"both up",
       {{Rect{20, 40, 20, 10}}, {Rect{100, 40, 20, 10}}},
       end(30, 50, 2, 20, 40),
       end(110, 50, 2, 100, 40),
       "U12 R80 D12",
       0},
  };
  Space empty(400, 300, {});
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    Space s(400, 300, c.parts);
    Routed r = route(s, c.a, c.b);
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.relaxed, 0);
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.start_key, c.start_key);
  }
}

TEST_F(RouterTest, GoesAroundAnElementInTheWay) {
  // A block sits on the straight line between two facing terminals.
  const Rect block{50, 30, 20, 40};
  Space s(400, 300, {{Rect{0, 45, 20, 10}}, {Rect{120, 45, 20, 10}}, {block}});
  RouteEnd a = end(20, 50, 1, 0, 45), b = end(120, 50, 4, 120, 45);
  Routed r = route(s, a, b);
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.relaxed, 0);
  EXPECT_NE(r.path, "R100");
  EXPECT_FALSE(path_crosses(s, a, b, block)) << r.path;
}

TEST_F(RouterTest, DoesNotRunAlongAnotherWire) {
  // Another wire lies on the straight line between the two terminals; the
  // new one keeps off it. A wire crossing the way does not block it.
  Space along(400, 300, {{Rect{0, 45, 20, 10}}, {Rect{140, 45, 20, 10}}}, {{40, 50, 1, 60}});
  Routed r = route(along, end(20, 50, 1, 0, 45), end(140, 50, 4, 140, 45));
  EXPECT_EQ(r.found, 1);
  EXPECT_NE(r.path, "R120");
  Space across(400, 300, {{Rect{0, 45, 20, 10}}, {Rect{140, 45, 20, 10}}}, {{80, 10, 2, 90}});
  r = route(across, end(20, 50, 1, 0, 45), end(140, 50, 4, 140, 45));
  EXPECT_EQ(r.path, "R120");
}

TEST_F(RouterTest, TargetBehindTheStartTurnsAround) {
  // The right element's terminal faces right, away from the left element:
  // the wire must come round it.
  const Rect right{100, 45, 20, 10};
  Space s(400, 300, {{Rect{0, 45, 20, 10}}, {right}});
  RouteEnd a = end(20, 50, 1, 0, 45), b = end(119, 50, 1, 100, 45);
  Routed r = route(s, a, b);
  EXPECT_EQ(r.found, 1);
  EXPECT_FALSE(path_crosses(s, a, b, right)) << r.path;
}

TEST_F(RouterTest, NoPathInsideTheWorkspaceLeavesTheWireStraight) {
  // The target stub ends outside a workspace too small for any turn: both
  // attempts fail inside the budget, no retry runs, no segments are kept.
  Space s(60, 20, {});
  Routed r = route(s, end(10, 10, 4, 0, 0), end(50, 10, 1, 40, 0));
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.path, "");
  EXPECT_EQ(r.relaxed, 0);
}

// ---- The budget -------------------------------------------------------------

std::vector<int32_t> clock_script;
size_t clock_pos;
int clock_calls;
int32_t scripted_clock() {
  clock_calls++;
  if (clock_pos < clock_script.size()) return clock_script[clock_pos++];
  return clock_script.empty() ? 0 : clock_script.back();
}

TEST_F(RouterTest, TimeRunningOutGivesTheRelaxedRetry) {
  // The first attempt starts at 0 and its first node sees 1000: cut short.
  // The retry starts at 1000 and has all the time it needs.
  clock_script = {0, 1000};
  clock_pos = 0;
  route_set_clock(scripted_clock);
  const Rect block{50, 30, 20, 40};
  Space s(400, 300, {{Rect{0, 45, 20, 10}}, {Rect{120, 45, 20, 10}}, {block}});
  Routed r = route(s, end(20, 50, 1, 0, 45), end(120, 50, 4, 120, 45));
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.relaxed, 1);
  // No obstacles in the retry: straight through the block.
  EXPECT_EQ(r.path, "R100");
}

TEST_F(RouterTest, TimeRunningOutTwiceGivesUp) {
  // Every reading is 150 later than the one before: both the attempt and the
  // retry are cut short at their first node.
  clock_script.clear();
  for (int i = 0; i < 100; i++) clock_script.push_back(i * 150);
  clock_pos = 0;
  clock_calls = 0;
  route_set_clock(scripted_clock);
  Space s(400, 300, {{Rect{0, 45, 20, 10}}, {Rect{100, 45, 20, 10}}});
  Routed r = route(s, end(20, 50, 1, 0, 45), end(100, 50, 4, 100, 45));
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.path, "");
  // Each of the two tries reads the clock at its start and at the first node
  // of depth 2 and of depth 7; there is no second retry.
  EXPECT_EQ(clock_calls, 6);
}

TEST_F(RouterTest, JustUnderTheTimeBudgetIsEnough) {
  clock_script = {0, 99};
  clock_pos = 0;
  route_set_clock(scripted_clock);
  Space s(400, 300, {{Rect{0, 45, 20, 10}}, {Rect{100, 45, 20, 10}}});
  Routed r = route(s, end(20, 50, 1, 0, 45), end(100, 50, 4, 100, 45));
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.relaxed, 0);
  EXPECT_EQ(r.path, "R80");
}

TEST_F(RouterTest, CrowdedWorkspaceExhaustsTheNodesAndRetriesRelaxed) {
  // The target sits in a closed ring of parts: no clear path exists, the
  // search runs out of nodes, and the retry that ignores them finds one.
  std::vector<Part> parts = {{Rect{0, 145, 20, 10}}, {Rect{300, 145, 20, 10}}};
  for (int x = 200; x <= 380; x += 20) {
    parts.push_back({Rect{x, 60, 20, 20}});
    parts.push_back({Rect{x, 220, 20, 20}});
  }
  for (int y = 80; y < 220; y += 20) {
    parts.push_back({Rect{200, y, 20, 20}});
    parts.push_back({Rect{380, y, 20, 20}});
  }
  Space s(600, 400, parts);
  Routed r = route(s, end(20, 150, 1, 0, 145), end(300, 150, 4, 300, 145));
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.relaxed, 1);
}

// ---- Jog removal ---------------------------------------------------------------

std::string jogs_removed(const std::vector<std::pair<int, int>>& segs) {
  WireRec* w = new_wire(0, "test");
  for (auto [d, n] : segs) add_segment(w, d, n, 1);
  int x0, y0, x1, y1;
  wire_path_end(w, 0, 0, &x0, &y0);
  remove_jogs(w);
  wire_path_end(w, 0, 0, &x1, &y1);
  EXPECT_EQ(x0, x1);
  EXPECT_EQ(y0, y1);
  std::string s = path_text(w);
  free_wire(w);
  return s;
}

TEST(RemoveJogs, Cases) {
  // A back-and-forth jog whose middle run is at most 20 goes.
  EXPECT_EQ(jogs_removed({{1, 30}, {2, 20}, {4, 10}, {2, 30}}), "R20 U50");
  // A middle run of 21 stays.
  EXPECT_EQ(jogs_removed({{1, 30}, {2, 21}, {4, 10}, {2, 30}}), "R30 U21 L10 U30");
  // The same on the other pair: runs 1 and 3 opposite.
  EXPECT_EQ(jogs_removed({{2, 30}, {1, 10}, {2, 20}, {4, 40}}), "U50 L30");
  EXPECT_EQ(jogs_removed({{2, 30}, {1, 10}, {2, 21}, {4, 40}}), "U30 R10 U21 L40");
  // A loop (both pairs opposite) is cut short whatever its size.
  EXPECT_EQ(jogs_removed({{1, 50}, {2, 40}, {4, 30}, {8, 60}}), "R20 D20");
  // Equal lengths leave no run of length 0 behind.
  EXPECT_EQ(jogs_removed({{1, 30}, {2, 10}, {4, 30}, {8, 25}, {1, 5}}), "D15 R5");
  // Fewer than four runs: nothing to do.
  EXPECT_EQ(jogs_removed({{1, 30}, {2, 5}, {4, 10}}), "R30 U5 L10");
}

// ---- Pieces ------------------------------------------------------------------------

TEST(RayHit, DistancesAndExtents) {
  const Rect r{10, 20, 5, 7};  // x 10..14, y 20..26
  int a, b;
  EXPECT_EQ(ray_hit(0, 22, 1, &r, &a, &b), 10);
  EXPECT_EQ(a, 2);  // right: to the bottom first
  EXPECT_EQ(b, 4);
  EXPECT_EQ(ray_hit(30, 22, 4, &r, &a, &b), 16);
  EXPECT_EQ(a, 4);  // left: to the top first
  EXPECT_EQ(b, 2);
  EXPECT_EQ(ray_hit(11, 0, 2, &r, &a, &b), 20);
  EXPECT_EQ(a, 3);  // up: to the right first
  EXPECT_EQ(b, 1);
  EXPECT_EQ(ray_hit(11, 40, 8, &r, &a, &b), 14);
  EXPECT_EQ(a, 1);  // down: to the left first
  EXPECT_EQ(b, 3);
  EXPECT_EQ(ray_hit(12, 22, 8, &r, &a, &b), 0);  // inside
  EXPECT_EQ(ray_hit(0, 27, 1, &r, &a, &b), -1);  // passes above
  EXPECT_EQ(ray_hit(20, 22, 1, &r, &a, &b), -1);  // behind
}

TEST(RouteShapes, FineRectAndWireRuns) {
  const Rect r{10, 20, 30, 40};
  Rect f = route_fine_rect(&r, 2, 2);
  EXPECT_EQ(f.x, 10);
  EXPECT_EQ(f.w, 30);
  f = route_fine_rect(&r, 4, 4);  // connectors
  EXPECT_EQ(f.x, 12);
  EXPECT_EQ(f.h, 36);
  RouteWireRun w = route_wire_run(50, 10, 4, 20);
  EXPECT_EQ(w.rect.x, 30);
  EXPECT_EQ(w.rect.y, 8);
  EXPECT_EQ(w.rect.w, 21);
  EXPECT_EQ(w.rect.h, 5);
  EXPECT_EQ(w.horizontal, 1);
  EXPECT_EQ(w.line, 10);
}

}  // namespace
