// Lines and shapes: exclusive-or drawing undoes itself, every pixel of a
// shape is painted once, edges follow the drawing rules, window contexts
// clip to their visible region, and objects are accounted for.
#include "platform/harness/png_dump.h"
#include "platform/screen.h"
#include "tests/platform/gdi_test_util.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

// A recognisable background: every pixel value appears.
void stripes(MemCanvas& c) {
  for (int i = 0; i < 16; i++) {
    HBRUSH b = CreateSolidBrush(PALETTEINDEX(i));
    // Multiplying before dividing spreads the remainder: at width 100 the stripes start at 0, 6,
    // 12, 18, 25 and so on. The right edge of one is the left edge of the next, so there are no
    // gaps and the last ends at the full width.
    RECT r{i * c.w / 16, 0, (i + 1) * c.w / 16, c.h};
    FillRect(c.dc, &r, b);
    DeleteObject(b);
  }
}

// The draw function uses whatever pen, brush and ROP2 the context holds at the time. The same
// shape can therefore be painted, inverted or drawn twice without changing its definition.
struct Shape {
  const char* name;
  std::function<void(HDC)> draw;
};

// The star is concave, so some rows cross its outline more than twice and the fill must leave the
// notches out. Polygon joins the last point to the first by itself.
const POINT kStar[] = {{50, 5},  {61, 40}, {95, 40}, {67, 60}, {78, 95},
                       {50, 73}, {22, 95}, {33, 60}, {5, 40},  {39, 40}};

// The set covers flat and steep lines, joined lines, filled outlines, an ellipse only a few pixels
// across and an open arc. A shape added here is picked up by both tests that loop over the list.
std::vector<Shape> shapes() {
  return {
      {"line",
       [](HDC d) {
         MoveToEx(d, 3, 7, nullptr);
         LineTo(d, 90, 61);
       }},
      {"steep line",
       [](HDC d) {
         MoveToEx(d, 40, 2, nullptr);
         LineTo(d, 47, 97);
       }},
      {"polyline",
       [](HDC d) {
         // The four legs meet at shared corners and stop one pixel below the start. A corner
         // painted by both of its legs would be inverted twice and show up in the tests.
         POINT p[] = {{5, 5}, {90, 5}, {90, 90}, {5, 90}, {5, 6}};
         Polyline(d, p, 5);
       }},
      {"rectangle", [](HDC d) { Rectangle(d, 10, 12, 80, 70); }},
      {"ellipse", [](HDC d) { Ellipse(d, 7, 9, 88, 64); }},
      {"small ellipse", [](HDC d) { Ellipse(d, 20, 20, 24, 23); }},
      {"polygon", [](HDC d) { Polygon(d, kStar, 10); }},
      {"arc", [](HDC d) { Arc(d, 10, 10, 90, 90, 90, 50, 50, 10); }},
  };
}

}  // namespace

TEST(GdiDraw, ExclusiveOrTwiceRestores) {
  // All three operations are their own inverse. With pen 9 over pixel 5, R2_NOTXORPEN gives ~(9 ^
  // 5) & 15 = 3, and drawing again gives ~(9 ^ 3) & 15 = 5.
  const int rops[] = {R2_XORPEN, R2_NOT, R2_NOTXORPEN};
  const int widths[] = {1, 3};
  for (const Shape& s : shapes())
    for (int rop : rops)
      for (int width : widths) {
        MemCanvas c(100, 100);
        stripes(c);
        std::vector<uint8_t> before = c.pixels();
        // Declared after the canvas and so destroyed before it, while the canvas it draws on still
        // exists.
        PenBrush pb(c.dc, 9, 12, width);
        SetROP2(c.dc, rop);
        s.draw(c.dc);
        // Without this check, a shape that draws nothing would pass the restore test below.
        EXPECT_NE(c.pixels(), before) << s.name << " drew nothing";
        s.draw(c.dc);
        EXPECT_EQ(c.pixels(), before) << s.name << " rop " << rop << " width " << width;
      }
}

TEST(GdiDraw, DashedLinesTwiceRestoreInBothModes) {
  const int styles[] = {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  for (int style : styles)
    for (int mode : {TRANSPARENT, OPAQUE}) {
      MemCanvas c(100, 40);
      stripes(c);
      std::vector<uint8_t> before = c.pixels();
      PenBrush pb(c.dc, 9, -1, 1, style);
      SetROP2(c.dc, R2_XORPEN);
      // In opaque mode the gaps between dashes are drawn too, in the background colour and through
      // the same ROP2. They must cancel out on the second pass just as the dashes do.
      SetBkMode(c.dc, mode);
      SetBkColor(c.dc, PALETTEINDEX(5));
      for (int k = 0; k < 2; k++) {
        // LineTo moves the current position to its end point, so each pass has to go back to the
        // start to cover the same pixels.
        MoveToEx(c.dc, 2, 3, nullptr);
        LineTo(c.dc, 97, 35);
      }
      EXPECT_EQ(c.pixels(), before) << "style " << style << " mode " << mode;
    }
}

// Inverting a shape once over black must give exactly the pixels the shape
// covers when painted: no pixel is inverted twice (which would leave it
// black) and none is left out.
TEST(GdiDraw, EveryPixelOfAShapeIsPaintedOnce) {
  for (const Shape& s : shapes()) {
    for (int width : {1, 4}) {
      MemCanvas painted(100, 100, 0), inverted(100, 100, 0);
      {
        // Pen and brush are both 15, which is also what inverting 0 gives. The two canvases can
        // then be compared directly, without telling outline from interior.
        PenBrush pb(painted.dc, 15, 15, width);
        s.draw(painted.dc);
      }
      {
        PenBrush pb(inverted.dc, 15, 15, width);
        // R2_NOT ignores the pen and brush colours, so a pixel shows only whether it was inverted
        // an odd number of times.
        SetROP2(inverted.dc, R2_NOT);
        s.draw(inverted.dc);
      }
      EXPECT_EQ(inverted.pixels(), painted.pixels()) << s.name << " width " << width;
    }
  }
}

TEST(GdiDraw, LineEndsAndRectangleEdges) {
  MemCanvas c(20, 20, 0);
  PenBrush pb(c.dc, 15, 9);
  MoveToEx(c.dc, 2, 3, nullptr);
  LineTo(c.dc, 8, 3);
  EXPECT_EQ(c.at(2, 3), 15);
  // The line from x = 2 to x = 8 paints 2..7. Leaving out the end lets a following LineTo start
  // there without painting that pixel twice.
  EXPECT_EQ(c.at(7, 3), 15);
  EXPECT_EQ(c.at(8, 3), 0) << "the last point is left out";
  POINT cp;
  GetCurrentPositionEx(c.dc, &cp);
  // The current position still becomes the end point, although that pixel was not painted.
  EXPECT_EQ(cp.x, 8);

  c.clear(0);
  // The right and bottom coordinates are exclusive, so the outline runs through columns 5 and 9
  // and rows 5 and 8, with the interior between them.
  Rectangle(c.dc, 5, 5, 10, 9);
  EXPECT_EQ(c.at(5, 5), 15);
  EXPECT_EQ(c.at(9, 8), 15) << "outline on the last column and row";
  EXPECT_EQ(c.at(10, 8), 0);
  EXPECT_EQ(c.at(6, 6), 9) << "interior in the brush";
  EXPECT_EQ(c.at(8, 7), 9);

  // With the null pen the filled area is one pixel smaller.
  c.clear(0);
  HGDIOBJ old = SelectObject(c.dc, GetStockObject(NULL_PEN));
  Rectangle(c.dc, 5, 5, 10, 9);
  // The fill now begins at the corner where the outline was and covers columns 5..8 and rows 5..7.
  // Column 9 and row 8 stay empty.
  EXPECT_EQ(c.at(5, 5), 9);
  EXPECT_EQ(c.at(8, 7), 9);
  EXPECT_EQ(c.at(9, 7), 0);
  EXPECT_EQ(c.at(8, 8), 0);
  SelectObject(c.dc, old);
}

TEST(GdiDraw, FillsFramesInvertAndPixels) {
  MemCanvas c(20, 20, 0);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{2, 2, 6, 5};
  SetROP2(c.dc, R2_XORPEN);  // fills ignore the ROP2
  FillRect(c.dc, &r, red);
  EXPECT_EQ(c.at(2, 2), 9);
  // The rectangle {2, 2, 6, 5} covers columns 2..5 and rows 2..4, so this is its last pixel.
  EXPECT_EQ(c.at(5, 4), 9);
  EXPECT_EQ(c.at(6, 4), 0);
  RECT f{10, 10, 15, 14};
  FrameRect(c.dc, &f, red);
  EXPECT_EQ(c.at(10, 10), 9);
  EXPECT_EQ(c.at(14, 13), 9);
  // FrameRect draws a border one pixel wide and leaves the inside alone.
  EXPECT_EQ(c.at(12, 12), 0);
  InvertRect(c.dc, &r);
  // Inverting works on the palette index: 9 becomes 6, whatever colour that entry holds.
  EXPECT_EQ(c.at(3, 3), 9 ^ 15);
  // SetPixel returns the colour that was stored, which is the one asked for only when the palette
  // has it, as with this blue at index 12.
  EXPECT_EQ(SetPixel(c.dc, 1, 1, RGB(0, 0, 255)), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(c.at(1, 1), 12);
  EXPECT_EQ(SetPixel(c.dc, 1, 1, RGB(250, 5, 5)), RGB(255, 0, 0)) << "the nearest palette colour";
  // Column 25 lies outside the 20-pixel canvas.
  EXPECT_EQ(GetPixel(c.dc, 25, 1), CLR_INVALID);
  DeleteObject(red);
}

TEST(GdiDraw, PatternAndHatchBrushes) {
  MemCanvas c(16, 16, 0);
  // A 2x2 monochrome checker: 0 bits in the text colour, 1 bits in the background colour.
  const uint8_t bits[] = {0x40, 0, 0x80, 0};
  // Each row takes two bytes. The leading bits are 0 1 in the first row and 1 0 in the second.
  HBITMAP mono = CreateBitmap(2, 2, 1, 1, bits);
  HBRUSH pat = CreatePatternBrush(mono);
  DeleteObject(mono);  // the brush keeps its own copy
  // The colours are set after the brush was made, so the pattern has to take them from the context
  // when it fills.
  SetTextColor(c.dc, PALETTEINDEX(4));
  SetBkColor(c.dc, PALETTEINDEX(14));
  RECT r{0, 0, 4, 2};
  FillRect(c.dc, &r, pat);
  EXPECT_EQ(c.at(0, 0), 4);
  EXPECT_EQ(c.at(1, 0), 14);
  EXPECT_EQ(c.at(0, 1), 14);
  EXPECT_EQ(c.at(1, 1), 4);
  // The pattern repeats every two pixels, so column 2 looks like column 0.
  EXPECT_EQ(c.at(2, 0), 4);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, PALETTEINDEX(9));
  SetBkMode(c.dc, TRANSPARENT);
  c.clear(0);
  RECT all{0, 0, 16, 16};
  FillRect(c.dc, &all, hatch);
  // Column 7 and row 7 carry the hatch lines. Each of these two points lies on only one of them,
  // so both directions are checked.
  EXPECT_EQ(c.at(7, 3), 9);
  EXPECT_EQ(c.at(3, 7), 9);
  EXPECT_EQ(c.at(3, 3), 0) << "a transparent hatch leaves its gaps";
  DeleteObject(pat);
  DeleteObject(hatch);
}

TEST(GdiDraw, UpwardMappingAndOrigins) {
  MemCanvas c(20, 20, 0);
  // The mapping mode comes first, because the extents can be changed only in a mode that allows
  // it.
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExtEx(c.dc, 1, 1, nullptr);
  SetViewportExtEx(c.dc, 1, -1, nullptr);
  // With the extents of 1 and -1, device y is 19 - logical y, so logical 0 is row 19 and logical 5
  // is row 14.
  SetViewportOrgEx(c.dc, 0, 19, nullptr);
  SetPixel(c.dc, 0, 0, PALETTEINDEX(9));
  SetPixel(c.dc, 3, 5, PALETTEINDEX(10));
  EXPECT_EQ(c.at(0, 19), 9) << "logical (0, 0) is the bottom-left pixel";
  EXPECT_EQ(c.at(3, 14), 10);
  RECT r{2, 2, 5, 4};  // logical, upward
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(12));
  FillRect(c.dc, &r, b);
  // Corners map to device corners: logical y 2..4 becomes device rows 15..16.
  EXPECT_EQ(c.at(2, 16), 12);
  EXPECT_EQ(c.at(4, 15), 12);
  EXPECT_EQ(c.at(2, 17), 0);
  EXPECT_EQ(c.at(2, 14), 0);
  DeleteObject(b);
  POINT p{3, 5};
  LPtoDP(c.dc, &p, 1);
  EXPECT_EQ(p.y, 14);
  // The same formula runs backwards: 19 - 14 = 5.
  DPtoLP(c.dc, &p, 1);
  EXPECT_EQ(p.y, 5);
}

TEST(GdiDraw, WindowContextClipsToVisibleRegionAndAppClip) {
  screen_clear(0);
  // A window at (100, 50) of which a 30x30 part at its top-left is hidden
  // by another window.
  HRGN vis = CreateRectRgn(100, 50, 200, 150), cover = CreateRectRgn(100, 50, 130, 80);
  // What is left is an L-shaped region, so clipping to its bounding box alone would let the fill
  // paint the covered corner.
  CombineRgn(vis, vis, cover, RGN_DIFF);
  HDC dc = gdi_create_window_dc(POINT{100, 50}, vis);
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(9));
  // The rectangle reaches past the window on all sides, so whatever stays unpainted was held back
  // by the clip.
  RECT all{-50, -50, 500, 500};
  screen_take_damage();
  FillRect(dc, &all, b);
  EXPECT_EQ(screen_row(60)[110], 0) << "hidden part untouched";
  EXPECT_EQ(screen_row(60)[140], 9);
  EXPECT_EQ(screen_row(149)[199], 9);
  EXPECT_EQ(screen_row(150)[150], 0) << "outside the window";
  EXPECT_EQ(GetPixel(dc, 40, 10), RGB(255, 0, 0)) << "window coordinates";
  // Window point (10, 10) is screen point (110, 60), in the covered corner. Reading is clipped as
  // well and does not return the pixel of the covering window.
  EXPECT_EQ(GetPixel(dc, 10, 10), CLR_INVALID) << "not visible";
  RECT dmg = screen_damage_bounds();
  EXPECT_EQ(dmg.left, 100);
  EXPECT_EQ(dmg.bottom, 150);
  // The application clip is in window coordinates and narrows further.
  HRGN clip = CreateRectRgn(50, 50, 60, 60);
  // The clip becomes screen columns 150..159 and rows 100..109. It works together with the visible
  // region, so column 165 keeps the earlier 9.
  SelectClipRgn(dc, clip);
  HBRUSH g = CreateSolidBrush(PALETTEINDEX(10));
  FillRect(dc, &all, g);
  EXPECT_EQ(screen_row(105)[155], 10);
  EXPECT_EQ(screen_row(105)[165], 9);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  // The box is reported in window coordinates, like the clip region that was passed in.
  EXPECT_EQ(box.left, 50);
  EXPECT_EQ(box.right, 60);
  // Moving the window context keeps the app clip relative to the window.
  HRGN vis2 = CreateRectRgn(0, 0, 1024, 768);
  gdi_set_window_dc(dc, POINT{300, 300}, vis2);
  // Window point (55, 55) lies inside the clip only if the clip moved along with the origin. Had
  // it stayed at screen columns 150..159, the pixel at (355, 355) would be cut off.
  SetPixel(dc, 55, 55, PALETTEINDEX(11));
  EXPECT_EQ(screen_row(355)[355], 11);
  for (HGDIOBJ o :
       {(HGDIOBJ)vis, (HGDIOBJ)cover, (HGDIOBJ)b, (HGDIOBJ)clip, (HGDIOBJ)g, (HGDIOBJ)vis2})
    DeleteObject(o);
  DeleteDC(dc);
}

TEST(GdiDraw, SaveRestoreAndObjectLifetimes) {
  // Counted before the canvas exists. The inner block ends before the second count, so objects the
  // canvas owns must have been released by then as well.
  int base = gdi_live_object_count();
  {
    MemCanvas c(8, 8);
    HPEN p = CreatePen(PS_SOLID, 1, PALETTEINDEX(9));
    HGDIOBJ old = SelectObject(c.dc, p);
    EXPECT_FALSE(DeleteObject(p)) << "selected objects stay";
    int level = SaveDC(c.dc);
    SetROP2(c.dc, R2_XORPEN);
    SelectObject(c.dc, GetStockObject(WHITE_PEN));
    // Restoring brings back the selected pen as well as the ROP2. The pen is therefore selected
    // again and must be taken out before it is deleted.
    EXPECT_TRUE(RestoreDC(c.dc, level));
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), p);
    // The only saved state has just been used up, so there is no level 5 to return to.
    EXPECT_FALSE(RestoreDC(c.dc, 5));
    SelectObject(c.dc, old);
    EXPECT_TRUE(DeleteObject(p));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH))) << "stock objects stay";
    // A bitmap goes into one memory context at a time.
    HDC other = CreateCompatibleDC(nullptr);
    // The canvas already has this bitmap selected, so the second context must refuse it and the
    // bitmap stays undeletable.
    EXPECT_EQ(SelectObject(other, c.bm), nullptr);
    EXPECT_FALSE(DeleteObject(c.bm));
    DeleteDC(other);
  }
  EXPECT_EQ(gdi_live_object_count(), base) << "objects leaked";
}

TEST(GdiDraw, PaletteRealisation) {
  // LOGPALETTE already contains one entry, so sixteen colours need room for fifteen more.
  LOGPALETTE* lp = static_cast<LOGPALETTE*>(malloc(sizeof(LOGPALETTE) + 15 * sizeof(PALETTEENTRY)));
  lp->palVersion = 0x300;
  lp->palNumEntries = 16;
  PALETTEENTRY sys[16];
  HDC screen = gdi_create_screen_dc();
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 16, sys), 16u);
  for (int i = 0; i < 16; i++) lp->palPalEntry[i] = sys[i];
  // Only entry 2 differs from the system colours, so the checks on entry 2 show whether the new
  // palette took effect.
  lp->palPalEntry[2] = PALETTEENTRY{10, 20, 30, 0};
  HPALETTE pal = CreatePalette(lp);
  free(lp);
  // The colour is one step away from entry 2 in each component and matches no entry exactly.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(11, 19, 31)), 2u);
  uint32_t serial = screen_palette_serial();
  SelectPalette(screen, pal, FALSE);
  EXPECT_EQ(RealizePalette(screen), 16u);
  EXPECT_EQ(screen_palette()[2].b, 30);
  // The serial must change when the palette does, so code that compares serials can notice it.
  EXPECT_NE(screen_palette_serial(), serial);
  // The default palette goes back in before pal is deleted, so the context no longer holds it.
  SelectPalette(screen, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  DeleteDC(screen);
  DeleteObject(pal);
  // Realising changed the screen's own palette, which outlives this context. Without the reset,
  // later tests would see the changed entry 2.
  screen_reset_palette();
  EXPECT_EQ(screen_palette()[2].g, 128);
}

TEST(GdiDraw, ShapesGolden) {
  screen_clear(15);
  HRGN vis = CreateRectRgn(0, 0, 200, 120);
  HDC dc = gdi_create_window_dc(POINT{0, 0}, vis);
  {
    PenBrush pb(dc, 0, 11);
    Rectangle(dc, 5, 5, 60, 50);
    Ellipse(dc, 70, 5, 130, 50);
    Polygon(dc, kStar, 10);
  }
  {
    PenBrush pb(dc, 4, 10, 3);
    Ellipse(dc, 140, 10, 195, 60);
    MoveToEx(dc, 110, 110, nullptr);
    LineTo(dc, 190, 70);
  }
  {
    PenBrush pb(dc, 9, -1, 1, PS_DOT);
    Arc(dc, 100, 60, 160, 115, 160, 87, 130, 60);
    Rectangle(dc, 5, 60, 90, 115);
  }
  // The last rectangle is combined by exclusive-or with what is already there, so the image also
  // depends on the earlier shapes and on the drawing order.
  SetROP2(dc, R2_XORPEN);
  {
    PenBrush pb(dc, 12, 12);
    Rectangle(dc, 30, 30, 110, 90);
  }
  RECT area{0, 0, 200, 120};
  // Only the 200x120 area that the context can draw on is compared. A mismatch is reported through
  // the message in the result.
  GoldenResult g = golden_compare_screen(VYR_FIXTURES "/golden/gdi_shapes.png", &area);
  EXPECT_TRUE(g.ok) << g.message;
  DeleteDC(dc);
  DeleteObject(vis);
}

// Coordinates far outside the target (from a bad file or a runaway
// computation) are cut to what can show: the calls return at once and draw
// the visible part.
TEST(GdiDraw, WildCoordinatesDrawTheVisiblePart) {
  MemCanvas c(20, 20, 0);
  PenBrush pb(c.dc, 15, 9);
  // The value itself fits in 32 bits, but the distance from -big to big is 4000000000 and does
  // not. Widths and slopes need wider arithmetic.
  const int big = 2000000000;
  RECT all{-big, -big, big, big};
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(12));
  FillRect(c.dc, &all, b);
  EXPECT_EQ(c.at(0, 0), 12);
  EXPECT_EQ(c.at(19, 19), 12);
  DeleteObject(b);
  std::vector<uint8_t> before = c.pixels();
  SetROP2(c.dc, R2_XORPEN);
  for (int k = 0; k < 2; k++) {
    // Both ends have equal x and y, so after clipping the line must still run exactly through (10,
    // 10). A rounding error at this distance would shift it.
    MoveToEx(c.dc, -big, -big, nullptr);
    LineTo(c.dc, big, big);
    if (k == 0) {
      EXPECT_EQ(c.at(10, 10), 12 ^ 15) << "the diagonal crosses the canvas";
    }
  }
  // Both passes must clip to the same pixels, or the exclusive-or would leave traces.
  EXPECT_EQ(c.pixels(), before);
  Ellipse(c.dc, -big, -big, big, big);
  Rectangle(c.dc, -big, -big, big, big);
  POINT tri[] = {{-big, -big}, {big, 0}, {0, big}};
  Polygon(c.dc, tri, 3);
  Arc(c.dc, -big, -big, big, big, 0, -big, big, 0);
  InvertRect(c.dc, &all);
  // The calls above are only required to return, so their pixels are not checked.
  SUCCEED();
}
