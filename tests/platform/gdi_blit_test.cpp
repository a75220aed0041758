// Block transfers: raster operations give their truth-table results on
// palette indices, depth conversions follow the colour rules, stretching,
// overlapping copies, DIB transfers and scrolling with its exposed region.
#include "platform/screen.h"
#include "tests/platform/gdi_test_util.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// Runs block transfers between small canvases and compares the palette index of each resulting
// pixel with a value worked out by hand or by a reference formula. The raster operation tests
// share one helper, which fills a source and a destination, selects a brush and blits; kRops then
// supplies the expected result per pixel. The later tests build their own bitmaps, DIB headers or
// screen contexts. Objects are deselected before they are deleted, and tests that look at screen
// damage first empty what earlier drawing has recorded.
struct RopCase {
  const char* name;
  DWORD rop;
  int (*f)(int p, int s, int d);
};

// The raster operations the drawing code uses, with what each computes.
const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY, [](int, int s, int) { return s; }},
    {"SRCINVERT", SRCINVERT, [](int, int s, int d) { return s ^ d; }},
    {"SRCAND", SRCAND, [](int, int s, int d) { return s & d; }},
    {"SRCPAINT", SRCPAINT, [](int, int s, int d) { return s | d; }},
    {"SRCERASE", SRCERASE, [](int, int s, int d) { return s & ~d; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](int, int s, int) { return ~s; }},
    {"NOTSRCERASE", NOTSRCERASE, [](int, int s, int d) { return ~(s | d); }},
    {"MERGECOPY", MERGECOPY, [](int p, int s, int) { return p & s; }},
    {"MERGEPAINT", MERGEPAINT, [](int, int s, int d) { return ~s | d; }},
    {"PATCOPY", PATCOPY, [](int p, int, int) { return p; }},
    {"PATPAINT", PATPAINT, [](int p, int s, int d) { return p | ~s | d; }},
    {"PATINVERT", PATINVERT, [](int p, int, int d) { return p ^ d; }},
    {"DSTINVERT", DSTINVERT, [](int, int, int d) { return ~d; }},
    {"BLACKNESS", BLACKNESS, [](int, int, int) { return 0; }},
    {"WHITENESS", WHITENESS, [](int, int, int) { return 15; }},
    // Text and stencils in copy mode: the pattern where the source is set.
    {"DSPDxax", DSPDXAX, [](int p, int s, int d) { return ((p ^ d) & s) ^ d; }},
};

// Source pixels 0..15 repeated, destination pixels 0..15 each 16 times:
// every (source, destination) pair once per pattern colour.
void run_all_pairs(DWORD rop, int pattern, std::vector<uint8_t>* out) {
  MemCanvas src(256, 1, 0), dst(256, 1, 0);
  for (int i = 0; i < 256; i++) {
    // The low four bits of i give the source and the high four the destination, so pixel 0x35
    // pairs source 5 with destination 3. The callers decode i the same way, and both sides must
    // change together.
    SetPixel(src.dc, i, 0, PALETTEINDEX(i & 15));
    SetPixel(dst.dc, i, 0, PALETTEINDEX(i >> 4));
  }
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(pattern));
  // The pattern operand of a blit is the brush selected into the destination context, not the
  // source. The old brush goes back before the delete, because a selected object cannot be
  // deleted.
  HGDIOBJ old = SelectObject(dst.dc, b);
  BitBlt(dst.dc, 0, 0, 256, 1, src.dc, 0, 0, rop);
  SelectObject(dst.dc, old);
  DeleteObject(b);
  *out = dst.pixels();
}

}  // namespace

TEST(GdiBlit, NamedRasterOperationsGiveTheirResults) {
  for (const RopCase& c : kRops)
    for (int p = 0; p < 16; p++) {
      std::vector<uint8_t> got;
      run_all_pairs(c.rop, p, &got);
      for (int i = 0; i < 256; i++) {
        int s = i & 15, d = i >> 4;
        // The mask is needed because the lambdas work on whole ints: for NOTSRCCOPY with s = 5, ~5
        // is -6, and only -6 & 15 = 10 is a palette index.
        ASSERT_EQ(got[size_t(i)], c.f(p, s, d) & 15)
            << c.name << " p=" << p << " s=" << s << " d=" << d;
      }
    }
}

TEST(GdiBlit, EveryTruthTableIsEvaluatedBitByBit) {
  for (int t = 0; t < 256; t++) {
    // The truth table is the third byte of a raster operation code, and the low word stays zero
    // here. The blit therefore has to work from the table itself and cannot depend on recognising
    // a complete named code.
    DWORD rop = DWORD(t) << 16;
    // Four patterns are enough: each of the four bit positions is 0 in two of them and 1 in the
    // other two. Together with all source and destination pairs, every bit position meets all
    // eight operand combinations.
    for (int p : {0, 5, 10, 15}) {
      std::vector<uint8_t> got;
      run_all_pairs(rop, p, &got);
      for (int i = 0; i < 256; i++) {
        int s = i & 15, d = i >> 4, want = 0;
        for (int bit = 0; bit < 4; bit++) {
          // Pattern, source and destination bits form a number from 0 to 7 that picks one bit of
          // the table. For table 0xCC with p = 0, s = 1, d = 0, bit 0 gives k = 2, and bit 2 of
          // 0xCC is 1, so the source bit is copied.
          int k = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
          want |= ((t >> k) & 1) << bit;
        }
        ASSERT_EQ(got[size_t(i)], want) << "table " << t << " p=" << p << " s=" << s << " d=" << d;
      }
    }
  }
}

TEST(GdiBlit, InvertingBlitsTwiceRestore) {
  MemCanvas a(64, 32, 0), b(64, 32, 0);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) {
      SetPixel(a.dc, x, y, PALETTEINDEX((x * 3 + y) & 15));
      SetPixel(b.dc, x, y, PALETTEINDEX((x ^ y) & 15));
    }
  std::vector<uint8_t> before = b.pixels();
  // The pattern must not be 0: PATINVERT with 0 would leave the pixels as they were, and the check
  // that the first blit changes something would fail.
  HBRUSH br = CreateSolidBrush(PALETTEINDEX(6));
  SelectObject(b.dc, br);
  for (DWORD rop : {SRCINVERT, PATINVERT, DSTINVERT}) {
    // The source and destination offsets differ and the rectangle stays inside both canvases. The
    // second call must use the same arguments, since each pixel is restored only by meeting the
    // same operand again.
    BitBlt(b.dc, 5, 3, 50, 20, a.dc, 2, 1, rop);
    EXPECT_NE(b.pixels(), before);
    BitBlt(b.dc, 5, 3, 50, 20, a.dc, 2, 1, rop);
    EXPECT_EQ(b.pixels(), before) << std::hex << rop;
  }
  // Selecting a stock brush releases br, which could not be deleted while still selected.
  SelectObject(b.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(br);
}

TEST(GdiBlit, MonochromeAndColourConversion) {
  // Mono -> colour: 0 bits in the destination's text colour, 1 bits in its background colour.
  const uint8_t bits[] = {0xA0, 0};  // 1 0 1 0
  // Rows given to CreateBitmap are padded to 16 bits, hence the second byte for a row of only four
  // pixels.
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  MemCanvas c(4, 1, 0);
  SetTextColor(c.dc, PALETTEINDEX(4));
  SetBkColor(c.dc, PALETTEINDEX(14));
  BitBlt(c.dc, 0, 0, 4, 1, mdc, 0, 0, SRCCOPY);
  // The bits 1 0 1 0 pick background 14, text 4, background 14, text 4. The colours are those of
  // the destination context, not of the mono one.
  EXPECT_EQ(c.pixels(), (std::vector<uint8_t>{14, 4, 14, 4}));
  // Colour -> mono: pixels equal to the source's background colour become 1.
  SetPixel(c.dc, 0, 0, PALETTEINDEX(9));
  // The pixels are now 9, 4, 14, 4, so only the first matches the new background colour. Here the
  // colour context is the source, and its background colour decides the conversion.
  SetBkColor(c.dc, PALETTEINDEX(9));
  BitBlt(mdc, 0, 0, 4, 1, c.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(MemCanvas::bitmap_pixels(mono, 4, 1), (std::vector<uint8_t>{1, 0, 0, 0}));
  // Drawing on a mono surface maps colours to black or white.
  EXPECT_EQ(SetPixel(mdc, 1, 0, RGB(250, 250, 240)), RGB(255, 255, 255));
  // SetPixel reports the colour really stored, and the bitmap holds that near-white as a 1 bit.
  EXPECT_EQ(MemCanvas::bitmap_pixels(mono, 4, 1)[1], 1);
  // A new memory context holds a 1x1 mono bitmap, so compatible bitmaps are mono.
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP cb = CreateCompatibleBitmap(fresh, 8, 8);
  BITMAP bm;
  // For a bitmap, GetObject returns the number of bytes it wrote, so the full structure size shows
  // that bm was filled before its depth is read.
  ASSERT_EQ(GetObject(cb, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HDC screen = gdi_create_screen_dc();
  // The depth follows the context passed in: the screen context gives 4 bits per pixel where the
  // fresh memory context gave 1.
  HBITMAP sb = CreateCompatibleBitmap(screen, 8, 8);
  GetObject(sb, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 4);
  for (HGDIOBJ o : {(HGDIOBJ)cb, (HGDIOBJ)sb}) DeleteObject(o);
  DeleteDC(fresh);
  DeleteDC(screen);
  // The bitmap the context started with goes back in, so that mono is no longer selected when it
  // is deleted.
  SelectObject(mdc, old);
  DeleteDC(mdc);
  DeleteObject(mono);
}

TEST(GdiBlit, StretchAndMirror) {
  MemCanvas src(2, 2, 0), dst(4, 4, 0);
  SetPixel(src.dc, 0, 0, PALETTEINDEX(1));
  SetPixel(src.dc, 1, 0, PALETTEINDEX(2));
  SetPixel(src.dc, 0, 1, PALETTEINDEX(3));
  SetPixel(src.dc, 1, 1, PALETTEINDEX(4));
  // Doubling both directions turns each source pixel into a 2x2 block, so the first two rows are
  // both 1 1 2 2.
  StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.pixels(), (std::vector<uint8_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
  // A negative width runs leftward from x: x = 4 covers columns 3..0.
  StretchBlt(dst.dc, 4, 0, -4, 2, src.dc, 0, 0, 2, 2, SRCCOPY);
  // The target is now four wide but only two high, so each source row fills one row: 2 2 1 1, then
  // 4 4 3 3. Only the columns are mirrored, and the rows keep their order.
  EXPECT_EQ(dst.at(0, 0), 2) << "mirrored left to right";
  EXPECT_EQ(dst.at(3, 0), 1);
  EXPECT_EQ(dst.at(0, 1), 4);
}

TEST(GdiBlit, OverlappingCopyWithinOneBitmap) {
  MemCanvas c(16, 16, 0);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) SetPixel(c.dc, x, y, PALETTEINDEX((x + 2 * y) & 15));
  std::vector<uint8_t> before = c.pixels();
  // The target lies right of and below the source, so a plain forward copy would read pixels it
  // had already overwritten. Target (5, 3) needs the old value 7 from (3, 2), but (3, 2) is itself
  // a target and receives 3 from (1, 1).
  BitBlt(c.dc, 3, 2, 10, 10, c.dc, 1, 1, SRCCOPY);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++)
      ASSERT_EQ(c.at(3 + x, 2 + y), before[size_t(1 + y) * 16 + 1 + x]) << x << "," << y;
}

TEST(GdiBlit, SourceOutsideItsSurfaceIsNotCopied) {
  MemCanvas src(4, 4, 9), dst(8, 8, 0);
  // Target pixel x reads source x - 2, so only targets 2..5 have a source pixel in each direction.
  // The rest must keep their old value 0, and the visible part must not slide to the corner.
  BitBlt(dst.dc, 0, 0, 8, 8, src.dc, -2, -2, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), 0);
  EXPECT_EQ(dst.at(2, 2), 9);
  EXPECT_EQ(dst.at(5, 5), 9);
  EXPECT_EQ(dst.at(6, 6), 0);
}

TEST(GdiBlit, DibsOfOneFourAndEightBits) {
  // BITMAPINFO declares a single colour entry, so this layout puts room for 256 directly behind
  // the header and is cast for each call. Zero initialisation also leaves biCompression at 0, for
  // uncompressed rows.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = 3;
  info.h.biHeight = 2;  // bottom-up
  info.h.biPlanes = 1;
  // 1 bit, RGB table: red and blue.
  info.h.biBitCount = 1;
  // RGBQUAD stores blue, green, red, so {0, 0, 255} is red and {255, 0, 0} is blue.
  info.colours[0] = RGBQUAD{0, 0, 255, 0};
  info.colours[1] = RGBQUAD{255, 0, 0, 0};
  // DIB rows are padded to 4 bytes, so three pixels still take four bytes at each of the depths
  // used here.
  const uint8_t b1[] = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};  // bottom row 1 0 1, top row 0 1 0
  MemCanvas c(3, 2, 0);
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, b1, reinterpret_cast<BITMAPINFO*>(&info),
                          DIB_RGB_COLORS, SRCCOPY),
            2);
  // Red is palette index 9 and blue is 12. The second stored row, 0 1 0, comes out on top as 9 12
  // 9, and the first, 1 0 1, below it as 12 9 12.
  EXPECT_EQ(c.pixels(), (std::vector<uint8_t>{9, 12, 9, 12, 9, 12}));
  // 4 bits, palette-index table.
  info.h.biBitCount = 4;
  // With DIB_PAL_COLORS the table holds 16-bit palette indices instead of RGBQUADs, so the same
  // memory is now filled as WORDs.
  WORD* idx = reinterpret_cast<WORD*>(info.colours);
  for (int i = 0; i < 16; i++) idx[i] = WORD(15 - i);
  const uint8_t b4[] = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0};
  StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, b4, reinterpret_cast<BITMAPINFO*>(&info),
                DIB_PAL_COLORS, SRCCOPY);
  // The top row holds the nibbles 4 5 6, which the reversed table maps to 11 10 9. The bottom row
  // 1 2 3 becomes 14 13 12.
  EXPECT_EQ(c.pixels(), (std::vector<uint8_t>{11, 10, 9, 14, 13, 12}));
  // 8 bits, top-down.
  info.h.biBitCount = 8;
  // A negative height means that the first stored row is the top one, so the result below has the
  // same order as b8.
  info.h.biHeight = -2;
  for (int i = 0; i < 256; i++) idx[i] = WORD(i & 15);
  const uint8_t b8[] = {1, 2, 3, 0, 7, 8, 15, 0};
  SetDIBitsToDevice(c.dc, 0, 0, 3, 2, 0, 0, 0, 2, b8, reinterpret_cast<BITMAPINFO*>(&info),
                    DIB_PAL_COLORS);
  EXPECT_EQ(c.pixels(), (std::vector<uint8_t>{1, 2, 3, 7, 8, 15}));
  // A source rect of a bottom-up DIB counts from the bottom row.
  info.h.biHeight = 2;
  MemCanvas one(1, 1, 0);
  // Source column 2 of row 0 is read. With the height positive again, the first stored row 1 2 3
  // is the bottom one and gives 3; counting from the top would give 15.
  StretchDIBits(one.dc, 0, 0, 1, 1, 2, 0, 1, 1, b8, reinterpret_cast<BITMAPINFO*>(&info),
                DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(one.at(0, 0), 3) << "row 0 of a bottom-up DIB is the bottom row";
  // Bad headers are refused.
  info.h.biBitCount = 24;
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, b8, reinterpret_cast<BITMAPINFO*>(&info),
                          DIB_PAL_COLORS, SRCCOPY),
            0);
  // The accepted depth is put back, so the nonzero compression is the only reason left for the
  // next call to fail.
  info.h.biBitCount = 8;
  info.h.biCompression = 1;
  EXPECT_EQ(
      SetDIBits(nullptr, c.bm, 0, 2, b8, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS), 0);
}

TEST(GdiBlit, SetAndGetDIBitsRoundTrip) {
  for (int depth : {1, 4, 8}) {
    // A width of 13 does not fill whole bytes at 1 or 4 bits, so the partly used last byte and the
    // row padding are tested as well.
    HBITMAP b = CreateBitmap(13, 5, 1, UINT(depth), nullptr);
    struct {
      BITMAPINFOHEADER h;
      WORD idx[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 13;
    info.h.biHeight = 5;
    info.h.biPlanes = 1;
    info.h.biBitCount = WORD(depth);
    // Two-colour tables name black and white.
    for (int i = 0; i < 256; i++) info.idx[i] = WORD(depth == 1 ? (i & 1) * 15 : i & 15);
    // Rows are rounded up to 32 bits. Thirteen pixels need 13, 52 or 104 bits, which gives strides
    // of 4, 8 and 16 bytes.
    int stride = ((13 * depth + 31) / 32) * 4;
    std::vector<uint8_t> in(size_t(stride) * 5), out(in.size());
    // Eight-bit values also stay below 16, because the table repeats after 16 entries: 1 and 17
    // name the same colour, so 17 could not be told from 1 on the way back.
    int max = depth == 1 ? 2 : 16;
    for (int y = 0; y < 5; y++)
      for (int x = 0; x < 13; x++) {
        int v = (x * 7 + y * 3) % max;
        uint8_t* row = in.data() + size_t(y) * stride;
        // The leftmost pixel sits in the highest bit, or in the high nibble at 4 bits. The values
        // are ORed in, which relies on the buffer starting out as zeros.
        if (depth == 1) row[x >> 3] |= uint8_t(v << (7 - (x & 7)));
        else if (depth == 4) row[x >> 1] |= uint8_t((x & 1) ? v : v << 4);
        else row[x] = uint8_t(v);
      }
    EXPECT_EQ(SetDIBits(nullptr, b, 0, 5, in.data(), reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_PAL_COLORS),
              5);
    EXPECT_EQ(GetDIBits(nullptr, b, 0, 5, out.data(), reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_PAL_COLORS),
              5);
    // Whole buffers are compared, padding included. Both start as zeros, so a stray write into the
    // padding would show.
    EXPECT_EQ(in, out) << "depth " << depth;
    // Without bits only the header is filled in.
    info.h.biSizeImage = 0;
    EXPECT_NE(
        GetDIBits(nullptr, b, 0, 5, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS),
        0);
    // The size is stride times rows, for example 8 * 5 = 40 bytes at 4 bits. It was zeroed before
    // the call, so the value must come from the query.
    EXPECT_EQ(info.h.biSizeImage, DWORD(stride * 5));
    DeleteObject(b);
  }
}

TEST(GdiBlit, GetDIBitsRefusesLayoutsWhoseSizesDoNotFit) {
  HBITMAP b = CreateBitmap(8, 4, 1, 4, nullptr);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
  } info{};
  // The fill value makes a write visible even if the call then reports failure.
  std::vector<uint8_t> out(64, 0xAB);
  // Each case breaks one part of the size calculation or one limit. At 4 bits, 0x40000000 pixels
  // make 2^32 bits, which wraps to 0 in 32-bit arithmetic. INT32_MIN has no positive counterpart
  // in 32 bits, so a top-down height cannot simply be negated. A width or height of 40000 is
  // refused although the byte counts would fit in 32 bits, and 32 bits per pixel is refused for
  // its depth.
  struct Case {
    LONG width, height;
    WORD bpp;
  } cases[] = {{0x7FFFFFFF, 4, 8}, {0x40000000, 4, 4}, {40000, 4, 1},
               {8, INT32_MIN, 8},  {8, -40000, 8},     {8, 4, 32}};
  for (const Case& c : cases) {
    // The header is rebuilt for each case, so nothing a previous call may have stored in it
    // carries over.
    info.h = BITMAPINFOHEADER{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = c.width;
    info.h.biHeight = c.height;
    info.h.biPlanes = 1;
    info.h.biBitCount = c.bpp;
    EXPECT_EQ(GetDIBits(nullptr, b, 0, 1, out.data(), reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS),
              0)
        << c.width << "x" << c.height << "x" << c.bpp;
  }
  EXPECT_EQ(out, std::vector<uint8_t>(64, 0xAB)) << "nothing is written";
  // The size query: a depth that has no DIB form is refused too.
  info.h.biBitCount = 32;
  // The last case left a valid 8x4 size in the header, so the depth alone causes the refusal.
  EXPECT_EQ(
      GetDIBits(nullptr, b, 0, 4, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
      0);
  DeleteObject(b);
}

TEST(GdiBlit, ScreenBlitsRecordDamage) {
  screen_clear(0);
  // Clearing the screen may record damage of its own. Taking it here leaves only the blit's
  // rectangle for the next call.
  screen_take_damage();
  HDC screen = gdi_create_screen_dc();
  MemCanvas c(10, 10, 9);
  BitBlt(screen, 100, 200, 10, 10, c.dc, 0, 0, SRCCOPY);
  std::vector<RECT> d = screen_take_damage();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].left, 100);
  EXPECT_EQ(d[0].top, 200);
  // Damage rectangles leave out their right and bottom edges: ten pixels from 100 end at 110.
  EXPECT_EQ(d[0].right, 110);
  EXPECT_EQ(d[0].bottom, 210);
  EXPECT_EQ(screen_row(205)[105], 9);
  DeleteDC(screen);
}

TEST(GdiBlit, ScrollDCMovesVisiblePixelsAndReportsTheRest) {
  screen_clear(0);
  // A 40x40 window at (10, 10) whose rows 30..39 (window coordinates) are
  // covered by another window.
  HRGN vis = CreateRectRgn(10, 10, 50, 40);
  HDC dc = gdi_create_window_dc(POINT{10, 10}, vis);
  for (int y = 0; y < 40; y++) {
    // Colours run from 1 to 15 and are never 0, so a 0 on the screen means that nothing was drawn
    // there.
    HBRUSH b = CreateSolidBrush(PALETTEINDEX(y % 15 + 1));
    RECT r{0, y, 40, y + 1};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // ScrollDC fills an existing region, so an empty one has to be created first.
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  RECT box;
  RECT all{0, 0, 40, 40};
  ASSERT_TRUE(ScrollDC(dc, 0, -5, &all, &all, update, &box));
  // Visible rows 5..29 moved up by 5.
  for (int y = 0; y < 25; y++) EXPECT_EQ(screen_row(10 + y)[20], (y + 5) % 15 + 1) << "row " << y;
  // To repaint: rows 25..29 (their sources were hidden or gone) and nothing
  // of the hidden part.
  EXPECT_TRUE(PtInRegion(update, 5, 25));
  EXPECT_TRUE(PtInRegion(update, 5, 29));
  // Row 24 received row 29, the last visible one, so it needs no repainting. Row 25 would have
  // needed row 30, which is hidden.
  EXPECT_FALSE(PtInRegion(update, 5, 24));
  EXPECT_FALSE(PtInRegion(update, 5, 30)) << "hidden pixels are not repainted";
  EXPECT_EQ(box.top, 25);
  EXPECT_EQ(box.bottom, 30);
  // Screen row 45 is window row 35, in the covered part. Neither the fills nor the scroll may
  // reach it, so it still holds the 0 from the clear.
  EXPECT_EQ(screen_row(45)[20], 0) << "the covering window's pixels stay";
  DeleteObject(update);
  DeleteObject(vis);
  DeleteDC(dc);
}
