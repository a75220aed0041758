// The window manager on the virtual screen: creation and destruction order,
// z-order and visible regions, invalidation and painting, moving by the
// caption, sizing with limits, frames and hit codes, closing, scroll bars,
// scrolling of window contents.
#include "tests/platform/user_test_util.h"
#include "platform/gdi_region.h"
#include "platform/user_metrics.h"
#include "platform/user_nonclient.h"

namespace {

// Pixel values expected on the screen: the first three are what the matching RGB fills come out
// as, kDesktop is where no window lies, and kNavy is the caption of the upper window.
constexpr int kRed = 9, kGreen = 10, kBlue = 12, kDesktop = 6, kNavy = 4;

// Reads one screen pixel by column and row; the point must lie on the screen.
int px(int x, int y) { return screen_row(y)[x]; }

class WmTest : public UserTest {
 protected:
  HWND lower = nullptr, upper = nullptr;
  // Two overlapping top-level windows: lower (red, no frame) and upper
  // (blue, with caption and thick frame) in front of it.
  void two_windows() {
    lower = make("lower", WS_POPUP | WS_VISIBLE, 50, 50, 200, 150);
    paint_colours()[lower] = RGB(255, 0, 0);
    upper = make("upper", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 150, 100, 200, 150);
    paint_colours()[upper] = RGB(0, 0, 255);
    // A null window invalidates all windows, so both are painted in their colours before the test
    // begins. The log is then cleared to leave only what the test itself causes.
    InvalidateRect(nullptr, nullptr, TRUE);
    pump();
    message_log().clear();
  }
};

TEST_F(WmTest, CreationSendsMessagesInOrderWithTheParameter) {
  // The window procedure is a plain function and cannot capture locals, so what it records has to
  // be static, and is cleared in case the test runs again in the same process.
  static std::vector<UINT> order;
  static LPVOID seen_param = nullptr;
  order.clear();
  struct Hook {
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      order.push_back(m);
      if (m == WM_CREATE) seen_param = ((CREATESTRUCTA*)l)->lpCreateParams;
      return DefWindowProcA(h, m, w, l);
    }
  };
  WNDCLASSA wc{};
  wc.lpfnWndProc = Hook::proc;
  wc.lpszClassName = "OrderWnd";
  ASSERT_NE(RegisterClassA(&wc), 0);
  EXPECT_EQ(RegisterClassA(&wc), 0);  // once only
  int param = 42;
  // The class is looked up as "orderwnd" although it was registered as "OrderWnd": case does not
  // matter, and GetClassNameA below gives back the registered spelling.
  HWND h = CreateWindowExA(0, "orderwnd", "t", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                           nullptr, nullptr, &param);
  ASSERT_TRUE(h);
  EXPECT_EQ(seen_param, &param);
  // The window is made without WS_VISIBLE, so no showing, activation or painting messages join the
  // sequence, and the whole list can be compared.
  std::vector<UINT> want{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE};
  EXPECT_EQ(order, want);
  char cls[32];
  EXPECT_EQ(GetClassNameA(h, cls, sizeof cls), 8);
  EXPECT_STREQ(cls, "OrderWnd");
  // A class cannot be unregistered while a window of it exists, so the window goes first.
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassA("OrderWnd", nullptr));
}

TEST_F(WmTest, RefusedCreationLeavesNoWindow) {
  HWND parent = make("p", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  struct Refuse {
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      // An answer of -1 to WM_CREATE makes CreateWindowExA destroy the half-made window and return
      // null.
      if (m == WM_CREATE) return -1;
      return DefWindowProcA(h, m, w, l);
    }
  };
  WNDCLASSA wc{};
  wc.lpfnWndProc = Refuse::proc;
  wc.lpszClassName = "RefuseWnd";
  RegisterClassA(&wc);
  EXPECT_EQ(CreateWindowExA(0, "RefuseWnd", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr,
                            nullptr),
            nullptr);
  // The refused child must also be gone from the parent's child list, not merely be missing from
  // the return value.
  EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
  EXPECT_EQ(
      CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  EXPECT_EQ(make("orphan", WS_CHILD, 0, 0, 10, 10, nullptr), nullptr);  // a child needs a parent
}

TEST_F(WmTest, AWindowThatDestroysItselfWhileBeingMadeLeavesNoWindow) {
  // The procedure destroys the window on one of the creation messages (and
  // refuses it there, where it can).
  struct SelfDestroy {
    // A local class cannot have static data members, so the chosen message lives in a static
    // inside this function.
    static UINT& when() {
      static UINT m = 0;
      return m;
    }
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      if (m == when()) {
        DestroyWindow(h);
        // For WM_CREATE the -1 refuses the window, and for WM_NCCREATE the 0 does. The result of
        // WM_GETMINMAXINFO carries no refusal, so there the creation has to notice by itself that
        // the window is gone.
        return m == WM_CREATE ? -1 : 0;
      }
      return DefWindowProcA(h, m, w, l);
    }
  };
  WNDCLASSA wc{};
  wc.lpfnWndProc = SelfDestroy::proc;
  wc.lpszClassName = "SelfDestroyWnd";
  RegisterClassA(&wc);
  for (UINT m : {(UINT)WM_GETMINMAXINFO, (UINT)WM_NCCREATE, (UINT)WM_CREATE}) {
    SelfDestroy::when() = m;
    EXPECT_EQ(CreateWindowExA(0, "SelfDestroyWnd", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr,
                              nullptr, nullptr, nullptr),
              nullptr)
        << m;
    // The null result alone would not show a window left behind in the top-level list, so it is
    // searched for by class.
    EXPECT_EQ(FindWindowA("SelfDestroyWnd", nullptr), nullptr) << m;
  }
  SelfDestroy::when() = 0;
  EXPECT_TRUE(UnregisterClassA("SelfDestroyWnd", nullptr));
}

TEST_F(WmTest, AWindowThatDestroysItselfWhenItLosesTheFocusIsDestroyedOnce) {
  // An in-place editor that commits and goes away when it loses the focus,
  // destroyed while it has the focus (shown, and hidden).
  HWND main = make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  for (DWORD shown : {(DWORD)WS_VISIBLE, (DWORD)0}) {
    HWND edit = make("edit", WS_CHILD | shown, 10, 10, 100, 20, main);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    int nc_destroys = 0;
    test_handlers()[edit] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
      // This call arrives while the outer DestroyWindow is still at work, since that is what takes
      // the focus away. The outer call must still return true and WM_NCDESTROY must come once, not
      // twice.
      if (m == WM_KILLFOCUS) DestroyWindow(h);
      if (m == WM_NCDESTROY) nc_destroys++;
      return false;
    };
    ASSERT_TRUE(DestroyWindow(edit));
    EXPECT_FALSE(IsWindow(edit)) << shown;
    EXPECT_EQ(nc_destroys, 1) << shown;
    EXPECT_TRUE(IsWindow(main));
    // The handler refers to nc_destroys, which ends with this round of the loop.
    test_handlers().erase(edit);
  }
}

TEST_F(WmTest, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
  HWND parent = make("p", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND child = make("c", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, parent);
  HWND grand = make("g", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, child);
  HWND owned = make("o", WS_POPUP | WS_VISIBLE, 400, 0, 50, 50, parent);
  // For a pop-up without a parent, GetParent gives the owner.
  EXPECT_EQ(GetParent(owned), parent);
  message_log().clear();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> seq;
  for (const Logged& l : message_log())
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) seq.push_back({l.hwnd, l.msg});
  // Owned windows are finished completely before the owner starts. Then WM_DESTROY goes down from
  // parent to grandchild, and WM_NCDESTROY comes back up, so a parent still exists while its
  // children are taken apart.
  std::vector<std::pair<HWND, UINT>> want{
      {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {parent, WM_DESTROY},  {child, WM_DESTROY},
      {grand, WM_DESTROY}, {grand, WM_NCDESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
  EXPECT_EQ(seq, want);
  for (HWND h : {parent, child, grand, owned}) EXPECT_FALSE(IsWindow(h));
  // The handle is dead by now, and destroying it again must fail and not crash.
  EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(WmTest, DestroyingAnOwnerTakesAWholeChainOfOwnedWindows) {
  // main owns a dialog, the dialog owns a box: destroying the dialog on the
  // way destroys the box, which must then not be visited again.
  HWND main = make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND dialog = make("dialog", WS_POPUP | WS_VISIBLE, 20, 20, 100, 80, main);
  HWND box = make("box", WS_POPUP | WS_VISIBLE, 40, 40, 50, 40, dialog);
  HWND later = make("later", WS_POPUP | WS_VISIBLE, 60, 60, 30, 30, main);
  message_log().clear();
  ASSERT_TRUE(DestroyWindow(main));
  std::vector<HWND> destroyed;
  for (const Logged& l : logged(WM_NCDESTROY)) destroyed.push_back(l.hwnd);
  // Each owned window goes before its owner: box before dialog, then later, and main last. The
  // window later is reached only if the walk goes on correctly after dialog has taken box with it.
  EXPECT_EQ(destroyed, (std::vector<HWND>{box, dialog, later, main}));
  for (HWND h : {main, dialog, box, later}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WmTest, WindowWordsTextAndRelations) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  // The class reserves room for one LONG_PTR per window, so offset 0 is its only slot and offset 8
  // lies beyond it.
  wc.cbWndExtra = (int)sizeof(LONG_PTR);
  wc.lpszClassName = "WordsWnd";
  RegisterClassA(&wc);
  HWND p = make("p", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
  HWND h = CreateWindowExA(0, "WordsWnd", "hello", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, p,
                           (HMENU)7, nullptr, nullptr);
  ASSERT_TRUE(h);
  // The setter returns the previous value, which is 0 because extra bytes start out cleared.
  EXPECT_EQ(SetWindowLongPtrA(h, 0, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(h, 0), 1234);
  EXPECT_EQ(GetWindowLongPtrA(h, 8), 0);  // out of range
  SetWindowLongPtrA(h, GWLP_USERDATA, 99);
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 99);
  EXPECT_EQ(GetDlgCtrlID(h), 7);
  EXPECT_EQ(GetDlgItem(p, 7), h);
  EXPECT_TRUE(IsChild(p, h));
  EXPECT_FALSE(IsChild(h, p));
  // Eight bytes hold seven characters and the terminator: "hello" fits, while the 14 characters of
  // the longer title are cut to "a longe".
  char buf[8];
  EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "hello");
  SetWindowTextA(h, "a longer title");
  EXPECT_EQ(GetWindowTextLengthA(h), 14);
  EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 7);  // cut to the buffer
  EXPECT_STREQ(buf, "a longe");
  EXPECT_FALSE(IsWindowVisible(h));  // its parent is hidden
  ShowWindow(p, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(h));
  POINT pt{0, 0};
  ClientToScreen(h, &pt);
  RECT pr;
  GetClientRect(p, &pr);
  POINT po{0, 0};
  ClientToScreen(p, &po);
  // A child's position counts from its parent's client origin, and this child has no border, so
  // its own client origin lies exactly 10 and 20 further on.
  EXPECT_EQ(pt.x, po.x + 10);
  EXPECT_EQ(pt.y, po.y + 20);
  ScreenToClient(h, &pt);
  EXPECT_EQ(pt.x, 0);
}

TEST_F(WmTest, ClientAreaMatchesAdjustWindowRectAndScrollBarArithmetic) {
  HWND parent = make("p", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 500);
  struct Case {
    DWORD style;
    int extra_right, extra_bottom;
  };
  // AdjustWindowRect leaves scroll bars out of its sum, so a case with a bar adds this width
  // itself. A bar takes one pixel less from the client area than the metric says.
  const int sb = GetSystemMetrics(SM_CXVSCROLL) - 1;
  for (Case c :
       {Case{WS_CHILD | WS_BORDER, 0, 0}, Case{WS_CHILD | WS_THICKFRAME | WS_CAPTION, 0, 0},
        Case{WS_CHILD | WS_BORDER | WS_CAPTION | WS_SYSMENU | WS_VSCROLL, sb, 0},
        Case{WS_CHILD | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL, sb, sb}}) {
    // A wanted client area of 200 by 100 is grown to the window size for the style. The window
    // made from it must come back to exactly 200 by 100.
    RECT r{10, 10, 210, 110};
    AdjustWindowRect(&r, c.style, FALSE);
    r.right += c.extra_right;
    r.bottom += c.extra_bottom;
    HWND h =
        make("c", c.style | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top, parent);
    RECT cr;
    GetClientRect(h, &cr);
    EXPECT_EQ(cr.right, 200) << std::hex << c.style;
    EXPECT_EQ(cr.bottom, 100) << std::hex << c.style;
    DestroyWindow(h);
  }
}

TEST_F(WmTest, InvalidatingTheLowerWindowRepaintsOnlyItsVisiblePart) {
  two_windows();
  EXPECT_EQ(px(100, 80), kRed);
  EXPECT_EQ(px(200, 150), kBlue);  // lower's area under upper's client
  // Upper's top edge is at y 100, so y 106 falls in its caption.
  EXPECT_EQ(px(200, 106), kNavy);  // upper's caption over lower
  paint_colours()[lower] = RGB(0, 255, 0);
  InvalidateRect(lower, nullptr, TRUE);
  // GetUpdateRgn writes into a region that already exists, so an empty one is made first.
  HRGN upd = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(lower, upd, FALSE);
  // The region is in lower's client coordinates, which begin at screen 50,50. So 10,10 is screen
  // 60,60, in the open, and 150,100 is screen 200,150, under upper.
  EXPECT_TRUE(PtInRegion(upd, 10, 10));
  EXPECT_FALSE(PtInRegion(upd, 150, 100));  // hidden by upper
  DeleteObject(upd);
  pump();
  auto paints = logged(WM_PAINT);
  // A single WM_PAINT shows that upper was not disturbed by the change below it.
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].hwnd, lower);
  EXPECT_EQ(px(100, 80), kGreen);
  EXPECT_EQ(px(200, 150), kBlue);
  EXPECT_EQ(px(200, 106), kNavy);
  // Lower's last column is 249, and y 60 is above upper, so the green has to end exactly there.
  EXPECT_EQ(px(249, 60), kGreen);
  EXPECT_EQ(px(250, 60), kDesktop);
}

TEST_F(WmTest, DraggingTheCaptionMovesLiveAndRepaintsWhatItUncovered) {
  two_windows();
  // The hook is a plain function pointer, so its lambda cannot capture and needs a static list.
  static std::vector<int> filter_codes;
  filter_codes.clear();
  HHOOK hook = SetWindowsHookExA(
      WH_MSGFILTER,
      [](int code, WPARAM, LPARAM) -> LRESULT {
        filter_codes.push_back(code);
        return 0;
      },
      nullptr, GetCurrentThreadId());
  paint_colours()[lower] = RGB(0, 255, 0);  // so that repainted pixels show
  RECT before;
  GetWindowRect(upper, &before);
  // The press is 8 pixels below upper's top edge, in the caption. The drag goes 100 right and 80
  // down, so upper ends at x 250 to 449 and y 180 to 329.
  harness_drag(250, 108, 350, 188, 4);
  pump();
  UnhookWindowsHookEx(hook);
  RECT after;
  GetWindowRect(upper, &after);
  EXPECT_EQ(after.left, before.left + 100);
  EXPECT_EQ(after.top, before.top + 80);
  auto moves = logged(WM_MOVE, upper);
  ASSERT_FALSE(moves.empty());
  POINT co{0, 0};
  ClientToScreen(upper, &co);
  // WM_MOVE carries the client origin in screen coordinates, not the window corner, so it is
  // compared with ClientToScreen.
  EXPECT_EQ(GET_X_LPARAM(moves.back().lp), co.x);
  EXPECT_EQ(GET_Y_LPARAM(moves.back().lp), co.y);
  // The enter and exit messages frame the whole drag, so one of each is expected however many
  // moves lie between them.
  EXPECT_EQ(logged(WM_ENTERSIZEMOVE, upper).size(), 1u);
  EXPECT_EQ(logged(WM_EXITSIZEMOVE, upper).size(), 1u);
  EXPECT_FALSE(filter_codes.empty());
  for (int c : filter_codes) EXPECT_EQ(c, MSGF_SIZE);
  // What upper covered before is lower's or the desktop's again.
  EXPECT_EQ(px(200, 150), kGreen);
  // This point was under upper but outside lower, whose right edge is at 250, so the desktop shows
  // there now.
  EXPECT_EQ(px(300, 110), kDesktop);
  EXPECT_EQ(px(100, 80), kRed);  // never uncovered: not repainted
  EXPECT_EQ(px(co.x + 20, co.y + 20), kBlue);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WmTest, KeyboardMoveWithArrowsAndEnter) {
  two_windows();
  RECT before;
  GetWindowRect(upper, &before);
  // SC_MOVE runs its own loop and returns only when the move ends, so the keys are queued before
  // it is sent.
  harness_script_push([] { harness_key(VK_RIGHT); });
  harness_script_push([] { harness_key(VK_DOWN); });
  harness_script_push([] { harness_key(VK_RETURN); });
  SendMessageA(upper, WM_SYSCOMMAND, SC_MOVE, 0);
  RECT after;
  GetWindowRect(upper, &after);
  // One arrow key moves the window by 8 pixels, so one press to the right and one down give 8 each
  // way.
  EXPECT_EQ(after.left, before.left + 8);
  EXPECT_EQ(after.top, before.top + 8);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WmTest, HidingAndRestackingExposeOnlyWhatChanges) {
  two_windows();
  paint_colours()[lower] = RGB(0, 255, 0);
  // Only the overlap changes hands here, so only that part of lower may be repainted in the new
  // green.
  SetWindowPos(upper, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  pump();
  EXPECT_EQ(px(200, 150), kGreen);  // lower now in front over the overlap
  EXPECT_EQ(px(100, 80), kRed);  // the rest of lower was not repainted
  EXPECT_EQ(GetTopWindow(nullptr), lower);
  message_log().clear();
  ShowWindow(lower, SW_HIDE);
  pump();
  // Upper regains the overlap and gets one WM_PAINT for it, while the rest of lower's area falls
  // to the desktop.
  EXPECT_EQ(logged(WM_PAINT, upper).size(), 1u);
  EXPECT_EQ(px(200, 150), kBlue);
  EXPECT_EQ(px(100, 80), kDesktop);
  EXPECT_EQ(logged(WM_SHOWWINDOW, lower).size(), 1u);
}

TEST_F(WmTest, ACaptionPressRaisesAChildWindowUnlessItRefuses) {
  HWND p = make("p", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND a = make("a", WS_CHILD | WS_CAPTION | WS_VISIBLE, 10, 10, 150, 100, p);
  HWND b = make("b", WS_CHILD | WS_CAPTION | WS_VISIBLE, 200, 10, 150, 100, p);
  // The child made first is in front, as new children are placed behind their siblings. So b has
  // to be raised by the click to become the first child.
  EXPECT_EQ(GetWindow(p, GW_CHILD), a);
  pump();
  RECT r;
  GetWindowRect(b, &r);
  message_log().clear();
  // Eight pixels below the top edge is inside the caption; a press there raises the child.
  harness_click(r.left + 50, r.top + 8);
  pump();
  EXPECT_EQ(GetWindow(p, GW_CHILD), b);
  EXPECT_EQ(logged(WM_CHILDACTIVATE, b).size(), 1u);
  test_handlers()[a] = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
    auto* wp = (WINDOWPOS*)lp;
    // The cast above is made for whatever arrives, but lp points to a WINDOWPOS only in this
    // message, so the message has to be tested before wp is read.
    if (m == WM_WINDOWPOSCHANGING && wp->hwndInsertAfter == HWND_TOP) wp->flags |= SWP_NOZORDER;
    return false;
  };
  GetWindowRect(a, &r);
  harness_click(r.left + 50, r.top + 8);
  pump();
  EXPECT_EQ(GetWindow(p, GW_CHILD), b);
}

TEST_F(WmTest, PaintingMovingAndDestroyingLeaveNoDrawingObjects) {
  // The scene destroys both windows at its end, so the second run starts from the same state and
  // any difference in the count is what one run leaves behind.
  auto scene = [this] {
    two_windows();
    harness_drag(250, 108, 300, 150, 3);
    ScrollWindowEx(lower, 3, 4, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    InvalidateRect(upper, nullptr, TRUE);
    pump();
    DestroyWindow(upper);
    DestroyWindow(lower);
    pump();
  };
  scene();  // the layer's own lasting objects (colour brushes) are made here
  int before = gdi_live_object_count();
  scene();
  EXPECT_EQ(gdi_live_object_count(), before);
}

TEST_F(WmTest, TopmostWindowsStayInFront) {
  HWND a = make("a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  // Created directly because make() always passes 0 as the extended style.
  HWND top = CreateWindowExA(WS_EX_TOPMOST, test_class(), "t", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                             nullptr, nullptr, nullptr, nullptr);
  HWND b = make("b", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  EXPECT_EQ(GetTopWindow(nullptr), top);
  // HWND_TOP puts a normal window in front of the other normal ones but still behind a topmost
  // one, which gives the order top, a, b.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), top);
  EXPECT_EQ(GetWindow(top, GW_HWNDNEXT), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
}

TEST_F(WmTest, OwnedWindowsStayInFrontOfTheirOwner) {
  HWND main = make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
  HWND banner = make("banner", WS_POPUP | WS_VISIBLE, 100, 100, 100, 50, main);
  HWND other = make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200);
  EXPECT_EQ(GetTopWindow(nullptr), other);
  // Activating main raises its owned banner along with it, past the other window, and keeps banner
  // directly in front.
  SetActiveWindow(main);
  EXPECT_EQ(GetTopWindow(nullptr), banner);
  EXPECT_EQ(GetWindow(banner, GW_HWNDNEXT), main);
  // Sending the owned window to the bottom must not put it behind its owner.
  SetWindowPos(banner, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(banner, GW_HWNDNEXT), main);
}

TEST_F(WmTest, ChildrenAreCutOutOfTheirParentsDrawing) {
  HWND p = make("p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND c = make("c", WS_CHILD | WS_VISIBLE, 50, 50, 50, 50, p);
  paint_colours()[p] = RGB(255, 0, 0);
  paint_colours()[c] = RGB(0, 0, 255);
  pump();
  EXPECT_EQ(px(60, 60), kBlue);
  // The parent fills its whole client area red again, and the child must stay blue without having
  // been invalidated. The parent does not have WS_CLIPCHILDREN, so the clipping does not depend on
  // that style.
  InvalidateRect(p, nullptr, TRUE);
  pump();
  EXPECT_EQ(px(60, 60), kBlue);
  EXPECT_EQ(px(10, 10), kRed);
  // The same clipping has to hold for a DC taken outside WM_PAINT.
  HDC dc = GetDC(p);
  RECT all{0, 0, 200, 200};
  FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  ReleaseDC(p, dc);
  EXPECT_EQ(px(60, 60), kBlue);
  EXPECT_EQ(px(10, 10), 0);
}

TEST_F(WmTest, SizingByTheBorderKeepsTheTrackLimits) {
  HWND w = make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  // The handler is set after the window is made, so the limits do not touch its creation, only the
  // later sizing. It returns true to keep DefWindowProcA from seeing the message.
  test_handlers()[w] = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_GETMINMAXINFO) return false;
    auto* mmi = (MINMAXINFO*)lp;
    mmi->ptMinTrackSize = {150, 100};
    mmi->ptMaxTrackSize = {300, 250};
    *r = 0;
    return true;
  };
  pump();
  EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(298, 180)), HTRIGHT);
  // The right edge is at 300, so x 298 is on the frame. The pull to 600 asks for a width of about
  // 500, which is held at 300, and the left edge stays at 100.
  harness_drag(298, 180, 600, 180, 3);
  pump();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.left, 100);
  // The right edge is now at 400. Pulling it to 0 would leave no width, and the minimum of 150
  // holds it.
  harness_drag(r.right - 2, 180, 0, 180, 3);
  pump();
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 150);
  auto sizes = logged(WM_SIZE, w);
  ASSERT_FALSE(sizes.empty());
  RECT cr;
  GetClientRect(w, &cr);
  // The low word of the WM_SIZE parameter is the client width, not the window width.
  EXPECT_EQ(LOWORD(sizes.back().lp), cr.right);
  // Escape during a drag puts the window back.
  harness_script_push([] { harness_mouse_move(150, 180); });
  harness_script_push([] { harness_key(VK_ESCAPE); });
  // The press starts the sizing loop, so the move and the Escape had to be queued before it.
  harness_mouse_down(r.right - 2, 180);
  pump();
  harness_mouse_up(150, 180);
  pump();
  RECT r2;
  GetWindowRect(w, &r2);
  EXPECT_EQ(r2.right - r2.left, 150);
}

TEST_F(WmTest, FrameHitCodes) {
  HWND w = make("w", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 300, 200);
  RECT r;
  GetWindowRect(w, &r);
  RECT c{0, 0, 0, 0};
  GetClientRect(w, &c);
  POINT co{0, 0};
  ClientToScreen(w, &co);
  // Asks the window for the hit code of a point in screen coordinates, without touching the mouse.
  auto hit = [&](int x, int y) { return SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
  int cap = GetSystemMetrics(SM_CYCAPTION), f = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(hit(co.x + 5, co.y + 5), HTCLIENT);
  // Half of the 300 pixel width lies away from the system menu and the close box at the ends of
  // the caption.
  EXPECT_EQ(hit(r.left + 150, r.top + f + cap / 2), HTCAPTION);
  EXPECT_EQ(hit(r.left + f + 2, r.top + f + 2), HTSYSMENU);
  EXPECT_EQ(hit(r.right - f - 2, r.top + f + 2), HTCLOSE);
  EXPECT_EQ(hit(r.left + 1, r.top + 100), HTLEFT);
  EXPECT_EQ(hit(r.right - 1, r.top + 100), HTRIGHT);
  EXPECT_EQ(hit(r.left + 150, r.bottom - 1), HTBOTTOM);
  // A corner wins over the two edges that meet in it, so a point on both must give the diagonal
  // code.
  EXPECT_EQ(hit(r.left + 1, r.top + 1), HTTOPLEFT);
  EXPECT_EQ(hit(r.right - 1, r.bottom - 1), HTBOTTOMRIGHT);
  // The vertical bar begins where the client area ends, so 3 pixels past the right client edge is
  // on it.
  EXPECT_EQ(hit(co.x + c.right + 3, co.y + 50), HTVSCROLL);
  EXPECT_EQ(hit(r.right + 5, r.top), HTNOWHERE);
}

TEST_F(WmTest, CloseBoxClosesThroughSysCommandAndClose) {
  HWND w = make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  RECT r;
  GetWindowRect(w, &r);
  int f = GetSystemMetrics(SM_CXFRAME);
  bool refuse = true;
  // The flag is captured by reference, so one handler first swallows WM_CLOSE and later lets it
  // through to DefWindowProcA, which destroys the window.
  test_handlers()[w] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* res) {
    if (m != WM_CLOSE || !refuse) return false;
    *res = 0;
    return true;
  };
  harness_click(r.right - f - 4, r.top + f + 4);
  pump();
  auto sc = logged(WM_SYSCOMMAND, w);
  ASSERT_EQ(sc.size(), 1u);
  // The low four bits of the WM_SYSCOMMAND parameter are used by the system and must be masked off
  // before comparing.
  EXPECT_EQ(sc[0].wp & 0xFFF0, SC_CLOSE);
  EXPECT_EQ(logged(WM_CLOSE, w).size(), 1u);
  EXPECT_TRUE(IsWindow(w));  // the window said no
  refuse = false;
  harness_click(r.right - f - 4, r.top + f + 4);
  pump();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(WmTest, ScrollBarArrowsAndThumbSendScrollCodes) {
  HWND w = make("w", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 300, 200);
  SetScrollRange(w, SB_VERT, 0, 10, TRUE);
  SetScrollPos(w, SB_VERT, 3, TRUE);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 3);
  // SetScrollPos returns the position before the call, so this gives 3 and not the value it has
  // just set.
  EXPECT_EQ(SetScrollPos(w, SB_VERT, 50, TRUE), 3);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);  // kept inside the range
  SetScrollPos(w, SB_VERT, 0, TRUE);
  pump();
  RECT c;
  GetClientRect(w, &c);
  POINT co{0, 0};
  ClientToScreen(w, &co);
  int bx = co.x + c.right + 8;
  // The down arrow at the bottom of the bar, held for a while: a first step,
  // then repeats after the delay.
  harness_script_push([] { harness_clock_advance(450); });
  harness_script_push([] { harness_clock_advance(60); });
  harness_script_push([=] { harness_mouse_up(bx, co.y + c.bottom - 4); });
  harness_mouse_down(bx, co.y + c.bottom - 4);
  pump();
  auto vs = logged(WM_VSCROLL, w);
  // At least three messages: the first step, one or more repeats, and the closing SB_ENDSCROLL.
  ASSERT_GE(vs.size(), 3u);
  EXPECT_EQ(LOWORD(vs[0].wp), (WORD)SB_LINEDOWN);
  EXPECT_EQ(LOWORD(vs[1].wp), (WORD)SB_LINEDOWN);
  EXPECT_EQ(LOWORD(vs.back().wp), (WORD)SB_ENDSCROLL);
  // The thumb dragged to the bottom.
  message_log().clear();
  harness_clock_advance(1000);
  // Nothing answers WM_VSCROLL here, so the position is still 0 and the thumb sits right below the
  // up arrow. The press is 16 pixels down to pass the arrow and 8 more to land on the thumb.
  harness_drag(bx, co.y + 16 + 8, bx, co.y + c.bottom + 50, 4);
  pump();
  vs = logged(WM_VSCROLL, w);
  ASSERT_GE(vs.size(), 3u);
  EXPECT_EQ(LOWORD(vs[0].wp), (WORD)SB_THUMBTRACK);
  EXPECT_EQ(LOWORD(vs[vs.size() - 2].wp), (WORD)SB_THUMBPOSITION);
  // The pointer ends 50 pixels below the client area, but the position reported with the release
  // stops at 10, the end of the range.
  EXPECT_EQ(HIWORD(vs[vs.size() - 2].wp), 10);
  EXPECT_EQ(LOWORD(vs.back().wp), (WORD)SB_ENDSCROLL);
}

TEST_F(WmTest, ScrollWindowMovesPixelsAndReportsTheUncoveredBand) {
  HWND w = make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  // Painting first empties the update region, so the region read at the end holds only what the
  // scroll adds.
  pump();
  HDC dc = GetDC(w);
  RECT stripe{0, 20, 100, 30};
  FillRect(dc, &stripe, (HBRUSH)GetStockObject(BLACK_BRUSH));
  ReleaseDC(w, dc);
  RECT upd;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  // The contents move up by 10, so the stripe from y 20 to 30 lands at 10 to 20, and the band from
  // 90 to 100 has nothing to show and is reported.
  ScrollWindowEx(w, 0, -10, nullptr, nullptr, rgn, &upd, SW_INVALIDATE);
  EXPECT_EQ(px(50, 15), 0);
  EXPECT_EQ(px(50, 25), 15);  // moved away: the old stripe's lower half shows white again
  EXPECT_EQ(upd.top, 90);
  EXPECT_EQ(upd.bottom, 100);
  RECT pending;
  // SW_INVALIDATE also queues the uncovered band for painting, and does not just report it.
  EXPECT_TRUE(GetUpdateRect(w, &pending, FALSE));
  EXPECT_EQ(pending.top, 90);
  DeleteObject(rgn);
}

TEST_F(WmTest, MaximiseFillsTheScreenWithTheFrameOutside) {
  HWND w = make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  ShowWindow(w, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(w));
  RECT r;
  GetWindowRect(w, &r);
  int f = GetSystemMetrics(SM_CXFRAME);
  // The frame hangs over the screen edge on both sides: the left edge is at minus the frame width
  // and the right edge is the same amount past the screen.
  EXPECT_EQ(r.left, -f);
  EXPECT_EQ(r.right, screen_width() + f);
  auto sizes = logged(WM_SIZE, w);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().wp, (WPARAM)SIZE_MAXIMIZED);
  ShowWindow(w, SW_RESTORE);
  GetWindowRect(w, &r);
  // Restoring brings back the place from before: left 100, and right 100 plus the width of 300.
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 400);
  // Minimised: a caption strip at the bottom; a double click on it restores.
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.bottom, screen_height());
  EXPECT_EQ(logged(WM_SIZE, w).back().wp, (WPARAM)SIZE_MINIMIZED);
  harness_double_click(r.left + 40, r.top + 8);
  pump();
  EXPECT_FALSE(IsIconic(w));
  GetWindowRect(w, &r);
  // The rectangle kept for restoring outlives the minimised state, where the window had a
  // different one: bottom is again 100 plus 200.
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, 300);
  // A window that fills the screen keeps its client area equal to it.
  user_set_fill_screen(w, true);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(o.x, 0);
  EXPECT_EQ(o.y, 0);
  EXPECT_EQ(c.right, screen_width());
  EXPECT_EQ(c.bottom, screen_height());
}

TEST_F(WmTest, MaximisedAndScreenFillingWindowsFollowTheScreenSize) {
  HWND m = make("m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  HWND f = make("f", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  ShowWindow(m, SW_SHOWMAXIMIZED);
  user_set_fill_screen(f, true);
  // The screen outlives this test, so its size is kept here and put back at the end.
  int w0 = screen_width(), h0 = screen_height();
  ASSERT_TRUE(screen_resize(800, 600));
  // The windows are asked to follow only after the screen has its new size, since they are
  // measured against it.
  user_screen_changed();
  RECT r, c;
  GetWindowRect(m, &r);
  int fr = GetSystemMetrics(SM_CXFRAME);
  // The maximised window reaches past the new edges by its frame, while the screen-filling one has
  // a client area of exactly 800 by 600.
  EXPECT_EQ(r.right, 800 + fr);
  EXPECT_EQ(r.bottom, 600 + fr);
  GetClientRect(f, &c);
  EXPECT_EQ(c.right, 800);
  EXPECT_EQ(c.bottom, 600);
  pump();
  screen_resize(w0, h0);
  user_screen_changed();
}

TEST_F(WmTest, AWindowMayDestroyItselfWhenItIsRestored) {
  for (int cmd : {SW_RESTORE, SW_SHOWNOACTIVATE}) {
    HWND m = make("m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
    ShowWindow(m, SW_SHOWMAXIMIZED);
    // Installed after maximising, so that only the WM_SIZE of the restore destroys the window.
    // That happens inside ShowWindow, which must not go on using the window afterwards.
    test_handlers()[m] = [](HWND h, UINT msg, WPARAM wp, LPARAM, LRESULT*) {
      if (msg == WM_SIZE && wp == SIZE_RESTORED) DestroyWindow(h);
      return false;
    };
    ShowWindow(m, cmd);
    EXPECT_FALSE(IsWindow(m)) << cmd;
    test_handlers().erase(m);
  }
}

TEST_F(WmTest, AWindowMayDestroyAnotherWhileFollowingTheScreenSize) {
  HWND m = make("m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  ShowWindow(m, SW_SHOWMAXIMIZED);
  HWND tip = make("tip", WS_POPUP | WS_VISIBLE, 20, 20, 40, 20);
  test_handlers()[m] = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
    // The tip goes away while the windows are being adjusted one after another, so a list of
    // handles taken beforehand would hold a dead one. The IsWindow test keeps a second WM_SIZE
    // from destroying it again.
    if (msg == WM_SIZE && IsWindow(tip)) DestroyWindow(tip);
    return false;
  };
  int w0 = screen_width(), h0 = screen_height();
  ASSERT_TRUE(screen_resize(800, 600));
  user_screen_changed();
  EXPECT_FALSE(IsWindow(tip));
  RECT r;
  GetWindowRect(m, &r);
  // The maximised window must still reach its new size although its handler removed another window
  // on the way.
  EXPECT_EQ(r.right, 800 + GetSystemMetrics(SM_CXFRAME));
  test_handlers().erase(m);
  screen_resize(w0, h0);
  user_screen_changed();
}

TEST_F(WmTest, DeferredPositionsApplyTogether) {
  HWND a = make("a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  HWND b = make("b", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  // The count is only a first guess: two windows are added to a list begun for one. Each call may
  // return a new handle, so the result is assigned back every time.
  HDWP d = BeginDeferWindowPos(1);
  d = DeferWindowPos(d, a, nullptr, 10, 20, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  d = DeferWindowPos(d, b, nullptr, 100, 100, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(d);
  RECT r;
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 0);  // not yet
  EXPECT_TRUE(EndDeferWindowPos(d));
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 10);
  // Top 20 plus height 40 gives 60 for a, and left 100 plus width 60 gives 160 for b.
  EXPECT_EQ(r.bottom, 60);
  GetWindowRect(b, &r);
  EXPECT_EQ(r.right, 160);
  // A window that wants no z-order change keeps its place.
  test_handlers()[a] = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_WINDOWPOSCHANGING) ((WINDOWPOS*)lp)->flags |= SWP_NOZORDER;
    return false;
  };
  // The window b was made later and is in front. The request to raise a is turned into no z-order
  // change by its own handler, so b stays on top.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopWindow(nullptr), b);
}

}  // namespace
