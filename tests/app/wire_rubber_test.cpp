// The rubber band, points to segments, point cleaning, stub spacing and the
// hit tests on wire paths.
#include <gtest/gtest.h>

#include "app/wires/wire_hit.h"
#include "app/wires/wire_routing.h"
#include "app/wires/wire_rubber.h"
#include "gprim/core/list.h"
#include "tests/app/wire_fixture.h"

namespace {

const RECT kRootRect = {0, 0, ROOT_W, ROOT_H};

std::string segments_of(const std::vector<POINT>& pts, int first_stub = 5, int last_stub = 5,
                        POINT* end = nullptr) {
  WireRec* w = new_wire(0, "test");
  EXPECT_EQ(points_to_segments(pts, w, first_stub, last_stub), 1);
  std::string s = path_of(w);
  int x, y;
  wire_path_end(w, pts.front().x, pts.front().y, &x, &y);
  // The end points never move.
  EXPECT_EQ(x, pts.back().x);
  EXPECT_EQ(y, pts.back().y);
  if (end) *end = POINT{x, y};
  free_wire(w);
  return s;
}

TEST(PointsToSegments, Cases) {
  EXPECT_EQ(segments_of({{0, 0}, {20, 0}, {20, 30}}), "R20 U30");
  // Runs of one direction merge.
  EXPECT_EQ(segments_of({{0, 0}, {20, 0}, {35, 0}, {35, -10}}), "R35 D10");
  // Where two runs cross, the loop between them is cut out.
  EXPECT_EQ(segments_of({{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, -20}, {60, -20}}),
            "R20 D20 R40");
  // A run shorter than 5 goes into the parallel run two places on.
  EXPECT_EQ(segments_of({{0, 0}, {30, 0}, {30, 3}, {60, 3}, {60, 40}}), "R60 U40");
  // ... or two places back.
  EXPECT_EQ(segments_of({{0, 0}, {0, 30}, {30, 30}, {30, 34}, {60, 34}}), "U34 R60");
  // Not when it would shorten the last run below its stub spacing.
  EXPECT_EQ(segments_of({{0, 0}, {12, 0}, {12, 3}, {30, 3}, {30, -20}}, 12, 25), "R12 U3 R18 D23");
  EXPECT_EQ(segments_of({{0, 0}, {12, 0}, {12, 3}, {30, 3}, {30, -20}}, 12, 12), "R30 D20");
}

TEST(CleanPoints, RepeatsStraightCornersAndSpikes) {
  std::vector<POINT> p = {{0, 0}, {0, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 5}, {30, 5}};
  clean_points(&p);
  std::vector<std::pair<int, int>> got;
  for (auto& q : p) got.push_back({int(q.x), int(q.y)});
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {20, 0}, {20, 5}, {30, 5}}));
  // A spike back to its own start loses both its points.
  p = {{0, 0}, {10, 0}, {10, 10}, {10, 0}, {20, 0}};
  clean_points(&p);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].x, 20);
  // ... unless only three points are left.
  p = {{0, 0}, {10, 0}, {0, 0}};
  clean_points(&p);
  EXPECT_EQ(p.size(), 3u);
}

class RubberTest : public WireTest {
 protected:
  // After everything settles, the screen is what a full repaint gives.
  void expect_screen_consistent() {
    a_flush_damage();
    IndexedImage now = png_grab_screen(&kRootRect);
    a_damage_all(root);
    a_flush_damage();
    IndexedImage fresh = png_grab_screen(&kRootRect);
    EXPECT_EQ(now.pixels, fresh.pixels);
  }
  // The path ends on both terminals, leaves end 0 along its side and enters
  // end 1 against its side, each over at least the stub spacing.
  void expect_sound(WireRec* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->segments, nullptr);
    expect_path_joins_ends(w);
    WireSegment* first = w->segments;
    auto* last = static_cast<WireSegment*>(l_tail(w->segments));
    EXPECT_EQ(first->direction, w->ends[0]->side) << path_of(w);
    EXPECT_GE(first->length, terminal_stub_spacing(w->ends[0])) << path_of(w);
    EXPECT_EQ(last->direction, dir_opposite(w->ends[1]->side)) << path_of(w);
    EXPECT_GE(last->length, terminal_stub_spacing(w->ends[1])) << path_of(w);
  }
};

TEST_F(RubberTest, StubSpacingAndJogOffset) {
  Element* a = part(20, 20);
  EXPECT_EQ(terminal_stub_spacing(term(a, 0)), 5);
  EXPECT_EQ(terminal_jog_offset(term(a, 0)), 10);
  // Three on the left: the lowest waits for the two above it.
  static const TermEntry three[3] = {{0, 2, SIDE_LEFT}, {0, 5, SIDE_LEFT}, {0, 8, SIDE_LEFT}};
  Rect r{60, 60, 20, 10};
  Element* e = create_element(&Part_class, ws, &r, three, 3);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(terminal_stub_spacing(term(e, 0)), 13);
  EXPECT_EQ(terminal_stub_spacing(term(e, 1)), 9);
  EXPECT_EQ(terminal_stub_spacing(term(e, 2)), 5);
  EXPECT_EQ(terminal_jog_offset(term(e, 1)), 3);
}

TEST_F(RubberTest, MovedElementKeepsItsWires) {
  Element* a = part(20, 60);
  Element* b = part(100, 60);
  Element* c = part(100, 120);
  ASSERT_EQ(route_wire(term(a, 1), term(b, 0), 0), 1);
  ASSERT_EQ(route_wire(term(b, 2), term(c, 3), 14), 1);
  paint_all();
  move_element_with_wires(b, 10, -30, ws);
  EXPECT_FALSE(rubber_active());
  EXPECT_EQ(b->rect.x, 110);
  EXPECT_EQ(b->rect.y, 30);
  expect_sound(term(a, 1)->wire);
  expect_sound(term(c, 3)->wire);
  expect_screen_consistent();
  // The wires are on the screen: just out of a's right terminal at (39, 65).
  EXPECT_EQ(px(41, 65), 0);
}

TEST_F(RubberTest, WireTurningBackPastItsTerminal) {
  // b moves to the left of a: the wire into b's left terminal now comes from
  // behind and must run out of each terminal first.
  Element* a = part(60, 40);
  Element* b = part(140, 40);
  ASSERT_EQ(route_wire(term(a, 1), term(b, 0), 0), 1);
  paint_all();
  move_element_with_wires(b, -120, 60, ws);
  expect_sound(term(a, 1)->wire);
  expect_screen_consistent();
}

TEST_F(RubberTest, StepsInSeveralMotions) {
  Element* a = part(20, 60);
  Element* b = part(100, 60);
  ASSERT_EQ(route_wire(term(a, 1), term(b, 0), 0), 1);
  paint_all();
  rubber_begin(b, 1, ws);
  EXPECT_TRUE(rubber_active());
  rubber_step(5, 5);
  rubber_step(0, 0);  // the drag loop's note: the polylines are on the screen
  rubber_step(10, 20);
  rubber_step(-3, 7);
  rubber_end();
  b->flags &= ~E_PLACED;
  a_move_by(b, 12, 32);
  b->flags |= E_PLACED;
  update_element_bounds(b);
  expect_sound(term(a, 1)->wire);
  expect_screen_consistent();
}

TEST_F(RubberTest, StraightWireFollowsItsEnd) {
  Element* a = part(20, 60);
  Element* b = part(100, 90);
  WireRec* w = new_wire(0, "test");
  attach_wire(w, term(a, 1), term(b, 0));
  paint_all();
  move_element_with_wires(b, 20, 10, ws);
  EXPECT_EQ(term(b, 0)->wire, w);
  EXPECT_EQ(w->segments, nullptr);
  expect_screen_consistent();
}

TEST_F(RubberTest, ShiftingOneRun) {
  Element* a = part(20, 20);
  Element* b = part(100, 80);
  auto fresh = [&](std::initializer_list<std::pair<int, int>> segs) {
    if (term(a, 1)->wire) delete_wire(term(a, 1)->wire);
    WireRec* w = new_wire(0, "test");
    for (auto [d, n] : segs) add_segment(w, d, n, 1);
    attach_wire(w, term(a, 1), term(b, 0));
    draw_wire(w, 1);
    return w;
  };
  auto nth = [](WireRec* w, int n) {
    WireSegment* s = w->segments;
    while (n--) s = static_cast<WireSegment*>(s->next);
    return s;
  };
  struct Case {
    int run, delta;
    const char* path;
  } cases[] = {
      {1, 10, "R50 U60 R11"},  // a middle run simply moves
      {0, 20, "R5 U20 R35 U40 R21"},  // the run at a: 5 units stay at the terminal
      {2, -10, "R40 U50 R16 U10 R5"},  // the run at b likewise
  };
  for (const Case& c : cases) {
    WireRec* w = fresh({{1, 40}, {2, 60}, {1, 21}});
    EXPECT_EQ(shift_wire_run(w, nth(w, c.run), c.delta), 1);
    EXPECT_EQ(path_of(w), c.path);
    expect_screen_consistent();
  }
  // A run at a terminal of 16 units or less stays.
  WireRec* w = fresh({{1, 16}, {2, 60}, {1, 45}});
  EXPECT_EQ(shift_wire_run(w, w->segments, 10), 0);
  EXPECT_EQ(path_of(w), "R16 U60 R45");
  // A wire of one run gets corners at both ends.
  delete_wire(term(a, 1)->wire);
  b->flags &= ~E_PLACED;
  a_move_by(b, 0, -60);
  b->flags |= E_PLACED;
  w = fresh({{1, 61}});
  EXPECT_EQ(shift_wire_run(w, w->segments, 15), 1);
  EXPECT_EQ(path_of(w), "R5 U15 R51 D15 R5");
  expect_screen_consistent();
}

// ---- Hit tests -------------------------------------------------------------------

TEST_F(RubberTest, HitTests) {
  Element* a = part(20, 20);
  Element* b = part(100, 80);
  WireRec* w = new_wire(0, "test");
  for (auto [d, n] : {std::pair{1, 40}, {2, 60}, {1, 21}}) add_segment(w, d, n, 1);
  attach_wire(w, term(a, 1), term(b, 0));
  WireSegment *prev, *seg, *next;
  Rect r{58, 23, 5, 5};
  ASSERT_EQ(find_segment_at(w, &r, &prev, &seg, &next), 1);
  EXPECT_EQ(prev, nullptr);
  EXPECT_EQ(seg, w->segments);
  EXPECT_EQ(next, w->segments->next);
  r = Rect{77, 50, 5, 5};
  ASSERT_EQ(find_segment_at(w, &r, &prev, &seg, &next), 1);
  EXPECT_EQ(prev, w->segments);
  EXPECT_EQ(seg->direction, 2);
  r = Rect{10, 100, 5, 5};
  EXPECT_EQ(find_segment_at(w, &r, &prev, &seg, &next), 0);
  // Only touching the end of a segment does not count for that segment.
  r = Rect{79, 25, 1, 1};  // the corner: the start of the rising run
  ASSERT_EQ(find_segment_at(w, &r, &prev, &seg, &next), 1);
  EXPECT_EQ(seg->direction, 2);

  // The rising run crosses a box from below to above.
  int in, out;
  POINT ip{}, op{};
  r = Rect{70, 40, 20, 20};
  EXPECT_EQ(wire_crossing(w, &r, &in, &out, &ip, &op), 2);
  EXPECT_EQ(in, 8);
  EXPECT_EQ(out, 2);
  EXPECT_EQ(ip.x, 79);
  EXPECT_EQ(ip.y, 40);
  EXPECT_EQ(op.y, 59);
  // A box round the first corner: entered from the left, left at the top.
  r = Rect{70, 20, 20, 20};
  EXPECT_EQ(wire_crossing(w, &r, &in, &out, &ip, &op), 2);
  EXPECT_EQ(in, 4);
  EXPECT_EQ(out, 2);
  POINT corner;
  int din, dout;
  ASSERT_EQ(wire_corner_in_rect(w, &r, &corner, &din, &dout), 1);
  EXPECT_EQ(corner.x, 79);
  EXPECT_EQ(corner.y, 25);
  EXPECT_EQ(din, 1);
  EXPECT_EQ(dout, 2);
  r = Rect{40, 40, 10, 10};
  EXPECT_EQ(wire_corner_in_rect(w, &r, &corner, &din, &dout), 0);
}

}  // namespace
