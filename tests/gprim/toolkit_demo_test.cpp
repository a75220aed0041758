// A toolkit demo: a settings dialog opened over the main window while a
// toolkit area there holds the focus, driven by injected input like a user
// would: it is owned by and centred over the main window, keeps the main
// window disabled while it runs, hands back what was typed and chosen, and
// gives the focus back to the holder afterwards.
#include <gtest/gtest.h>

#include <string>

#include "gprim/dialog/dialog.h"
#include "gprim/dialog/picture_window.h"
#include "gprim/dialog/spin.h"
#include "gprim/draw/bitmap.h"
#include "gprim/focus/focus.h"
#include "platform/ctl_types.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "tests/gprim/toolkit_window_env.h"

namespace {

class ToolkitDemo : public ToolkitWindowTest {
 protected:
  void SetUp() override {
    ToolkitWindowTest::SetUp();
    ASSERT_TRUE(spin_register_class(nullptr));
    ASSERT_TRUE(picture_register_class(nullptr));
    harness_set_stall_limit(5000);
  }
  void TearDown() override {
    UnregisterClassA(PICTURE_CLASS, nullptr);
    UnregisterClassA(SPIN_CLASS, nullptr);
    ToolkitWindowTest::TearDown();
  }
};

POINT centre(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
HWND item(Dlog* d, Ctrl* c) { return GetDlgItem(d->hwnd, c->id); }
int swatch_pressed = 0;
int note_swatch(Ctrl*, int) {
  ++swatch_pressed;
  return 0;
}

TEST_F(ToolkitDemo, ASettingsDialogOverTheMainWindow) {
  Rect hr{20, 20, 200, 100};
  Area* holder = a_create(&Focus_class, a_root_area(), &hr);
  a_show(holder);
  focus_set(holder);
  ASSERT_EQ(focus_get(), holder);

  int steps = 3;
  Bitmap* swatch = b_create(BM_16, 16, 16);
  ASSERT_NE(swatch, nullptr);
  Dlog* d = dlog_create("Settings", 1, nullptr);
  CText* name = ctext_add(d, 1, "&Name", 12, "circuit", nullptr);
  CCheck* grid = ccheck_add(d, 2, "Show &grid", 0, nullptr, 0);
  CSpin* count =
      cspin_add(d, 3, "Steps", 4, steps, 0, 1, 9, 1, 0, nullptr, nullptr, nullptr, &steps);
  CPic* colour = cpic_add(d, 4, swatch, note_swatch, 1);
  dlg_column(name, 4, 1);
  dlg_ok_cancel(d, cbutton_end_with_value);
  ctrl_focus(name);

  bool owned = false, main_disabled = false;
  long dx = 99, dy = 99;
  harness_script_wait(2);
  harness_script_push([&] {
    ASSERT_NE(d->hwnd, nullptr);
    owned = GetWindow(d->hwnd, GW_OWNER) == main_ || GetParent(d->hwnd) == main_;
    main_disabled = !IsWindowEnabled(main_);
    POINT dc = centre(d->hwnd), mc = centre(main_);
    dx = dc.x - mc.x;
    dy = dc.y - mc.y;
    harness_type("demo");  // the name field has the focus, its text selected
  });
  harness_script_push([&] {
    POINT p = centre(item(d, grid));
    harness_click(p.x, p.y);
  });
  harness_script_push([&] {
    SetFocus(item(d, count));
    harness_key(VK_UP);
    harness_key(VK_UP);
  });
  harness_script_push([&] {
    POINT p = centre(item(d, colour));
    harness_click(p.x, p.y);
  });
  harness_script_push([&] {
    SetFocus(item(d, name));
    harness_key(VK_RETURN);
  });
  EXPECT_EQ(dlog_run(d), DLG_OK);
  EXPECT_TRUE(owned);
  EXPECT_TRUE(main_disabled);
  EXPECT_LE(std::abs(dx), 1);
  EXPECT_LE(std::abs(dy), 1);
  EXPECT_TRUE(IsWindowEnabled(main_));
  EXPECT_STREQ(ctext_get(name), "demo");
  EXPECT_EQ(grid->state, 1);
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(swatch_pressed, 1);
  // The holder has the focus again, and the main window the platform's.
  EXPECT_EQ(focus_get(), holder);
  EXPECT_EQ(GetFocus(), main_);
  o_free(d);
  b_free(swatch);
  o_free(holder);
}

}  // namespace
