// The toolkit's rectangles: origin bottom-left, y growing upward.
#include <gtest/gtest.h>

#include <string>

#include "gprim/core/msgbox_hook.h"
#include "gprim/draw/rect.h"
#include "gprim/startup/stop.h"

#include "tests/gprim/internal_error_check.h"

namespace {

// Compares the fields itself, so that the checks do not depend on r_equal, which is under test
// here too.
bool same(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string show(const Rect& r) {
  return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
         std::to_string(r.h) + "}";
}

// Both arguments are used twice, so they should have no side effects. A braced Rect must stand in
// parentheses, or the preprocessor would split it at its commas.
#define EXPECT_RECT(a, b) EXPECT_TRUE(same(a, b)) << show(a) << " != " << show(b)

TEST(Rect, ContainsExcludesRightAndTopEdges) {
  Rect r = {0, 0, 10, 10};
  struct Case {
    int x, y, in;
  } cases[] = {
      {0, 0, 1}, {9, 9, 1}, {10, 5, 0}, {5, 10, 0}, {-1, 5, 0}, {5, -1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(r_contains(&r, c.x, c.y), c.in) << c.x << "," << c.y;
  // With a width of 0 no x can be at least 3 and less than 3, so even the rect's own left edge is
  // outside.
  Rect empty = {3, 3, 0, 5};
  EXPECT_EQ(r_contains(&empty, 3, 4), 0);
}

TEST(Rect, CentreAndMiddleRoundTowardMinusInfinity) {
  struct Case {
    Rect r;
    int px, py;
    int x, y;
  } cases[] = {
      {{0, 0, 5, 5}, 10, 10, 8, 8},  // width 5 on x = 10: left edge at 8
      {{0, 0, 4, 6}, 0, 0, -2, -3},
      {{0, 0, -3, -1}, 0, 0, 2, 1},  // -3/2 rounds to -2, -1/2 to -1
  };
  for (const Case& c : cases) {
    Rect r = c.r;
    // The origin becomes the point minus half the size, rounded down: 10 - 2 = 8 for width 5, and
    // 0 - (-2) = 2 for width -3.
    r_centre(&r, c.px, c.py);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.w, c.r.w);
    int mx, my;
    // Uses the same rounding, so it gives back the point that was centred on: 8 + 2 = 10.
    r_middle(&r, &mx, &my);
    EXPECT_EQ(mx, c.px);
    EXPECT_EQ(my, c.py);
  }
  Rect odd = {1, 1, -3, 3};
  int mx, my;
  r_middle(&odd, &mx, &my);
  // Half of -3 rounds down to -2, and 1 - 2 = -1. Plain integer division would give -1 for the
  // half and 0 here.
  EXPECT_EQ(mx, -1);
  EXPECT_EQ(my, 2);
}

TEST(Rect, Delta) {
  Rect r = {0, 0, 10, 10};
  struct Case {
    int x, y, dx, dy;
  } cases[] = {
      {15, -3, 5, -3}, {5, 5, 0, 0}, {0, 0, 0, 0}, {10, 10, 0, 0}, {-4, 12, -4, 2}, {11, 9, 1, 0},
  };
  for (const Case& c : cases) {
    // Values that no case expects, to show that both results are written even when the distance is
    // 0.
    int dx = 99, dy = 99;
    // Gives the signed distance from the rect to the point on each axis, and 0 within it. The
    // right and top edges count as within: x = 10 gives 0 although r_contains refuses it, and x =
    // 11 gives 1.
    r_delta(&r, c.x, c.y, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(dy, c.dy) << c.x << "," << c.y;
  }
}

TEST(Rect, EqualExpandMove) {
  Rect a = {1, 2, 3, 4}, b = {1, 2, 3, 4}, c = {1, 2, 3, 5};
  EXPECT_EQ(r_equal(&a, &b), 1);
  EXPECT_EQ(r_equal(&a, &c), 0);

  Rect e = {10, 10, 4, 4};
  // The amount is added on both sides, so the size changes by twice as much. Across: 10 - 2 = 8
  // and 4 + 4 = 8. Upward, the -1 shrinks it: 10 + 1 = 11 and 4 - 2 = 2.
  r_expand(&e, 2, -1);
  EXPECT_RECT(e, (Rect{8, 11, 8, 2}));

  Rect m;
  r_move_by(&a, &m, -5, 7);
  EXPECT_RECT(m, (Rect{-4, 9, 3, 4}));
  r_move_to(&a, &a, 20, 30);  // dst may be src
  EXPECT_RECT(a, (Rect{20, 30, 3, 4}));
}

TEST(Rect, Include) {
  struct Case {
    Rect r;
    int x, y;
    Rect out;
  } cases[] = {
      {{0, 0, 10, 10}, 5, 5, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, 10, 10, {0, 0, 11, 11}},  // on the right/top edge: grows by one
      {{0, 0, 10, 10}, 15, -3, {0, -3, 16, 13}},
      {{0, 0, 10, 10}, -2, 4, {-2, 0, 12, 10}},
      {{5, 5, 0, 0}, 5, 5, {5, 5, 1, 1}},
  };
  for (const Case& c : cases) {
    Rect r = c.r;
    // Grows the rect just enough for r_contains to accept the point. For (15, -3) the right edge
    // goes to 16 and the bottom to -3, which gives a width of 16 and a height of 10 + 3 = 13. An
    // empty rect at the point becomes 1 by 1.
    r_include(&r, c.x, c.y);
    EXPECT_RECT(r, c.out);
    EXPECT_EQ(r_contains(&r, c.x, c.y), 1);
  }
}

TEST(Rect, UnionAndCommon) {
  Rect a = {0, 0, 10, 10}, b = {5, -5, 10, 10}, out;
  r_union(&a, &b, &out);
  // The union spans 0 to 15 across and -5 to 10 upward; the common part checked next is 5 to 10
  // across and 0 to 5 upward.
  EXPECT_RECT(out, (Rect{0, -5, 15, 15}));
  EXPECT_EQ(r_common(&a, &b, &out), 1);
  EXPECT_RECT(out, (Rect{5, 0, 5, 5}));

  Rect far = {20, 20, 3, 3};
  // Filled with nonzero values first, so the zeros checked below must have been written by the
  // call.
  out = Rect{9, 9, 9, 9};
  EXPECT_EQ(r_common(&a, &far, &out), 0);  // disjoint: all-zero rect
  EXPECT_RECT(out, (Rect{0, 0, 0, 0}));
  // Shares only the line x = 10 with a, and a common part without width counts as none.
  Rect touching = {10, 0, 5, 5};
  EXPECT_EQ(r_common(&a, &touching, &out), 0);

  EXPECT_EQ(r_common(nullptr, &b, &out), 1);  // one NULL: copy of the other
  EXPECT_RECT(out, b);
  EXPECT_EQ(r_common(&a, nullptr, &out), 1);
  EXPECT_RECT(out, a);
  expect_internal_error([&] { r_common(nullptr, nullptr, &out); }, "r_common");

  Rect c = a;
  r_union(&c, &b, &c);  // out may be an operand
  EXPECT_RECT(c, (Rect{0, -5, 15, 15}));
}

TEST(Rect, Constrain) {
  Rect bounds = {0, 0, 100, 50};
  struct Case {
    Rect r;
    Rect out;
  } cases[] = {
      {{10, 10, 20, 20}, {10, 10, 20, 20}},
      {{-5, 40, 20, 20}, {0, 30, 20, 20}},
      {{95, -9, 20, 20}, {80, 0, 20, 20}},
      {{-10, -10, 120, 60}, {0, 0, 120, 60}},  // larger, started left/below: left/bottom edges
      {{5, 5, 120, 60}, {-20, -10, 120, 60}},  // larger, started inside: right/top edges
  };
  for (const Case& c : cases) {
    Rect r = c.r;
    // Moves the rect without resizing it. In the second case x goes from -5 to 0, and y from 40 to
    // 50 - 20 = 30. A rect too large for the bounds that started inside ends at their right and
    // top: 100 - 120 = -20 and 50 - 60 = -10.
    r_constrain(&r, &bounds);
    EXPECT_RECT(r, c.out);
  }
}

TEST(Rect, InRect) {
  Rect b = {0, 0, 10, 10};
  struct Case {
    Rect a;
    int want;
  } cases[] = {
      {{2, 2, 3, 3}, 1},  {{0, 0, 10, 10}, 1}, {{10, 0, 5, 5}, -1},  // shares only an edge: not apart
      {{11, 0, 5, 5}, 0}, {{0, -6, 5, 5}, 0},  {{5, 5, 10, 10}, -1}, {{-5, -5, 20, 20}, -1},
  };
  // The answer is 1 when a lies wholly in b, 0 when there is a gap between them and -1 otherwise,
  // which includes an a that encloses b.
  for (const Case& c : cases) EXPECT_EQ(r_in_rect(&c.a, &b), c.want) << show(c.a);
}

TEST(Rect, InterSplitsIntoPieces) {
  Rect a = {0, 0, 10, 10};
  Rect common, pieces[4];
  // Starts at a value that no call gives, so the count checked below must have been set.
  int count = -1;

  Rect inside = {2, 3, 4, 5};
  // The pieces below and above take the full width, and those at the sides only the height of the
  // common part, so no corner is covered twice. Four is the most there can be.
  ASSERT_EQ(r_inter(&a, &inside, &common, pieces, &count), 1);
  ASSERT_EQ(count, 4);
  EXPECT_RECT(common, inside);
  EXPECT_RECT(pieces[0], (Rect{0, 0, 10, 3}));  // below
  EXPECT_RECT(pieces[1], (Rect{0, 8, 10, 2}));  // above
  EXPECT_RECT(pieces[2], (Rect{0, 3, 2, 5}));  // left, common's height
  EXPECT_RECT(pieces[3], (Rect{6, 3, 4, 5}));  // right

  Rect left_half = {-5, -5, 10, 20};
  ASSERT_EQ(r_inter(&a, &left_half, &common, pieces, &count), 1);
  // Pieces that would be empty are dropped rather than stored, so the caller must go by the count.
  ASSERT_EQ(count, 1);
  EXPECT_RECT(pieces[0], (Rect{5, 0, 5, 10}));
  EXPECT_RECT(common, (Rect{0, 0, 5, 10}));

  ASSERT_EQ(r_inter(&a, &a, &common, pieces, &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_RECT(common, a);

  struct Apart {
    Rect b;
  } apart[] = {{{0, 10, 10, 5}}, {{0, -5, 10, 5}}, {{10, 0, 5, 5}}, {{-5, 0, 5, 5}}};
  // Each of these only touches one side of a, and touching is not overlap.
  for (const Apart& c : apart)
    EXPECT_EQ(r_inter(&a, &c.b, &common, pieces, &count), 0) << show(c.b);
}

TEST(Rect, InterPiecesCoverExactlyOnce) {
  // Against a grid of offsets, every point of a lies in exactly one of
  // common and the pieces, and common is exactly a inside b.
  Rect a = {0, 0, 6, 5};
  // The offsets take b from clear of a on one side, through every kind of overlap, to clear of it
  // on the other.
  for (int bx = -7; bx <= 7; ++bx)
    for (int by = -6; by <= 6; ++by) {
      Rect b = {bx, by, 3, 4};
      Rect common, pieces[4];
      int count = 0;
      // Rects that do not overlap have no pieces to check.
      if (!r_inter(&a, &b, &common, pieces, &count)) continue;
      for (int x = a.x; x < a.x + a.w; ++x)
        for (int y = a.y; y < a.y + a.h; ++y) {
          int hits = r_contains(&common, x, y);
          for (int i = 0; i < count; ++i) hits += r_contains(&pieces[i], x, y);
          ASSERT_EQ(hits, 1) << show(b) << " at " << x << "," << y;
          ASSERT_EQ(r_contains(&common, x, y), r_contains(&b, x, y));
        }
    }
}

TEST(Rect, NullRectsAreInternalErrors) {
  Rect r = {0, 0, 1, 1};
  // These are only targets for results and stay unset, as each call below has to stop at its null
  // rect.
  int x, y;
  Rect pieces[4];
  int count;
  // The second argument is the name of the function that must report the error. r_common is not in
  // this list because it accepts one null operand; its error is tested with the common parts
  // above.
  expect_internal_error([&] { r_centre(nullptr, 0, 0); }, "r_centre");
  expect_internal_error([&] { r_middle(nullptr, &x, &y); }, "r_middle");
  expect_internal_error([&] { r_contains(nullptr, 0, 0); }, "r_contains");
  expect_internal_error([&] { r_delta(nullptr, 0, 0, &x, &y); }, "r_delta");
  expect_internal_error([&] { r_equal(&r, nullptr); }, "r_equal");
  expect_internal_error([&] { r_expand(nullptr, 1, 1); }, "r_expand");
  expect_internal_error([&] { r_include(nullptr, 1, 1); }, "r_include");
  expect_internal_error([&] { r_move_by(nullptr, &r, 1, 1); }, "r_move_by");
  expect_internal_error([&] { r_move_to(&r, nullptr, 1, 1); }, "r_move_to");
  expect_internal_error([&] { r_union(&r, nullptr, &r); }, "r_union");
  expect_internal_error([&] { r_constrain(&r, nullptr); }, "r_constrain");
  expect_internal_error([&] { r_in_rect(nullptr, &r); }, "r_in_rect");
  expect_internal_error([&] { r_inter(&r, nullptr, &r, pieces, &count); }, "r_inter");
}

}  // namespace
