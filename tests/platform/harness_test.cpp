// The test harness against the real window manager: injected input reaches
// window procedures through the real input path (with key state, scan codes
// and double clicks), the virtual clock drives timers and message times,
// scripted actions drive a nested modal loop without threads, the stall
// guard ends a loop nobody feeds, and introspection sees windows, focus and
// capture.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "platform/display.h"
#include "platform/harness/harness.h"
#include "platform/kernel_misc.h"
#include "platform/user_caret.h"
#include "platform/user_class.h"
#include "platform/user_focus.h"
#include "platform/user_keyboard.h"
#include "platform/user_message.h"
#include "platform/user_msgbox.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {

// One message as test_proc handled it. Key state and loop nesting are sampled at that moment,
// because they cannot be recovered once the pump has returned.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  DWORD time;
  bool shift_down;  // GetKeyState(VK_SHIFT) while the message was handled
  int depth;  // nesting of the modal loop below
};
// The window procedure is a free function without access to the fixture, so it shares its log and
// switches with the tests through these globals. SetUp clears the log and the switch; the depth
// returns to 0 when the loop ends.
std::vector<Seen> g_seen;
int g_loop_depth = 0;
bool g_loop_on_click = false;

// Keeps painting, activation and other housekeeping messages out of the log, so that tests can
// count entries exactly. The key range also takes in WM_KEYUP and WM_CHAR.
bool interesting(UINT m) {
  return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
         m == WM_TIMER;
}

// A modal loop of the program's kind: runs until Escape.
void run_modal_loop() {
  ++g_loop_depth;
  MSG msg;
  bool done = false;
  while (!done) {
    BOOL r = GetMessageA(&msg, nullptr, 0, 0);
    // GetMessageA returns 0 for WM_QUIT and -1 for an error. Testing only for 0 would let an error
    // spin the loop forever.
    if (r == 0 || r == -1) break;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      done = true;  // taken by the loop: no character for it
      // Still dispatched, so test_proc logs the Escape key-down at this depth, but without
      // TranslateMessage, which would post a WM_CHAR.
      DispatchMessageA(&msg);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  --g_loop_depth;
}

// Logs the message before acting on it, so a click that opens the modal loop stands in the log
// ahead of everything handled inside that loop.
LRESULT CALLBACK test_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (interesting(msg))
    g_seen.push_back({hwnd, msg, wp, lp, (DWORD)GetMessageTime(),
                      (GetKeyState(VK_SHIFT) & 0x8000) != 0, g_loop_depth});
  // The depth test keeps a further click inside the loop from opening a second one.
  if (msg == WM_LBUTTONDOWN && g_loop_on_click && g_loop_depth == 0) {
    run_modal_loop();
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class HarnessTest : public ::testing::Test {
 protected:
  // The display has to be open before a window can be made. The pump then works off the messages
  // of creation, and the log is cleared last so that each test starts with an empty one.
  void SetUp() override {
    display_force_kind(DISPLAY_KIND_HEADLESS);
    ASSERT_TRUE(display_open(800, 600)) << display_error();
    WNDCLASSA wc{};
    // Without this style the window would get a second WM_LBUTTONDOWN in place of
    // WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = test_proc;
    wc.lpszClassName = "HarnessTestWnd";
    // A class brush may be a system colour index plus one; the added one keeps index 0 distinct
    // from a null brush.
    wc.hbrBackground = (HBRUSH)(intptr_t)(COLOR_WINDOW + 1);
    RegisterClassA(&wc);
    first_ = CreateWindowExA(0, "HarnessTestWnd", "First", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40,
                             300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(first_, nullptr);
    harness_pump();
    g_seen.clear();
    g_loop_on_click = false;
  }
  // The windows go before their class is unregistered, and both before the display closes. A test
  // may have failed before creating a window or have destroyed it itself, hence the two checks.
  void TearDown() override {
    harness_reset();
    for (HWND w : {second_, first_})
      if (w && IsWindow(w)) DestroyWindow(w);
    harness_pump();
    UnregisterClassA("HarnessTestWnd", nullptr);
    display_close();
    display_force_kind(DISPLAY_KIND_AUTO);
    g_seen.clear();
  }

  // A screen point inside the first window's client area.
  POINT client_point(int x, int y) {
    RECT c = harness_client_rect(first_);
    return POINT{c.left + x, c.top + y};
  }
  // Returns copies in the order of handling, so a test may clear g_seen and still use an earlier
  // result.
  std::vector<Seen> seen(UINT msg) {
    std::vector<Seen> out;
    for (const Seen& s : g_seen)
      if (s.msg == msg) out.push_back(s);
    return out;
  }

  HWND first_ = nullptr, second_ = nullptr;
};

TEST_F(HarnessTest, AClickReachesTheWindowInClientCoordinates) {
  // The click is injected in screen coordinates, while the message must carry the client point
  // (10, 20) that went into client_point.
  POINT p = client_point(10, 20);
  harness_click(p.x, p.y);
  harness_pump();
  auto downs = seen(WM_LBUTTONDOWN), ups = seen(WM_LBUTTONUP);
  ASSERT_EQ(downs.size(), 1u);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(downs[0].hwnd, first_);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lp), 10);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lp), 20);
  EXPECT_TRUE(downs[0].wp & MK_LBUTTON);
}

TEST_F(HarnessTest, ADoubleClickGivesTheDoubleClickMessage) {
  POINT p = client_point(30, 30);
  harness_double_click(p.x, p.y);
  harness_pump();
  std::vector<UINT> order;
  // Mouse moves are left out because only the order of the button messages matters here.
  for (const Seen& s : g_seen)
    if (s.msg != WM_MOUSEMOVE) order.push_back(s.msg);
  EXPECT_EQ(order,
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(HarnessTest, KeysWithModifiersGiveKeyStateScanCodesAndCharacters) {
  // Key messages go to the window with the focus, so it is set before any key is injected.
  SetFocus(first_);
  harness_key(VK_TAB, HARNESS_SHIFT);
  harness_key('C', HARNESS_CTRL);
  harness_pump();
  auto chars = seen(WM_CHAR);
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].wp, 9u);  // Shift+Tab still types a Tab
  EXPECT_TRUE(chars[0].shift_down);
  EXPECT_EQ(chars[1].wp, 3u);  // Ctrl+C
  auto downs = seen(WM_KEYDOWN);
  // The modifiers arrive as key-downs of their own, which puts Tab at index 1 and C at index 3.
  ASSERT_EQ(downs.size(), 4u);  // Shift, Tab, Ctrl, C
  EXPECT_EQ(downs[1].wp, (WPARAM)VK_TAB);
  // Bits 16 to 23 of a key message's lParam hold the scan code.
  EXPECT_EQ((downs[1].lp >> 16) & 0xFF, 0x0F);  // the Tab key's scan code
  EXPECT_EQ(downs[3].wp, (WPARAM)'C');
  EXPECT_EQ((downs[3].lp >> 16) & 0xFF, 0x2E);
  // The character carries the key-down's parameter bits.
  EXPECT_EQ(chars[1].lp, downs[3].lp);
}

TEST_F(HarnessTest, TypedTextComesOutAsWrittenWhateverCapsLock) {
  SetFocus(first_);
  for (bool caps : {false, true}) {
    g_seen.clear();
    // Caps Lock swaps the case of typed letters, so harness_type has to allow for it to give the
    // same text in both rounds.
    harness_set_caps_lock(caps);
    EXPECT_EQ(harness_type("aB1!;\""), 6u);
    harness_pump();
    std::string typed;
    for (const Seen& s : seen(WM_CHAR)) typed += (char)s.wp;
    EXPECT_EQ(typed, "aB1!;\"") << "caps " << caps;
  }
  harness_set_caps_lock(false);
}

TEST_F(HarnessTest, TheVirtualClockDrivesTimersAndMessageTimes) {
  harness_clock_install(5000);
  EXPECT_EQ(GetTickCount(), 5000u);
  SetTimer(first_, 7, 100, nullptr);
  harness_pump();
  EXPECT_TRUE(seen(WM_TIMER).empty());
  // The timer is due at 5000 + 100. Advancing by 99 stops one tick short of it and must give
  // nothing; the single tick after that must fire it exactly once.
  harness_clock_advance(99);
  harness_pump();
  EXPECT_TRUE(seen(WM_TIMER).empty());
  harness_clock_advance(1);
  harness_pump();
  auto timers = seen(WM_TIMER);
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].wp, 7u);
  EXPECT_EQ(timers[0].time, 5100u);

  g_seen.clear();
  // From 5100 to 6100 a period of 100 gives ten firings, the last one at 6100 itself.
  harness_run_for(1000, 10);
  EXPECT_EQ(seen(WM_TIMER).size(), 10u);
  EXPECT_EQ(GetTickCount(), 6100u);
  KillTimer(first_, 7);

  // Input injected now carries the clock's time.
  POINT p = client_point(5, 5);
  g_seen.clear();
  harness_click(p.x, p.y);
  harness_pump();
  ASSERT_FALSE(seen(WM_LBUTTONDOWN).empty());
  EXPECT_EQ(seen(WM_LBUTTONDOWN)[0].time, 6100u);
}

TEST_F(HarnessTest, AScriptDrivesANestedModalLoopOneActionPerEmptyPoll) {
  g_loop_on_click = true;
  SetFocus(first_);
  POINT p = client_point(40, 40);
  // The actions are only queued here and run later from within harness_pump, so p is captured by
  // value.
  harness_script_push([p] { harness_click(p.x, p.y); });  // enters the loop
  harness_script_push([] { harness_key('A'); });  // handled inside it
  harness_script_wait(3);
  harness_script_push([] { harness_key(VK_ESCAPE); });  // ends it
  // A safety net: if the script failed to end the loop, this would post a quit and
  // harness_take_quit below would return true, giving a failed test and not a hang.
  harness_set_stall_limit(1000, [] { PostQuitMessage(1); });
  // This one call handles the click, stays inside the nested loop while the script feeds it, and
  // returns after Escape has ended that loop.
  harness_pump();
  EXPECT_EQ(harness_script_pending(), 0u);
  EXPECT_FALSE(harness_take_quit());
  auto chars = seen(WM_CHAR);
  ASSERT_EQ(chars.size(), 1u);
  // No Shift was injected, so the A key types a small letter.
  EXPECT_EQ(chars[0].wp, (WPARAM)'a');
  EXPECT_EQ(chars[0].depth, 1);  // inside the nested loop
  auto esc = seen(WM_KEYDOWN);
  ASSERT_FALSE(esc.empty());
  EXPECT_EQ(esc.back().wp, (WPARAM)VK_ESCAPE);
  EXPECT_EQ(g_loop_depth, 0);
}

TEST_F(HarnessTest, TheStallGuardEndsALoopNobodyFeeds) {
  int stalls = 0;
  harness_set_stall_limit(20, [&stalls] {
    ++stalls;
    PostQuitMessage(3);
  });
  // The counter may already have run during SetUp, so only the difference is compared with the
  // limit of 20.
  unsigned long before = harness_idle_polls();
  MSG msg;
  BOOL r;
  while ((r = GetMessageA(&msg, nullptr, 0, 0)) > 0) DispatchMessageA(&msg);
  EXPECT_EQ(r, 0);  // ended by the WM_QUIT the guard posted
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(stalls, 1);
  EXPECT_GE(harness_idle_polls() - before, 20u);
}

TEST_F(HarnessTest, OnTheVirtualClockTheStandingGuardStopsALoopNobodyFeeds) {
  // In this style the child process starts the test program afresh and runs the test up to the
  // death statement, which does not rely on a bare fork of the current state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child process, so the clock and the hook installed there do not leak
  // into this one. The text must match what the child writes to its error output.
  EXPECT_DEATH(
      {
        harness_clock_install();
        harness_install_idle_hook();
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
      },
      "the test never gives");
}

TEST_F(HarnessTest, IntrospectionSeesWindowsZOrderFocusCaptureAndCaret) {
  second_ = CreateWindowExA(0, "HarnessTestWnd", "Second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 150,
                            100, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(second_, nullptr);
  harness_pump();
  // The lower-case spelling checks that class names are matched without regard to case.
  EXPECT_EQ(harness_find_window("harnesstestwnd", "Second"), second_);
  EXPECT_EQ(harness_find_window("HarnessTestWnd", "First"), first_);
  EXPECT_EQ(harness_find_window("NoSuchClass"), nullptr);
  EXPECT_TRUE(harness_is_above(second_, first_));
  EXPECT_FALSE(harness_is_above(first_, second_));
  RECT r = harness_window_rect(second_);
  // Created at (150, 100) with a size of 300 by 200, so right and bottom come to 450 and 300.
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right, 450);
  EXPECT_EQ(r.bottom, 300);
  EXPECT_TRUE(harness_is_visible(second_));
  ShowWindow(second_, SW_HIDE);
  EXPECT_FALSE(harness_is_visible(second_));

  SetFocus(first_);
  EXPECT_EQ(harness_focus(), first_);
  SetCapture(first_);
  EXPECT_EQ(harness_capture(), first_);
  ReleaseCapture();
  EXPECT_EQ(harness_capture(), nullptr);
  // Before a caret exists, the query must report no window and an empty rectangle.
  EXPECT_EQ(harness_caret().hwnd, nullptr);
  RECT none = harness_caret_screen_rect();
  EXPECT_EQ(none.right - none.left, 0);
  ASSERT_TRUE(CreateCaret(first_, nullptr, 2, 14));
  SetCaretPos(5, 6);
  ShowCaret(first_);
  UserCaretInfo caret = harness_caret();
  EXPECT_EQ(caret.hwnd, first_);
  EXPECT_TRUE(caret.shown);
  RECT c = harness_client_rect(first_), cr = harness_caret_screen_rect();
  // SetCaretPos takes client coordinates, so the screen rectangle is the client origin moved by
  // (5, 6), with the 2 by 14 size given to CreateCaret.
  EXPECT_EQ(cr.left, c.left + 5);
  EXPECT_EQ(cr.top, c.top + 6);
  EXPECT_EQ(cr.right - cr.left, 2);
  EXPECT_EQ(cr.bottom - cr.top, 14);
  DestroyCaret();

  std::string dump = harness_dump_windows();
  EXPECT_NE(dump.find("\"First\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("focus"), std::string::npos) << dump;
}

TEST_F(HarnessTest, MessageBoxesAreAnsweredFromTheQueueThenTheStandingAnswer) {
  // Queued answers are used up in order, one for each box, so the third box gets the standing
  // answer.
  harness_msgbox_answer_next(IDNO);
  harness_msgbox_answer_next(IDCANCEL);
  harness_msgbox_set_default(IDYES);
  EXPECT_EQ(MessageBoxA(first_, "Save changes?", "Circuit", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(MessageBoxA(first_, "Really?", "Circuit", MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "Again?", "Circuit", MB_YESNO | MB_ICONQUESTION), IDYES);
  const auto& log = harness_msgbox_log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].owner, first_);
  EXPECT_EQ(log[0].text, "Save changes?");
  EXPECT_EQ(log[0].caption, "Circuit");
  EXPECT_EQ(log[0].type, (UINT)MB_YESNOCANCEL);
  EXPECT_EQ(log[0].answer, IDNO);
  // The log keeps the whole type value, with the icon bits as well as the button set.
  EXPECT_EQ(log[2].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(log[2].answer, IDYES);
  harness_msgbox_clear();
  EXPECT_TRUE(harness_msgbox_log().empty());
}

TEST_F(HarnessTest, AShownMessageBoxIsAnsweredByScriptedInputInItsOwnLoop) {
  harness_msgbox_set_default(0);  // logged, but shown as usual
  harness_script_wait(2);
  harness_script_push([] { harness_key(VK_TAB); });  // the default moves to Cancel
  harness_script_push([] { harness_key(VK_RETURN); });  // and is pressed
  // Escape would close a stalled box with IDCANCEL as well, so the pending count below is needed
  // to show that the script was used up.
  harness_set_stall_limit(1000, [] { harness_key(VK_ESCAPE); });
  EXPECT_EQ(MessageBoxA(first_, "Overwrite the file?", "Save", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(harness_script_pending(), 0u);
  ASSERT_EQ(harness_msgbox_log().size(), 1u);
  // The log holds the standing answer of 0, not the button that was pressed later.
  EXPECT_EQ(harness_msgbox_log()[0].answer, 0);
}

}  // namespace
