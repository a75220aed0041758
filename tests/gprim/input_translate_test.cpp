// Input translation: key codes, modifier precedence, edit-control rules,
// positions in the root's frame, motion, double presses and the null-event
// throttle, with the main window procedure on the headless display.
#include <gtest/gtest.h>

#include <vector>

#include "gprim/area/area.h"
#include "gprim/area/event.h"
#include "gprim/window/input_translate.h"
#include "gprim/window/main_window.h"
#include "gprim/startup/startup.h"
#include "platform/display.h"
#include "platform/gdi_objects.h"
#include "platform/harness/harness.h"
#include "platform/user_class.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "gprim/core/toolkit_services.h"

namespace {

// Feeds synthetic keys, mouse moves and presses into the headless display and checks the toolkit
// events that ip_event() makes of them. The fixture creates a main window whose procedure is
// GPrimWndProc, runs on a test clock and empties the queue before each test; plain_proc adds only
// default handling for the child windows registered as "Edit". Tests inject input, then drain()
// pumps until nothing but null events comes, and keys() and buttons() filter that result. Time
// moves when a test advances the clock, so double presses and the null-event wait can be checked
// exactly.
LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcA(h, m, w, l);
}

// Owns the main window and its description; desc_ is a member because its address is passed to the
// window at creation.
class InputTranslate : public ::testing::Test {
 protected:
  void SetUp() override {
    tk_install_services();
    // Forced before the display is opened, so that the tests do not depend on a screen being
    // there.
    display_force_kind(DISPLAY_KIND_HEADLESS);
    ASSERT_TRUE(display_open(800, 600)) << display_error();
    harness_clock_install();
    WNDCLASSA wc{};
    // Windows sends double-click messages only to classes with this style; the second press of a
    // quick pair then arrives as a different message from the first.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = GPrimWndProc;
    wc.lpszClassName = "InputTestMain";
    RegisterClassA(&wc);
    WNDCLASSA edit{};
    edit.lpfnWndProc = plain_proc;
    edit.lpszClassName = "Edit";
    RegisterClassA(&edit);
    desc_.short_name = "inputtest";
    desc_.title = "Input";
    main_ = CreateWindowExA(0, "InputTestMain", "Input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30,
                            500, 400, nullptr, nullptr, nullptr, &desc_);
    ASSERT_NE(main_, nullptr);
    ASSERT_EQ(main_window(), main_);
    ASSERT_NE(a_root_area(), nullptr);
    SetFocus(main_);
    drain();
    // Reset comes after drain(), because the drained messages themselves pass through the
    // translator and could leave state behind.
    ip_reset_state();
  }
  void TearDown() override {
    harness_reset();
    // The window goes before its class is unregistered, since a class with live windows cannot be
    // unregistered.
    main_window_destroy();
    UnregisterClassA("Edit", nullptr);
    UnregisterClassA("InputTestMain", nullptr);
    display_close();
    display_force_kind(DISPLAY_KIND_AUTO);
  }
  // Every event until the pump gives only null events (a dispatched message
  // that is no input ends a pump call with a null event too).
  std::vector<Event> drain() {
    std::vector<Event> out;
    // Stops after five null events in a row, because a single one may just stand for a message
    // that was no input. The limit of 200 calls ends the loop even if events keep coming.
    for (int nulls = 0, i = 0; nulls < 5 && i < 200; ++i) {
      Event ev;
      if (!ip_event(&ev, 0)) {
        ++nulls;
        continue;
      }
      nulls = 0;
      out.push_back(ev);
    }
    return out;
  }
  // Drains everything and keeps the key events; whatever else was queued is dropped.
  std::vector<Event> keys() {
    std::vector<Event> out;
    for (const Event& e : drain())
      if (e.type == E_KEY) out.push_back(e);
    return out;
  }
  std::vector<Event> buttons() {
    std::vector<Event> out;
    for (const Event& e : drain())
      if (e.type & E_BUTTONS) out.push_back(e);
    return out;
  }
  // Converts from client coordinates of the main window, y downward, to the screen coordinates the
  // harness takes.
  POINT screen(int cx, int cy) {
    POINT p{cx, cy};
    ClientToScreen(main_, &p);
    return p;
  }
  AppDesc desc_{};
  HWND main_ = nullptr;
};

TEST_F(InputTranslate, KeyCodesAndModifiers) {
  // The expected codes are sums: 0x100 marks a key without a character, 0x200 Shift on such a key
  // and 0x800 Ctrl. Shift+F1 is 0x100 + 0x200 + 0x70 = 0x370, and Ctrl+C is 0x800 + 0x43 = 0x843.
  // The modifiers field names one modifier only, while the code can still carry the Ctrl part:
  // Ctrl+Alt+A gives 0x841 with MOD_ALT.
  struct Case {
    UINT vk;
    unsigned mods;
    bool caps;
    int detail;
    int modifiers;
  } cases[] = {
      {'A', 0, false, 'a', 0},
      {'A', HARNESS_SHIFT, false, 'A', MOD_SHIFT},
      {'A', 0, true, 'A', 0},
      {'C', HARNESS_CTRL, false, 0x843, MOD_CTRL},
      {'X', HARNESS_ALT, false, 'X', MOD_ALT},
      {'1', HARNESS_SHIFT, false, '!', MOD_SHIFT},
      {VK_TAB, HARNESS_SHIFT, false, 0x09, MOD_SHIFT},
      {VK_F1, 0, false, 0x170, 0},
      {VK_F1, HARNESS_SHIFT, false, 0x370, MOD_SHIFT},
      {VK_F1, HARNESS_CTRL, false, 0x970, MOD_CTRL},
      {VK_HOME, 0, false, 0x124, 0},
      {VK_DELETE, HARNESS_SHIFT, false, 0x32E, MOD_SHIFT},
      {VK_RETURN, 0, false, 0x0D, 0},
      {VK_ESCAPE, 0, false, 0x1B, 0},
      {VK_SPACE, 0, false, 0x20, 0},
      // Shift before Alt before Ctrl.
      {'A', HARNESS_SHIFT | HARNESS_CTRL, false, 0x841, MOD_SHIFT},
      {'A', HARNESS_CTRL | HARNESS_ALT, false, 0x841, MOD_ALT},
      {'A', HARNESS_SHIFT | HARNESS_ALT, false, 'A', MOD_SHIFT},
  };
  for (const Case& c : cases) {
    // Set for each case, so that the caps state of one case does not reach the next.
    harness_set_caps_lock(c.caps);
    harness_key(c.vk, c.mods);
    std::vector<Event> got = keys();
    ASSERT_EQ(got.size(), 1u) << std::hex << c.vk << " mods " << c.mods;
    EXPECT_EQ((uint16_t)got[0].detail, c.detail) << std::hex << c.vk << " mods " << c.mods;
    EXPECT_EQ(got[0].modifiers, c.modifiers) << std::hex << c.vk << " mods " << c.mods;
  }
  harness_set_caps_lock(false);
  // The modifier and lock keys themselves give nothing.
  for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_CAPITAL, VK_NUMLOCK, VK_SCROLL}) {
    harness_key(vk);
    EXPECT_TRUE(keys().empty()) << vk;
  }
  harness_set_caps_lock(false);
}

TEST_F(InputTranslate, EditControlsKeepTheirKeys) {
  HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, main_, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  drain();
  // Ctrl with a letter is still translated.
  harness_key('C', HARNESS_CTRL);
  std::vector<Event> got = keys();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ((uint16_t)got[0].detail, 0x843);
  // Ctrl with any other key stays with the control.
  harness_key(VK_HOME, HARNESS_CTRL);
  EXPECT_TRUE(keys().empty());
  DestroyWindow(edit);
}

TEST_F(InputTranslate, GrandchildrenGiveOnlyCtrlAndAltKeys) {
  HWND child = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, main_,
                               nullptr, nullptr, nullptr);
  // The inner window is a child of a child of the main window, so a plain key belongs to it and
  // only the Ctrl or Alt form is translated.
  HWND inner = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, child, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(inner, nullptr);
  SetFocus(inner);
  drain();
  harness_key('Q');
  EXPECT_TRUE(keys().empty());
  harness_key('Q', HARNESS_ALT);
  std::vector<Event> got = keys();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ((uint16_t)got[0].detail, 'Q');
  // Destroying the outer child takes the inner window with it.
  DestroyWindow(child);
}

TEST_F(InputTranslate, PositionsMotionAndButtons) {
  Rect root = main_root_rect();
  POINT p = screen(30, 20);
  // Motion is reported relative to the previous position, so this first move sets the starting
  // point and its event is thrown away.
  harness_mouse_move(p.x, p.y);
  drain();
  POINT q = screen(35, 12);
  harness_mouse_move(q.x, q.y);
  std::vector<Event> got = drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, E_MOTION);
  EXPECT_EQ(got[0].root_x, 35);
  // Window rows count down from the top and root rows up from the bottom. With a root 300 high,
  // row 12 would be 300 - 12 - 1 = 287.
  EXPECT_EQ(got[0].root_y, root.h - 12 - 1);
  EXPECT_EQ(got[0].dx, 5);
  // From row 20 to row 12 is 8 up, positive in the root's frame.
  EXPECT_EQ(got[0].dy, 8);  // upward
  harness_click(q.x, q.y, USER_BUTTON_RIGHT);
  got = buttons();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, E_RIGHT_DOWN);
  EXPECT_EQ(got[1].type, E_RIGHT_UP);
  EXPECT_EQ(got[0].x, 35);
  EXPECT_EQ(harness_capture(), nullptr);
  harness_mouse_down(q.x, q.y, USER_BUTTON_MIDDLE);
  got = buttons();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, E_MIDDLE_DOWN);
  // The capture is held from press to release, so that a release outside the window still arrives.
  // The right click above has already given it back.
  EXPECT_EQ(harness_capture(), main_);
  harness_mouse_up(q.x, q.y, USER_BUTTON_MIDDLE);
  drain();
  EXPECT_EQ(harness_capture(), nullptr);
}

TEST_F(InputTranslate, DoublePresses) {
  POINT a = screen(100, 100), b = screen(102, 98), far = screen(110, 100);
  struct Step {
    POINT at;
    DWORD wait_ms;
    int down_detail;
  } steps[] = {
      {a, 1000, 0},  {b, 400, 1},  // 40 cs later, 2 pixels away
      {b, 10, 0},  // right after: starts afresh
      {b, 600, 0},  // too late
      {far, 100, 0},  // too far
  };
  for (const Step& s : steps) {
    harness_clock_advance(s.wait_ms);
    harness_mouse_down(s.at.x, s.at.y);
    std::vector<Event> got = drain();
    // Starts zeroed, so a press that gave no event fails the type check and does not pass with an
    // old value.
    Event down{};
    for (const Event& e : got)
      if (e.type == E_LEFT_DOWN) down = e;
    EXPECT_EQ(down.type, E_LEFT_DOWN);
    EXPECT_EQ(down.detail, s.down_detail) << s.wait_ms;
    harness_mouse_up(s.at.x, s.at.y);
    drain();
  }
}

TEST_F(InputTranslate, NullEventThrottle) {
  // An idle wait would not end on a clock that stands still, so each idle call moves it on by 10
  // ms.
  harness_set_idle([] { harness_clock_advance(10); });
  Event first, second;
  ip_event(&first, I_IDLE);
  ASSERT_EQ(first.type, E_NULL);
  EXPECT_EQ(ip_event(&second, I_IDLE), 0);
  EXPECT_EQ(second.type, E_NULL);
  // Event times are in hundredths of a second, so 10 of them are 100 ms.
  EXPECT_GE(second.time - first.time, 10);  // 100 ms
  // A caller that is not idle gets one at once.
  harness_set_idle(nullptr);
  Event third;
  ip_event(&third, 0);
  EXPECT_EQ(third.type, E_NULL);
  EXPECT_EQ(third.time, second.time);
  // While an area takes ticks, idle callers get them at once too.
  ASSERT_TRUE(a_ticks(a_root_area(), 1));
  Event fourth, fifth;
  ip_event(&fourth, I_IDLE);
  ip_event(&fifth, I_IDLE);
  EXPECT_EQ(fifth.time, fourth.time);
  a_ticks(a_root_area(), 0);
}

TEST_F(InputTranslate, ScreenGrabCopiesTheDraggedRectangle) {
  // Static because a lambda without captures is what the sink pointer can take, and such a lambda
  // reaches only static variables. They are zeroed again in case the test is repeated in one run.
  static int got_w = 0, got_h = 0;
  got_w = got_h = 0;
  tk_services.grab_sink = [](HBITMAP bm, int w, int h) {
    got_w = w;
    got_h = h;
    // The sink owns the bitmap it is handed and has to delete it.
    DeleteObject(bm);
  };
  ip_start_grab();
  EXPECT_EQ(ip_grab_state(), 1);
  POINT a = screen(20, 20), b = screen(120, 70);
  // From (20, 20) to (120, 70): 120 - 20 = 100 wide and 70 - 20 = 50 high.
  harness_drag(a.x, a.y, b.x, b.y);
  std::vector<Event> got = drain();
  EXPECT_TRUE(got.empty());  // the grab takes the input
  EXPECT_EQ(ip_grab_state(), 0);
  EXPECT_EQ(got_w, 100);
  EXPECT_EQ(got_h, 50);
  EXPECT_EQ(harness_capture(), nullptr);
  // The services table is global, so the sink is taken out again for the tests that follow.
  tk_services.grab_sink = nullptr;
}

TEST_F(InputTranslate, QuitBecomesAnEvent) {
  PostQuitMessage(0);
  std::vector<Event> got = drain();
  // The quit message gives exactly one event; the pump calls after it return null events again.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, E_QUIT);
}

}  // namespace
