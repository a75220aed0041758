// A fixture with the toolkit's main window on the headless display (and the
// toolkit window classes registered), for tests of what runs on top of it.
#pragma once
#include <gtest/gtest.h>

#include "gprim/area/area.h"
#include "gprim/core/toolkit_services.h"
#include "gprim/startup/startup.h"
#include "gprim/window/main_window.h"
#include "gprim/window/window.h"
#include "platform/display.h"
#include "platform/harness/harness.h"
#include "platform/user_class.h"
#include "platform/user_window.h"

// Gives each test a running toolkit on an 800 by 600 headless display. Setup installs the services
// and opens the display, registers both window classes, then creates the main window with desc_ as
// its creation parameter and shows the root area. Teardown works backwards from the window to the
// display, then restores automatic choice of the display kind.
class ToolkitMainWindow : public ::testing::Test {
 protected:
  static constexpr const char* MAIN_CLASS = "ToolkitTestMain";
  void SetUp() override {
    tk_install_services();
    display_force_kind(DISPLAY_KIND_HEADLESS);
    ASSERT_TRUE(display_open(800, 600)) << display_error();
    reg(MAIN_CLASS, GPrimWndProc, 0);
    reg(WINDOW_CLASS_MAIN, WindowWndProc, sizeof(void*));
    desc_.short_name = "tktest";
    CreateWindowExA(0, MAIN_CLASS, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500,
                    nullptr, nullptr, nullptr, &desc_);
    ASSERT_NE(main_window(), nullptr);
    a_show(a_root_area());
  }
  void TearDown() override {
    harness_reset();
    main_window_destroy();
    for (const char* c : {MAIN_CLASS, WINDOW_CLASS_MAIN}) UnregisterClassA(c, nullptr);
    display_close();
    display_force_kind(DISPLAY_KIND_AUTO);
  }
  static void reg(const char* name, WNDPROC proc, int extra) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
  }
  // A shown plain area.
  static Area* area(Area* parent, int x, int y, int w, int h) {
    // The rect is in the parent's toolkit coordinates, where y counts up from the bottom edge. A
    // failed creation is passed on as null, so callers need to check.
    Rect r{x, y, w, h};
    Area* a = a_create(&Area_class, parent, &r);
    if (a) a_show(a);
    return a;
  }
  AppDesc desc_{};
};
