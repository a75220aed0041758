// Shared set-up of the face tests: a headless display with a main window
// and the toolkit's window classes, the build's data folder as the search
// path, and the instrument files loaded once per test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gprim/area/area.h"
#include "gprim/area/event.h"
#include "gprim/core/toolkit_services.h"
#include "gprim/dialog/spin.h"
#include "gprim/startup/startup.h"
#include "gprim/window/main_window.h"
#include "gprim/window/window.h"
#include "instruments/instrument_faces.h"
#include "platform/display.h"
#include "platform/harness/harness.h"
#include "platform/user_class.h"
#include "platform/user_window.h"

inline std::string built_data_dir() { return std::string(VYR_BINARY_DIR) + "/data"; }

class FaceDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VYR_DATA", built_data_dir().c_str(), 1);
    tk_install_services();
    display_force_kind(DISPLAY_KIND_HEADLESS);
    ASSERT_TRUE(display_open(900, 700)) << display_error();
    reg("FaceTestMain", GPrimWndProc, 0);
    reg(WINDOW_CLASS_MAIN, WindowWndProc, sizeof(void*));
    reg(WINDOW_CLASS_CAP, CapWndProc, sizeof(void*));
    spin_register_class(nullptr);
    desc_.short_name = "facetest";
    main_ = CreateWindowExA(0, "FaceTestMain", "Main",
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 880, 680,
                            nullptr, nullptr, nullptr, &desc_);
    ASSERT_NE(main_, nullptr);
    a_show(a_root_area());
    harness_pump();
  }
  void TearDown() override {
    free_instrument_faces();
    harness_reset();
    main_window_destroy();
    harness_pump();
    for (const char* c : {"FaceTestMain", WINDOW_CLASS_MAIN, WINDOW_CLASS_CAP})
      UnregisterClassA(c, nullptr);
    display_close();
    display_force_kind(DISPLAY_KIND_AUTO);
  }
  void reg(const char* name, WNDPROC proc, int extra) {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
  }
  HWND main_ = nullptr;
  AppDesc desc_{};
};
