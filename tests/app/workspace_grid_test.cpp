// The grid: the snap formula, snapping by the first side terminals, step 0,
// and the dot pattern drawn on the workspace.
#include <gtest/gtest.h>

#include "tests/app/editing_fixture.h"

namespace {

TEST(SnapOffset, PutsThePointTwoUnitsInOnTheGrid) {
  set_grid(1, 0);
  struct Case {
    int x, dx;
  } cases[] = {{0, -2}, {4, 0}, {6, -2}, {7, 3}, {9, 1}, {10, 0}, {12, -2}, {13, 3}};
  for (auto c : cases) {
    int dx, dy;
    snap_offset(c.x, c.x, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << c.x;
    EXPECT_EQ(dy, c.dx) << c.x;
    EXPECT_EQ((c.x + dx + 2) % 6, 0);
  }
  set_grid(2, 0);
  int dx, dy;
  snap_offset(13, 0, &dx, &dy);
  EXPECT_EQ(13 + dx + 2, 12);
  set_grid(0, 0);
  snap_offset(13, 5, &dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  // A step a damaged file gives, beyond the pattern or negative, is the
  // plain grid (no overflow in the pattern or the snap).
  for (int bad : {-2147483647, -6, 25, 2147483647}) {
    set_grid(bad, 1);
    EXPECT_EQ(grid_step(), 1) << bad;
    snap_offset(13, 5, &dx, &dy);
    EXPECT_EQ((13 + dx + 2) % 6, 0) << bad;
  }
  set_grid(0, 0);
}

using GridTest = EditingTest;

TEST_F(GridTest, ADroppedPartSnapsItsFirstSideTerminalsOntoTheGrid) {
  set_grid(1, 0);
  // A battery has top and bottom terminals only: snapped in x alone.
  Component* battery = loose(KIND_DC_VOLTAGE_SOURCE, 13, 31);
  int x0, y0;
  terminal_point_in(term(battery, 0), ws, &x0, &y0);
  snap_element(battery, ws);
  int x, y;
  terminal_point_in(term(battery, 0), ws, &x, &y);
  EXPECT_EQ(x % 6, 0);
  EXPECT_LE(std::abs(x - x0), 3);
  EXPECT_EQ(y, y0);
  // A resistor has left and right terminals only: snapped in y alone.
  Component* resistor = loose(KIND_RESISTOR, 13, 31);
  terminal_point_in(term(resistor, 0), ws, &x0, &y0);
  snap_element(resistor, ws);
  terminal_point_in(term(resistor, 0), ws, &x, &y);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y % 6, 0);
}

TEST_F(GridTest, StepZeroNeverMovesAnything) {
  set_grid(0, 1);
  Component* c = loose(KIND_DC_VOLTAGE_SOURCE, 13, 31);
  snap_element(c, ws);
  EXPECT_EQ(c->rect.x, 13);
  EXPECT_EQ(c->rect.y, 31);
  int dx = 7, dy = 7;
  get_snap_offset(c, ws, &dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

TEST_F(GridTest, TheShownGridPutsADotEveryPitch) {
  C_WsGrid = 4;
  set_grid(1, 1);
  a_flush_damage();
  EXPECT_EQ(px(0, 0), 4);
  EXPECT_EQ(px(6, 12), 4);
  EXPECT_NE(px(3, 0), 4);
  EXPECT_NE(px(7, 6), 4);
  set_grid(1, 0);
  a_flush_damage();
  EXPECT_NE(px(6, 12), 4);
  C_WsGrid = -1;
}

}  // namespace
