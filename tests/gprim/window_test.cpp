// Toolkit windows: creation around a content, the floating z-order rule,
// closing, sizing limits, the resize function and the scroll arithmetic.
#include <gtest/gtest.h>

#include <vector>

#include "gprim/area/area.h"
#include "gprim/window/input_translate.h"
#include "gprim/window/main_window.h"
#include "gprim/draw/port.h"
#include "gprim/startup/stop.h"
#include "gprim/startup/startup.h"
#include "gprim/window/window.h"
#include "platform/display.h"
#include "platform/harness/harness.h"
#include "platform/harness/png_dump.h"
#include "platform/user_nonclient.h"
#include "platform/user_class.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "gprim/core/toolkit_services.h"

namespace {

// Creates toolkit windows around content areas on a headless display, sends them platform messages
// and compares the toolkit's rects, flags and child order with what the platform windows and the
// screen show. The fixture makes the main window and root area that the window tests build on, and
// removes them after each test. Toolkit rects have y growing upward and platform rects downward,
// so top edges must be converted before they can be compared. The arithmetic tests at the end open
// no window and feed tables of numbers to the scrolling functions.
int closes = 0;
// A close function that counts and leaves the window open, so that a test can send further close
// requests to it.
void count_close(Object*, void*) { ++closes; }

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    tk_install_services();
    display_force_kind(DISPLAY_KIND_HEADLESS);
    ASSERT_TRUE(display_open(800, 600)) << display_error();
    reg("WinTestMain", GPrimWndProc, 0);
    reg(WINDOW_CLASS_MAIN, WindowWndProc, sizeof(void*));
    reg(WINDOW_CLASS_CAP, CapWndProc, sizeof(void*));
    // Filled in before the main window is created, because its address goes along as the creation
    // parameter. As a member it stays valid until after TearDown.
    desc_.short_name = "wintest";
    main_ = CreateWindowExA(0, "WinTestMain", "Main",
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 700, 500,
                            nullptr, nullptr, nullptr, &desc_);
    ASSERT_NE(main_, nullptr);
    a_show(a_root_area());
    harness_pump();
    closes = 0;
  }
  void TearDown() override {
    harness_reset();
    // The windows must be gone before their classes are unregistered below, and both before the
    // display closes.
    main_window_destroy();
    harness_pump();
    for (const char* c : {"WinTestMain", WINDOW_CLASS_MAIN, WINDOW_CLASS_CAP})
      UnregisterClassA(c, nullptr);
    display_close();
    display_force_kind(DISPLAY_KIND_AUTO);
  }
  void reg(const char* name, WNDPROC proc, int extra) {
    WNDCLASSA wc{};
    // Double click messages reach a window only if its class has this style; the small caption's
    // system box depends on them.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
  }
  // The area starts as a child of the root, and win_create later moves it under the new window.
  // The numbers therefore place the content, and the frame is added outside them.
  Area* content(int x, int y, int w, int h) {
    Rect r{x, y, w, h};
    Area* a = a_create(&Area_class, a_root_area(), &r);
    return a;
  }
  // The content is 200 by 120 for each window made here. Pumping handles the messages caused by
  // showing it, so positions and stacking have settled when the caller looks.
  Window* make(int x, int y, int flags) {
    Window* w = win_create(&Window_class, content(x, y, 200, 120), flags);
    EXPECT_NE(w, nullptr);
    if (w) a_show(w);
    harness_pump();
    return w;
  }
  // Counts from the front of the root's child list: 0 is the topmost window and a smaller index
  // lies above a larger one. The result is -1 for an area that is not a child of the root.
  int root_index(Area* a) {
    int i = 0;
    for (Area* c = a_root_area()->children; c; c = static_cast<Area*>(c->next), ++i)
      if (c == a) return i;
    return -1;
  }
  AppDesc desc_{};
  HWND main_ = nullptr;
};

TEST_F(Windows, TheContentKeepsItsPlaceOnTheScreen) {
  Area* c = content(100, 80, 200, 120);
  Rect before;
  // Taken while the content is still a direct child of the root. The same call after win_create
  // goes through the window, so equal results show that the frame grew outward and the content did
  // not shift.
  a_get_rect(c, a_root_area(), &before);
  Window* w = win_create(&Window_class, c, WF_CAPTION | WF_THICK | WF_SYSBOX);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(c->parent, w);
  EXPECT_EQ(w->content, c);
  EXPECT_NE(w->close, nullptr);
  EXPECT_TRUE(w->flags & A_OPAQUE);
  // The flag was not passed in: a window floats unless WF_ORDINARY is given.
  EXPECT_TRUE(w->wflags & WF_FLOAT);
  Rect after;
  a_get_rect(c, a_root_area(), &after);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.w, before.w);
  EXPECT_EQ(after.h, before.h);
  // The platform window's client area is where the content is.
  RECT client = harness_client_rect(w->hwnd);
  RECT mc = main_client_screen_rect();
  EXPECT_EQ(client.left - mc.left, before.x);
  EXPECT_EQ(client.right - client.left, before.w);
  EXPECT_EQ(client.bottom - client.top, before.h);
  int top, left, bottom, right;
  win_frame_size(WF_CAPTION | WF_THICK | WF_SYSBOX, &top, &left, &bottom, &right);
  EXPECT_EQ(w->rect.w, before.w + left + right);
  EXPECT_EQ(w->rect.h, before.h + top + bottom);
  o_free(w);
  // Freeing the toolkit window takes its platform window with it.
  EXPECT_EQ(harness_find_window(WINDOW_CLASS_MAIN), nullptr);
}

TEST_F(Windows, FloatingWindowsStayAboveOrdinaryOnes) {
  Window* floating = make(50, 50, WF_CAPTION | WF_THICK);
  // Made second, so it would lie on top if plain creation order decided.
  Window* ordinary = make(120, 90, WF_CAPTION | WF_THICK | WF_ORDINARY);
  ASSERT_TRUE(floating && ordinary);
  EXPECT_FALSE(ordinary->wflags & WF_FLOAT);
  EXPECT_TRUE(harness_is_above(floating->hwnd, ordinary->hwnd));
  // The toolkit's child order has to agree with the platform's stacking, because hit testing and
  // drawing work on different ones of the two.
  EXPECT_LT(root_index(floating), root_index(ordinary));
  // Raising the ordinary one by hand or by activation leaves the floating one on top.
  SetWindowPos(ordinary->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(harness_is_above(floating->hwnd, ordinary->hwnd));
  win_restack(ordinary);
  EXPECT_TRUE(harness_is_above(floating->hwnd, ordinary->hwnd));
  EXPECT_LT(root_index(floating), root_index(ordinary));
  RECT cap = harness_window_rect(ordinary->hwnd);
  // The content reaches to x 320, so this point is near x 300, clear of the floating window whose
  // content ends at 250. The click thus lands on the ordinary window's caption and activates it.
  harness_click(cap.right - 20, cap.top + 5);
  harness_pump();
  EXPECT_TRUE(harness_is_above(floating->hwnd, ordinary->hwnd));
  // A second ordinary window goes behind the floating one too, a second
  // floating one in front of everything.
  Window* ordinary2 = make(200, 150, WF_CAPTION | WF_ORDINARY);
  Window* floating2 = make(10, 10, WF_CAPTION);
  EXPECT_TRUE(harness_is_above(floating->hwnd, ordinary2->hwnd));
  EXPECT_TRUE(harness_is_above(floating2->hwnd, floating->hwnd));
  // Within the floating group the order is free, so restacking brings the older floating window to
  // the very front, index 0.
  win_restack(floating);
  EXPECT_TRUE(harness_is_above(floating->hwnd, floating2->hwnd));
  EXPECT_EQ(root_index(floating), 0);
  for (Window* w : {floating, ordinary, ordinary2, floating2}) o_free(w);
}

TEST_F(Windows, Closing) {
  Window* w = make(50, 50, WF_CAPTION | WF_SYSBOX);
  ASSERT_TRUE(w && w->close);
  win_set_close(w, count_close);
  // SendMessageA returns after the message has been handled, so the count can be checked without
  // pumping.
  SendMessageA(w->hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(closes, 1);
  // A close box that is not sensitive ignores the request.
  w->close->flags &= ~A_SENSITIVE;
  SendMessageA(w->hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(closes, 1);
  // Put back, or the next request would be ignored as well.
  w->close->flags |= A_SENSITIVE;
  // Without a close function closing destroys the window.
  win_set_close(w, nullptr);
  // The handle is kept because closing frees the window, after which w must not be touched.
  HWND h = w->hwnd;
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  Window* w2 = make(60, 60, WF_CAPTION | WF_SYSBOX);
  win_set_close(w2, win_close_free);
  h = w2->hwnd;
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(Windows, TitleAndFixedWidth) {
  Window* w = make(50, 50, WF_CAPTION | WF_THICK);
  win_set_title(w, "Parts");
  // The pointer is kept to compare addresses: setting an equal title must not replace the stored
  // string.
  char* kept = w->title;
  char text[32];
  GetWindowTextA(w->hwnd, text, sizeof text);
  EXPECT_STREQ(text, "Parts");
  win_set_title(w, "Parts");
  EXPECT_EQ(w->title, kept);  // the same text leaves everything as it was
  // Equal least and greatest widths of 200 fix the width, while the height may still range from 50
  // to 0x7FFF.
  win_set_limits(w, 200, 50, 200, 0x7FFF);
  RECT r = harness_window_rect(w->hwnd);
  int mid = (r.top + r.bottom) / 2;
  // With the width fixed the side edges must not offer sizing, though the bottom edge still does.
  // Right and bottom of a platform rect lie one past the last pixel, hence the - 1 in the tests
  // below.
  EXPECT_EQ(SendMessageA(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.left, mid)), (LRESULT)HTERROR);
  EXPECT_EQ(SendMessageA(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.right - 1, mid)), (LRESULT)HTERROR);
  EXPECT_EQ(
      SendMessageA(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM((r.left + r.right) / 2, r.bottom - 1)),
      (LRESULT)HTBOTTOM);
  MINMAXINFO mmi{};
  SendMessageA(w->hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  EXPECT_EQ(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
  o_free(w);
}

TEST_F(Windows, MovesReachTheToolkitRect) {
  Window* w = make(50, 50, WF_CAPTION | WF_THICK);
  Rect r = w->rect;
  r.x += 30;
  r.y += 20;
  r.w += 40;
  // win_move takes the outer rect, frame included. Making it 40 wider widens the content by the
  // same 40, as the frame parts stay constant.
  win_move(w, &r);
  EXPECT_EQ(w->rect.x, r.x);
  EXPECT_EQ(w->rect.y, r.y);
  EXPECT_EQ(w->rect.w, r.w);
  int top, left, bottom, right;
  win_frame_size(WF_CAPTION | WF_THICK, &top, &left, &bottom, &right);
  EXPECT_EQ(w->content->rect.w, r.w - left - right);
  EXPECT_EQ(w->content->rect.x, left);
  // The content's origin is measured from the window's lower left corner, so its y is the
  // thickness of the bottom frame and not of the caption.
  EXPECT_EQ(w->content->rect.y, bottom);
  o_free(w);
}

TEST_F(Windows, SmallCaptionWindow) {
  Area* c = content(100, 100, 150, 90);
  Rect before;
  a_get_rect(c, a_root_area(), &before);
  // WF_SMALLCAP wins over the WF_CAPTION given with it.
  Window* w = win_create(&Window_class, c, WF_SMALLCAP | WF_CAPTION | WF_SYSBOX);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->close, nullptr);  // the small caption has no system box style
  a_show(w);
  harness_pump();
  RECT wr = harness_window_rect(w->hwnd), cr = harness_client_rect(w->hwnd);
  // The border takes 1 pixel at the left. Above the client area lie the caption and 2 more pixels.
  EXPECT_EQ(cr.left - wr.left, 1);
  EXPECT_EQ(cr.top - wr.top, g_caption_height() + 2);
  EXPECT_EQ(cr.right - cr.left, before.w);
  EXPECT_EQ(cr.bottom - cr.top, before.h);
  // The system box sits at the left end of the caption; 60 pixels further in, the same strip drags
  // the window.
  EXPECT_EQ(SendMessageA(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 1, wr.top + 1)),
            (LRESULT)HTSYSMENU);
  EXPECT_EQ(SendMessageA(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 60, wr.top + 2)),
            (LRESULT)HTCAPTION);
  // A double click on the system box closes (destroys) it.
  HWND h = w->hwnd;
  SendMessageA(h, WM_NCLBUTTONDBLCLK, HTSYSMENU, 0);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(Windows, ZoomWindowsStepAsideAndClearTheirHolder) {
  Window* first = make(50, 50, WF_CAPTION);
  // The window keeps the address of this pointer and writes null through it when freed, so the
  // pointer has to outlive the window.
  static ZoomWindow* holder = nullptr;
  Area* c = content(50, 50, 200, 120);
  ZoomWindow* z = static_cast<ZoomWindow*>(win_create(&ZoomWindow_class, c, WF_CAPTION));
  ASSERT_NE(z, nullptr);
  holder = z;
  z->holder = &holder;
  zoomwin_set_source(z, first->content);
  EXPECT_EQ(z->source, first->content);
  // Same content rect and same flags, so the zoom window would hide its source exactly. Placing it
  // then shifts it 16 to the right and, with y upward, 4 down.
  ASSERT_TRUE(r_equal(&z->rect, &first->rect));
  zoomwin_place(z);
  EXPECT_EQ(z->rect.x, first->rect.x + 16);
  EXPECT_EQ(z->rect.y, first->rect.y - 4);
  o_free(z);
  EXPECT_EQ(holder, nullptr);
  // Only zoom windows take a source.
  EXPECT_THROW(zoomwin_set_source(first, c), GbStop);
  o_free(first);
}

TEST_F(Windows, F1InADialogAsksItsCaptionedWindowForHelp) {
  // Static because the window procedure below is a lambda without captures, the only kind that
  // converts to a WNDPROC.
  static std::vector<WPARAM> helped;
  helped.clear();
  reg(
      "HelpDlg",
      [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // The wParam carries the handle of the item on which F1 was pressed, as the check on
        // helped[0] shows.
        if (m == 0x5F4) helped.push_back(w);
        return DefWindowProcA(h, m, w, l);
      },
      0);
  HWND dlg = CreateWindowExA(0, "HelpDlg", "Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100,
                             200, 150, main_, nullptr, nullptr, nullptr);
  // The item has no caption, so the filter must climb from it to its parent to find the window to
  // ask.
  HWND item = CreateWindowExA(0, "HelpDlg", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, dlg, nullptr,
                              nullptr, nullptr);
  HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, MsgFilterHook, nullptr, GetCurrentThreadId());
  ip_set_filter_hook(hook);
  MSG msg{item, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
  // Runs the hook directly, with no dialog loop needed. A true result means the key was consumed
  // and must not be dispatched.
  EXPECT_TRUE(CallMsgFilterA(&msg, MSGF_DIALOGBOX));
  ASSERT_EQ(helped.size(), 1u);
  EXPECT_EQ((HWND)helped[0], item);
  // Other keys, and F1 for the main window itself, go on.
  MSG other{item, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
  EXPECT_FALSE(CallMsgFilterA(&other, MSGF_DIALOGBOX));
  MSG mine{main_, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
  EXPECT_FALSE(CallMsgFilterA(&mine, MSGF_MENU));
  EXPECT_EQ(helped.size(), 1u);
  UnhookWindowsHookEx(hook);
  ip_set_filter_hook(nullptr);
  // Destroying the dialog also destroys its child item, which leaves the class free to be
  // unregistered.
  DestroyWindow(dlg);
  UnregisterClassA("HelpDlg", nullptr);
}

// A content that fills itself with colour 9.
void fill_draw(Area* a, int) {
  Rect r{0, 0, a->rect.w, a->rect.h};
  a_fill_rect(a, &r, pen_colour(9));
}
// The base initialiser runs first so that the draw function set after it stays in place.
void fill_class_init(ClassRec* rec) {
  area_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = fill_draw;
}
// Derives from Area_class and adds no fields, hence the size of a plain Area. The method slots
// start out null and fill_class_init puts in the draw function.
AreaClass Fill_class = {
    {&Area_class, fill_class_init, sizeof(Area), "Fill", nullptr, nullptr, nullptr, nullptr, 0},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

TEST_F(Windows, ContentPaintsInsideItsWindowAndScrolls) {
  Rect r{60, 60, 160, 100};
  Area* pane = a_create(&Area_class, a_root_area(), &r);
  // The child is 400 high in a pane of 100. With y upward, y = 100 - 400 = -300 puts its top edge
  // at the pane's top, which is scroll position 0.
  Rect big{0, 100 - 400, 160, 400};
  Area* child = a_create(&Fill_class, pane, &big);
  a_show(child);
  Window* w = win_create(&Window_class, pane, WF_CAPTION | WF_VSCROLL);
  ASSERT_NE(w, nullptr);
  // The pane must be set before win_update_bars, which works out the scroll range from it and its
  // child.
  w->pane = pane;
  win_update_bars(w);
  a_show(w);
  harness_pump();
  RECT cr = harness_client_rect(w->hwnd);
  RECT one{cr.left + 5, cr.top + 5, cr.left + 6, cr.top + 6};
  IndexedImage img = png_grab_screen(&one);
  ASSERT_EQ(img.pixels.size(), 1u);
  EXPECT_EQ(img.pixels[0], 9);
  int lo = -1, hi = -1;
  GetScrollRange(w->hwnd, SB_VERT, &lo, &hi);
  // The range is the hidden part, 400 - 100 = 300.
  EXPECT_EQ(hi, 300);
  EXPECT_EQ(GetScrollPos(w->hwnd, SB_VERT), 0);
  // Scrolling down by a page moves the child up by 300 / 4 pages.
  SendMessageA(w->hwnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  // The child is 400 / 100 = 4 pages long, so a page step is 300 / 4 = 75 and the child's y rises
  // from -300 to -225.
  EXPECT_EQ(GetScrollPos(w->hwnd, SB_VERT), 75);
  EXPECT_EQ(child->rect.y, -300 + 75);
  SendMessageA(w->hwnd, WM_VSCROLL, SB_BOTTOM, 0);
  // At the end of the range the child's lower edge meets the pane's, so its y is 0.
  EXPECT_EQ(child->rect.y, 0);
  o_free(w);
}

// What a window draws must lie where presses find it: its own device
// context starts at the client area, below the caption and inside the
// frame and bars, so the drawing frame is moved by that much too.
TEST_F(Windows, ContentIsDrawnWherePressesHitIt) {
  Rect r{60, 60, 200, 120};
  Area* pane = a_create(&Area_class, a_root_area(), &r);
  // Larger than the pane both ways, so that both scroll bars take part. The y of -280 puts the
  // child's top at the pane's top.
  Rect big{0, 120 - 400, 400, 400};
  Area* child = a_create(&Area_class, pane, &big);
  a_show(child);
  // A 4 x 4 square 30 units right of and 300 units above the child's
  // origin: 20 units below the top of the pane's view.
  Rect dot_rect{30, 300, 4, 4};
  Area* dot = a_create(&Fill_class, child, &dot_rect);
  a_show(dot);
  Window* w = win_create(&Window_class, pane, WF_CAPTION | WF_THICK | WF_VSCROLL | WF_HSCROLL);
  ASSERT_NE(w, nullptr);
  w->pane = pane;
  win_update_bars(w);
  a_show(w);
  harness_pump();
  // Find the square on the screen, then press there.
  RECT cr = harness_client_rect(w->hwnd);
  IndexedImage img = png_grab_screen(&cr);
  const int cw = cr.right - cr.left;
  int found_x = -1, found_y = -1;
  // The pixels lie row by row from the top, cw to a row: with cw 200, index 4030 is column 30 of
  // row 20. The first match is the square's top left pixel.
  for (size_t i = 0; i < img.pixels.size() && found_x < 0; ++i)
    if (img.pixels[i] == 9) {
      found_x = cr.left + int(i % cw);
      found_y = cr.top + int(i / cw);
    }
  ASSERT_GE(found_x, 0) << "the square is not drawn inside the client area";
  Event ev{};
  // One pixel further in each direction puts the press inside the square and not on its edge.
  ip_screen_to_root(found_x + 1, found_y + 1, &ev.x, &ev.y);
  ev.root_x = ev.x;
  ev.root_y = ev.y;
  ev.type = E_LEFT_DOWN;
  // The innermost area must be found, not the child or pane that also contain the point.
  EXPECT_EQ(e_hit(&ev, a_root_area()), dot);
  o_free(w);
}

TEST(WindowArithmetic, ScrolledChildPlacement) {
  struct Case {
    // The pane goes from old_client to client. In the first case x is (300 - 100) / 2 = 100 and y
    // is 200 - 50 = 150. In the third, x may not drop below 300 - 400 = -100, so -350 becomes
    // -100. In the last, the child's top is at -200 + 500 = 300, the old pane's top, so in a pane
    // of 250 it stays there with y = 250 - 500 = -250.
    Rect child, old_client, client, want;
  } cases[] = {
      // Narrower than the pane: centred; lower: at the top.
      {{0, 0, 100, 50}, {0, 0, 200, 200}, {0, 0, 300, 200}, {100, 150, 100, 50}},
      // Wider: x clamped; taller: the top stays.
      {{-50, -100, 400, 400}, {0, 0, 200, 300}, {0, 0, 200, 300}, {-50, -100, 400, 400}},
      {{-350, -100, 400, 400}, {0, 0, 100, 300}, {0, 0, 300, 300}, {-100, -100, 400, 400}},
      {{10, 0, 400, 400}, {0, 0, 200, 300}, {0, 0, 200, 300}, {0, 0, 400, 400}},
      // The pane grows by 100 at the top: the top stays, y clamped to 0.
      {{0, -100, 400, 400}, {0, 0, 200, 300}, {0, 0, 200, 400}, {0, 0, 400, 400}},
      {{0, -200, 400, 500}, {0, 0, 200, 300}, {0, 0, 200, 250}, {0, -250, 400, 500}},
  };
  for (const Case& c : cases) {
    // win_place_scrolled changes the rect in place, so it gets a copy and the failure text can
    // still show the starting values.
    Rect r = c.child;
    win_place_scrolled(&r, &c.old_client, &c.client);
    EXPECT_EQ(r.x, c.want.x) << c.child.x << "," << c.child.y;
    EXPECT_EQ(r.y, c.want.y) << c.child.x << "," << c.child.y;
  }
}

TEST(WindowArithmetic, ScrollSteps) {
  // A child of 900 in a pane of 300: range 600, 3 pages, line 600/9, page 200.
  ScrollMetrics m = win_scroll_metrics(900, 300, -600, 1, 0);
  EXPECT_EQ(m.range, 600);
  // The position counts down from the top: with y at -600 the child's top is at -600 + 900 = 300,
  // level with the pane's top.
  EXPECT_EQ(m.pos, 0);
  EXPECT_EQ(m.line, 66);
  EXPECT_EQ(m.page, 200);
  struct Case {
    // thumb is the position reported by the bar, and live says whether dragging scrolls at once. A
    // wanted -1 means no scrolling. Targets are cut to the range: a page down from 500 would be
    // 700 and becomes 600, and so does a thumb at 900.
    int code, thumb, live, from, want;
  } cases[] = {
      {SB_LINEDOWN, 0, 1, 0, 66},
      {SB_LINEUP, 0, 1, 0, 0},
      {SB_PAGEDOWN, 0, 1, 500, 600},
      {SB_PAGEUP, 0, 1, 500, 300},
      {SB_TOP, 0, 1, 400, 0},
      {SB_BOTTOM, 0, 1, 0, 600},
      {SB_THUMBPOSITION, 250, 1, 0, 250},
      {SB_THUMBTRACK, 250, 1, 0, 250},
      {SB_THUMBTRACK, 250, 0, 0, -1},
      {SB_ENDSCROLL, 0, 1, 0, -1},
      {SB_THUMBPOSITION, 900, 1, 0, 600},
  };
  for (const Case& c : cases) {
    ScrollMetrics at = m;
    at.pos = c.from;
    EXPECT_EQ(win_scroll_target(at, c.code, c.thumb, c.live), c.want)
        << c.code << " from " << c.from;
  }
  // Line by line down stops exactly at the range.
  int pos = 0, steps = 0;
  // Nine steps of 66 reach 594 and the tenth is cut to 600. The limit of 100 ends the loop if a
  // step should ever fail to advance.
  while (pos < m.range && steps < 100) {
    ScrollMetrics at = m;
    at.pos = pos;
    pos = win_scroll_target(at, SB_LINEDOWN, 0, 1);
    ++steps;
  }
  EXPECT_EQ(pos, 600);
  EXPECT_EQ(steps, 10);
  // Horizontal position, text panes, and nothing to scroll.
  EXPECT_EQ(win_scroll_metrics(500, 200, -120, 0, 0).pos, 120);
  // The last argument sets the line step for text: a value of 60 gives 600 / 60 = 10 instead of
  // 66.
  EXPECT_EQ(win_scroll_metrics(900, 300, -600, 1, 60).line, 10);
  ScrollMetrics none = win_scroll_metrics(100, 300, 200, 1, 0);
  // A child smaller than its pane gives a range of 0, not 100 - 300 = -200.
  EXPECT_EQ(none.range, 0);
  EXPECT_EQ(none.pos, 0);
  // A pane without height has no page to measure by, so it too must give an empty range.
  EXPECT_EQ(win_scroll_metrics(100, 0, 0, 1, 0).range, 0);
  // A short range still moves by at least one pixel.
  EXPECT_EQ(win_scroll_metrics(302, 300, -2, 1, 0).line, 1);
}

}  // namespace
