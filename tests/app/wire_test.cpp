// Wires: segment lists, colours, ends and attaching, drawing in exclusive-or,
// the wires of an element, and routing between real terminals.
#include <gtest/gtest.h>

#include "app/wires/wire_routing.h"
#include "tests/app/wire_fixture.h"
#include "app/circuit/app_services.h"

namespace {

// The screen part the root window covers.
const RECT kRootRect = {0, 0, ROOT_W, ROOT_H};

WireRec* wire_of(std::initializer_list<std::pair<int, int>> segs) {
  WireRec* w = new_wire(0, "test");
  for (auto [d, n] : segs) EXPECT_EQ(add_segment(w, d, n, 1), 1);
  return w;
}

TEST(WireSegments, AddingInFrontMerges) {
  struct Case {
    int dir, len;
    const char* path;
  } cases[] = {
      {1, 5, "R15 U7"},  // same direction: lengths added
      {4, 4, "R6 U7"},  // opposite and shorter: the first keeps the difference
      {4, 14, "L4 U7"},  // opposite and longer: the new one wins with the difference
      {4, 10, "U7"},  // equal: both go
      {2, 3, "U3 R10 U7"},  // across: a new segment in front
      {1, 0, "R10 U7"},  // length 0: nothing
  };
  for (const Case& c : cases) {
    WireRec* w = wire_of({{1, 10}, {2, 7}});
    EXPECT_EQ(add_segment(w, c.dir, c.len, 0), 1);
    EXPECT_EQ(path_of(w), c.path) << c.dir << " " << c.len;
    free_wire(w);
  }
  // At the end nothing merges.
  WireRec* w = wire_of({{1, 10}, {1, 7}, {4, 2}});
  EXPECT_EQ(path_of(w), "R10 R7 L2");
  free_wire(w);
}

TEST(WireSegments, CopyKeepsEverything) {
  WireRec* w = wire_of({{1, 10}, {2, 7}, {4, 3}});
  w->colour = 11;
  WireRec* c = copy_wire(w);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(path_of(c), "R10 U7 L3");
  EXPECT_EQ(c->colour, 11);
  EXPECT_NE(c->segments, w->segments);
  free_wire(w);
  free_wire(c);
}

TEST(WireColours, Tables) {
  const int palette[16] = {0, 5, 0, 10, 10, 10, 0, 0, 0, 0, 12, 12, 6, 9, 9, 0};
  for (int c = 0; c < 16; c++) EXPECT_EQ(wire_palette_entry(c), palette[c]) << c;
  EXPECT_EQ(wire_palette_entry(16), 0);
  EXPECT_EQ(wire_palette_entry(-1), 0);
  const int entries[6] = {0, 9, 10, 12, 6, 5};
  const int stored[6] = {0, 14, 5, 11, 12, 1};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(wire_choice_palette_entry(i), entries[i]);
    EXPECT_EQ(wire_choice_colour(i), stored[i]);
    // A choice's stored colour draws with the choice's palette entry.
    EXPECT_EQ(wire_palette_entry(stored[i]), entries[i]);
  }
  const int first_shown[16] = {0, 5, 0, 2, 2, 2, 0, 0, 0, 0, 0, 3, 3, 4, 1, 1};
  for (int c = 0; c < 16; c++) EXPECT_EQ(wire_choice_for_colour(c), first_shown[c]) << c;
}

TEST(WireColours, NewWiresTakeTheForegroundOption) {
  int saved = C_Fg;
  C_Fg = 12;
  EXPECT_EQ(new_wire_colour(), 12);
  EXPECT_EQ(current_wire_colour(), 12);
  C_Fg = -1;  // unset
  EXPECT_EQ(new_wire_colour(), 0);
  C_Fg = saved;
  new_wire_colour();
}

// ---- Ends, attaching, bounds ---------------------------------------------------

TEST_F(WireTest, AttachSetsEndsNodesAndBounds) {
  Element* a = part(20, 20);
  Element* b = part(100, 80);
  Terminal* ta = term(a, 1);
  Terminal* tb = term(b, 0);
  int node = 0;
  tb->node = &node;
  WireRec* w = wire_of({{1, 40}, {2, 60}, {1, 21}});
  attach_wire(w, ta, tb);
  EXPECT_EQ(ta->wire, w);
  EXPECT_EQ(tb->wire, w);
  EXPECT_EQ(ta->node, &node);
  EXPECT_EQ(other_wire_end(w, ta), tb);
  EXPECT_EQ(other_wire_end(w, tb), ta);
  EXPECT_EQ(own_wire(ta), w);
  EXPECT_EQ(own_wire(tb), nullptr);
  Terminal* f = first_wire_end(w);
  EXPECT_TRUE(f == ta || f == tb);
  // End 0's element takes in the wire's box: from (39, 25) to (100, 85).
  EXPECT_EQ(a->bounds.x, 20);
  EXPECT_EQ(a->bounds.w, 81);
  EXPECT_EQ(a->bounds.h, 66);
  EXPECT_EQ(b->bounds.w, 20);
  detach_wire(w);
  EXPECT_EQ(ta->wire, nullptr);
  EXPECT_EQ(tb->wire, nullptr);
  EXPECT_EQ(a->bounds.w, 20);
  // Detaching leaves ends that point elsewhere alone.
  WireRec* other = new_wire(0, "test");
  ta->wire = other;
  detach_wire(w);
  EXPECT_EQ(ta->wire, other);
  ta->wire = nullptr;
  free_wire(other);
  free_wire(w);
}

// ---- Drawing --------------------------------------------------------------------

TEST_F(WireTest, DrawingTwiceErases) {
  Element* a = part(20, 20);
  Element* b = part(100, 80);
  WireRec* w = wire_of({{1, 40}, {2, 60}, {1, 21}});
  w->colour = 14;  // palette entry 9
  attach_wire(w, term(a, 1), term(b, 0));
  draw_wire(w, 1);
  EXPECT_EQ(px(50, 25), 9);
  EXPECT_EQ(px(79, 50), 9);
  EXPECT_EQ(px(90, 85), 9);
  GoldenResult g = golden_compare_screen(VYR_FIXTURES "/golden/wire_path.png", &kRootRect);
  EXPECT_TRUE(g.ok) << g.message;
  draw_wire(w, 1);
  EXPECT_TRUE(blank());
  delete_wire(nullptr);
  detach_wire(w);
  free_wire(w);
}

TEST_F(WireTest, SelectedWireShowsTwoUnitsWide) {
  Element* a = part(20, 20);
  Element* b = part(100, 80);
  WireRec* w = wire_of({{1, 40}, {2, 60}, {1, 21}});
  attach_wire(w, term(a, 1), term(b, 0));
  term(a, 1)->flags |= E_SELECTED;
  term(b, 0)->flags |= E_SELECTED;
  draw_wire(w, 1);
  // The first run is horizontal and points right: the copy lies above it,
  // and to the left of the rising run.
  EXPECT_EQ(px(50, 25), 0);
  EXPECT_EQ(px(50, 26), 0);
  EXPECT_EQ(px(79, 50), 0);
  EXPECT_EQ(px(78, 50), 0);
  EXPECT_EQ(px(90, 85), 0);
  EXPECT_EQ(px(90, 86), 0);
  EXPECT_EQ(px(50, 24), WS_COLOUR);
  GoldenResult g = golden_compare_screen(VYR_FIXTURES "/golden/wire_selected.png", &kRootRect);
  EXPECT_TRUE(g.ok) << g.message;
  draw_wire(w, 1);
  EXPECT_TRUE(blank());
  // delete_wire erases it and takes the selection off both ends.
  draw_wire(w, 1);
  delete_wire(w);
  EXPECT_TRUE(blank());
  EXPECT_EQ(term(a, 1)->flags & E_SELECTED, 0);
  EXPECT_EQ(term(b, 0)->flags & E_SELECTED, 0);
  EXPECT_EQ(term(a, 1)->wire, nullptr);
}

TEST_F(WireTest, WireWithoutSegmentsIsOneSlantingLine) {
  Element* a = part(20, 20);
  Element* b = part(100, 80);
  WireRec* w = new_wire(0, "test");
  attach_wire(w, term(a, 1), term(b, 0));
  draw_wire(w, 1);
  // From 1 unit right of (39, 25) to 1 unit left of (100, 85).
  EXPECT_EQ(px(40, 25), 0);
  EXPECT_EQ(px(99, 85), 0);
  EXPECT_EQ(px(39, 25), WS_COLOUR);
  EXPECT_EQ(px(70, 25), WS_COLOUR);
  draw_wire(w, 1);
  EXPECT_TRUE(blank());
  detach_wire(w);
  free_wire(w);
}

TEST_F(WireTest, RepaintDrawsTheWiresOfPlacedElements) {
  Element* a = part(20, 20);
  Element* b = part(100, 80);
  WireRec* w = wire_of({{1, 40}, {2, 60}, {1, 21}});
  attach_wire(w, term(a, 1), term(b, 0));
  paint_all();
  EXPECT_EQ(px(50, 25), 0);
  EXPECT_EQ(px(90, 85), 0);
  // Destroying the element erases its wires and frees them; the far end
  // is free again.
  o_free(a);
  EXPECT_EQ(term(b, 0)->wire, nullptr);
  a_flush_damage();
  EXPECT_TRUE(blank());
}

// ---- Routing between terminals -----------------------------------------------------

TEST_F(WireTest, RouteWireAttachesAndDraws) {
  Element* a = part(20, 20);
  Element* b = part(100, 20);
  EXPECT_EQ(route_wire(term(b, 0), term(a, 1), 5), 1);
  WireRec* w = term(a, 1)->wire;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(term(b, 0)->wire, w);
  // The left element's end starts.
  EXPECT_EQ(w->ends[0], term(a, 1));
  EXPECT_EQ(path_of(w), "R61");
  EXPECT_EQ(w->colour, 5);
  EXPECT_EQ(px(60, 25), 10);
  // Refused: NULL, the same terminal, a terminal that has a wire.
  EXPECT_EQ(route_wire(nullptr, term(a, 0), 0), 0);
  EXPECT_EQ(route_wire(term(a, 0), term(a, 0), 0), 0);
  EXPECT_EQ(route_wire(term(a, 1), term(b, 2), 0), 0);
  EXPECT_EQ(term(b, 2)->wire, nullptr);
  EXPECT_EQ(term(a, 1)->wire, w);
  delete_wire(w);
  EXPECT_TRUE(blank());
}

TEST_F(WireTest, RouteWireAroundAPartInTheWay) {
  Element* a = part(10, 60);
  Element* block = part(70, 60);
  Element* b = part(150, 60);
  EXPECT_EQ(route_wire(term(a, 1), term(b, 0), 0), 1);
  WireRec* w = term(a, 1)->wire;
  ASSERT_NE(w, nullptr);
  EXPECT_NE(path_of(w), "R121");
  expect_path_joins_ends(w);
  // Nothing of the wire lies inside the part in the way.
  std::vector<POINT> pts;
  wire_points(w, &pts);
  for (size_t i = 1; i < pts.size(); i++) {
    int x0 = std::min(pts[i - 1].x, pts[i].x), x1 = std::max(pts[i - 1].x, pts[i].x);
    int y0 = std::min(pts[i - 1].y, pts[i].y), y1 = std::max(pts[i - 1].y, pts[i].y);
    bool apart = x1 < block->rect.x || x0 >= block->rect.x + block->rect.w || y1 < block->rect.y ||
                 y0 >= block->rect.y + block->rect.h;
    EXPECT_TRUE(apart) << path_of(w);
  }
}

TEST_F(WireTest, RerouteFollowsAMovedElement) {
  Element* a = part(20, 20);
  Element* b = part(100, 20);
  ASSERT_EQ(route_wire(term(a, 1), term(b, 0), 3), 1);
  WireRec* old = term(a, 1)->wire;
  draw_element_wires(b, 1);  // off the screen while it moves
  a_move_by(b, 0, 40);
  EXPECT_EQ(reroute_element_wires(b, 1), 1);
  WireRec* w = term(b, 0)->wire;
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w, old);
  EXPECT_EQ(term(a, 1)->wire, w);
  EXPECT_EQ(w->colour, 3);
  expect_path_joins_ends(w);
}

TEST_F(WireTest, DeletingAPartInALineRejoinsTheFarEnds) {
  Element* a = part(10, 60);
  Element* mid = part(80, 60);
  Element* b = part(160, 60);
  ASSERT_EQ(route_wire(term(a, 1), term(mid, 0), 11), 1);
  ASSERT_EQ(route_wire(term(mid, 1), term(b, 0), 3), 1);
  delete_element_wires(mid, 1);
  EXPECT_EQ(term(mid, 0)->wire, nullptr);
  EXPECT_EQ(term(mid, 1)->wire, nullptr);
  WireRec* w = term(a, 1)->wire;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(other_wire_end(w, term(a, 1)), term(b, 0));
  EXPECT_EQ(w->colour, 11);  // the first wire's colour
}

TEST_F(WireTest, DeletingAPartWithThreeWiresRejoinsNothing) {
  Element* a = part(10, 60);
  Element* mid = part(80, 60);
  Element* b = part(160, 60);
  Element* c = part(80, 120);
  ASSERT_EQ(route_wire(term(a, 1), term(mid, 0), 0), 1);
  ASSERT_EQ(route_wire(term(mid, 1), term(b, 0), 0), 1);
  ASSERT_EQ(route_wire(term(mid, 2), term(c, 3), 0), 1);
  std::vector<Element*> told;
  static std::vector<Element*>* sink;
  sink = &told;
  app_services.wiring_changed = [](Element* e, int meters) {
    if (meters) sink->push_back(e);
  };
  delete_element_wires(mid, 1);
  app_services.wiring_changed = nullptr;
  EXPECT_EQ(term(a, 1)->wire, nullptr);
  EXPECT_EQ(term(b, 0)->wire, nullptr);
  EXPECT_EQ(term(c, 3)->wire, nullptr);
  // Each far element was told, with meters.
  EXPECT_EQ(told.size(), 3u);
  a_flush_damage();
  EXPECT_TRUE(blank());
}

TEST_F(WireTest, RecolourRedrawsAndTellsBothEnds) {
  Element* a = part(20, 20);
  Element* b = part(100, 20);
  ASSERT_EQ(route_wire(term(a, 1), term(b, 0), 0), 1);
  WireRec* w = term(a, 1)->wire;
  static int told;
  told = 0;
  app_services.wiring_changed = [](Element*, int) { told++; };
  recolour_wire(w, 12);
  app_services.wiring_changed = nullptr;
  EXPECT_EQ(told, 2);
  EXPECT_EQ(w->colour, 12);
  EXPECT_EQ(px(60, 25), 6);
}

}  // namespace
