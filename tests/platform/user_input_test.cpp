// Input through the window manager: key messages and their parameters,
// character translation, key state, double clicks, focus, capture, the
// queue's order and filters, timers and the hooks.
#include "tests/platform/user_test_util.h"
#include "platform/user_hooks.h"
#include "platform/user_input.h"

namespace {

// Fixture that gives a test one visible top-level window with the focus and an empty log. A test
// then either takes messages raw with take, to look at their parameters, or lets pump dispatch
// them and reads what the windows received from message_log.
class InputTest : public UserTest {
 protected:
  HWND win = nullptr;
  void SetUp() override {
    UserTest::SetUp();
    win = make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300);
    ASSERT_TRUE(win);
    // Drains what creation queued, so that the first raw take in a test sees the test's own input.
    pump();
    SetFocus(win);
    message_log().clear();
  }
  // Takes one message without a filter, as the toolkit's pump does.
  bool take(MSG* m) { return PeekMessageA(m, nullptr, 0, 0, PM_REMOVE); }
  // Takes messages until one of this number arrives (others are translated and dispatched).
  MSG take_until(UINT msg) {
    MSG m{};
    // The limit of 100 keeps a test from hanging if messages keep coming. On failure the caller
    // gets a zeroed MSG, so its later comparisons read defined values.
    for (int i = 0; i < 100 && take(&m); i++) {
      if (m.message == msg) return m;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    ADD_FAILURE() << "message not found";
    return MSG{};
  }
};

// Picks a flag out of a key message's lParam: 24 is an extended key, 29 Alt held, 30 the key was
// already down, 31 the key is going up.
constexpr DWORD bit(int n) { return 1u << n; }

TEST_F(InputTest, ShiftTabGivesKeyDownAndTabCharacterWithSameBits) {
  harness_key(VK_TAB, HARNESS_SHIFT);
  MSG shift = take_until(WM_KEYDOWN);
  EXPECT_EQ(shift.wParam, (WPARAM)VK_SHIFT);
  // Translating Shift must queue nothing, or the next take would return a character instead of the
  // key-down of Tab.
  TranslateMessage(&shift);
  MSG down;
  ASSERT_TRUE(take(&down));
  ASSERT_EQ(down.message, (UINT)WM_KEYDOWN);  // Shift gives no character
  EXPECT_EQ(down.wParam, (WPARAM)VK_TAB);
  EXPECT_EQ(down.hwnd, win);
  // For this first press the tested fields add up to 0x000F0001: count 1 in the low word, scan
  // code 0x0F in bits 16 to 23, and the four flags clear.
  DWORD lp = (DWORD)down.lParam;
  EXPECT_EQ(lp & 0xFFFF, 1u);  // repeat count
  EXPECT_EQ((lp >> 16) & 0xFF, 0x0Fu);  // scan code of Tab
  EXPECT_EQ(lp & (bit(24) | bit(29) | bit(30) | bit(31)), 0u);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);  // the state as of this message
  // The toolkit asks ToAscii with only Shift and Caps Lock set.
  BYTE ks[256] = {};
  ks[VK_SHIFT] = 0x80;
  WORD ch = 0;
  // The result is the number of characters written: 1 for Tab, 0 for F1 below. ToAscii works from
  // the table it is given and queues nothing, so the WM_CHAR taken later can come only from
  // TranslateMessage.
  EXPECT_EQ(ToAscii(VK_TAB, 0x0F, ks, &ch, 0), 1);
  EXPECT_EQ(ch, '\t');
  ks[VK_SHIFT] = 0;
  EXPECT_EQ(ToAscii(VK_F1, 0x3B, ks, &ch, 0), 0);
  TranslateMessage(&down);
  MSG c;
  ASSERT_TRUE(take(&c));
  EXPECT_EQ(c.message, (UINT)WM_CHAR);
  EXPECT_EQ(c.wParam, (WPARAM)'\t');
  EXPECT_EQ(c.lParam, down.lParam);
  EXPECT_EQ(c.hwnd, win);
}

TEST_F(InputTest, CtrlCGivesControlCharacterAndLetterForToolkit) {
  harness_key('C', HARNESS_CTRL);
  MSG ctrl = take_until(WM_KEYDOWN);
  EXPECT_EQ(ctrl.wParam, (WPARAM)VK_CONTROL);
  MSG down;
  ASSERT_TRUE(take(&down));
  ASSERT_EQ(down.message, (UINT)WM_KEYDOWN);
  EXPECT_EQ(down.wParam, (WPARAM)'C');
  EXPECT_EQ(((DWORD)down.lParam >> 16) & 0xFF, 0x2Eu);
  // A key that is down sets the high bit of the SHORT, which makes it negative. A key that is up
  // leaves it zero or positive, whatever its toggle bit says.
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // The table is left without Ctrl, so ToAscii yields the plain letter although Ctrl is held in
  // the real key state.
  BYTE ks[256] = {};
  WORD ch = 0;
  ASSERT_EQ(ToAscii('C', 0x2E, ks, &ch, 0), 1);
  EXPECT_EQ(ch, 'c');
  // Caps Lock counts by its toggle, the low bit 0x01. A held key such as Shift counts by the high
  // bit 0x80.
  ks[VK_CAPITAL] = 0x01;
  ASSERT_EQ(ToAscii('C', 0x2E, ks, &ch, 0), 1);
  EXPECT_EQ(ch, 'C');
  TranslateMessage(&down);
  MSG c;
  ASSERT_TRUE(take(&c));
  EXPECT_EQ(c.message, (UINT)WM_CHAR);
  // With Ctrl held a letter becomes its low five bits: 'C' is 0x43, and 0x43 & 0x1F is 3.
  EXPECT_EQ(c.wParam, 3u);
  EXPECT_EQ(c.lParam, down.lParam);
}

TEST_F(InputTest, RepeatAndReleaseBits) {
  harness_key_down('A');
  harness_key_down('A');  // auto-repeat
  harness_key_up('A');
  MSG first, again, up;
  ASSERT_TRUE(take(&first));
  ASSERT_TRUE(take(&again));
  // Bit 30 tells a fresh press from a repeat: clear when the key was up before, set when a second
  // down arrives with no release between.
  EXPECT_EQ((DWORD)first.lParam & bit(30), 0u);
  EXPECT_EQ((DWORD)again.lParam & bit(30), bit(30));
  // Only the repeat is translated, so just one WM_CHAR is expected. It is taken before the
  // WM_KEYUP although the release was injected earlier, because posted messages come ahead of
  // input.
  TranslateMessage(&again);
  MSG c;
  ASSERT_TRUE(take(&c));
  EXPECT_EQ(c.message, (UINT)WM_CHAR);
  EXPECT_EQ(c.wParam, (WPARAM)'a');
  EXPECT_EQ(c.lParam, again.lParam);
  ASSERT_TRUE(take(&up));
  EXPECT_EQ(up.message, (UINT)WM_KEYUP);
  // A release has both bits set: the key was down before (30) and is now going up (31).
  EXPECT_EQ((DWORD)up.lParam & (bit(30) | bit(31)), bit(30) | bit(31));
}

TEST_F(InputTest, AltKeysAreSystemKeysWithContextBit) {
  harness_key('X', HARNESS_ALT);
  // Alt's own press is already a system key. It is not translated here, so the next message taken
  // is the press of X.
  MSG alt = take_until(WM_SYSKEYDOWN);
  EXPECT_EQ(alt.wParam, (WPARAM)VK_MENU);
  MSG x;
  ASSERT_TRUE(take(&x));
  EXPECT_EQ(x.message, (UINT)WM_SYSKEYDOWN);
  EXPECT_EQ(x.wParam, (WPARAM)'X');
  EXPECT_EQ((DWORD)x.lParam & bit(29), bit(29));
  TranslateMessage(&x);
  MSG c;
  ASSERT_TRUE(take(&c));
  EXPECT_EQ(c.message, (UINT)WM_SYSCHAR);
  // The character is lower case because neither Shift nor Caps Lock is in effect. Alt changes the
  // message number and not the letter.
  EXPECT_EQ(c.wParam, (WPARAM)'x');
}

TEST_F(InputTest, CapsLockToggleAndExtendedKeys) {
  harness_set_caps_lock(true);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  harness_key_down(VK_HOME);
  MSG m;
  ASSERT_TRUE(take(&m));
  // Home shares scan code 0x47 with the 7 of the numeric pad, so bit 24 is what tells the two keys
  // apart.
  EXPECT_EQ((DWORD)m.lParam & bit(24), bit(24));
  EXPECT_EQ(((DWORD)m.lParam >> 16) & 0xFF, 0x47u);
  harness_key(VK_CAPITAL);
  // GetKeyState follows the messages already taken, so the key press has to be pumped before the
  // toggle can be seen to go from 1 to 0.
  pump();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
}

TEST_F(InputTest, DoubleClickNeedsClassStyleTimeAndDistance) {
  // The last argument asks for a class with CS_DBLCLKS. The window called plain below is made
  // without it.
  HWND dbl = make("dbl", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, win, true);
  pump();
  RECT r;
  GetWindowRect(dbl, &r);
  int x = r.left + 20, y = r.top + 20;
  message_log().clear();
  harness_click(x, y);
  // A gap of 400 ms and a shift of 2 pixels stay within the double-click limits. Further down, 600
  // ms and 5 pixels each go beyond them.
  harness_clock_advance(400);
  harness_click(x + 2, y - 2);
  harness_click(x + 2, y - 2);
  pump();
  std::vector<UINT> downs;
  for (const Logged& l : message_log())
    if (l.hwnd == dbl && (l.msg == WM_LBUTTONDOWN || l.msg == WM_LBUTTONDBLCLK))
      downs.push_back(l.msg);
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(downs[0], (UINT)WM_LBUTTONDOWN);
  EXPECT_EQ(downs[1], (UINT)WM_LBUTTONDBLCLK);
  EXPECT_EQ(downs[2], (UINT)WM_LBUTTONDOWN);  // a third click starts afresh
  auto dl = logged(WM_LBUTTONDBLCLK, dbl);
  ASSERT_EQ(dl.size(), 1u);
  // Client coordinates of the second click: 20 + 2 across and 20 - 2 down.
  EXPECT_EQ(GET_X_LPARAM(dl[0].lp), 22);
  EXPECT_EQ(GET_Y_LPARAM(dl[0].lp), 18);
  EXPECT_EQ(dl[0].wp & MK_LBUTTON, (WPARAM)MK_LBUTTON);

  // Too late, too far, or a class without CS_DBLCLKS: plain downs.
  message_log().clear();
  // The long gap keeps the next click from pairing with the one before it. Without it the first
  // click of this part could count as a second click.
  harness_clock_advance(1000);
  harness_click(x, y);
  harness_clock_advance(600);
  harness_click(x, y);
  harness_clock_advance(1000);
  harness_click(x, y);
  harness_click(x + 5, y);
  pump();
  EXPECT_EQ(logged(WM_LBUTTONDBLCLK, dbl).size(), 0u);
  // Two clicks too far apart in time and two too far apart in place give four plain downs.
  EXPECT_EQ(logged(WM_LBUTTONDOWN, dbl).size(), 4u);
  HWND plain = make("plain", WS_CHILD | WS_VISIBLE, 150, 10, 100, 100, win);
  pump();
  GetWindowRect(plain, &r);
  message_log().clear();
  harness_clock_advance(1000);
  harness_double_click(r.left + 5, r.top + 5);
  pump();
  EXPECT_EQ(logged(WM_LBUTTONDBLCLK, plain).size(), 0u);
  EXPECT_EQ(logged(WM_LBUTTONDOWN, plain).size(), 2u);
}

TEST_F(InputTest, MouseMessagesCarrySetCursorActivationAndHitTest) {
  HWND child = make("child", WS_CHILD | WS_VISIBLE, 20, 20, 100, 80, win);
  pump();
  RECT r;
  GetWindowRect(child, &r);
  message_log().clear();
  harness_mouse_down(r.left + 3, r.top + 4, USER_BUTTON_RIGHT);
  pump();
  auto ma = logged(WM_MOUSEACTIVATE, child);
  ASSERT_EQ(ma.size(), 1u);
  // WM_MOUSEACTIVATE goes to the child under the pointer but names the top-level window that would
  // be activated. Its lParam holds the hit code in the low word and the mouse message in the high
  // word.
  EXPECT_EQ((HWND)ma[0].wp, win);
  EXPECT_EQ(LOWORD(ma[0].lp), (WORD)HTCLIENT);
  EXPECT_EQ(HIWORD(ma[0].lp), (WORD)WM_RBUTTONDOWN);
  auto sc = logged(WM_SETCURSOR, child);
  ASSERT_FALSE(sc.empty());
  // Pointer movement can send WM_SETCURSOR too, so the last one is taken as that of the press.
  EXPECT_EQ(HIWORD(sc.back().lp), (WORD)WM_RBUTTONDOWN);
  auto rd = logged(WM_RBUTTONDOWN, child);
  ASSERT_EQ(rd.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(rd[0].lp), 3);
  EXPECT_EQ(GET_Y_LPARAM(rd[0].lp), 4);
  EXPECT_EQ(rd[0].wp & MK_RBUTTON, (WPARAM)MK_RBUTTON);
  harness_mouse_up(r.left + 3, r.top + 4, USER_BUTTON_RIGHT);
  pump();

  // A transparent child passes the point to what lies below it.
  test_handlers()[child] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* res) {
    if (m != WM_NCHITTEST) return false;
    *res = HTTRANSPARENT;
    // HTTRANSPARENT makes the search go on to the window beneath, here the parent. The click then
    // carries the parent's client coordinates, which is why the expected point is converted with
    // ScreenToClient.
    return true;
  };
  message_log().clear();
  harness_click(r.left + 3, r.top + 4);
  pump();
  EXPECT_EQ(logged(WM_LBUTTONDOWN, child).size(), 0u);
  auto ld = logged(WM_LBUTTONDOWN, win);
  ASSERT_EQ(ld.size(), 1u);
  POINT p{r.left + 3, r.top + 4};
  ScreenToClient(win, &p);
  EXPECT_EQ(GET_X_LPARAM(ld[0].lp), p.x);
}

TEST_F(InputTest, AWindowMayDestroyItselfWhenAClickWouldActivateIt) {
  HWND note = make("note", WS_POPUP | WS_VISIBLE, 500, 400, 60, 40);
  // Makes sure the pop-up is not the active window, since WM_MOUSEACTIVATE must come from the
  // click for the handler to run.
  SetActiveWindow(win);
  pump();
  ASSERT_EQ(GetActiveWindow(), win);
  test_handlers()[note] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_MOUSEACTIVATE) return false;
    // The handler destroys its window and still answers MA_ACTIVATE, so the caller is told to
    // activate a handle that no longer exists. The active window must stay as it was.
    DestroyWindow(h);
    *r = MA_ACTIVATE;
    return true;
  };
  harness_click(510, 410);
  pump();
  EXPECT_FALSE(IsWindow(note));
  EXPECT_EQ(GetActiveWindow(), win);
}

TEST_F(InputTest, AHandlerThatPumpsDuringMouseActivationSeesInputInOrder) {
  HWND child = make("child", WS_CHILD | WS_VISIBLE, 20, 20, 100, 80, win);
  pump();
  int nested = 0;
  test_handlers()[child] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_MOUSEACTIVATE) return false;
    MSG x;
    // This loop runs while the press is still being handled by the outer message call, with the
    // release of the same click possibly waiting. The release must not overtake the press.
    while (PeekMessageA(&x, nullptr, 0, 0, PM_REMOVE)) {
      nested++;
      DispatchMessageA(&x);
    }
    *r = MA_ACTIVATE;
    return true;
  };
  RECT r;
  GetWindowRect(child, &r);
  message_log().clear();
  harness_click(r.left + 5, r.top + 5);
  pump();
  // One of each shows that the nested loop neither loses a message nor makes it arrive twice.
  EXPECT_EQ(logged(WM_LBUTTONDOWN, child).size(), 1u);
  EXPECT_EQ(logged(WM_LBUTTONUP, child).size(), 1u);
  std::vector<UINT> order;
  for (const Logged& l : message_log())
    if (l.hwnd == child && (l.msg == WM_LBUTTONDOWN || l.msg == WM_LBUTTONUP))
      order.push_back(l.msg);
  EXPECT_EQ(order, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputTest, DisabledWindowGetsSetCursorWithError) {
  HWND other = make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 200, 200);
  pump();
  EnableWindow(win, FALSE);
  message_log().clear();
  // The point lies in the disabled window, which spans 10 to 410 across, and outside the other,
  // which begins at 500.
  harness_click(100, 150);
  pump();
  EXPECT_EQ(logged(WM_LBUTTONDOWN).size(), 0u);
  auto sc = logged(WM_SETCURSOR, win);
  int presses = 0;
  for (const Logged& l : sc) {
    // HTERROR is -2 and the low word holds it as 0xFFFE, so both sides are cut to short before
    // they are compared.
    EXPECT_EQ((short)LOWORD(l.lp), (short)HTERROR);
    if (HIWORD(l.lp) == WM_LBUTTONDOWN) presses++;
  }
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(InputTest, WheelGoesToTheFocusAndUpToItsParent) {
  HWND a = make("a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, win);
  SetFocus(a);
  message_log().clear();
  // The point is over the main window and outside the small child, so only the focus can bring the
  // message to the child.
  harness_wheel(300, 250, -WHEEL_DELTA);
  pump();
  auto wa = logged(WM_MOUSEWHEEL, a);
  ASSERT_EQ(wa.size(), 1u);
  // The high word is a signed distance: -120 is stored as 0xFF88 and would read as 65416 without
  // the cast.
  EXPECT_EQ((short)HIWORD(wa[0].wp), -WHEEL_DELTA);
  EXPECT_EQ(GET_X_LPARAM(wa[0].lp), 300);  // screen coordinates
  EXPECT_EQ(logged(WM_MOUSEWHEEL, win).size(), 1u);  // passed on by the default procedure
}

TEST_F(InputTest, FocusMessagesNameTheOtherWindow) {
  HWND a = make("a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, win);
  HWND b = make("b", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, win);
  message_log().clear();
  EXPECT_EQ(SetFocus(a), win);
  EXPECT_EQ(SetFocus(b), a);
  auto kill = logged(WM_KILLFOCUS);
  auto set = logged(WM_SETFOCUS);
  // There are two changes, from the main window to a and from a to b, so index 1 is the second.
  // WM_KILLFOCUS names the window that gains the focus, WM_SETFOCUS the one that loses it.
  ASSERT_EQ(kill.size(), 2u);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(kill[1].hwnd, a);
  EXPECT_EQ((HWND)kill[1].wp, b);
  EXPECT_EQ(set[1].hwnd, b);
  EXPECT_EQ((HWND)set[1].wp, a);
  EXPECT_EQ(GetFocus(), b);
  // Keys go to the focus window.
  harness_key('Q');
  pump();
  EXPECT_EQ(logged(WM_KEYDOWN, b).size(), 1u);
  // Destroying the focus window gives the focus to its parent.
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), win);
}

TEST_F(InputTest, CaptureTakesMouseOutsideAndReportsChanges) {
  HWND a = make("a", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, win);
  HWND b = make("b", WS_CHILD | WS_VISIBLE, 100, 10, 50, 50, win);
  pump();
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  message_log().clear();
  RECT ra;
  GetWindowRect(a, &ra);
  harness_mouse_move(ra.left + 200, ra.top + 5);  // over b, far outside a
  pump();
  auto mm = logged(WM_MOUSEMOVE);
  ASSERT_EQ(mm.size(), 1u);
  EXPECT_EQ(mm[0].hwnd, a);
  // The position is relative to the capturing window's own corner and is not limited to its size
  // of 50.
  EXPECT_EQ(GET_X_LPARAM(mm[0].lp), 200);
  EXPECT_EQ(logged(WM_SETCURSOR).size(), 0u);  // none while captured
  // WM_CAPTURECHANGED is sent during the call, so it is in the log without a pump. Its lParam
  // names the new holder, or is 0 after ReleaseCapture.
  EXPECT_EQ(SetCapture(b), a);
  auto cc = logged(WM_CAPTURECHANGED, a);
  ASSERT_EQ(cc.size(), 1u);
  EXPECT_EQ((HWND)cc[0].lp, b);
  ReleaseCapture();
  auto cb = logged(WM_CAPTURECHANGED, b);
  ASSERT_EQ(cb.size(), 1u);
  EXPECT_EQ(cb[0].lp, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, ActivationMessages) {
  message_log().clear();
  HWND other = make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 200);
  auto act = logged(WM_ACTIVATE);
  // Creating a visible top-level window activates it inside make, so no pump is needed. The old
  // window is told first, then the new one, which learns whom it replaces.
  ASSERT_EQ(act.size(), 2u);
  EXPECT_EQ(act[0].hwnd, win);
  EXPECT_EQ(LOWORD(act[0].wp), (WORD)WA_INACTIVE);
  EXPECT_EQ(act[1].hwnd, other);
  EXPECT_EQ(LOWORD(act[1].wp), (WORD)WA_ACTIVE);
  EXPECT_EQ((HWND)act[1].lp, win);
  auto nca = logged(WM_NCACTIVATE);
  ASSERT_EQ(nca.size(), 2u);
  EXPECT_EQ(nca[0].wp, 0u);
  EXPECT_EQ(nca[1].wp, 1u);
  EXPECT_EQ(GetFocus(), other);
  // Losing the display's keyboard deactivates the application.
  message_log().clear();
  user_input_display_focus(false);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  // WM_ACTIVATEAPP reaches both top-level windows, not just the active one.
  EXPECT_EQ(logged(WM_ACTIVATEAPP).size(), 2u);
  user_input_display_focus(true);
  EXPECT_EQ(GetActiveWindow(), other);
  // Activation gives the focus back to where it was inside the window.
  HWND inner = make("inner", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, other);
  SetFocus(inner);
  user_input_display_focus(false);
  EXPECT_EQ(GetFocus(), nullptr);
  user_input_display_focus(true);
  EXPECT_EQ(GetFocus(), inner);
}

TEST_F(InputTest, QueueOrderFiltersAndQuit) {
  PostMessageA(win, WM_USER + 1, 1, 0);
  // Quitting is kept as a state and not as a place in the queue, so WM_QUIT comes out after the
  // message posted later, and only once.
  PostQuitMessage(7);
  PostMessageA(win, WM_USER + 2, 2, 0);
  MSG m;
  // The filter looks past the first message. PM_NOREMOVE leaves the found one in place, so the
  // unfiltered calls below still see both in posting order.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
  EXPECT_EQ(m.message, (UINT)(WM_USER + 2));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)(WM_USER + 1));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)(WM_USER + 2));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  // Message time and position come from the message taken.
  harness_clock_set(123456);
  harness_mouse_move(33, 44);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
  EXPECT_EQ(GetMessageTime(), 123456);
  // The low word is x and the high word y: 33 and 44 give 0x002C0021.
  EXPECT_EQ(GetMessagePos(), (DWORD)MAKELONG(33, 44));
}

TEST_F(InputTest, MotionNotYetTakenIsMerged) {
  harness_mouse_move(120, 120);
  harness_mouse_move(121, 122);
  harness_mouse_move(125, 126);
  int moves = 0;
  MSG m;
  POINT last{};
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message == WM_MOUSEMOVE) {
      moves++;
      last = m.pt;
    }
  // The three moves are injected with no take between them, so one message is left, with the last
  // position.
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(last.x, 125);
  EXPECT_EQ(last.y, 126);
}

TEST_F(InputTest, TimersFireByTheTickCountOncePerTurn) {
  UINT_PTR id = SetTimer(win, 5, 100, nullptr);
  EXPECT_EQ(id, 5u);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // Three periods of 100 ms have passed, yet one WM_TIMER is due: missed ticks do not pile up.
  harness_clock_advance(350);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_EQ(m.hwnd, win);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));  // one per turn
  harness_clock_advance(100);
  EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_TRUE(KillTimer(win, 5));
  harness_clock_advance(500);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_FALSE(KillTimer(win, 5));
  // A timer procedure is called by DispatchMessage.
  static int calls = 0;
  // The procedure is a plain function pointer and can't capture, so the counter is static and has
  // to be reset if the test runs again in one process.
  calls = 0;
  // Without a window the id passed in is ignored and a new one is returned. That returned id is
  // the one KillTimer needs.
  UINT_PTR t = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { calls++; });
  EXPECT_NE(t, 0u);
  harness_clock_advance(10);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  DispatchMessageA(&m);
  EXPECT_EQ(calls, 1);
  KillTimer(nullptr, t);
  // Timers die with their window.
  SetTimer(win, 9, 10, nullptr);
  DestroyWindow(win);
  harness_clock_advance(50);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(InputTest, IdleHookRunsAtEmptyPollsAndItsInputIsSeen) {
  // The queue must be empty here, or the first PeekMessageA would find a message without running
  // the hook.
  harness_pump();
  int polls = 0;
  user_set_idle_hook([&] {
    // Only the first run posts, which makes the same PeekMessageA call succeed. The second run
    // adds nothing, so that call returns FALSE after one more poll.
    if (++polls == 1) PostMessageA(win, WM_USER + 5, 0, 0);
  });
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)(WM_USER + 5));
  EXPECT_EQ(polls, 1);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(polls, 2);
  // The hook holds references to locals of this test, so it must be gone before they are.
  user_set_idle_hook(nullptr);
}

TEST_F(InputTest, MessageFilterHookChain) {
  // Hook procedures can't capture, so what they share with the test is static.
  static std::vector<int> codes;
  codes.clear();
  static HHOOK first = nullptr;
  HHOOK h1 = SetWindowsHookExA(
      WH_MSGFILTER,
      [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
        codes.push_back(code);
        return CallNextHookEx(first, code, wp, lp);
      },
      nullptr, GetCurrentThreadId());
  // The handle is known only once the hook is installed, so it is stored before the first message
  // goes through the chain.
  first = h1;
  MSG m{};
  m.message = WM_KEYDOWN;
  m.wParam = VK_F1;
  EXPECT_FALSE(CallMsgFilterA(&m, MSGF_DIALOGBOX));
  HHOOK h2 = SetWindowsHookExA(
      WH_MSGFILTER,
      [](int code, WPARAM, LPARAM lp) -> LRESULT {
        // Adding 100 marks which hook saw the code.
        codes.push_back(100 + code);
        return ((MSG*)lp)->wParam == VK_F1;
      },
      nullptr, GetCurrentThreadId());
  // The newest hook runs first and does not call CallNextHookEx, so the older one stays silent and
  // the list grows by one entry only.
  EXPECT_TRUE(CallMsgFilterA(&m, MSGF_MENU));
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0], MSGF_DIALOGBOX);
  EXPECT_EQ(codes[1], 100 + MSGF_MENU);
  UnhookWindowsHookEx(h2);
  UnhookWindowsHookEx(h1);
  EXPECT_FALSE(CallMsgFilterA(&m, MSGF_MENU));
}

}  // namespace
