// Bitmaps: the three kinds, the cache of 50 platform bitmaps with the least
// recently used giving theirs up, cloning, and the bitmap file form with a
// table of damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gprim/draw/bitmap.h"
#include "gprim/draw/palette.h"
#include "gprim/draw/port.h"
#include "platform/gdi_objects.h"

namespace {

// The bits are brought up to date first, since drawing through a port goes to the platform bitmap
// and b_get_pixel reads the bits.
int px(Bitmap* b, int x, int y) {
  b_sync_bits(b);
  return b_get_pixel(b, x, y);
}

// A stream over bytes (closed by the caller).
FILE* stream_of(const std::vector<uint8_t>& bytes) {
  // The rewind matters, because b_load reads from the current position. An empty vector skips the
  // write and gives a stream that ends at once.
  FILE* f = tmpfile();
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}

// Five 16-bit values, low byte first: the kind, a zero, the width, the height, a zero. A width of
// 0xFFF0 becomes F0 FF, which reads as -16 when taken as signed.
std::vector<uint8_t> header(int kind, int w, int h) {
  return {uint8_t(kind), uint8_t(kind >> 8), 0, 0, uint8_t(w), uint8_t(w >> 8),
          uint8_t(h),    uint8_t(h >> 8),    0, 0};
}

// Each test must free what it creates, as TearDown compares the counts of platform objects and
// listed platform bitmaps with those at the start. They are taken after the palette is set up, so
// its objects do not count as leaks.
class Bitmaps : public ::testing::Test {
 protected:
  void SetUp() override {
    gb_palette_init(gb_default_colours, PALETTE_SIZE);
    objects = gdi_live_object_count();
    listed = b_platform_count();
  }
  void TearDown() override {
    EXPECT_EQ(gdi_live_object_count(), objects) << "platform objects leaked";
    EXPECT_EQ(b_platform_count(), listed);
  }
  int objects = 0, listed = 0;
};

// Rows are padded to 4 bytes. Nine pixels take 9, 36 or 72 bits, so 2, 5 or 9 bytes, which pad to
// 4, 8 and 12. b_colours gives the highest colour value, not the number of colours.
TEST_F(Bitmaps, KindsDepthsAndColours) {
  struct Case {
    int32_t kind;
    int depth, colours, stride;
  } cases[] = {{BM_2, 1, 1, 4}, {BM_16, 4, 15, 8}, {BM_256, 8, 255, 12}};
  for (const Case& k : cases) {
    Bitmap* b = b_create(k.kind, 9, 3);
    ASSERT_NE(b, nullptr) << k.kind;
    EXPECT_EQ(b->header->biBitCount, k.depth);
    EXPECT_EQ(b->header->biSize, 40u);
    EXPECT_EQ(b->header->biPlanes, 1);
    EXPECT_EQ(b->header->biCompression, unsigned(BI_RGB));
    EXPECT_EQ(b_colours(b), k.colours);
    EXPECT_EQ(b_stride(b), k.stride);
    EXPECT_NE(b->hbitmap, nullptr);
    Rect r;
    b_rect(b, &r);
    EXPECT_EQ(r.w, 9);
    EXPECT_EQ(r.h, 3);
    // Colour table of palette indices: 0 and 15 for two colours.
    const uint16_t* table = reinterpret_cast<const uint16_t*>(b->header + 1);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], k.kind == BM_2 ? 15 : 1);
    b_free(b);
  }
  // Unknown kinds and sizes that are not positive give null instead of stopping, and b_free
  // accepts null.
  for (int32_t bad : {1, 2, 4, 0x1000, -1}) EXPECT_EQ(b_create(bad, 4, 4), nullptr) << bad;
  EXPECT_EQ(b_create(BM_16, 0, 4), nullptr);
  EXPECT_EQ(b_create(BM_16, 4, -1), nullptr);
  b_free(nullptr);
}

// Each kind gets a value that fits its depth. 200 needs all 8 bits and 13 needs 4, so a port that
// narrowed the value would show.
TEST_F(Bitmaps, EveryKindKeepsItsValuesThroughAPort) {
  for (int32_t kind : {BM_2, BM_16, BM_256}) {
    Bitmap* b = b_create(kind, 4, 2);
    GPort* p = gp_open_bitmap(b, nullptr);
    gp_pixel(p, 3, 1, pen_colour(kind == BM_256 ? 200 : kind == BM_16 ? 13 : 1));
    gp_close(p);
    EXPECT_EQ(px(b, 3, 1), kind == BM_256 ? 200 : kind == BM_16 ? 13 : 1) << kind;
    EXPECT_EQ(px(b, 0, 0), 0);
    b_free(b);
  }
}

TEST_F(Bitmaps, LargeBitsComeFromGlobalMemoryZeroed) {
  Bitmap* b = b_create(BM_256, 128, 128);
  ASSERT_NE(b, nullptr);
  // Samples 16384 bytes in steps of 97, which is no divisor of the row length, so the samples fall
  // in changing columns. Width 128 needs no row padding.
  for (int i = 0; i < 128 * 128; i += 97) EXPECT_EQ(b->bits[i], 0);
  b_free(b);
}

// Each bitmap gets one pixel whose place and colour depend on its number: number 20 has colour 7
// at x = 2. Colours run from 1 to 14, never 0, so a drawing lost in eviction cannot pass for a
// right one.
TEST_F(Bitmaps, AtMostFiftyPlatformBitmapsAndEvictedOnesComeBackUnchanged) {
  int before = b_platform_count();
  std::vector<Bitmap*> all;
  for (int i = 0; i < 60; i++) {
    Bitmap* b = b_create(BM_16, 3, 3);
    ASSERT_NE(b, nullptr);
    GPort* p = gp_open_bitmap(b, nullptr);
    gp_pixel(p, i % 3, 1, pen_colour(1 + i % 14));
    gp_close(p);
    all.push_back(b);
    EXPECT_LE(b_platform_count(), BM_PLATFORM_MAX);
  }
  EXPECT_EQ(b_platform_count(), BM_PLATFORM_MAX);
  // The first ones (least recently used) gave theirs up and went to the end.
  EXPECT_EQ(all[0]->hbitmap, nullptr);
  // Use moves a bitmap to the head of the list, so the newest is first and the oldest are the ones
  // to give up their platform bitmap.
  EXPECT_NE(all[59]->hbitmap, nullptr);
  EXPECT_EQ(b_list(), all[59]);
  // Drawing the first one again makes a platform bitmap from its bits.
  GPort* p = gp_open_bitmap(all[0], nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(all[0]->hbitmap, nullptr);
  EXPECT_EQ(b_list(), all[0]);
  gp_close(p);
  // The count stays at the limit, so another bitmap had to give its own up for the first one.
  EXPECT_EQ(b_platform_count(), BM_PLATFORM_MAX);
  for (int i = 0; i < 60; i++) EXPECT_EQ(px(all[i], i % 3, 1), 1 + i % 14) << i;
  for (Bitmap* b : all) b_free(b);
  EXPECT_EQ(b_platform_count(), before);
}

// The held bitmap is the oldest, and 55 more exceed the limit of 50, so by age alone it would go.
// The port still draws into its platform bitmap, which must outlive the new ones.
TEST_F(Bitmaps, ABitmapSelectedInAPortIsNotEvicted) {
  Bitmap* held = b_create(BM_16, 2, 2);
  GPort* p = gp_open_bitmap(held, nullptr);
  std::vector<Bitmap*> more;
  for (int i = 0; i < 55; i++) more.push_back(b_create(BM_2, 2, 2));
  EXPECT_NE(held->hbitmap, nullptr);
  gp_pixel(p, 0, 0, pen_colour(7));
  gp_close(p);
  EXPECT_EQ(px(held, 0, 0), 7);
  for (Bitmap* b : more) b_free(b);
  b_free(held);
}

TEST_F(Bitmaps, CloneCopiesKindSizeBitsAndTable) {
  Bitmap* b = b_create(BM_16, 5, 2);
  GPort* p = gp_open_bitmap(b, nullptr);
  gp_pixel(p, 4, 1, pen_colour(9));
  gp_close(p);
  Bitmap* c = static_cast<Bitmap*>(o_copy(b));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, BM_16);
  EXPECT_EQ(c->width, 5);
  EXPECT_EQ(c->height, 2);
  EXPECT_EQ(px(c, 4, 1), 9);
  // The copy has bits of its own, so both bitmaps are freed and changing one leaves the other
  // alone.
  EXPECT_NE(c->bits, b->bits);
  b_free(c);
  b_free(b);
}

TEST_F(Bitmaps, FileFormRoundTripsTwoAndSixteenColours) {
  for (int32_t kind : {BM_2, BM_16}) {
    Bitmap* b = b_create(kind, 11, 3);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 11; x++) b_set_pixel(b, x, y, (x * 7 + y * 3) % (kind == BM_2 ? 2 : 16));
    // b_set_pixel writes the bits directly, and this call marks them as changed so that an older
    // platform bitmap is not taken for the current picture.
    b_bits_changed(b);
    FILE* f = tmpfile();
    ASSERT_EQ(b_save(b, f), 1);
    // 10-byte header and (11 + 7) / 8 = 2 bytes a row for each plane.
    EXPECT_EQ(ftell(f), 10 + 3 * 2 * (kind == BM_2 ? 1 : 4));
    rewind(f);
    Bitmap* back = b_load(f);
    fclose(f);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kind, kind);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 11; x++) EXPECT_EQ(px(back, x, y), px(b, x, y)) << x << "," << y;
    b_free(back);
    b_free(b);
  }
}

TEST_F(Bitmaps, FilePlanesAreBottomRowFirstLeftmostPixelHighest) {
  // A 16-colour 2x2 picture: plane 0 then 1, 2 and 3.
  std::vector<uint8_t> bytes = header(BM_16, 2, 2);
  // Each plane holds one bit of every pixel's colour, one byte per row here. At the top right
  // planes 0, 1 and 3 have their second-highest bit set, giving 1 + 2 + 8 = 11.
  uint8_t planes[4][2] = {{0x80, 0x40}, {0x00, 0x40}, {0x80, 0x00}, {0x00, 0xC0}};
  for (auto& p : planes) bytes.insert(bytes.end(), p, p + 2);
  FILE* f = stream_of(bytes);
  Bitmap* b = b_load(f);
  fclose(f);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(px(b, 0, 0), 1 + 4);  // bottom row, left: planes 0 and 2
  EXPECT_EQ(px(b, 1, 0), 0);
  EXPECT_EQ(px(b, 0, 1), 8);  // top row, left: plane 3
  EXPECT_EQ(px(b, 1, 1), 1 + 2 + 8);  // top row, right: planes 0, 1 and 3
  b_free(b);
}

// Each case must fail with null, whether the header is refused or the data runs out. The largest
// size would need 4096 bytes a row for 32767 rows and four planes, with no data behind the header.
TEST_F(Bitmaps, DamagedFilesGiveNullAndLeaveNothingBehind) {
  std::vector<uint8_t> two_rows = header(BM_2, 8, 2);
  two_rows.push_back(0xFF);  // one row of two
  std::vector<uint8_t> sixteen_short = header(BM_16, 8, 1);
  sixteen_short.insert(sixteen_short.end(), {1, 2, 3});  // three planes of four
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"short header", {0, 0, 0, 0, 8, 0}},
      {"zero width", header(BM_2, 0, 4)},
      {"zero height", header(BM_2, 4, 0)},
      {"negative width", header(BM_2, 0xFFF0, 4)},
      {"negative height", header(BM_16, 4, 0x8000)},
      {"256 colours", header(BM_256, 2, 2)},
      {"unknown kind", header(7, 2, 2)},
      {"no plane data", header(BM_2, 4, 4)},
      {"short plane", two_rows},
      {"missing planes", sixteen_short},
      {"a huge size the file cannot hold", header(BM_16, 0x7FFF, 0x7FFF)},
  };
  // New bitmaps go to the head of the list, so an unchanged head after each load shows that no
  // half-loaded one stayed behind.
  Bitmap* head = b_list();
  for (const Case& k : cases) {
    FILE* f = stream_of(k.bytes);
    EXPECT_EQ(b_load(f), nullptr) << k.what;
    fclose(f);
    EXPECT_EQ(b_list(), head) << k.what << ": a failed load left a bitmap";
  }
  EXPECT_EQ(b_load(nullptr), nullptr);
}

// The screen bitmap belongs to the library and is not freed here. It follows gb_set_screen_size,
// so its size is read again through gb_screen_bitmap after the change.
TEST_F(Bitmaps, ScreenBitmapHasTheScreensKindAndMainWindowSize) {
  Bitmap* s = gb_screen_bitmap();
  EXPECT_EQ(s->kind, BM_16);
  EXPECT_EQ(b_colours(s), 15);
  gb_set_screen_size(320, 200);
  EXPECT_EQ(gb_screen_bitmap()->width, 320);
  EXPECT_EQ(gb_screen_bitmap()->height, 200);
  EXPECT_EQ(b_use(s), nullptr) << "the screen has no platform bitmap of its own";
}

}  // namespace
