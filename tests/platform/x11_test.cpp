// The X11 backend under a private Xvfb: the pixels it shows are the
// virtual screen's (read back with XGetImage from a second connection), at
// 24-, 16- and 8-bit depths and with and without MIT-SHM; X input, close
// and resize arrive translated; cursors are made without X errors. Then the
// whole path: two windows painted by the window manager look the same
// through X11 as headless, and X input, close and resize reach the windows.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "platform/display_backend.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/display.h"
#include "platform/harness/harness.h"
#include "platform/harness/xvfb.h"
#include "platform/screen.h"
#include "platform/user_class.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

#if !defined(VYR_HAVE_X11)
// Without VYR_HAVE_X11 the X headers, fixtures and tests below are not compiled, and this skipped
// test stands in for them in the results.
TEST(X11Backend, NeedsTheX11Build) {
  GTEST_SKIP() << "the X11 backend is not part of this build (Xlib or Xext not found)";
}
#else
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

// One private server per depth for the whole test program.
XvfbServer* server_for(int depth, std::string* why) {
  static std::map<int, std::unique_ptr<XvfbServer> > servers;
  // A depth asked for the first time gets an empty pointer here. A server that failed to start
  // stays in the map as well, so later tests of that depth do not try again: they get the stored
  // error and skip.
  auto& s = servers[depth];
  if (!s) {
    s = std::make_unique<XvfbServer>();
    s->start(1280, 1024, depth);
  }
  if (!s->running()) {
    *why = s->error();
    return nullptr;
  }
  // The map keeps ownership and lives until the program exits. Tests of one depth therefore share
  // a server, and each must close its window before the next one looks for its own.
  return s.get();
}

int g_x_errors = 0;
// Xlib's default handler ends the process on a protocol error; this one counts it and lets the
// test go on. Xlib ignores the return value.
int count_error(Display*, XErrorEvent*) {
  ++g_x_errors;
  return 0;
}

// A second client of the same server: finds the backend's window and reads
// what the server shows there.
class XPeer {
 public:
  // A failed connection leaves a null pointer, which get() passes on. The other methods hand it
  // straight to Xlib, so they need a connection that opened.
  explicit XPeer(const std::string& name) { display_ = XOpenDisplay(name.c_str()); }
  ~XPeer() {
    if (display_) XCloseDisplay(display_);
  }
  Display* get() const { return display_; }

  // Searches only the direct children of the root. That is enough because no window manager runs
  // on the private server to put the window inside a frame of its own. The first match ends the
  // loop, and 0 means there is none.
  Window find_window() {
    Window root_ret, parent_ret, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_ret, &parent_ret, &children, &n)) {
      for (unsigned i = 0; i < n && !found; ++i) {
        XClassHint hint{};
        if (XGetClassHint(display_, children[i], &hint)) {
          if (hint.res_name && std::string(hint.res_name) == "wvyr32") found = children[i];
          // Xlib allocates both strings for the caller, so they are freed whether or not the name
          // matched.
          if (hint.res_name) XFree(hint.res_name);
          if (hint.res_class) XFree(hint.res_class);
        }
      }
      if (children) XFree(children);
    }
    return found;
  }

  // The window's pixels as 8-bit RGB (the colours the server gives for them).
  std::vector<COLORREF> read(Window w, int width, int height) {
    std::vector<COLORREF> out;
    XImage* img =
        XGetImage(display_, w, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    // No image gives an empty vector; the tests notice it by comparing the size with width *
    // height.
    if (!img) return out;
    // Collects the distinct pixel values first, so the server is asked for their colours in one
    // request instead of once per pixel. At 8 bits a pixel is only an index into the colormap and
    // says nothing of its colour by itself.
    std::map<unsigned long, COLORREF> colours;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) colours[XGetPixel(img, x, y)] = 0;
    std::vector<XColor> query;
    for (auto& [pixel, c] : colours) {
      XColor xc{};
      xc.pixel = pixel;
      query.push_back(xc);
    }
    XQueryColors(display_, DefaultColormap(display_, DefaultScreen(display_)), query.data(),
                 (int)query.size());
    // The server answers with 16 bits per channel; the upper 8 are kept, so 0x8080 becomes 0x80.
    for (const XColor& xc : query)
      colours[xc.pixel] = RGB(xc.red >> 8, xc.green >> 8, xc.blue >> 8);
    out.reserve((size_t)width * height);
    // Row by row from the top, so pixel (x, y) is at y * width + x. Callers index the result that
    // way.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) out.push_back(colours[XGetPixel(img, x, y)]);
    // Frees the pixel data along with the image structure.
    XDestroyImage(img);
    return out;
  }

 private:
  Display* display_ = nullptr;
};

// The frame owns nothing: it points into the caller's palette vector and into the live screen
// pixels. The vector must outlive the frame and keep its size. Later drawing shows through the
// same frame, but palette changes do not, since the colours are copied here, and a screen resize
// leaves its width and height out of date.
DisplayFrame frame_of_screen(std::vector<COLORREF>& palette) {
  palette.resize(SCREEN_PALETTE_ENTRIES);
  const ScreenRGB* p = screen_palette();
  for (int i = 0; i < SCREEN_PALETTE_ENTRIES; ++i) palette[(size_t)i] = RGB(p[i].r, p[i].g, p[i].b);
  DisplayFrame f;
  f.pixels = screen_pixels();
  f.width = screen_width();
  f.height = screen_height();
  f.pitch = screen_stride();
  f.palette = palette.data();
  f.palette_size = SCREEN_PALETTE_ENTRIES;
  return f;
}

// Two framed "windows" with captions, overlapping, and XOR drawing across
// them, drawn through GDI onto the screen.
void draw_scene() {
  HDC dc = gdi_create_screen_dc();
  RECT all{0, 0, screen_width(), screen_height()};
  HBRUSH desk = CreateSolidBrush(RGB(0, 128, 128));
  FillRect(dc, &all, desk);
  HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
  HBRUSH navy = CreateSolidBrush(RGB(0, 0, 128));
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ old_brush = SelectObject(dc, white);
  Rectangle(dc, 40, 30, 300, 220);
  // FillRect leaves out the right and bottom edges, so the caption covers x 41 to 298 and keeps
  // the one-pixel border at 40 and 299 intact.
  RECT cap1{41, 31, 299, 50};
  FillRect(dc, &cap1, navy);
  Rectangle(dc, 180, 120, 460, 330);
  RECT cap2{181, 121, 459, 140};
  FillRect(dc, &cap2, grey);
  for (int i = 0; i < 16; ++i) {
    // Names a palette entry directly rather than by colour, so entries 0 to 15 all get onto the
    // screen. The swatches are 14 wide and 15 apart; the last spans 425 to 438, inside the second
    // window.
    HBRUSH b = CreateSolidBrush(PALETTEINDEX(i));
    RECT r{200 + i * 15, 160, 214 + i * 15, 200};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // XOR: a cross over both windows and an inverted band.
  HPEN xor_pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  SelectObject(dc, xor_pen);
  SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, 20, 20, nullptr);
  LineTo(dc, 480, 340);
  MoveToEx(dc, 480, 20, nullptr);
  LineTo(dc, 20, 340);
  // Lies below the first window, which ends at y 220: it inverts the desk from x 100 to 179 and
  // the second window from 180 on.
  RECT band{100, 250, 400, 270};
  InvertRect(dc, &band);
  SetROP2(dc, R2_COPYPEN);
  // Text in the two captions and in the lower window.
  HFONT font = CreateFontA(-13, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ old_font = SelectObject(dc, font);
  // The captions test text that keeps the pixels behind it; the text below switches to OPAQUE to
  // test a filled background too.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  TextOutA(dc, 46, 33, "First window", 12);
  TextOutA(dc, 186, 123, "Second window", 13);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 0));
  SetTextColor(dc, RGB(0, 0, 0));
  TextOutA(dc, 200, 280, "Text on an opaque background", 28);
  // GDI objects must not be deleted while selected into a DC, so the old font, pen and brush go
  // back in before the new ones are deleted.
  SelectObject(dc, old_font);
  DeleteObject(font);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(xor_pen);
  DeleteObject(desk);
  DeleteObject(navy);
  DeleteObject(grey);
  DeleteDC(dc);
}

struct PixelCase {
  int depth;
  // What is asked for through VYR_X11_SHM, not a promise that shared memory gets used.
  bool shm;
};

class X11PixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(X11PixelTest, ShowsTheVirtualScreensPixels) {
  const PixelCase c = GetParam();
  std::string why;
  XvfbServer* server = server_for(c.depth, &why);
  if (!server) GTEST_SKIP() << "no Xvfb: " << why;
  setenv("DISPLAY", server->display_name().c_str(), 1);
  setenv("VYR_X11_SHM", c.shm ? "1" : "0", 1);

  // Large enough for the whole scene, whose furthest points are at 480 and 340.
  const int w = 512, h = 384;
  ASSERT_TRUE(screen_resize(w, h));
  // The virtual screen belongs to the process and keeps what earlier tests left, so palette and
  // pixels start afresh here.
  screen_reset_palette();
  screen_clear(0);
  draw_scene();
  std::vector<COLORREF> palette;
  DisplayFrame frame = frame_of_screen(palette);

  std::unique_ptr<DisplayBackend> backend = display_make_x11_backend();
  std::string error;
  ASSERT_TRUE(backend->open(w, h, error)) << error;
  // Shared memory is demanded only at 24 bits. The 16-bit case asks for it too, but passes with or
  // without it.
  if (c.shm && c.depth == 24) {
    // Xvfb offers MIT-SHM; a local client attaches.
    EXPECT_TRUE(backend->uses_shared_memory());
  }
  if (!c.shm) {
    EXPECT_FALSE(backend->uses_shared_memory());
  }
  RECT full{0, 0, w, h};
  // The peer reads over another connection, and X gives no order between the requests of two
  // clients. The comparison below therefore relies on the pixels having reached the server by the
  // time present() returns.
  backend->present(frame, &full, 1);

  XPeer peer(server->display_name());
  ASSERT_NE(peer.get(), nullptr);
  Window win = peer.find_window();
  ASSERT_NE(win, 0u);
  std::vector<COLORREF> shown = peer.read(win, w, h);
  ASSERT_EQ(shown.size(), (size_t)w * h);

  // Channels of fewer than 8 bits lose their low bits.
  const int tolerance = c.depth >= 24 ? 0 : 8;
  int bad = 0;
  std::string first;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      COLORREF want = palette[screen_row(y)[x]], got = shown[(size_t)y * w + x];
      // Each channel is compared by itself. With 5 bits there are 32 levels about 8 apart: 128 cut
      // to level 16 of 31 comes back from the server as 132, which is 4 off and within the
      // tolerance of 8.
      bool same = std::abs(GetRValue(want) - GetRValue(got)) <= tolerance &&
                  std::abs(GetGValue(want) - GetGValue(got)) <= tolerance &&
                  std::abs(GetBValue(want) - GetBValue(got)) <= tolerance;
      // The count goes up only on a mismatch, and only the first one is described. A broken
      // picture then gives one message instead of up to 512 * 384 of them.
      if (!same && bad++ == 0)
        first = "at " + std::to_string(x) + "," + std::to_string(y) + ": want " +
                std::to_string(want) + " got " + std::to_string(got);
    }
  }
  EXPECT_EQ(bad, 0) << first;

  // A damaged part alone: only it changes on the server.
  HDC dc = gdi_create_screen_dc();
  RECT inverted{10, 10, 40, 40};
  InvertRect(dc, &inverted);
  DeleteDC(dc);
  RECT part{10, 10, 40, 40};
  // The frame from the first present() still serves, because it points at the live screen pixels
  // that were just inverted.
  backend->present(frame, &part, 1);
  std::vector<COLORREF> after = peer.read(win, w, h);
  ASSERT_EQ(after.size(), shown.size());
  int changed_inside = 0, changed_outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool inside = x >= 10 && x < 40 && y >= 10 && y < 40;
      bool changed = after[(size_t)y * w + x] != shown[(size_t)y * w + x];
      (inside ? changed_inside : changed_outside) += changed;
    }
  // The rectangle is half open, covering 10 to 39 both ways, and every one of its 900 pixels must
  // differ. One row or column too few in the backend's copy would show here.
  EXPECT_EQ(changed_inside, 30 * 30);
  EXPECT_EQ(changed_outside, 0);
  // The next case may use the same server, and find_window() would come upon this window if it
  // stayed.
  backend->close();
}

INSTANTIATE_TEST_SUITE_P(Depths, X11PixelTest,
                         ::testing::Values(PixelCase{24, true}, PixelCase{24, false},
                                           PixelCase{16, true}, PixelCase{8, false}),
                         [](const ::testing::TestParamInfo<PixelCase>& i) {
                           // Gives names such as Depth24Shm. They must be unique and made of
                           // letters and digits for the test framework to accept them.
                           return "Depth" + std::to_string(i.param.depth) +
                                  (i.param.shm ? "Shm" : "Plain");
                         });

// Records what the backend reports.
struct Recorded {
  // The kind of event decides what the numbers mean: "down" and "up" hold the button in a and the
  // position in b and c, "move" the position in a and b, and key events the virtual key, scan code
  // and extended flag in a, b and c. Unused ones stay 0.
  std::string what;
  int a = 0, b = 0, c = 0, d = 0;
};
class RecordingSink final : public DisplayEventSink {
 public:
  std::vector<Recorded> events;
  void mouse_move(int x, int y) override { events.push_back({"move", x, y}); }
  void mouse_button(DisplayButton button, bool down, int x, int y) override {
    events.push_back({down ? "down" : "up", (int)button, x, y});
  }
  void mouse_wheel(int delta, int x, int y) override { events.push_back({"wheel", delta, x, y}); }
  void key(UINT vk, UINT scan, bool extended, bool down) override {
    events.push_back({down ? "keydown" : "keyup", (int)vk, (int)scan, extended});
  }
  // Kept as the latest state and not added to the events, so tests that expect an exact number of
  // events are not disturbed.
  void lock_state(bool caps, bool num) override {
    caps_ = caps;
    num_ = num;
  }
  void focus(bool gained) override { events.push_back({gained ? "focusin" : "focusout"}); }
  void close_requested() override { events.push_back({"close"}); }
  void resized(int width, int height) override { events.push_back({"resized", width, height}); }
  // Dropped on purpose from the record: how many of these come depends on the server, and they
  // would upset the exact counts.
  void exposed(const RECT&) override {}
  bool caps_ = false;
  bool num_ = false;
};

class X11InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    server_ = server_for(24, &why);
    if (!server_) GTEST_SKIP() << "no Xvfb: " << why;
    setenv("DISPLAY", server_->display_name().c_str(), 1);
    ASSERT_TRUE(screen_resize(400, 300));
    backend_ = display_make_x11_backend();
    std::string error;
    ASSERT_TRUE(backend_->open(400, 300, error)) << error;
    peer_ = std::make_unique<XPeer>(server_->display_name());
    ASSERT_NE(peer_->get(), nullptr);
    win_ = peer_->find_window();
    ASSERT_NE(win_, 0u);
    // Opening the window brings events of its own. They are thrown away here so that each test
    // sees only what it causes.
    drain();
  }
  void TearDown() override {
    // TearDown runs even when SetUp skipped, and then there is no backend to close.
    if (backend_) backend_->close();
  }

  // Takes the event by value, so a test can alter its copy and send it again. XSync returns once
  // the server has handled the request, which keeps a series of sends in order.
  void send(XEvent ev, long mask) {
    ev.xany.window = win_;
    ev.xany.display = peer_->get();
    XSendEvent(peer_->get(), win_, False, mask, &ev);
    XSync(peer_->get(), False);
  }
  void drain() {
    backend_->wait(100);
    backend_->pump(sink_);
    sink_.events.clear();
  }
  // Events that came in, waiting briefly for the server.
  std::vector<Recorded> receive() {
    // Stops after the first pump that records something, so a burst of events may come in several
    // parts and a test that expects more has to call again. If nothing is recorded in 20 rounds
    // the result is empty.
    for (int i = 0; i < 20 && sink_.events.empty(); ++i) {
      backend_->wait(50);
      backend_->pump(sink_);
    }
    std::vector<Recorded> out;
    out.swap(sink_.events);
    return out;
  }
  XEvent key_event(int type, KeySym sym, unsigned state, Time time = 1000) {
    XEvent ev{};
    ev.xkey.type = type;
    // Looks the key up in the server's own keymap, so no keycodes are fixed in the tests. The
    // result is 0 when no key carries the symbol.
    ev.xkey.keycode = XKeysymToKeycode(peer_->get(), sym);
    ev.xkey.state = state;
    ev.xkey.time = time;
    ev.xkey.same_screen = True;
    return ev;
  }

  XvfbServer* server_ = nullptr;
  std::unique_ptr<DisplayBackend> backend_;
  std::unique_ptr<XPeer> peer_;
  Window win_ = 0;
  RecordingSink sink_;
};

TEST_F(X11InputTest, ButtonsAndMotionArriveWithTheirPositions) {
  XEvent ev{};
  ev.xbutton.type = ButtonPress;
  ev.xbutton.button = Button1;
  ev.xbutton.x = 15;
  ev.xbutton.y = 25;
  ev.xbutton.same_screen = True;
  send(ev, ButtonPressMask);
  // The position set for the press stays in the event, here and for the sends that follow.
  ev.xbutton.type = ButtonRelease;
  send(ev, ButtonReleaseMask);
  ev.xbutton.type = ButtonPress;
  ev.xbutton.button = Button3;
  send(ev, ButtonPressMask);
  ev.xbutton.button = Button4;  // the wheel away from the user
  send(ev, ButtonPressMask);
  XEvent m{};
  m.xmotion.type = MotionNotify;
  m.xmotion.x = 100;
  m.xmotion.y = 50;
  m.xmotion.same_screen = True;
  send(m, PointerMotionMask);
  auto got = receive();
  // The five events may arrive in parts; this gathers them until all are there or five more tries
  // are used up.
  for (int i = 0; i < 5 && got.size() < 5; ++i) {
    auto more = receive();
    got.insert(got.end(), more.begin(), more.end());
  }
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].what, "down");
  EXPECT_EQ(got[0].a, DISPLAY_BUTTON_LEFT);
  EXPECT_EQ(got[0].b, 15);
  EXPECT_EQ(got[0].c, 25);
  EXPECT_EQ(got[1].what, "up");
  EXPECT_EQ(got[2].what, "down");
  EXPECT_EQ(got[2].a, DISPLAY_BUTTON_RIGHT);
  EXPECT_EQ(got[3].what, "wheel");
  // One wheel notch in Windows units (WHEEL_DELTA), positive for away from the user. X has no
  // wheel event here, only a press of button 4.
  EXPECT_EQ(got[3].a, 120);
  EXPECT_EQ(got[4].what, "move");
  EXPECT_EQ(got[4].a, 100);
  EXPECT_EQ(got[4].b, 50);
}

TEST_F(X11InputTest, KeysArriveAsVirtualKeysWithScanCodes) {
  struct Case {
    KeySym sym;
    unsigned state;
    UINT vk, scan;
    // Tells apart keys that share a scan code: 0x4B is Left with the flag and keypad 4 without it.
    bool extended;
  } cases[] = {
      {XK_a, 0, 'A', 0x1E, false},  // letters by their unshifted key
      {XK_a, ShiftMask, 'A', 0x1E, false},  // Shift does not change the code
      {XK_Tab, 0, 0x09, 0x0F, false},      {XK_Return, 0, 0x0D, 0x1C, false},
      {XK_Left, 0, 0x25, 0x4B, true},      {XK_Delete, 0, 0x2E, 0x53, true},
      {XK_F1, 0, 0x70, 0x3B, false},       {XK_Control_L, 0, 0x11, 0x1D, false},
      {XK_Shift_L, 0, 0x10, 0x2A, false},  {XK_comma, 0, 0xBC, 0x33, false},
  };
  for (const Case& c : cases) {
    if (!XKeysymToKeycode(peer_->get(), c.sym)) continue;  // not on this server's keymap
    send(key_event(KeyPress, c.sym, c.state), KeyPressMask);
    auto got = receive();
    ASSERT_EQ(got.size(), 1u) << XKeysymToString(c.sym);
    EXPECT_EQ(got[0].what, "keydown");
    EXPECT_EQ((UINT)got[0].a, c.vk) << XKeysymToString(c.sym);
    EXPECT_EQ((UINT)got[0].b, c.scan) << XKeysymToString(c.sym);
    EXPECT_EQ(got[0].c != 0, c.extended) << XKeysymToString(c.sym);
    // The release is stamped 2000 and the next press 1000. The two A cases in a row therefore do
    // not look like the release and press with equal times that auto-repeat produces.
    send(key_event(KeyRelease, c.sym, c.state, 2000), KeyReleaseMask);
    got = receive();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].what, "keyup");
  }
}

TEST_F(X11InputTest, AutoRepeatGivesRepeatedDownsOnly) {
  // X reports a held key as a release and a press with the same time, here 200. That release must
  // vanish: the press at 100 and the one at 200 give two downs, and only the release at 300 gives
  // an up.
  send(key_event(KeyPress, XK_b, 0, 100), KeyPressMask);
  send(key_event(KeyRelease, XK_b, 0, 200), KeyReleaseMask);
  send(key_event(KeyPress, XK_b, 0, 200), KeyPressMask);
  send(key_event(KeyRelease, XK_b, 0, 300), KeyReleaseMask);
  std::vector<Recorded> got;
  for (int i = 0; i < 10 && got.size() < 3; ++i) {
    auto more = receive();
    got.insert(got.end(), more.begin(), more.end());
  }
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].what, "keydown");
  EXPECT_EQ(got[1].what, "keydown");
  EXPECT_EQ(got[2].what, "keyup");
}

TEST_F(X11InputTest, LockStatesComeWithKeys) {
  struct Case {
    unsigned mask;
    bool RecordingSink::*state;
  };
  // X passes the lock keys as modifier bits in each key event. LockMask is Caps Lock, and Mod2Mask
  // is Num Lock by the usual keymap.
  const Case cases[] = {{LockMask, &RecordingSink::caps_}, {Mod2Mask, &RecordingSink::num_}};
  for (const Case& c : cases) {
    send(key_event(KeyPress, XK_c, c.mask), KeyPressMask);
    // Called for its waiting: lock_state() adds no event, so it is the key event that shows the
    // state has come in. The returned list is not needed.
    receive();
    // Reads the member that c.state points to, caps_ or num_, so one loop checks both flags.
    EXPECT_TRUE(sink_.*c.state) << c.mask;
    send(key_event(KeyRelease, XK_c, 0, 1001), KeyReleaseMask);
    receive();
    EXPECT_FALSE(sink_.*c.state) << c.mask;
  }
}

TEST_F(X11InputTest, CloseAndResizeAndFocusArrive) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.message_type = XInternAtom(peer_->get(), "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)XInternAtom(peer_->get(), "WM_DELETE_WINDOW", False);
  // This is the message a window manager sends when the user closes a window. With an empty event
  // mask the server delivers it to the client that created the window.
  send(ev, NoEventMask);
  auto got = receive();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].what, "close");

  // A real resize rather than a sent event: the server changes the window and tells the backend
  // itself. Other events may come along, so the loop below picks out the resize.
  XResizeWindow(peer_->get(), win_, 640, 480);
  XSync(peer_->get(), False);
  got = receive();
  bool resized = false;
  for (const Recorded& r : got)
    if (r.what == "resized") {
      resized = true;
      EXPECT_EQ(r.a, 640);
      EXPECT_EQ(r.b, 480);
    }
  EXPECT_TRUE(resized);

  XEvent f{};
  f.xfocus.type = FocusOut;
  // Marks a plain change of focus, as opposed to one caused by a keyboard grab.
  f.xfocus.mode = NotifyNormal;
  f.xfocus.detail = NotifyNonlinear;
  send(f, FocusChangeMask);
  got = receive();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].what, "focusout");
}

TEST_F(X11InputTest, CursorsOfEveryShapeAndFromMasksAreMade) {
  g_x_errors = 0;
  // The handler is shared by every connection in the process, so the old one is put back before
  // the test ends.
  XErrorHandler old = XSetErrorHandler(count_error);
  // Covers the built-in shapes, from none up to but not including the image shape, which needs
  // masks and is tried separately below.
  for (int s = DISPLAY_CURSOR_NONE; s < DISPLAY_CURSOR_IMAGE; ++s) {
    DisplayCursor c;
    c.shape = (DisplayCursorShape)s;
    backend_->set_cursor(c);
  }
  // A 16x16 cross of the program's own: transparent, black, white and
  // inverting pixels.
  std::vector<BYTE> and_mask(32, 0xFF), xor_mask(32, 0x00);
  // Sixteen rows of two bytes; the second byte keeps AND 0xFF and XOR 0x00, which is transparent.
  // In row 7 the first byte has AND 0x00 and XOR 0xF0: four white pixels, then four black. In the
  // other rows 0xFE and 0x01 leave seven pixels transparent and make the eighth white.
  for (int y = 0; y < 16; ++y) {
    and_mask[(size_t)y * 2] = y == 7 ? 0x00 : 0xFE;
    xor_mask[(size_t)y * 2] = y == 7 ? 0xF0 : 0x01;
  }
  DisplayCursor image;
  image.shape = DISPLAY_CURSOR_IMAGE;
  image.id = 42;
  image.width = image.height = 16;
  image.hot_x = image.hot_y = 7;
  image.stride = 2;
  image.and_mask = and_mask.data();
  image.xor_mask = xor_mask.data();
  backend_->set_cursor(image);
  backend_->set_cursor(image);  // the second time from the backend's cache
  image.and_mask = nullptr;  // a malformed image falls back to the arrow
  // A new id, so that the image cached under 42 cannot answer for the malformed one.
  image.id = 43;
  backend_->set_cursor(image);
  // X errors arrive some time after the request that caused them. This gives them a chance to be
  // read while the counting handler is still in place.
  backend_->wait(10);
  backend_->pump(sink_);
  XSetErrorHandler(old);
  EXPECT_EQ(g_x_errors, 0);
}

// ---- The whole path: windows painted by the window manager, shown through
// the display module, X input reaching window procedures.

struct ProcSeen {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
std::vector<ProcSeen> g_proc_seen;

// Paints only from the window's title and client size, so the same window painted twice over a
// fresh background gives the same pixels. Key and mouse messages are recorded in g_proc_seen and
// then still get their default handling.
LRESULT CALLBACK scene_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT c;
      GetClientRect(hwnd, &c);
      char title[64];
      GetWindowTextA(hwnd, title, sizeof title);
      HFONT font = CreateFontA(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
      HGDIOBJ old_font = SelectObject(dc, font);
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, RGB(255, 255, 0));
      SetTextColor(dc, RGB(0, 0, 128));
      TextOutA(dc, 8, 8, title, (int)strlen(title));
      HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
      HGDIOBJ old_pen = SelectObject(dc, pen);
      SetROP2(dc, R2_XORPEN);
      // A fan of lines from the top edge to the mirrored point at the bottom. In XOR mode a pixel
      // crossed twice gets its old value back, so the result depends on what was there before.
      for (int i = 0; i < c.right; i += 7) {
        MoveToEx(dc, i, 0, nullptr);
        LineTo(dc, c.right - i, c.bottom);
      }
      RECT band{10, c.bottom / 2, c.right - 10, c.bottom / 2 + 12};
      InvertRect(dc, &band);
      SelectObject(dc, old_pen);
      SelectObject(dc, old_font);
      DeleteObject(pen);
      DeleteObject(font);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CLOSE:  // recorded, not obeyed: the test closes the windows itself
      g_proc_seen.push_back({hwnd, msg, wp, lp});
      return 0;
    default:
      // The key range also takes in WM_CHAR, which is why that message shows up in the recorded
      // order.
      if ((msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
          (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST))
        g_proc_seen.push_back({hwnd, msg, wp, lp});
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

class X11DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    server_ = server_for(24, &why);
    if (!server_) GTEST_SKIP() << "no Xvfb: " << why;
    setenv("DISPLAY", server_->display_name().c_str(), 1);
    setenv("VYR_X11_SHM", "1", 1);
    WNDCLASSA wc{};
    wc.lpfnWndProc = scene_proc;
    wc.lpszClassName = "X11SceneWnd";
    // Win32 takes a system colour number plus one in place of a brush, so that colour 0 is not
    // mistaken for no brush.
    wc.hbrBackground = (HBRUSH)(intptr_t)(COLOR_WINDOW + 1);
    RegisterClassA(&wc);
    g_proc_seen.clear();
  }
  void TearDown() override {
    // The handles are null if the test skipped or stopped before making windows. The windows go
    // first because a class cannot be unregistered while windows of it exist.
    for (HWND w : {second_, first_})
      if (w && IsWindow(w)) DestroyWindow(w);
    harness_pump();
    UnregisterClassA("X11SceneWnd", nullptr);
    display_close();
    display_force_kind(DISPLAY_KIND_AUTO);
    harness_reset();
  }

  void make_windows() {
    // Covers x 30 to 349 and y 20 to 259. The second window starts at 170,140, so the two overlap
    // and the picture also depends on clipping and stacking.
    first_ = CreateWindowExA(0, "X11SceneWnd", "First window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30,
                             20, 320, 240, nullptr, nullptr, nullptr, nullptr);
    second_ = CreateWindowExA(0, "X11SceneWnd", "Second window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              170, 140, 360, 260, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(first_, nullptr);
    ASSERT_NE(second_, nullptr);
    harness_pump();
  }

  // What the X server shows in the display's window, and what the
  // headless screen holds, as colours.
  std::vector<COLORREF> shown_by_x(int w, int h) {
    XPeer peer(server_->display_name());
    Window win = peer.find_window();
    // An empty result fails the size check in the caller instead of comparing nothing.
    if (!win) return {};
    return peer.read(win, w, h);
  }
  static std::vector<COLORREF> screen_colours() {
    std::vector<COLORREF> palette;
    // Called only to fill the palette; the returned frame is not needed. The loop below goes row
    // by row like XPeer::read(), so the two results can be compared index by index.
    frame_of_screen(palette);
    std::vector<COLORREF> out;
    for (int y = 0; y < screen_height(); ++y)
      for (int x = 0; x < screen_width(); ++x) out.push_back(palette[screen_row(y)[x]]);
    return out;
  }
  // Polls the display until the window procedures have seen `count` more
  // messages (X events travel through the server).
  void poll_until(size_t count) {
    // Compares with everything in g_proc_seen, so clear the list first when waiting for new
    // messages. After 50 rounds it gives up without a failure and leaves that to the caller's
    // checks.
    for (int i = 0; i < 50 && g_proc_seen.size() < count; ++i) {
      // Two steps are needed: this takes the events from the X server, and harness_pump() then
      // carries the messages to the window procedures.
      display_poll(20);
      harness_pump();
    }
  }

  XvfbServer* server_ = nullptr;
  HWND first_ = nullptr, second_ = nullptr;
};

TEST_F(X11DisplayTest, TwoWindowsWithTextAndXorLookTheSameAsHeadless) {
  const int w = 640, h = 480;
  display_force_kind(DISPLAY_KIND_HEADLESS);
  ASSERT_TRUE(display_open(w, h)) << display_error();
  make_windows();
  display_present();
  // Copied now, because the windows are painted onto the same virtual screen again below.
  std::vector<COLORREF> headless = screen_colours();

  // The same windows, painted again, through the X11 backend.
  display_force_kind(DISPLAY_KIND_X11);
  ASSERT_TRUE(display_open(w, h)) << display_error();
  EXPECT_EQ(display_kind(), DISPLAY_KIND_X11);
  // The erase matters: scene_proc draws with XOR and inverts a band, and over its own earlier
  // picture these would cancel out instead of repeating it.
  RedrawWindow(first_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  RedrawWindow(second_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  harness_pump();
  display_present();
  std::vector<COLORREF> x11 = shown_by_x(w, h);
  ASSERT_EQ(x11.size(), headless.size());
  int differ = 0;
  for (size_t i = 0; i < x11.size(); ++i) differ += x11[i] != headless[i];
  EXPECT_EQ(differ, 0);
  // The scene is not trivially uniform.
  std::map<COLORREF, int> colours;
  for (COLORREF c : x11) colours[c]++;
  // Two blank pictures would also be equal; at least four colours show that something was painted.
  EXPECT_GE(colours.size(), 4u);
}

TEST_F(X11DisplayTest, XInputCloseAndResizeReachTheWindows) {
  display_force_kind(DISPLAY_KIND_X11);
  ASSERT_TRUE(display_open(640, 480)) << display_error();
  make_windows();
  // The main window fills the screen (its frame outside it) and so follows
  // the X window's size.
  user_set_fill_screen(first_, true);
  harness_pump();
  // Keys go to the window with the focus, and it is the second window that is expected to get
  // them.
  SetFocus(second_);
  display_poll(0);

  XPeer peer(server_->display_name());
  Window win = peer.find_window();
  ASSERT_NE(win, 0u);
  RECT client = harness_client_rect(second_);
  ASSERT_GT(client.right, client.left);
  XEvent ev{};
  ev.xbutton.type = ButtonPress;
  ev.xbutton.window = win;
  ev.xbutton.button = Button1;
  // The client area's corner is in screen coordinates, so this click must reach the window
  // procedure as 12,34 in client coordinates.
  ev.xbutton.x = client.left + 12;
  ev.xbutton.y = client.top + 34;
  ev.xbutton.same_screen = True;
  XSendEvent(peer.get(), win, False, ButtonPressMask, &ev);
  ev.xbutton.type = ButtonRelease;
  XSendEvent(peer.get(), win, False, ButtonReleaseMask, &ev);
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.window = win;
  // The modifier state stays 0, so the key comes through as virtual key 'A' but as the character
  // 'a'.
  key.xkey.keycode = XKeysymToKeycode(peer.get(), XK_a);
  key.xkey.time = 500;
  key.xkey.same_screen = True;
  XSendEvent(peer.get(), win, False, KeyPressMask, &key);
  key.xkey.type = KeyRelease;
  key.xkey.time = 600;
  XSendEvent(peer.get(), win, False, KeyReleaseMask, &key);
  XSync(peer.get(), False);
  poll_until(5);

  std::vector<UINT> order;
  for (const ProcSeen& s : g_proc_seen) {
    // How many mouse moves accompany a click is not fixed, so they are left out of the expected
    // order.
    if (s.msg == WM_MOUSEMOVE) continue;
    order.push_back(s.msg);
    if (s.msg == WM_LBUTTONDOWN) {
      EXPECT_EQ(s.hwnd, second_);
      EXPECT_EQ(GET_X_LPARAM(s.lp), 12);
      EXPECT_EQ(GET_Y_LPARAM(s.lp), 34);
    }
    if (s.msg == WM_KEYDOWN) {
      EXPECT_EQ(s.wp, (WPARAM)'A');
      // Bits 16 to 23 of a key message's LPARAM hold the scan code.
      EXPECT_EQ((s.lp >> 16) & 0xFF, 0x1E);  // the scan code of A
    }
    if (s.msg == WM_CHAR) {
      EXPECT_EQ(s.wp, (WPARAM)'a');
    }
  }
  EXPECT_EQ(order,
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));

  // Closing the X window asks the main window to close.
  g_proc_seen.clear();
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = win;
  close.xclient.message_type = XInternAtom(peer.get(), "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = (long)XInternAtom(peer.get(), "WM_DELETE_WINDOW", False);
  XSendEvent(peer.get(), win, False, NoEventMask, &close);
  XSync(peer.get(), False);
  poll_until(1);
  ASSERT_EQ(g_proc_seen.size(), 1u);
  EXPECT_EQ(g_proc_seen[0].msg, (UINT)WM_CLOSE);
  // The close goes to the main window although the second one has the focus.
  EXPECT_EQ(g_proc_seen[0].hwnd, first_);

  // Resizing the X window resizes the screen, and the main window follows.
  XResizeWindow(peer.get(), win, 700, 500);
  XSync(peer.get(), False);
  // The new size comes back as an event from the server, so the screen follows only after some
  // polling.
  for (int i = 0; i < 50 && screen_width() != 700; ++i) display_poll(20);
  EXPECT_EQ(screen_width(), 700);
  EXPECT_EQ(screen_height(), 500);
  RECT main_client;
  GetClientRect(first_, &main_client);
  EXPECT_EQ(main_client.right, 700);
  EXPECT_EQ(main_client.bottom, 500);
}

TEST_F(X11DisplayTest, OpensWhereTheMainWindowIsPlacedElseAShareOfTheScreen) {
  display_force_kind(DISPLAY_KIND_X11);
  // An empty placement means none is set, so the open falls back to three quarters of the real
  // screen: 960 by 768 on this 1280 by 1024 server.
  display_place_main_window(0, 0, 0, 0);
  ASSERT_TRUE(display_open()) << display_error();
  SIZE real = display_real_screen_size();
  EXPECT_EQ(real.cx, 1280);
  EXPECT_EQ(real.cy, 1024);
  EXPECT_EQ(screen_width(), 1280 * 3 / 4);
  EXPECT_EQ(screen_height(), 1024 * 3 / 4);

  display_place_main_window(100, 50, 500, 400);
  ASSERT_TRUE(display_open()) << display_error();
  EXPECT_EQ(screen_width(), 500);
  EXPECT_EQ(screen_height(), 400);
  XPeer peer(server_->display_name());
  Window win = peer.find_window();
  ASSERT_NE(win, 0u);
  XWindowAttributes wa;
  ASSERT_TRUE(XGetWindowAttributes(peer.get(), win, &wa));
  EXPECT_EQ(wa.x, 100);  // no window manager runs on the private server
  EXPECT_EQ(wa.y, 50);
  EXPECT_EQ(wa.width, 500);
  EXPECT_EQ(wa.height, 400);

  // Placed again while open: the X window and the screen follow at once.
  display_place_main_window(20, 30, 600, 420);
  EXPECT_EQ(screen_width(), 600);
  EXPECT_EQ(screen_height(), 420);
  XSync(peer.get(), False);
  // The peer may look before the server has handled the move, so it asks again until the new width
  // shows, for at most 50 rounds.
  for (int i = 0; i < 50; ++i) {
    display_poll(10);
    XGetWindowAttributes(peer.get(), win, &wa);
    if (wa.width == 600) break;
  }
  EXPECT_EQ(wa.x, 20);
  EXPECT_EQ(wa.width, 600);
  EXPECT_EQ(wa.height, 420);
  // The placement is module state that TearDown does not reset by itself, so it is cleared here
  // for the tests that follow.
  display_place_main_window(0, 0, 0, 0);
}

TEST_F(X11DisplayTest, TheTitleGoesToTheXWindowInUtf8) {
  display_force_kind(DISPLAY_KIND_X11);
  // Set before the window exists, so the title has to be kept and applied when the display opens.
  display_set_title("Circuit \x96 caf\xe9");  // Windows-1252 en dash and e acute
  ASSERT_TRUE(display_open(320, 200)) << display_error();
  XPeer peer(server_->display_name());
  Window win = peer.find_window();
  ASSERT_NE(win, 0u);
  Atom net_name = XInternAtom(peer.get(), "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // The length 256 counts 32-bit units, so up to 1024 bytes are read. The byte count comes back in
  // count, and the data is Xlib's to free.
  ASSERT_EQ(XGetWindowProperty(peer.get(), win, net_name, 0, 256, False, AnyPropertyType, &type,
                               &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string((char*)data, count), "Circuit \xe2\x80\x93 caf\xc3\xa9");
  XFree(data);
  char* name = nullptr;
  ASSERT_TRUE(XFetchName(peer.get(), win, &name));
  // The older window name is read as Latin-1, which has e acute at the same code but no en dash,
  // hence the '?'.
  EXPECT_EQ(std::string(name), "Circuit ? caf\xe9");
  XFree(name);
  display_set_title("");
}

}  // namespace
#endif
