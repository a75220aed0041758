// The main window procedure: the root follows the client area, the
// descriptor's callbacks, window settings, and the part of the client area
// that really shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gprim/area/area.h"
#include "gprim/window/main_window.h"
#include "gprim/startup/startup.h"
#include "gprim/window/window.h"
#include "platform/display.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_region.h"
#include "platform/harness/harness.h"
#include "platform/profile.h"
#include "platform/user_class.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "gprim/core/toolkit_services.h"

namespace fs = std::filesystem;

namespace {

// Drives the main window procedure with messages and size changes on a headless display, then
// looks at the areas, callbacks, settings and paint region that result. The descriptor's callbacks
// record into these globals, which the tests read after sending a message or pumping the queue.
// Settings go to an ini file in a temporary directory that teardown removes.
int closed = 0, sized = 0, allow_end = 0;
Rect old_seen{}, new_seen{};
void on_close() { ++closed; }
// Copies both rects, so the test can compare them after the callback has returned.
void on_size(Rect* o, Rect* n) {
  ++sized;
  old_seen = *o;
  new_seen = *n;
}
// The result becomes the answer to WM_QUERYENDSESSION; 0 refuses to end the session.
int query_end() { return allow_end; }

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    tk_install_services();
    // The process id keeps test processes running side by side out of each other's settings.
    dir_ = fs::temp_directory_path() / ("main_window_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    platform_set_profile_dir(dir_.c_str());
    g_set_ini_file("mwtest.ini");
    display_force_kind(DISPLAY_KIND_HEADLESS);
    ASSERT_TRUE(display_open(800, 600)) << display_error();
    for (auto [name, proc] : {std::pair<const char*, WNDPROC>{"MwTestMain", GPrimWndProc},
                              {WINDOW_CLASS_MAIN, WindowWndProc}}) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = proc;
      wc.cbWndExtra = sizeof(void*);
      wc.lpszClassName = name;
      RegisterClassA(&wc);
    }
    desc_.short_name = "mwtest";
    desc_.on_close = on_close;
    desc_.on_size = on_size;
    desc_.min_width = 300;
    desc_.min_height = 200;
    desc_.query_end_session = query_end;
    // Cleared before the window is created, so calls made during creation are counted too. A test
    // that counts size changes therefore sets sized to 0 itself first.
    closed = sized = allow_end = 0;
    main_ =
        CreateWindowExA(0, "MwTestMain", "Main", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                        10, 10, 600, 450, nullptr, nullptr, nullptr, &desc_);
    ASSERT_NE(main_, nullptr);
    harness_pump();
  }
  void TearDown() override {
    harness_reset();
    main_window_destroy();
    UnregisterClassA("MwTestMain", nullptr);
    UnregisterClassA(WINDOW_CLASS_MAIN, nullptr);
    display_close();
    display_force_kind(DISPLAY_KIND_AUTO);
    g_set_ini_file("");
    platform_set_profile_dir(nullptr);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  AppDesc desc_{};
  HWND main_ = nullptr;
};

TEST_F(MainWindow, TheRootFollowsTheClientArea) {
  RECT c;
  GetClientRect(main_, &c);
  Rect root = main_root_rect();
  EXPECT_EQ(root.w, c.right);
  EXPECT_EQ(root.h, c.bottom);
  EXPECT_EQ(a_root_area()->rect.w, c.right);
  // A toolkit window keeps its toolkit rect (from the bottom left) when the
  // main window grows.
  Rect r{40, 30, 100, 80};
  Area* content = a_create(&Area_class, a_root_area(), &r);
  Window* w = win_create(&Window_class, content, WF_CAPTION | WF_ORDINARY);
  ASSERT_NE(w, nullptr);
  a_show(w);
  Rect before = w->rect;
  sized = 0;
  // Only the size changes, as SWP_NOMOVE makes the call ignore the 0, 0 position. The window was
  // created 450 high, so 520 adds 70, and the client area grows by the same amount because the
  // frame does not change.
  SetWindowPos(main_, nullptr, 0, 0, 700, 520, SWP_NOMOVE | SWP_NOZORDER);
  harness_pump();
  EXPECT_EQ(sized, 1);
  EXPECT_EQ(old_seen.h, root.h);
  EXPECT_EQ(new_seen.h, root.h + 70);
  EXPECT_EQ(main_root_rect().h, root.h + 70);
  EXPECT_EQ(a_root_area()->rect.h, root.h + 70);
  EXPECT_EQ(w->rect.x, before.x);
  EXPECT_EQ(w->rect.y, before.y);
  RECT wr = harness_window_rect(w->hwnd);
  RECT mc = main_client_screen_rect();
  // Toolkit y counts up from the client area's bottom and screen y counts down, so the gap between
  // the two bottom edges is the window's y.
  EXPECT_EQ(mc.bottom - wr.bottom, before.y);
  o_free(w);
}

TEST_F(MainWindow, DescriptorCallbacksAndSettings) {
  // The close message ends in on_close, which merely counts; the window survives, and the rest of
  // the test goes on sending to it.
  SendMessageA(main_, WM_CLOSE, 0, 0);
  EXPECT_EQ(closed, 1);
  MINMAXINFO mmi{};
  SendMessageA(main_, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  EXPECT_EQ(mmi.ptMinTrackSize.x, 300);
  EXPECT_EQ(mmi.ptMinTrackSize.y, 200);
  // Ending the session: refused, nothing written; allowed, settings written.
  EXPECT_EQ(SendMessageA(main_, WM_QUERYENDSESSION, 0, 0), 0);
  char text[64];
  GetPrivateProfileStringA("Window", "Position", "", text, sizeof text, "mwtest.ini");
  EXPECT_STREQ(text, "");
  allow_end = 1;
  EXPECT_EQ(SendMessageA(main_, WM_QUERYENDSESSION, 0, 0), 1);
  RECT wr;
  GetWindowRect(main_, &wr);
  GetPrivateProfileStringA("Window", "Position", "", text, sizeof text, "mwtest.ini");
  // The entry holds the window's edges, not its size: a window at 10, 10 that is 600 by 450 is
  // stored as "10,10,610,460".
  std::string want = std::to_string(wr.left) + "," + std::to_string(wr.top) + "," +
                     std::to_string(wr.right) + "," + std::to_string(wr.bottom);
  EXPECT_EQ(text, want);
  GetPrivateProfileStringA("Window", "Maximized", "", text, sizeof text, "mwtest.ini");
  EXPECT_STREQ(text, "0");
}

TEST_F(MainWindow, PaintRegionLeavesOutWhatCoversTheClientArea) {
  RECT mc = main_client_screen_rect();
  // The region is in screen coordinates, hence the offsets from the client area's screen rect, and
  // the caller must delete it.
  HRGN all = paint_region(main_, 0);
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(PtInRegion(all, mc.left + 50, mc.top + 50));
  EXPECT_FALSE(PtInRegion(all, mc.left - 1, mc.top + 50));
  DeleteObject(all);
  // A child window of the main window and a top-level window in front.
  Rect r{40, 200, 100, 80};
  Area* content = a_create(&Area_class, a_root_area(), &r);
  Window* w = win_create(&Window_class, content, WF_CAPTION);
  ASSERT_NE(w, nullptr);
  a_show(w);
  HWND popup = CreateWindowExA(0, WINDOW_CLASS_MAIN, "", WS_POPUP | WS_VISIBLE, mc.left + 300,
                               mc.top + 100, 60, 60, nullptr, nullptr, nullptr, nullptr);
  harness_pump();
  HRGN rgn = paint_region(main_, 0);
  ASSERT_NE(rgn, nullptr);
  RECT cw = harness_window_rect(w->hwnd);
  EXPECT_FALSE(PtInRegion(rgn, cw.left + 5, cw.top + 5));
  // The popup starts 300 right and 100 down from the client corner and is 60 wide and high, so
  // this point is 10 pixels inside it. The next one lies left of and below the popup, and right of
  // the child window, so it must still show.
  EXPECT_FALSE(PtInRegion(rgn, mc.left + 310, mc.top + 110));
  EXPECT_TRUE(PtInRegion(rgn, mc.left + 250, mc.top + 300));
  DeleteObject(rgn);
  // The popup has no owner, so destroying the main window would not take it along; it has to go
  // before teardown unregisters its class.
  DestroyWindow(popup);
  o_free(w);
}

}  // namespace
