// Drawing ports: the seven pens (copy and XOR), the upward-y frame on device
// rows, clips, nesting on one bitmap, the limit of device contexts, bitmap
// copies, stencils, tiles, text and scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gprim/area/area.h"
#include "gprim/draw/bitmap.h"
#include "gprim/area/cursor.h"
#include "gprim/draw/font.h"
#include "gprim/core/msgbox_hook.h"
#include "gprim/draw/palette.h"
#include "gprim/draw/port.h"
#include "gprim/draw/region.h"
#include "gprim/startup/stop.h"
#include "platform/gdi_objects.h"
#include "platform/harness/png_dump.h"
#include "platform/screen.h"
#include "platform/user_class.h"
#include "platform/user_message.h"
#include "platform/user_window.h"

#include "tests/gprim/internal_error_check.h"
#include "gprim/core/toolkit_services.h"

namespace {

// A pixel of a bitmap after drawing (the platform bitmap is the live copy).
int px(Bitmap* b, int x, int y) {
  // Drawing reaches the platform bitmap first, so without this sync b_get_pixel could return a
  // value from before the last drawing call.
  b_sync_bits(b);
  return b_get_pixel(b, x, y);
}

// Rows of a bitmap as text, top row first: one hex digit per pixel.
std::string picture(Bitmap* b) {
  b_sync_bits(b);
  std::string s;
  for (int y = b->height - 1; y >= 0; y--) {
    // The mask keeps the index inside the sixteen digits. In the 6 by 6 picture further down,
    // pixel (5, 5) is the last digit of the first line and (0, 0) the first digit of the last.
    for (int x = 0; x < b->width; x++) s += "0123456789abcdef"[b_get_pixel(b, x, y) & 15];
    s += '\n';
  }
  return s;
}

LRESULT CALLBACK quiet_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// The plain window class "PortTestWnd" of the window tests.
void register_port_test_class() {
  // The zeroed members leave the class without a background brush, so the default handling of an
  // erase has no colour to paint over the pixels a test looks at.
  WNDCLASSA wc{};
  wc.lpfnWndProc = quiet_proc;
  wc.lpszClassName = "PortTestWnd";
  // The result is not looked at. Three tests register this class, and when they run in one process
  // the later calls find it already there.
  RegisterClassA(&wc);
}

// Owns a bitmap and a port opened on it for the length of a test. The port is already begun, so
// tests draw at once, and it ends with the scope, before TearDown counts contexts and objects.
struct Canvas {
  Bitmap* bm;
  GPort* port;
  Canvas(int w, int h, int fg = 0, int bg = 15, int32_t kind = BM_16) {
    bm = b_create(kind, w, h);
    port = gp_open_bitmap(bm, nullptr);
    gp_set_colours(port, fg, bg);
    // Gives every pixel the known value bg, so that a test can predict the pixels it does not
    // draw: "f" in a picture for the default of 15.
    gp_fill_all(port, PEN_BG);
  }
  // The port goes first: while open it holds the bitmap's lock and a device context that draws on
  // it.
  ~Canvas() {
    gp_close(port);
    b_free(bm);
  }
};

// Holds each test to giving back what it took: no device context may stay in use, and the count of
// platform objects must return to its starting value.
class Port : public ::testing::Test {
 protected:
  void SetUp() override {
    gb_palette_init(gb_default_colours, PALETTE_SIZE);
    // The highlight pens XOR with this index, so the masks expected below contain 12; for
    // background 9 that gives 9 ^ 12 = 5.
    gb_highlight_index = 12;
    // Counted after the palette is set, so that whatever the palette may hold belongs to the
    // starting value and not to a leak.
    objects = gdi_live_object_count();
  }
  void TearDown() override {
    EXPECT_EQ(gp_dc_count(), 0);
    EXPECT_EQ(gdi_live_object_count(), objects) << "platform objects leaked";
  }
  // The count that TearDown expects. Tests that make windows set it again after creating and after
  // destroying them, because a window brings objects of its own.
  int objects = 0;
};

TEST_F(Port, CopyPensPutTheirColour) {
  Canvas c(4, 1, 3, 9);
  struct Case {
    int pen;
    int want;
  } cases[] = {
      {PEN_FG, 3}, {PEN_BG, 9}, {pen_colour(6), 6}, {pen_colour(0), 0}, {pen_colour(15), 15}};
  for (const Case& k : cases) {
    // Every case writes the same pixel over the colour of the case before, so a copy pen must give
    // its colour whatever was there.
    gp_pixel(c.port, 1, 0, k.pen);
    EXPECT_EQ(px(c.bm, 1, 0), k.want) << "pen " << k.pen;
  }
  EXPECT_EQ(px(c.bm, 0, 0), 9);
  EXPECT_EQ(px(c.bm, 2, 0), 9);
}

TEST_F(Port, InvertingPensXorAndTwiceRestore) {
  Canvas c(16, 2, 3, 9);
  // Pixel x gets colour x, so a single row shows an XOR pen on all sixteen destination values.
  // With PEN_INVERT the mask is 3 ^ 9 = 10, and pixel 5 becomes 15.
  for (int x = 0; x < 16; x++) gp_pixel(c.port, x, 0, pen_colour(x));
  struct Case {
    int pen;
    int mask;
  } cases[] = {
      {PEN_INVERT, 3 ^ 9},
      {PEN_BG_HILITE, 9 ^ 12},
      {pen_xor_highlight(5), 5 ^ 12},
      {pen_xor(7, 2), 7 ^ 2},
  };
  for (const Case& k : cases) {
    std::string before = picture(c.bm);
    Rect r{0, 0, 16, 1};
    gp_fill_rect(c.port, &r, k.pen);
    for (int x = 0; x < 16; x++)
      EXPECT_EQ(px(c.bm, x, 0), x ^ k.mask) << "pen " << k.pen << " x " << x;
    EXPECT_EQ(px(c.bm, 0, 1), 9) << "the row above stays";
    gp_fill_rect(c.port, &r, k.pen);
    EXPECT_EQ(picture(c.bm), before) << "pen " << k.pen << " twice";
    // Lines and frames come in pairs, so an XOR pen leaves no trace. If either of them fell back
    // to copying, the row would end up different from the saved picture.
    gp_line(c.port, 0, 0, 15, 0, k.pen);
    gp_line(c.port, 0, 0, 15, 0, k.pen);
    gp_frame_rect(c.port, &r, k.pen);
    gp_frame_rect(c.port, &r, k.pen);
    EXPECT_EQ(picture(c.bm), before) << "pen " << k.pen << " lines and frames twice";
  }
}

TEST_F(Port, UnknownPenIsAnInternalError) {
  Canvas c(2, 2);
  // A bare number is not a colour pen: 7 is refused although pen_colour(7) is a valid pen. The pen
  // is checked when something is drawn, for one pixel as for a whole fill.
  expect_internal_error([&] { gp_pixel(c.port, 0, 0, 7); }, "gdraw");
  expect_internal_error([&] { gp_fill_all(c.port, 0x5A); }, "gdraw");
}

TEST_F(Port, TwoColourTargetShowsNonzeroAsWhite) {
  Canvas c(4, 1, 0, 0, BM_2);
  gp_pixel(c.port, 0, 0, pen_colour(3));
  gp_pixel(c.port, 1, 0, pen_colour(15));
  gp_pixel(c.port, 2, 0, pen_colour(0));
  EXPECT_EQ(px(c.bm, 0, 0), 1);
  EXPECT_EQ(px(c.bm, 1, 0), 1);
  EXPECT_EQ(px(c.bm, 2, 0), 0);
  // On this target an XOR pen comes down to one bit. The mask 4 ^ 0 = 4 is not zero, so the pixel
  // that was 1 turns to 0.
  gp_pixel(c.port, 0, 0, pen_xor(4, 0));
  EXPECT_EQ(px(c.bm, 0, 0), 0);
}

// The upward frame: pixel y is bitmap row y counted from the bottom, and a
// rect covers exactly its rows y .. y + h - 1.
TEST_F(Port, UpwardFrameOnABitmap) {
  Canvas c(6, 6);
  gp_pixel(c.port, 0, 0, pen_colour(1));
  gp_pixel(c.port, 5, 5, pen_colour(2));
  // Covers columns 1 to 3 and rows 2 and 3. In a bitmap six rows high these are the fourth and
  // third lines of the picture, counted from its top.
  Rect r{1, 2, 3, 2};
  gp_fill_rect(c.port, &r, pen_colour(4));
  EXPECT_EQ(picture(c.bm),
            "fffff2\n"
            "ffffff\n"
            "f444ff\n"
            "f444ff\n"
            "ffffff\n"
            "1fffff\n");
  // The bits keep the bottom row first.
  EXPECT_EQ(b_get_pixel(c.bm, 0, 0), 1);
  // Two pixels share a byte in this format, the left one in the high half, so the first byte
  // shifted down by four is pixel (0, 0).
  EXPECT_EQ(c.bm->bits[0] >> 4, 1);
}

TEST_F(Port, LinesDrawBothEndsAndFramesOnlyTheOutline) {
  Canvas c(7, 5);
  gp_line(c.port, 0, 0, 3, 0, pen_colour(1));
  gp_line(c.port, 6, 0, 6, 2, pen_colour(2));
  // A line whose two ends are the same point still paints that one pixel.
  gp_line(c.port, 0, 4, 0, 4, pen_colour(3));
  // Spans columns 2 to 5 and rows 1 to 4. The inner pixels, columns 3 and 4 of rows 2 and 3, must
  // keep the background.
  Rect f{2, 1, 4, 4};
  gp_frame_rect(c.port, &f, pen_colour(0));
  EXPECT_EQ(picture(c.bm),
            "3f0000f\n"
            "ff0ff0f\n"
            "ff0ff02\n"
            "ff00002\n"
            "1111ff2\n");
  // The corner (1, 3) belongs to both segments. An XOR pen shows whether it is drawn once: painted
  // by each segment it would flip twice and be 15 again instead of 15 ^ 5 = 10.
  POINT pts[] = {{0, 2}, {1, 3}, {1, 2}};
  gp_polyline(c.port, pts, 3, pen_xor(0, 5));
  EXPECT_EQ(px(c.bm, 0, 2), 15 ^ 5);
  EXPECT_EQ(px(c.bm, 1, 3), 15 ^ 5);
  EXPECT_EQ(px(c.bm, 1, 2), 15 ^ 5);
}

TEST_F(Port, OriginAndClipAreInTheTargetFrame) {
  Canvas c(8, 8);
  // The origin is changed on a port that is already begun, and the next drawing call follows it:
  // pixel (0, 0) lands on (2, 3).
  c.port->x = 2;
  c.port->y = 3;
  gp_pixel(c.port, 0, 0, pen_colour(1));
  EXPECT_EQ(px(c.bm, 2, 3), 1);
  Rect clip{0, 0, 4, 4};
  // The clip ignores the port's origin and covers columns and rows 0 to 3 of the bitmap; shifted
  // by the origin it would start at (2, 3). The tests do not free a region given to gp_set_clip,
  // though they free those that gp_scroll returns.
  gp_set_clip(c.port, rgn_from_rect(&clip));
  gp_fill_all(c.port, pen_colour(6));
  // Only the clip (target frame) changed.
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      EXPECT_EQ(px(c.bm, x, y), (x < 4 && y < 4) ? 6 : (x == 2 && y == 3 ? 1 : 15))
          << x << "," << y;
}

// A root port draws on the screen: root y 0 is the bottom row of the main
// window's client area; without a window, of the screen.
TEST_F(Port, RootPortFlipsOntoScreenRows) {
  screen_clear(15);
  HostArea root{};
  GPort* p = gp_new();
  p->area = &root;
  p->bitmap = gb_screen_bitmap();
  // A port from gp_new is not begun, unlike one from gp_open_bitmap, so it needs its own begin and
  // end around the drawing.
  gp_begin(p);
  int h = screen_height();
  Rect r{10, 2, 3, 2};
  gp_fill_rect(p, &r, pen_colour(1));
  gp_pixel(p, 0, 0, pen_colour(2));
  gp_end(p);
  gp_free(p);
  // Screen rows count from the top, so root row y is screen row h - 1 - y. The rect's rows 2 and 3
  // are therefore h - 3 and h - 4, and the rows on either side must stay 15.
  EXPECT_EQ(screen_row(h - 1)[0], 2);
  EXPECT_EQ(screen_row(h - 3)[10], 1);
  EXPECT_EQ(screen_row(h - 4)[12], 1);
  EXPECT_EQ(screen_row(h - 2)[10], 15) << "row y = 1 is below the rect";
  EXPECT_EQ(screen_row(h - 5)[10], 15) << "row y = 4 is above the rect";
  EXPECT_EQ(screen_row(h - 3)[13], 15);
}

TEST_F(Port, ScreenPortWithoutHostUsesTheScreensFrame) {
  screen_clear(15);
  GPort* p = gp_new();
  p->bitmap = gb_screen_bitmap();
  gp_begin(p);
  Rect r{0, 0, 2, 1};
  gp_fill_rect(p, &r, pen_colour(3));
  gp_end(p);
  gp_free(p);
  // With no area to ask, the flip rests on the height of the screen bitmap, and row 0 of the port
  // is the last row of that bitmap.
  int h = gb_screen_bitmap()->height;
  EXPECT_EQ(screen_row(h - 1)[1], 3);
  EXPECT_EQ(screen_row(h - 2)[1], 15);
}

TEST_F(Port, ABitmapPortStaysOnItsBitmapWhateverHostItNames) {
  Canvas c(3, 2);
  HostArea root{};
  // The port is ended while its area changes, so that the next begin has to choose between the
  // bitmap and the named area. That begin also leaves the port as the Canvas destructor finds it
  // in other tests.
  gp_end(c.port);
  c.port->area = &root;  // as a colours chain sets it
  gp_begin(c.port);
  gp_pixel(c.port, 2, 1, pen_colour(5));
  EXPECT_EQ(px(c.bm, 2, 1), 5);
}

TEST_F(Port, RootPortOfAWindowUsesItsClientArea) {
  register_port_test_class();
  HWND hwnd = CreateWindowExA(0, "PortTestWnd", "port", WS_POPUP | WS_VISIBLE, 100, 50, 40, 30,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  objects = gdi_live_object_count();  // the window's own objects are not ours
  screen_clear(15);
  HostArea root{};
  root.hwnd = hwnd;
  root.rect = Rect{0, 0, 40, 30};
  GPort* p = gp_new();
  p->area = &root;
  p->bitmap = gb_screen_bitmap();
  // The clip has the size of the client area, so x = 39 is the last column drawn and x = 40 the
  // first one cut off.
  Rect clip{0, 0, 40, 30};
  gp_set_clip(p, rgn_from_rect(&clip));
  gp_begin(p);
  gp_pixel(p, 0, 0, pen_colour(4));
  gp_pixel(p, 39, 29, pen_colour(5));
  gp_pixel(p, 40, 0, pen_colour(6));  // outside the clip
  gp_end(p);
  gp_free(p);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  RECT cr;
  GetClientRect(hwnd, &cr);
  // Client rows run downward from o.y, so the port's row 0 is the last client row, and its row 29
  // is the first one, at o.y itself.
  EXPECT_EQ(screen_row(o.y + cr.bottom - 1)[o.x], 4);
  EXPECT_EQ(screen_row(o.y)[o.x + 39], 5);
  EXPECT_EQ(screen_row(o.y + cr.bottom - 1)[o.x + 40], 15);
  EXPECT_EQ(gdi_live_object_count(), objects);
  DestroyWindow(hwnd);
  // The window's objects went with it, so the expected count is taken again before TearDown
  // compares.
  objects = gdi_live_object_count();
}

// Scrolling in a toolkit window moves only what shows of it: pixels under a
// window in front are not copied, and their destination is to repaint.
TEST_F(Port, WindowScrollMovesOnlyVisiblePixels) {
  register_port_test_class();
  HWND back = CreateWindowExA(0, "PortTestWnd", "back", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40,
                              nullptr, nullptr, nullptr, nullptr);
  HWND front = CreateWindowExA(0, "PortTestWnd", "front", WS_POPUP | WS_VISIBLE, 30, 0, 60, 40,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(back && front);
  objects = gdi_live_object_count();
  // The screen is cleared after both windows exist. A 9 thus marks pixels that the port has not
  // drawn, including those of the front window, which covers columns 30 to 59 of the back one.
  screen_clear(9);
  HostArea root{};
  HostArea win{};
  win.parent = &root;
  win.hwnd = back;
  win.rect = Rect{0, 0, 60, 40};
  GPort* p = gp_new();
  p->area = &win;
  p->bitmap = gb_screen_bitmap();
  gp_begin(p);
  Rect all{0, 0, 60, 40};
  gp_fill_rect(p, &all, pen_colour(1));  // shows only left of the front window
  // Everything moves ten columns left. Columns 0 to 19 take the visible columns 10 to 29, but 20
  // to 29 would need pixels from under the front window, so they are reported instead.
  Region* repaint = gp_scroll(p, -10, 0, &all, nullptr);
  gp_end(p);
  gp_free(p);
  ASSERT_NE(repaint, nullptr);
  POINT o{0, 0};
  ClientToScreen(back, &o);
  // Column 25 still has the 1 of the fill. A copy from column 35 would have brought the front
  // window's 9 here.
  EXPECT_EQ(screen_row(o.y + 5)[o.x + 25], 1) << "no pixels of the front window were copied";
  EXPECT_EQ(screen_row(o.y + 5)[o.x + 35], 9) << "the front window is untouched";
  Rect hidden_dest{20, 0, 10, 40};
  EXPECT_TRUE(rgn_rect_in(repaint, &hidden_dest));
  Rect moved_visible{0, 0, 20, 40};
  EXPECT_FALSE(rgn_rect_in(repaint, &moved_visible));
  // The region that gp_scroll returns belongs to the caller, who must free it.
  rgn_free(repaint);
  EXPECT_EQ(gdi_live_object_count(), objects);
  DestroyWindow(front);
  DestroyWindow(back);
  objects = gdi_live_object_count();
}

TEST_F(Port, LockingTheScreenHidesTheCursorAndUnlockingShowsItAgain) {
  t_shape_reset();
  // The shape is remembered, not assumed, so the unlock is held to bringing back exactly what was
  // shown before.
  int shown = t_shape_current();
  g_lock(gb_screen_bitmap());
  EXPECT_EQ(t_shape_current(), T_SHAPE_NONE);
  g_unlock(gb_screen_bitmap());
  EXPECT_EQ(t_shape_current(), shown);
  // Off-screen bitmaps leave the cursor alone.
  Bitmap* b = b_create(BM_2, 2, 2);
  g_lock(b);
  EXPECT_EQ(t_shape_current(), shown);
  g_unlock(b);
  b_free(b);
}

// A toolkit window's content starts at an offset from its area's origin.
TEST_F(Port, WindowPortTakesTheWindowPositionAndContentOffsetOffTheOrigin) {
  register_port_test_class();
  HWND hwnd = CreateWindowExA(0, "PortTestWnd", "w", WS_POPUP | WS_VISIBLE, 200, 100, 50, 40,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  objects = gdi_live_object_count();
  screen_clear(15);
  HostArea root{};
  HostArea win{};
  win.parent = &root;
  win.hwnd = hwnd;
  win.rect = Rect{200, 300, 50, 40};
  // The begin asks this hook for the content's offset. It takes the window's position and the
  // offset off the origin: 202 - 200 - 2 = 0 across and 303 - 300 - 3 = 0 upward.
  tk_services.window_offset = [](Area*, int* dx, int* dy) {
    *dx = 2;
    *dy = 3;
  };
  GPort* p = gp_new();
  p->area = &win;
  p->bitmap = gb_screen_bitmap();
  p->x = 200 + 2;  // the content's origin in the root's frame
  p->y = 300 + 3;
  gp_begin(p);
  EXPECT_EQ(p->x, 0);
  EXPECT_EQ(p->y, 0);
  GPort* copy = gp_copy(p);
  EXPECT_EQ(copy->x, 202) << "a copy has the origin outside the begin";
  gp_free(copy);
  gp_pixel(p, 0, 0, pen_colour(4));
  gp_pixel(p, 5, 10, pen_colour(5));
  gp_end(p);
  // The end puts back the origin from before the begin, so a port can be begun again without the
  // offset being taken off twice.
  EXPECT_EQ(p->x, 202);
  EXPECT_EQ(p->y, 303);
  gp_free(p);
  // The hook is global; left set, it would shift the window ports of later tests.
  tk_services.window_offset = nullptr;
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  // The client area is 40 rows high, so port row 0 is client row 39 and port row 10 is client row
  // 29.
  EXPECT_EQ(screen_row(o.y + 39)[o.x], 4);
  EXPECT_EQ(screen_row(o.y + 29)[o.x + 5], 5);
  EXPECT_EQ(gdi_live_object_count(), objects);
  DestroyWindow(hwnd);
  objects = gdi_live_object_count();
}

TEST_F(Port, AtMostFiveDeviceContexts) {
  Bitmap* b = b_create(BM_16, 4, 4);
  std::vector<GPort*> ports;
  for (int i = 0; i < GP_MAX_DCS; i++) {
    Bitmap* own = b_create(BM_16, 2, 2);
    // Opening begins the port, so each one takes a device context and the loop uses up the limit.
    // Each has a bitmap of its own.
    ports.push_back(gp_open_bitmap(own, nullptr));
  }
  EXPECT_EQ(gp_dc_count(), 5);
  GPort* sixth = gp_new();
  sixth->bitmap = b;
  expect_internal_error([&] { gp_begin(sixth); }, "gdraw");
  // A begin that fails must leave the port as it was. The same port is begun successfully below,
  // once contexts are free again.
  EXPECT_EQ(sixth->begin_count, 0);
  // Nesting a begun port takes no new context.
  gp_begin(ports[0]);
  gp_end(ports[0]);
  for (GPort* p : ports) {
    // The bitmap is fetched before the close, because the port must not be read afterwards. The
    // close does not free the bitmap.
    Bitmap* own = p->bitmap;
    gp_close(p);
    b_free(own);
  }
  EXPECT_EQ(gp_dc_count(), 0);
  gp_begin(sixth);
  EXPECT_EQ(gp_dc_count(), 1);
  gp_end(sixth);
  gp_free(sixth);
  b_free(b);
}

TEST_F(Port, EndingAPortNotBegunAndFreeingABegunOneAreErrors) {
  GPort* p = gp_new();
  expect_internal_error([&] { gp_end(p); }, "gdraw");
  Bitmap* b = b_create(BM_2, 8, 8);
  GPort* q = gp_open_bitmap(b, nullptr);
  // The refused free must leave the port whole, since it is closed properly just below.
  expect_internal_error([&] { gp_free(q); }, "gdraw");
  gp_close(q);
  gp_free(p);
  b_free(b);
  expect_internal_error([] { g_lock(nullptr); }, "g_lock");
}

TEST_F(Port, NestedPortsOnOneBitmapHandItBack) {
  Canvas outer(4, 1);
  GPort* inner = gp_copy(outer.port);
  EXPECT_EQ(inner->dc, nullptr);
  EXPECT_EQ(inner->clip, nullptr);
  gp_begin(inner);
  // The bitmap's lock names the port that may draw on it at the moment. The inner begin takes it
  // over, and the inner end gives it back to the outer port.
  EXPECT_EQ(outer.bm->lock, inner);
  gp_pixel(inner, 0, 0, pen_colour(1));
  gp_end(inner);
  EXPECT_EQ(outer.bm->lock, outer.port);
  // The outer port draws on without a new begin, as its own begin was only interrupted.
  gp_pixel(outer.port, 1, 0, pen_colour(2));
  EXPECT_EQ(picture(outer.bm), "12ff\n");
  gp_free(inner);
}

TEST_F(Port, TwoColourBitmapCopiesShowOneBitsInTheForeground) {
  Bitmap* mono = b_create(BM_2, 3, 2);
  b_set_pixel(mono, 0, 0, 1);
  b_set_pixel(mono, 2, 1, 1);
  // The pixels were set in the bits, not by drawing through a port, so the change is announced
  // before the bitmap is used as a source.
  b_bits_changed(mono);
  Canvas c(5, 3, 4, 14);
  // The bitmap's bottom left goes to (1, 1), so its 1 bits at (0, 0) and (2, 1) appear at (1, 1)
  // and (3, 2) in colour 4.
  gp_copy_bitmap(c.port, 1, 1, mono, nullptr);
  EXPECT_EQ(picture(c.bm),
            "eee4e\n"
            "e4eee\n"
            "eeeee\n");
  // Source rect and the bitmap's edges cut the copy.
  Rect part{2, 0, 5, 5};
  // Only column 2 of the source exists from x = 2 on, so the 5 by 5 part shrinks to one column of
  // two rows: a 0 bit at the bottom and a 1 bit above it.
  gp_copy_bitmap(c.port, 0, 0, mono, &part);
  EXPECT_EQ(px(c.bm, 0, 0), 14);
  EXPECT_EQ(px(c.bm, 0, 1), 4);
  EXPECT_EQ(px(c.bm, 1, 0), 14);
  // Grabbing back makes foreground pixels 1 bits.
  Bitmap* back = b_create(BM_2, 3, 2);
  // This is where the first copy was placed, so grabbing it must undo that copy. The pixel that
  // the second copy set at (0, 1) lies outside.
  Rect src{1, 1, 3, 2};
  gp_grab(back, 0, 0, c.port, &src);
  EXPECT_EQ(picture(back), picture(mono));
  b_free(back);
  b_free(mono);
}

TEST_F(Port, ColourBitmapCopyAndTile) {
  Bitmap* tile = b_create(BM_16, 2, 2);
  b_set_pixel(tile, 0, 0, 1);
  b_set_pixel(tile, 1, 0, 2);
  b_set_pixel(tile, 0, 1, 3);
  b_set_pixel(tile, 1, 1, 4);
  b_bits_changed(tile);
  Canvas c(5, 3);
  Rect r{0, 0, 5, 3};
  // The pattern starts at the bottom left of the rect. Five columns and three rows are no multiple
  // of two, so the last column and the top row show half a tile.
  gp_tile(c.port, &r, tile, nullptr);
  EXPECT_EQ(picture(c.bm),
            "12121\n"
            "34343\n"
            "12121\n");
  b_free(tile);
}

TEST_F(Port, StencilPaintsSetPixelsOnly) {
  Bitmap* mono = b_create(BM_2, 3, 1);
  b_set_pixel(mono, 1, 0, 1);
  b_bits_changed(mono);
  Canvas c(3, 1);
  gp_pixel(c.port, 0, 0, pen_colour(2));
  // The 0 bits leave the target alone: the 2 on the left and the background on the right survive,
  // where gp_copy_bitmap would paint them in the background colour.
  gp_stencil(c.port, 0, 0, mono, nullptr, pen_colour(9));
  EXPECT_EQ(picture(c.bm), "29f\n");
  // The mask is 3 ^ 0 = 3, which turns the 9 into 10, shown as "a"; the second call turns it back.
  gp_stencil(c.port, 0, 0, mono, nullptr, pen_xor(3, 0));
  EXPECT_EQ(picture(c.bm), "2af\n");
  gp_stencil(c.port, 0, 0, mono, nullptr, pen_xor(3, 0));
  EXPECT_EQ(picture(c.bm), "29f\n");
  b_free(mono);
}

TEST_F(Port, PlatformTextLiesInItsBoxAndXorTwiceRestores) {
  Font* f = f_parse("Arial,-12");
  ASSERT_NE(f, nullptr);
  int w = f_text_width(f, "Hg", 2);
  ASSERT_GT(w, 0);
  // Leaves a margin of two pixels on every side of the text box, so ink that strays outside the
  // box is seen.
  Canvas c(w + 4, f->height + 4);
  std::string blank = picture(c.bm);
  gp_text(c.port, 2, 2, f, "Hg", 2, PEN_FG);
  int ink = 0;
  for (int y = 0; y < c.bm->height; y++)
    for (int x = 0; x < c.bm->width; x++) {
      int v = px(c.bm, x, y);
      bool inside = x >= 2 && x < 2 + w && y >= 2 && y < 2 + f->height;
      if (!inside) {
        EXPECT_EQ(v, 15) << x << "," << y;
      }
      if (v == 0) {
        ink++;
      } else {
        // Text has no in-between shades: a pixel has either the foreground or the untouched
        // background.
        EXPECT_EQ(v, 15);
      }
    }
  EXPECT_GT(ink, 10);
  // The baseline is above the bottom of the box: 'g' descends below 'H'.
  int lowest_h = 99;
  // Only the left half of the box is searched, which is taken as the "H". Its lowest ink must lie
  // above row 2, the bottom row of the box.
  for (int y = 0; y < c.bm->height; y++)
    for (int x = 2; x < 2 + w / 2; x++)
      if (px(c.bm, x, y) == 0) lowest_h = std::min(lowest_h, y);
  EXPECT_GT(lowest_h, 2);
  Canvas d(w + 4, f->height + 4);
  // With colours 0 and 15 the mask is 15, so the first call turns text pixels from 15 to 0 and the
  // second turns them back. Canvas d has the size of c, so the saved blank picture fits it.
  gp_text(d.port, 2, 2, f, "Hg", 2, PEN_INVERT);
  gp_text(d.port, 2, 2, f, "Hg", 2, PEN_INVERT);
  EXPECT_EQ(picture(d.bm), blank);
  f_free(f);
}

TEST_F(Port, ScrollMovesPixelsAndReportsWhatToRepaint) {
  Canvas c(6, 6);
  gp_pixel(c.port, 1, 1, pen_colour(1));
  gp_pixel(c.port, 2, 1, pen_colour(2));
  Rect r{0, 0, 4, 3};
  // The pixels go from (1, 1) to (2, 3) and from (2, 1) to (3, 3). The rect covers columns 0 to 3
  // and rows 0 to 2, and its copy covers columns 1 to 4 and rows 2 to 4.
  Region* repaint = gp_scroll(c.port, 1, 2, &r, nullptr);
  ASSERT_NE(repaint, nullptr);
  EXPECT_EQ(px(c.bm, 2, 3), 1);
  EXPECT_EQ(px(c.bm, 3, 3), 2);
  // Uncovered: the part of r and r moved that the moved pixels do not cover.
  Rect moved{1, 2, 4, 3};
  Rect vacated{0, 0, 4, 2};
  EXPECT_FALSE(rgn_rect_in(repaint, &moved));
  EXPECT_TRUE(rgn_rect_in(repaint, &vacated));
  // Row 2 of the rect is covered by the moved pixels except in column 0, so this single pixel must
  // be reported as well.
  Rect left_col{0, 2, 1, 1};
  EXPECT_TRUE(rgn_rect_in(repaint, &left_col));
  rgn_free(repaint);
  // With a clip, only the clip is written; moved-from pixels outside it
  // are reported too.
  Rect clip{0, 0, 6, 4};
  gp_set_clip(c.port, rgn_from_rect(&clip));
  Rect r2{0, 0, 6, 6};
  repaint = gp_scroll(c.port, 0, 1, &r2, nullptr);
  ASSERT_NE(repaint, nullptr);
  // Row 3 has a 1 in this column from the first scroll. Without the clip it would have moved up to
  // row 4.
  EXPECT_EQ(px(c.bm, 2, 4), 15) << "row 4 lies outside the clip";
  EXPECT_EQ(px(c.bm, 2, 3), 15) << "row 3 takes row 2's pixels";
  Rect above{0, 4, 6, 2};
  EXPECT_TRUE(rgn_rect_in(repaint, &above));
  rgn_free(repaint);
}

// A picture of the drawing primitives through a root port: upward y puts
// the long edge of the L-shape and the text's baseline at the bottom.
TEST_F(Port, GoldenPictureOfPrimitives) {
  // A colour different from the background rect painted next, so that the edges of that rect show
  // up in a comparison.
  screen_clear(8);
  HostArea root{};
  GPort* p = gp_new();
  p->area = &root;
  p->bitmap = gb_screen_bitmap();
  p->foreground = 0;
  p->background = 15;
  gp_begin(p);
  int h = screen_height();
  Rect bg{0, 0, 120, 60};
  gp_fill_rect(p, &bg, PEN_BG);
  Rect box{4, 4, 30, 20};
  gp_frame_rect(p, &box, pen_colour(4));
  Rect fill{8, 8, 10, 6};
  gp_fill_rect(p, &fill, pen_colour(9));
  gp_line(p, 40, 4, 40, 40, pen_colour(2));
  gp_line(p, 40, 4, 60, 4, pen_colour(2));
  gp_line(p, 44, 8, 60, 30, pen_colour(12));
  Rect inv{10, 30, 20, 20};
  // The whole square lies on the background, so the mask 0 ^ 15 turns it from 15 to 0.
  gp_fill_rect(p, &inv, PEN_INVERT);
  Font* f = f_parse("Arial,-11");
  ASSERT_NE(f, nullptr);
  gp_text(p, 64, 10, f, "Up", 2, pen_colour(1));
  f_free(f);
  gp_end(p);
  gp_free(p);
  // The same 120 by 60 pixels as the background rect, in screen rows that count downward: from h -
  // 60 up to, but not including, h.
  RECT area{0, h - 60, 120, h};
  GoldenResult g = golden_compare_screen(VYR_FIXTURES "/golden/port_primitives.png", &area);
  EXPECT_TRUE(g.ok) << g.message;
}

}  // namespace
