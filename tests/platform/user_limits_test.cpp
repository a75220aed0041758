// Edges of the window manager: a window destroyed by its own
// WM_NCCALCSIZE, scroll ranges that span every int, the pointer held by
// ClipCursor, and the Num Lock toggle.
#include "tests/platform/user_test_util.h"
#include "platform/user_cursor.h"
#include "platform/user_input.h"
#include "platform/user_nonclient.h"

#include <climits>

namespace {

// Fixture that undoes the pointer's confinement and the Num Lock toggle, since both belong to the
// whole session and would carry over into later tests.
class LimitsTest : public UserTest {
 protected:
  void TearDown() override {
    ClipCursor(nullptr);
    user_input_set_num_lock(false);
    UserTest::TearDown();
  }
};

TEST_F(LimitsTest, AWindowDestroyedInItsNcCalcSizeEndsTheMoveQuietly) {
  HWND w = make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
  test_handlers()[w] = [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_NCCALCSIZE) DestroyWindow(h);
    return false;
  };
  // The new size of 300 by 200 makes the manager ask for the client area, and the window is gone
  // when that question returns. The call must then report failure.
  EXPECT_FALSE(SetWindowPos(w, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER));
  EXPECT_FALSE(IsWindow(w));
  // And while it is being made.
  WNDCLASSA wc{};
  wc.lpszClassName = "SelfDestroyingCalc";
  // A class procedure is used because WM_NCCALCSIZE arrives during creation, before there is a
  // handle to register a handler under.
  wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_NCCALCSIZE) {
      DestroyWindow(h);
      return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
  };
  RegisterClassA(&wc);
  HWND made = CreateWindowExA(0, "SelfDestroyingCalc", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(made, nullptr);
  pump();
}

TEST_F(LimitsTest, ScrollRangesSpanningEveryIntStayInOrder) {
  HWND w = make("w", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 10, 10, 200, 150);
  struct Case {
    int min, max;
    UINT page;
    int pos;
    int want_pos;
  };
  // The highest position is max - (page - 1), with the page first cut to the size of the range.
  // For 0 to 100 with page 10 that is 91, so 200 becomes 91. For -5 to 5 a page of 20 is cut to
  // 11, which leaves only -5.
  const Case cases[] = {
      {INT_MIN, INT_MAX, 0x7FFFFFFF, INT_MAX, INT_MAX - 0x7FFFFFFF + 1},
      {INT_MIN, INT_MAX, 0xFFFFFFFF, 0, INT_MIN + 1},
      {INT_MIN, INT_MAX, 0, INT_MIN, INT_MIN},
      {-5, 5, 20, 3, -5},
      {0, 100, 10, 200, 91},
  };
  for (const Case& c : cases) {
    SCROLLINFO si{sizeof si, SIF_ALL, c.min, c.max, c.page, c.pos, 0};
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), c.want_pos) << c.min << ".." << c.max;
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &got));
    // The full int range has 2^32 values, which fits neither int nor UINT, so the sum is done in
    // long long.
    EXPECT_LE((long long)got.nPage, (long long)got.nMax - got.nMin + 1);
    EXPECT_EQ(got.nPos, c.want_pos);
  }
  // The bar is drawn with any of them (the thumb's place is computed in range).
  SCROLLINFO si{sizeof si, SIF_ALL, INT_MIN, INT_MAX, 1000, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  pump();
  // SetScrollRange refuses a range whose ends differ by more than 0x7FFFFFFF, unlike SetScrollInfo
  // above.
  EXPECT_FALSE(SetScrollRange(w, SB_VERT, INT_MIN, INT_MAX, TRUE));
}

TEST_F(LimitsTest, ClipCursorHoldsThePointerInside) {
  harness_mouse_move(500, 500);
  // The right and bottom edges are exclusive, so the last places the pointer can reach are 199 and
  // 149.
  RECT r{100, 100, 200, 150};
  ASSERT_TRUE(ClipCursor(&r));
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 199);  // moved in at once
  EXPECT_EQ(p.y, 149);
  struct Case {
    int x, y, want_x, want_y;
  };
  // Each coordinate is limited by itself: (1000, 120) becomes (199, 120), and a point already
  // inside is unchanged.
  const Case cases[] = {
      {0, 0, 100, 100}, {150, 120, 150, 120}, {1000, 120, 199, 120}, {150, 700, 150, 149}};
  for (const Case& c : cases) {
    harness_mouse_move(c.x, c.y);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.want_y) << c.x << "," << c.y;
  }
  RECT got;
  ASSERT_TRUE(GetClipCursor(&got));
  EXPECT_TRUE(EqualRect(&got, &r));
  ClipCursor(nullptr);
  harness_mouse_move(5, 5);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 5);
}

TEST_F(LimitsTest, TheDisplaysNumLockStateIsTheKeyboardsToggle) {
  user_input_set_num_lock(true);
  EXPECT_TRUE(user_input_num_lock());
  // The low bit of the key state is the toggle. It changes here without any key message being
  // pumped.
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 1);
  user_input_set_num_lock(false);
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
}

}  // namespace
