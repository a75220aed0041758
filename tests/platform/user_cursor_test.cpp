// Cursors, the caret, and the paint messages of a window.
#include "tests/platform/user_test_util.h"
#include "platform/user_caret.h"
#include "platform/user_cursor.h"
#include "platform/user_metrics.h"

namespace {

// Checks cursors, the caret and painting by injecting mouse moves and advancing a test clock, then
// reading back handles, screen pixels or the message log. Injected input, blink timing and pending
// repaints take effect in pump(), so it comes between the stimulus and the expectation; calls such
// as SetCursor and ShowCaret act at once.
class CursorTest : public UserTest {};

int px(int x, int y) { return screen_row(y)[x]; }

TEST_F(CursorTest, StandardAndOwnCursors) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);  // one handle per shape
  const UserCursorImage* img = user_cursor_image(arrow);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->standard, 32512);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(LoadCursorA((HINSTANCE)1, "MOVECUR"), nullptr);  // not registered

  // A 32-pixel row at one bit per pixel takes 4 bytes, so 32 rows fill 128 bytes, the size
  // expected of the stored mask below.
  uint8_t and_mask[32 * 4], xor_mask[32 * 4];
  for (int i = 0; i < 128; i++) {
    and_mask[i] = 0xFF;
    // Each byte holds its own index, so a shifted or reordered copy would show at byte 5.
    xor_mask[i] = (uint8_t)i;
  }
  user_register_cursor_resource((HINSTANCE)1, "MOVECUR", 15, 15, 32, 32, and_mask, xor_mask);
  // The lookup ignores case: the name was registered in capitals.
  HCURSOR move = LoadCursorA((HINSTANCE)1, "movecur");
  ASSERT_TRUE(move);
  img = user_cursor_image(move);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->standard, 0);
  EXPECT_EQ(img->hot_x, 15);
  ASSERT_EQ(img->xor_mask.size(), 128u);
  EXPECT_EQ(img->xor_mask[5], 5);
  EXPECT_FALSE(DestroyCursor(move));  // shared resource cursors stay

  // A 16 x 16 mask needs 2 bytes a row, 32 in all, so the larger buffers suffice.
  HCURSOR own = CreateCursor(nullptr, 3, 4, 16, 16, and_mask, xor_mask);
  ASSERT_TRUE(own);
  unsigned serial = user_cursor_serial();
  SetCursor(own);
  EXPECT_EQ(GetCursor(), own);
  EXPECT_NE(user_cursor_serial(), serial);
  serial = user_cursor_serial();
  SetCursor(own);
  EXPECT_EQ(user_cursor_serial(), serial);  // no change, no new serial
  // The display count starts at 0 and the cursor shows only while it is not negative; the TRUE
  // below brings it back from -1 to 0.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(user_shown_cursor(), nullptr);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(user_shown_cursor(), own);
  // Destroying an own cursor while it is current also clears the current one, so GetCursor gives
  // no stale handle.
  EXPECT_TRUE(DestroyCursor(own));
  EXPECT_EQ(user_cursor_image(own), nullptr);
  EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(CursorTest, SetCursorFollowsClassCursorAndFrame) {
  HCURSOR beam = LoadCursorA(nullptr, IDC_IBEAM);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hCursor = beam;
  wc.lpszClassName = "BeamWnd";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "BeamWnd", "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                           nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  POINT c{10, 10};
  ClientToScreen(w, &c);
  harness_mouse_move(c.x, c.y);
  pump();
  EXPECT_EQ(GetCursor(), beam);
  RECT r;
  GetWindowRect(w, &r);
  // One pixel inside the left edge and 100 down a 200-high window is on the sizing border, clear
  // of both corners.
  harness_mouse_move(r.left + 1, r.top + 100);
  pump();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZEWE));
  harness_mouse_move(r.right - 1, r.bottom - 1);
  pump();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZENWSE));
  harness_mouse_move(r.left + 150, r.top + 10);
  pump();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  DestroyWindow(w);
}

TEST_F(CursorTest, CaretInvertsWhileShownAndBlinksByTheClock) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  pump();
  // The 2 x 10 caret at (10, 10) will cover x 10 and 11, so x 12 is the untouched neighbour.
  EXPECT_EQ(px(12, 12), 15);
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 10));
  SetCaretPos(10, 10);
  EXPECT_EQ(px(10, 12), 15);  // created hidden
  ShowCaret(w);
  EXPECT_EQ(px(10, 12), 0);  // inverted white
  EXPECT_EQ(px(12, 12), 15);
  UserCaretInfo info = user_caret_info();
  EXPECT_EQ(info.hwnd, w);
  EXPECT_TRUE(info.shown);
  harness_clock_advance(GetCaretBlinkTime());
  pump();
  EXPECT_EQ(px(10, 12), 15);  // off phase
  harness_clock_advance(GetCaretBlinkTime());
  pump();
  EXPECT_EQ(px(10, 12), 0);
  // Painting its window takes the caret off and puts it back.
  InvalidateRect(w, nullptr, TRUE);
  pump();
  EXPECT_EQ(px(10, 12), 0);
  HideCaret(w);
  EXPECT_EQ(px(10, 12), 15);
  DestroyCaret();
  EXPECT_EQ(user_caret_info().hwnd, nullptr);
}

TEST_F(CursorTest, PaintMessagesComeInOrderAndValidate) {
  HWND w = make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
  pump();
  message_log().clear();
  // RDW_UPDATENOW paints before the call returns, so no pump is needed.
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  std::vector<UINT> seq;
  for (const Logged& l : message_log())
    if (l.msg == WM_PAINT || l.msg == WM_NCPAINT || l.msg == WM_ERASEBKGND) seq.push_back(l.msg);
  // The test window logs WM_PAINT after BeginPaint, which sends the other two.
  std::vector<UINT> want{WM_NCPAINT, WM_ERASEBKGND, WM_PAINT};
  EXPECT_EQ(seq, want);
  RECT u;
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  MSG m;
  // WM_PAINT is made from the update region, so an empty region leaves none to peek.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  // A part of the client area: rcPaint is that part.
  message_log().clear();
  RECT part{10, 20, 30, 40};
  // FALSE asks for no erasing, hence the zero WM_ERASEBKGND count below.
  InvalidateRect(w, &part, FALSE);
  pump();
  auto paints = logged(WM_PAINT, w);
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_TRUE(EqualRect(&paints[0].paint, &part));
  EXPECT_EQ(logged(WM_ERASEBKGND, w).size(), 0u);
  // A window that ignores WM_PAINT gets it once, not for ever.
  test_handlers()[w] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_PAINT) return false;
    *r = 0;
    return true;
  };
  message_log().clear();
  InvalidateRect(w, nullptr, TRUE);
  // The handler does not call BeginPaint, so it leaves the region unvalidated; the bound catches a
  // loop that repeats WM_PAINT.
  EXPECT_LT(harness_pump(), 10);
  EXPECT_EQ(logged(WM_PAINT, w).size(), 1u);
  test_handlers().erase(w);
  // Children come in creation order, the first in front.
  HWND c1 = make("c1", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w);
  HWND c2 = make("c2", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w);
  EXPECT_EQ(GetWindow(w, GW_CHILD), c1);
  EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
}

}  // namespace
