// A main window with its root area and the toolkit-window classes on the
// headless display, for the tests of panes, lists, dialogs and spin fields.
#pragma once
#include <gtest/gtest.h>

#include "gprim/area/area.h"
#include "gprim/core/toolkit_services.h"
#include "gprim/draw/font.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/startup_state.h"
#include "gprim/window/main_window.h"
#include "gprim/window/window.h"
#include "platform/display.h"
#include "platform/harness/harness.h"
#include "platform/user_class.h"
#include "platform/user_window.h"

// Brings up a headless 800 by 600 display with a main window and its root area before each test,
// and takes it down afterwards. The order matters: the display is open before classes and windows
// are made, and on the way down the windows go before their classes and the display goes last.
// Derived tests build on a_root_area() or call window().
class ToolkitWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tk_install_services();
    display_force_kind(DISPLAY_KIND_HEADLESS);
    ASSERT_TRUE(display_open(800, 600)) << display_error();
    reg("TkTestMain", GPrimWndProc, 0);
    reg(WINDOW_CLASS_MAIN, WindowWndProc, sizeof(void*));
    reg(WINDOW_CLASS_CAP, CapWndProc, sizeof(void*));
    desc_.short_name = "tktest";
    main_ =
        CreateWindowExA(0, "TkTestMain", "Main", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                        0, 0, 700, 500, nullptr, nullptr, nullptr, &desc_);
    ASSERT_NE(main_, nullptr);
    a_show(a_root_area());
    harness_pump();
    font_ = f_parse("Helv,8,B");
    ASSERT_NE(font_, nullptr);
    // Dialog code finds its font through this global, which TearDown clears because f_free_all has
    // released the font.
    g_dialog_font = font_;
  }
  void TearDown() override {
    harness_reset();
    // Windows are destroyed first, since a class cannot be unregistered while one of its windows
    // exists.
    main_window_destroy();
    harness_pump();
    f_free_all();
    g_dialog_font = nullptr;
    for (const char* c : {"TkTestMain", WINDOW_CLASS_MAIN, WINDOW_CLASS_CAP})
      UnregisterClassA(c, nullptr);
    display_close();
    display_force_kind(DISPLAY_KIND_AUTO);
  }
  void reg(const char* name, WNDPROC proc, int extra) {
    WNDCLASSA wc{};
    // Without this style the platform sends no double click messages to windows of the class.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
  }
  // A toolkit window around a new content area of the root.
  Window* window(int x, int y, int w, int h) {
    Rect r{x, y, w, h};
    Area* content = a_create(&Area_class, a_root_area(), &r);
    Window* win = win_create(&Window_class, content, WF_CAPTION | WF_THICK);
    // A null from win_create is handed on, so callers must check the result.
    if (win) a_show(win);
    harness_pump();
    return win;
  }
  AppDesc desc_{};
  HWND main_ = nullptr;
  Font* font_ = nullptr;
};
