// Shared set-up of the component tests: the part terminal file built from
// its source with the partpics tool and read into the kind table, message
// texts for units and kind names, and a root area on a plain window.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "app/circuit/display_settings.h"
#include "app/circuit/part_pictures.h"
#include "gprim/area/area.h"
#include "gprim/draw/bitmap.h"
#include "gprim/area/cursor.h"
#include "gprim/area/event.h"
#include "platform/harness/harness_clock.h"
#include "gprim/draw/port.h"
#include "platform/harness/harness.h"
#include "platform/harness/png_dump.h"
#include "platform/screen.h"
#include "platform/user_class.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "tests/platform/silent_window.h"
#include "app/circuit/app_services.h"

// The built part terminal file (made once per test program).
inline std::string built_part_file() {
  static std::string path;
  if (path.empty()) {
    // One file per test program, so that programs running side by side do
    // not share it.
    static std::string out = "/tmp/vyr_parts_" + std::to_string(getpid()) + ".pa";
    std::atexit([] { std::remove(out.c_str()); });
    std::string cmd = std::string(VYR_BINARY_DIR) + "/tools/partpics " + VYR_SOURCE_DIR +
                      "/data/parts/wvyra.pa.txt " + out;
    if (std::system(cmd.c_str()) == 0) path = out;
  }
  return path;
}

// Texts of the program messages the component code looks up.
inline std::map<int, std::string>& test_messages() {
  static std::map<int, std::string> m = {{341, "O"},   {326, "F"},   {344, "V"},
                                         {338, "A"},   {329, "H"},   {278, "Hz"},
                                         {335, "Deg"}, {483, "V/V"}, {332, "W"},
                                         {346, "s"},   {828, "u"},   {604, "Unknown part type %s"}};
  return m;
}
inline const char* test_message(int n) {
  auto& m = test_messages();
  if (n >= 107 && n < 107 + 39) {
    static std::string names[39];
    names[n - 107] = "kind" + std::to_string(n - 107);
    return names[n - 107].c_str();
  }
  auto it = m.find(n);
  return it == m.end() ? nullptr : it->second.c_str();
}

// Loads the kind table once.
inline bool load_test_parts() {
  static int loaded = -1;
  if (loaded < 0) {
    app_services.program_message = test_message;
    std::string path = built_part_file();
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    loaded = f && read_part_terminals(f);
    if (f) std::fclose(f);
  }
  return loaded == 1;
}

// A root area on a plain window, and a "workspace" area that fills it.
class PartsTest : public ::testing::Test {
 protected:
  static constexpr int W = 200, H = 120;
  HWND hwnd = nullptr;
  Area* root = nullptr;
  Area* ws = nullptr;

  void SetUp() override {
    ASSERT_TRUE(load_test_parts());
    harness_reset();
    harness_clock_install(100000);
    screen_clear(0);
    hwnd = create_silent_popup("PartsTestRoot", W, H);
    ASSERT_NE(hwnd, nullptr);
    harness_pump();
    gb_set_screen_size(W, H);
    Rect r = {0, 0, W, H};
    root = a_create(&HostArea_class, nullptr, &r);
    ASSERT_NE(root, nullptr);
    static_cast<HostArea*>(root)->hwnd = hwnd;
    a_set_root_area(root);
    a_show(root);
    ws = a_create(&Area_class, root, &r);
    ASSERT_NE(ws, nullptr);
    ws->flags |= A_OPAQUE;
    a_show(ws);
    t_shape_reset();
    show_labels = show_models = show_values = 1;
    restriction_flags = 0;
    C_CompSelect = C_CompFault = C_Label = C_Value = C_InstSelect = -1;
  }

  void TearDown() override {
    a_drop_damage();
    if (a_root_area()) o_free(a_root_area());
    a_set_root_area(nullptr);
    queue_clear();
    if (hwnd) DestroyWindow(hwnd);
    harness_pump();
    harness_reset();
  }
};
