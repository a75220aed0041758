// Regions: boolean combination against a pixel-by-pixel reference, banding,
// bounding boxes, hit tests and rectangle lists.
#include "platform/gdi_objects.h"
#include "platform/gdi_region.h"
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Builds regions from plain rectangles, combines them and checks the stored rectangle list, the
// bounding box and single points. The list is copied out of the region, so it shows the state at
// that moment and has to be fetched again after a change. Two kinds of check support each other:
// the banding check looks at the form of the list, and the pixel maps check which points it
// covers. Regions belong to the test that creates them and are deleted at its end, while combining
// writes into a region that already exists.
std::vector<RECT> rects_of(HRGN r) {
  const RECT* p = gdi_region_rects(r);
  return std::vector<RECT>(p, p + gdi_region_rect_count(r));
}

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Bands run top to bottom, rects inside a band left to right without
// touching, and vertically adjacent bands with equal rects are merged.
void expect_banded(HRGN rgn) {
  std::vector<RECT> r = rects_of(rgn);
  // Comparing each rect with the one before it is enough, because the list is ordered from top to
  // bottom and then from left to right.
  for (size_t i = 0; i < r.size(); i++) {
    EXPECT_LT(r[i].left, r[i].right);
    EXPECT_LT(r[i].top, r[i].bottom);
    if (i == 0) continue;
    const RECT &a = r[i - 1], &b = r[i];
    if (a.top == b.top) {
      EXPECT_EQ(a.bottom, b.bottom);
      // The comparison is strict: two rects that touch in the same band should have been stored as
      // one. Between bands, touching is allowed.
      EXPECT_LT(a.right, b.left) << "rects in a band must be apart";
    } else {
      EXPECT_LE(a.bottom, b.top) << "bands overlap";
    }
  }
}

// The expected rects are in stored order, by band and then from left to right, because they are
// compared position by position.
struct OpCase {
  int mode;
  std::vector<RECT> want;
};

}  // namespace

TEST(GdiRegion, CombineTwoOverlappingRects) {
  // The two squares share (5, 5)-(10, 10). For RGN_XOR the middle band, rows 5..9, loses that part
  // and keeps 0..5 and 10..15, which gives four rects in three bands. RGN_COPY takes the first
  // operand and ignores the second.
  const OpCase cases[] = {
      {RGN_AND, {{5, 5, 10, 10}}},
      {RGN_OR, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {RGN_XOR, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
      {RGN_DIFF, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
      {RGN_COPY, {{0, 0, 10, 10}}},
  };
  for (const OpCase& c : cases) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15),
         d = CreateRectRgn(0, 0, 0, 0);
    int kind = CombineRgn(d, a, b, c.mode);
    // A result of one rect is simple and one of several is complex. None of these cases comes out
    // empty.
    EXPECT_EQ(kind, c.want.size() == 1 ? SIMPLEREGION : COMPLEXREGION) << "mode " << c.mode;
    std::vector<RECT> got = rects_of(d);
    // Stops the test on a different count, since the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.want.size()) << "mode " << c.mode;
    for (size_t i = 0; i < got.size(); i++)
      EXPECT_TRUE(same(got[i], c.want[i])) << "mode " << c.mode << " rect " << i;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
  }
}

TEST(GdiRegion, RandomCombinationsMatchPixelReference) {
  // The seed is fixed, so a failing iteration number can be reproduced with the same library.
  std::mt19937 rng(12345);
  // Both ends are included, so coordinates reach at most 30 and stay inside the 32x32 pixel map.
  std::uniform_int_distribution<int> coord(0, 30);
  const int modes[] = {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF};
  // Builds the region and marks the same pixels in px, so the two describe the same set by
  // independent means. The caller passes an empty map and owns the returned region.
  auto random_region = [&](std::vector<std::vector<bool>>& px) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    int n = 1 + int(rng() % 5);
    for (int i = 0; i < n; i++) {
      int l = coord(rng), t = coord(rng), rr = coord(rng), b = coord(rng);
      HRGN x = CreateRectRgn(l, t, rr, b);
      CombineRgn(r, r, x, RGN_OR);
      DeleteObject(x);
      // Corners may come out reversed or equal. Sorting them matches what the region does, and
      // equal coordinates mark nothing.
      for (int y = std::min(t, b); y < std::max(t, b); y++)
        for (int xx = std::min(l, rr); xx < std::max(l, rr); xx++) px[y][xx] = true;
    }
    return r;
  };
  for (int iter = 0; iter < 200; iter++) {
    std::vector<std::vector<bool>> pa(32, std::vector<bool>(32)), pb = pa;
    HRGN a = random_region(pa), b = random_region(pb);
    for (int mode : modes) {
      HRGN d = CreateRectRgn(0, 0, 0, 0);
      ASSERT_NE(CombineRgn(d, a, b, mode), ERROR);
      expect_banded(d);
      for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
          bool ia = pa[y][x], ib = pb[y][x];
          bool want = mode == RGN_AND   ? ia && ib
                      : mode == RGN_OR  ? ia || ib
                      : mode == RGN_XOR ? ia != ib
                                        : ia && !ib;
          ASSERT_EQ(bool(PtInRegion(d, x, y)), want)
              << "iter " << iter << " mode " << mode << " at " << x << "," << y;
        }
      DeleteObject(d);
    }
    // Canonical form: equal sets give equal lists, however they were built.
    HRGN u1 = CreateRectRgn(0, 0, 0, 0), u2 = CreateRectRgn(0, 0, 0, 0),
         parts = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(u1, a, b, RGN_OR);
    CombineRgn(u2, b, a, RGN_OR);
    EXPECT_TRUE(EqualRgn(u1, u2));
    HRGN inter = CreateRectRgn(0, 0, 0, 0);
    // The part of a outside b joined with the part inside b is a again. This route cuts a into
    // pieces first, so equality shows that the pieces were merged back.
    CombineRgn(parts, a, b, RGN_DIFF);
    CombineRgn(inter, a, b, RGN_AND);
    CombineRgn(parts, parts, inter, RGN_OR);
    EXPECT_TRUE(EqualRgn(parts, a));
    for (HRGN h : {a, b, u1, u2, parts, inter}) DeleteObject(h);
  }
}

TEST(GdiRegion, ResultMayBeAnOperand) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 0, 20, 10);
  // The two rects cover the same rows and overlap, so the union is the single rect 0..20. The
  // result overwrites a while a is still being read as an operand.
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), SIMPLEREGION);
  RECT box;
  GetRgnBox(a, &box);
  EXPECT_TRUE(same(box, RECT{0, 0, 20, 10}));
  // Here the second operand is the destination. The new a, 0..20, without b, 5..20, leaves 0..5.
  EXPECT_EQ(CombineRgn(b, a, b, RGN_DIFF), SIMPLEREGION);
  GetRgnBox(b, &box);
  EXPECT_TRUE(same(box, RECT{0, 0, 5, 10}));
  DeleteObject(a);
  DeleteObject(b);
}

TEST(GdiRegion, BoxOffsetHitTests) {
  HRGN r = CreateRectRgn(0, 0, 10, 10);
  EXPECT_TRUE(PtInRegion(r, 0, 0));
  EXPECT_TRUE(PtInRegion(r, 9, 9));
  EXPECT_FALSE(PtInRegion(r, 10, 5)) << "right edge is outside";
  EXPECT_FALSE(PtInRegion(r, 5, 10)) << "bottom edge is outside";
  EXPECT_EQ(OffsetRgn(r, 5, -3), SIMPLEREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_TRUE(same(box, RECT{5, -3, 15, 7}));
  // The region is now (5, -3)-(15, 7). The first rect shares just the pixel (14, 6), and the other
  // two begin exactly on the right and bottom edges, which do not belong to it.
  RECT inside{14, 6, 20, 20}, apart{15, 0, 20, 5}, edge{0, 7, 5, 9};
  EXPECT_TRUE(RectInRegion(r, &inside));
  EXPECT_FALSE(RectInRegion(r, &apart));
  EXPECT_FALSE(RectInRegion(r, &edge));
  // A rect without width holds no points, so it counts as empty and its box is all zeros, not the
  // coordinates given.
  HRGN e = CreateRectRgn(3, 3, 3, 8);
  EXPECT_EQ(GetRgnBox(e, &box), NULLREGION);
  EXPECT_TRUE(same(box, RECT{0, 0, 0, 0}));
  // Reversed corners make the same rect.
  HRGN rev = CreateRectRgn(15, 7, 5, -3);
  EXPECT_TRUE(EqualRgn(rev, r));
  for (HRGN h : {r, e, rev}) DeleteObject(h);
}

TEST(GdiRegion, RegionDataRectangleList) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(20, 0, 30, 10),
       d = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(d, a, b, RGN_OR);
  // Without a buffer the call only reports the size needed, here the header and two rects.
  DWORD need = GetRegionData(d, 0, nullptr);
  EXPECT_EQ(need, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  std::vector<char> buf(need);
  // One byte too few must give 0, not a shortened list.
  EXPECT_EQ(GetRegionData(d, need - 1, reinterpret_cast<RGNDATA*>(buf.data())), 0u) << "too small";
  ASSERT_EQ(GetRegionData(d, need, reinterpret_cast<RGNDATA*>(buf.data())), need);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  EXPECT_EQ(data->rdh.nCount, 2u);
  EXPECT_EQ(data->rdh.iType, DWORD(RDH_RECTANGLES));
  EXPECT_TRUE(same(data->rdh.rcBound, RECT{0, 0, 30, 10}));
  const RECT* rr = reinterpret_cast<const RECT*>(buf.data() + sizeof(RGNDATAHEADER));
  EXPECT_TRUE(same(rr[0], RECT{0, 0, 10, 10}));
  EXPECT_TRUE(same(rr[1], RECT{20, 0, 30, 10}));
  // The second rect overlaps the first and the third has its corners reversed. Point (12, 2) lies
  // in the bounding box but in none of the rects, so it must miss.
  const RECT list[] = {{0, 0, 10, 10}, {5, 5, 15, 15}, {30, 30, 20, 20}};
  HRGN m = gdi_create_region_from_rects(list, 3);
  EXPECT_TRUE(PtInRegion(m, 22, 22));
  EXPECT_TRUE(PtInRegion(m, 12, 12));
  EXPECT_FALSE(PtInRegion(m, 12, 2));
  expect_banded(m);
  for (HRGN h : {a, b, d, m}) DeleteObject(h);
}

TEST(GdiRegion, BadHandlesAreRefused) {
  HRGN r = CreateRectRgn(0, 0, 1, 1);
  HGDIOBJ brush = CreateSolidBrush(0);
  // The handle types are interchangeable for the compiler, so the kind of object has to be checked
  // when the call runs.
  EXPECT_EQ(CombineRgn(r, brush, r, RGN_OR), ERROR) << "a brush is not a region";
  EXPECT_EQ(CombineRgn(r, r, r, 99), ERROR);
  EXPECT_EQ(OffsetRgn(nullptr, 1, 1), ERROR);
  RECT box;
  EXPECT_EQ(GetRgnBox(nullptr, &box), ERROR);
  EXPECT_TRUE(DeleteObject(r));
  EXPECT_FALSE(DeleteObject(r)) << "a deleted handle is no longer known";
  // No object is created after the delete, so the old handle value cannot have been given to a new
  // region in the meantime.
  EXPECT_FALSE(PtInRegion(r, 0, 0));
  DeleteObject(brush);
}
