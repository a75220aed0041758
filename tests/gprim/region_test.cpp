// Regions in the upward-y frame, checked against a pixel model.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <random>
#include <string>

#include "gprim/core/msgbox_hook.h"
#include "gprim/draw/region.h"
#include "gprim/draw/region_platform.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_region.h"
#include "gprim/startup/stop.h"

#include "tests/gprim/internal_error_check.h"

namespace {

// Pixels of the square [-N, N) x [-N, N).
constexpr int N = 16;
using Pixels = std::bitset<4 * N * N>;

// Rows run from the bottom up, 2 * N bits each: (-16, -16) is bit 0 and (15, 15) is 31 * 32 + 31 =
// 1023, the last one. Both coordinates must lie in [-N, N); a larger x would land in the next row
// instead of failing.
size_t bit(int x, int y) { return size_t((y + N) * 2 * N + (x + N)); }

// A rect with a zero or negative side runs no loop pass and gives the empty set, which is the
// model's rule for such rects. Pixels outside the square are dropped.
Pixels pixels_of(const Rect& r) {
  Pixels p;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (x >= -N && x < N && y >= -N && y < N) p.set(bit(x, y));
  return p;
}

// The region's pixels, checking its rects are disjoint and banded as the
// header promises.
Pixels pixels_of(const Region* rgn) {
  int count = 0;
  const Rect* rects = rgn_rects(rgn, &count);
  Pixels p;
  for (int i = 0; i < count; ++i) {
    const Rect& r = rects[i];
    EXPECT_GT(r.w, 0);
    EXPECT_GT(r.h, 0);
    // Each rect is compared with the one before it. An equal y means the same band, so the heights
    // must agree and a gap must lie between them: {0, 0, 3, 2} followed by {3, 0, 2, 2} fails,
    // since 3 < 3 is false. A different y must start at or above the top of the previous rect.
    if (i > 0) {
      const Rect& q = rects[i - 1];
      if (q.y == r.y) {
        EXPECT_EQ(q.h, r.h);
        EXPECT_LT(q.x + q.w, r.x) << "touching or overlapping rects in a band";
      } else {
        EXPECT_GE(r.y, q.y + q.h) << "bands overlap";
      }
    }
    // The neighbour checks say nothing about rects further apart in the array, so each rect is
    // also tested against the union of all earlier ones.
    Pixels own = pixels_of(r);
    EXPECT_TRUE((p & own).none()) << "rects overlap";
    p |= own;
  }
  return p;
}

Rect random_rect(std::mt19937& rng) {
  // Inside the modelled square, so that clipping to it loses nothing.
  std::uniform_int_distribution<int> pos(-N, N - 1), size(-2, 12);
  // Sizes of -2, -1 and 0 come up too, so some operations get an empty rect. The braces evaluate
  // left to right, which fixes the order in which the generator is used.
  Rect r = {pos(rng), pos(rng), size(rng), size(rng)};
  // With x = 10 and w = 12 the width becomes min(12, 16 - 10) = 6. A negative size passes through
  // unchanged.
  r.w = std::min(r.w, N - r.x);
  r.h = std::min(r.h, N - r.y);
  return r;
}

TEST(Region, EmptyAndFromRect) {
  Region* e = rgn_empty();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(rgn_is_empty(e), 1);
  rgn_free(e);

  Rect r = {1, 2, 3, 4};
  Region* a = rgn_from_rect(&r);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(rgn_is_empty(a), 0);
  EXPECT_EQ(pixels_of(a), pixels_of(r));
  rgn_free(a);

  // Rects without area are accepted and give a valid empty region, not a null pointer, so they
  // still have to be freed.
  Rect flat = {1, 2, 5, 0}, negative = {1, 2, -5, 3};
  Region* f = rgn_from_rect(&flat);
  Region* n = rgn_from_rect(&negative);
  EXPECT_EQ(rgn_is_empty(f), 1);
  EXPECT_EQ(rgn_is_empty(n), 1);
  rgn_free(f);
  rgn_free(n);
  rgn_free(nullptr);  // ignored
}

TEST(Region, BoxIsInThePlatformFrame) {
  Rect r = {10, 20, 30, 40};
  Region* a = rgn_from_rect(&r);
  RECT* box = rgn_box(a);
  EXPECT_EQ(box->left, 10);
  // The top edge in the upward frame is 20 + 40 = 60. Negated it becomes the smaller number, so
  // top stays less than bottom.
  EXPECT_EQ(box->top, -60);  // -(y + h)
  EXPECT_EQ(box->right, 40);
  EXPECT_EQ(box->bottom, -20);  // -y
  Rect s = {-5, 0, 2, 2};
  ASSERT_EQ(rgn_union_rect(a, &s, &a), 1);
  // The box is asked for again because the union was given &a as its result, so the old pointer
  // may not describe the new region.
  box = rgn_box(a);
  EXPECT_EQ(box->left, -5);
  EXPECT_EQ(box->top, -60);
  EXPECT_EQ(box->right, 40);
  // The added rect starts at y = 0 and so sets the bottom to -0. It reaches only up to 2, which
  // leaves the top at -60.
  EXPECT_EQ(box->bottom, 0);
  rgn_free(a);

  Region* e = rgn_empty();
  box = rgn_box(e);
  EXPECT_EQ(box->left | box->top | box->right | box->bottom, 0);
  rgn_free(e);
}

TEST(Region, OffsetMovesUpward) {
  Rect r = {0, 0, 4, 4};
  Region* a = rgn_from_rect(&r);
  rgn_offset(a, 3, 5);
  EXPECT_EQ(pixels_of(a), pixels_of(Rect{3, 5, 4, 4}));
  // The rect now spans y from 5 to 9, so a move upward makes the platform's top smaller: -(5 + 4)
  // = -9.
  EXPECT_EQ(rgn_box(a)->top, -9);
  rgn_free(a);
}

TEST(Region, OperationsMatchThePixelModel) {
  std::mt19937 rng(1234);
  typedef int (*Op)(const Region*, const Region*, Region**);
  typedef int (*RectOp)(const Region*, const Rect*, Region**);
  struct Kind {
    Op op;
    RectOp rect_op;
    const char* name;
  } kinds[] = {
      {rgn_intersect, rgn_intersect_rect, "intersect"},
      {rgn_union, rgn_union_rect, "union"},
      {rgn_subtract, rgn_subtract_rect, "subtract"},
      {rgn_xor, rgn_xor_rect, "xor"},
  };
  // The case numbers are indexes into kinds, so the two must keep the same order.
  auto model = [](int k, const Pixels& a, const Pixels& b) {
    switch (k) {
      case 0: return a & b;
      case 1: return a | b;
      case 2: return a & ~b;
      default: return a ^ b;
    }
  };
  for (int round = 0; round < 300; ++round) {
    // Two regions of a few rects each, built with mixed operations.
    Region* a = rgn_empty();
    Region* b = rgn_empty();
    Pixels pa, pb;
    for (int i = 0; i < 4; ++i) {
      Rect r = random_rect(rng), s = random_rect(rng);
      int k = int(rng() % 4), l = int(rng() % 4);
      // The region is both operand and result here, and pa follows with the same operation on
      // bits. The fixed seed makes a failing round repeatable.
      ASSERT_EQ(kinds[k].rect_op(a, &r, &a), 1);
      pa = model(k, pa, pixels_of(r));
      ASSERT_EQ(kinds[l].rect_op(b, &s, &b), 1);
      pb = model(l, pb, pixels_of(s));
    }
    // These stop the test if the operands already differ from their models; otherwise the loop
    // below would blame the wrong operation.
    ASSERT_EQ(pixels_of(a), pa);
    ASSERT_EQ(pixels_of(b), pb);
    for (int k = 0; k < 4; ++k) {
      Region* out = nullptr;  // created by the operation
      ASSERT_EQ(kinds[k].op(a, b, &out), 1);
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(pixels_of(out), model(k, pa, pb)) << kinds[k].name << " round " << round;
      EXPECT_EQ(rgn_is_empty(out), model(k, pa, pb).none() ? 1 : 0);
      rgn_free(out);
    }
    // The result may be an operand.
    Region* c = rgn_copy(a);
    // First the result replaces the left operand, then below the right one. Since c holds a - b by
    // then, b | (a - b) must equal a | b.
    ASSERT_EQ(rgn_subtract(c, b, &c), 1);
    EXPECT_EQ(pixels_of(c), pa & ~pb);
    ASSERT_EQ(rgn_union(b, c, &c), 1);
    EXPECT_EQ(pixels_of(c), pa | pb);
    rgn_free(c);

    Rect probe = random_rect(rng);
    // The call is compared as a truth value, not with 1. A probe without area has no pixels and
    // must give 0.
    EXPECT_EQ(rgn_rect_in(a, &probe) != 0, (pa & pixels_of(probe)).any()) << round;
    rgn_free(a);
    rgn_free(b);
  }
}

TEST(Region, TouchingRectsMerge) {
  // Two halves of one rect, side by side and one above the other, give
  // one rect.
  Rect left = {0, 0, 5, 10}, right = {5, 0, 5, 10}, top = {0, 10, 10, 3};
  Region* a = rgn_from_rect(&left);
  ASSERT_EQ(rgn_union_rect(a, &right, &a), 1);
  ASSERT_EQ(rgn_union_rect(a, &top, &a), 1);
  int count = 0;
  const Rect* rects = rgn_rects(a, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(rects[0].x, 0);
  EXPECT_EQ(rects[0].y, 0);
  EXPECT_EQ(rects[0].w, 10);
  EXPECT_EQ(rects[0].h, 13);
  rgn_free(a);
}

TEST(Region, RectInNeedsAPixel) {
  Rect r = {0, 0, 10, 10};
  Region* a = rgn_from_rect(&r);
  // The last column of the region is x = 9. The edge rect starts at 10 and only touches it, while
  // the inside rect shares just the pixel (9, 9).
  Rect edge = {10, 0, 5, 5}, inside = {9, 9, 5, 5}, empty = {2, 2, 0, 0};
  EXPECT_EQ(rgn_rect_in(a, &edge), 0);
  EXPECT_NE(rgn_rect_in(a, &inside), 0);
  EXPECT_EQ(rgn_rect_in(a, &empty), 0);
  rgn_free(a);
}

TEST(Region, CopyIsIndependent) {
  Rect r = {0, 0, 3, 3};
  Region* a = rgn_from_rect(&r);
  Region* b = rgn_copy(a);
  ASSERT_NE(b, nullptr);
  rgn_offset(a, 10, 0);
  EXPECT_EQ(pixels_of(b), pixels_of(r));
  rgn_free(a);
  rgn_free(b);
}

TEST(Region, HandOverToThePlatformNegatesY) {
  std::mt19937 rng(99);
  for (int round = 0; round < 40; ++round) {
    Region* a = rgn_empty();
    for (int i = 0; i < 5; ++i) {
      Rect r = random_rect(rng);
      // Unions add area and the xor steps in between cut holes, so the handle usually has to carry
      // more than one rect.
      ASSERT_EQ((i % 2 ? rgn_xor_rect : rgn_union_rect)(a, &r, &a), 1);
    }
    Pixels pa = pixels_of(a);
    HRGN h = rgn_to_platform(a);
    ASSERT_NE(h, nullptr);
    // Toolkit pixel (x, y) is device pixel (x, -y - 1).
    for (int y = -N; y < N; ++y)
      for (int x = -N; x < N; ++x)
        ASSERT_EQ(PtInRegion(h, x, -y - 1) != 0, pa.test(bit(x, y))) << x << "," << y;
    Region* back = rgn_from_platform(h);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pixels_of(back), pa);
    RECT* box = rgn_box(a);
    RECT want = *box;
    RECT got;
    // The platform computes this box from the handle itself, so it checks rgn_box independently of
    // the pixel comparison.
    GetRgnBox(h, &got);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
    // Converting back leaves the handle with the test, so it is deleted here in addition to
    // freeing both regions.
    DeleteObject(h);
    rgn_free(back);
    rgn_free(a);
  }
}

TEST(Region, NullRegionsAreInternalErrors) {
  Rect r = {0, 0, 1, 1};
  Region* a = rgn_from_rect(&r);
  Region* out = nullptr;
  expect_internal_error([&] { rgn_copy(nullptr); }, "region");
  expect_internal_error([&] { rgn_box(nullptr); }, "region");
  expect_internal_error([&] { rgn_offset(nullptr, 1, 1); }, "region");
  expect_internal_error([&] { rgn_union(nullptr, a, &out); }, "region");
  expect_internal_error([&] { rgn_xor(a, nullptr, &out); }, "region");
  // The result slot and, below, the rect argument are checked as well as the region operands.
  expect_internal_error([&] { rgn_intersect(a, a, nullptr); }, "region");
  expect_internal_error([&] { rgn_subtract_rect(a, nullptr, &out); }, "region");
  expect_internal_error([&] { rgn_from_rect(nullptr); }, "region");
  expect_internal_error([&] { rgn_rect_in(nullptr, &r); }, "region");
  expect_internal_error([&] { rgn_is_empty(nullptr); }, "region");
  expect_internal_error([&] { rgn_to_platform(nullptr); }, "region");
  expect_internal_error([&] { rgn_from_platform(nullptr); }, "region");
  // Calls that fail must not have stored anything in the result slot.
  EXPECT_EQ(out, nullptr);
  rgn_free(a);
}

}  // namespace
