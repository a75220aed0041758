// A main window on the headless display with the program's messages, the
// virtual clock and the top line made in its root, for the tests of the
// top line, the power switch and the circuit commands.
#pragma once
#include <string>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/program/sim_control.h"
#include "app/topline/power_switch.h"
#include "app/topline/program_sim_host.h"
#include "app/topline/progress.h"
#include "app/topline/top_line.h"
#include "engine/analysis/run.h"
#include "gprim/area/event.h"
#include "gprim/core/messages.h"
#include "gprim/draw/bitmap.h"
#include "gprim/scroll/margin.h"
#include "platform/harness/harness_clock.h"
#include "tests/gprim/toolkit_window_env.h"

// The pixels an area paints, row by row (empty when it cannot be painted).
inline std::vector<int> painted(Area* area) {
  Bitmap* b = b_create(BM_16, area->rect.w, area->rect.h);
  std::vector<int> out;
  if (!b) return out;
  Rect all{0, 0, area->rect.w, area->rect.h};
  if (a_to_bitmap(area, b, &all))
    for (int y = 0; y < b->height; ++y)
      for (int x = 0; x < b->width; ++x) out.push_back(b_get_pixel(b, x, y));
  b_free(b);
  return out;
}

inline MsgTable g_test_program_msgs = nullptr;

inline const char* test_program_message(int n) { return m_text(g_test_program_msgs, n); }

class TopLineTest : public ToolkitWindowTest {
 protected:
  void SetUp() override {
    ToolkitWindowTest::SetUp();
    if (!g_test_program_msgs) g_test_program_msgs = m_load_file(VYR_BINARY_DIR "/data/wvyr.msg");
    ASSERT_NE(g_test_program_msgs, nullptr);
    app_services.program_message = test_program_message;
    harness_clock_install();
    install_program_sim_host();
    SimState = SIMSTATE_IDLE;
    top = create_top_line(&TopLine_class, a_root_area(), font_);
    ASSERT_NE(top, nullptr);
    harness_pump();
  }
  void TearDown() override {
    sim_control_hooks = {};
    set_sim_host(nullptr);
    harness_clock_uninstall();
    ToolkitWindowTest::TearDown();
    app_services.program_message = nullptr;
  }
  // A left press on the power switch, as the dispatcher hands it over.
  static void press_switch() {
    Icon* s = get_power_switch();
    ASSERT_NE(s, nullptr);
    Event ev{};
    ev.target = s;
    ev.type = E_LEFT_DOWN;
    a_class(s)->event(s, &ev);
  }
  static std::string msg(int n) {
    const char* t = test_program_message(n);
    return t ? t : "";
  }
  TopLine* top = nullptr;
};
