// The Edit commands on text controls: clip_* handed to a text field, a spin
// field and (through the toolkit service) a text pane; menu rows enabled by
// the control's state; a text field's scroll bar and its printed look.
#include <gtest/gtest.h>

#include <string>

#include "gprim/clip/clip.h"
#include "gprim/core/memory.h"
#include "gprim/dialog/ctext_edit.h"
#include "gprim/dialog/spin.h"
#include "gprim/dialog/spin_edit.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/port.h"
#include "gprim/menu/menu.h"
#include "platform/ctl_types.h"
#include "platform/user_clipboard.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "tests/gprim/toolkit_window_env.h"

namespace {

class ClipEdit : public ToolkitWindowTest {
 protected:
  void SetUp() override {
    clipboard_reset();
    ToolkitWindowTest::SetUp();
    ASSERT_TRUE(spin_register_class(nullptr));
    clip_init("cliptest");
    win_ = window(300, 200, 260, 140);
    ASSERT_NE(win_, nullptr);
  }
  void TearDown() override {
    tk_services.text_edit_command = nullptr;
    if (win_) o_free(win_);
    UnregisterClassA(SPIN_CLASS, nullptr);
    ToolkitWindowTest::TearDown();
    clipboard_reset();
  }
  static std::string clip_text() {
    char* t = clip_get_text();
    std::string s = t ? t : "<none>";
    mem_free(t);
    return s;
  }
  static std::string text_of(HWND h) {
    char t[256] = "";
    GetWindowTextA(h, t, sizeof t);
    return t;
  }
  // The enabled state clip_enable_item gives a row for each command.
  static std::string enabled(Area* control) {
    std::string out;
    for (int cmd = CLIP_CUT; cmd <= CLIP_SELECT_ALL; ++cmd) {
      MenuSpec row{MK_COMMAND, "row", 0, 0, nullptr, nullptr, {}, nullptr};
      row.flags |= MF_ROW_DISABLED;
      clip_enable_item(control, &row, cmd);
      out += (row.flags & MF_ROW_DISABLED) ? '-' : 'x';
    }
    return out;
  }
  Window* win_ = nullptr;
};

TEST_F(ClipEdit, TheCommandsReachATextField) {
  Rect r{10, 60, 200, 22};
  CText* t = ctext_create(win_->content, &r, 5, nullptr, "hello world", nullptr, font_, 0);
  ASSERT_NE(t, nullptr);
  HWND h = ctrl_hwnd(t);
  EXPECT_EQ(clip_is_text(t), 1);
  focus_set(t);
  SendMessageA(h, EM_SETSEL, 0, 0);
  EXPECT_EQ(enabled(t), "----x");  // nothing selected, nothing to paste
  clip_select_all(t);
  EXPECT_EQ(enabled(t), "xx-xx");
  clip_copy(t);
  EXPECT_EQ(clip_text(), "hello world");
  EXPECT_EQ(enabled(t), "xxxxx");
  SendMessageA(h, EM_SETSEL, 0, 6);
  clip_cut(t);
  EXPECT_EQ(text_of(h), "world");
  EXPECT_EQ(clip_text(), "hello ");
  SendMessageA(h, EM_SETSEL, 5, 5);
  clip_paste(t);
  EXPECT_EQ(text_of(h), "worldhello ");
  clip_select_all(t);
  clip_clear(t);
  EXPECT_EQ(text_of(h), "");
  // Read-only: nothing to cut, clear or paste into.
  SetWindowTextA(h, "fixed");
  SendMessageA(h, EM_SETREADONLY, 1, 0);
  clip_select_all(t);
  EXPECT_EQ(enabled(t), "-x--x");
}

TEST_F(ClipEdit, TheCommandsReachASpinField) {
  Rect r{10, 10, 90, 22};
  CSpin* s = cspin_create(win_->content, &r, 7, 6, 5, 2, 0, 10000, 1, 0, nullptr, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(clip_is_text(s), 1);
  focus_set(s);
  harness_pump();
  clip_select_all(s);
  clip_copy(s);
  EXPECT_EQ(clip_text(), "0.05");
  clip_clear(s);
  char* text = cspin_ed_text(s);
  EXPECT_STREQ(text, "");
  mem_free(text);
  EXPECT_EQ(enabled(s), "--x-x");  // empty: nothing to cut, copy or clear
  clip_put_text("1.5");
  clip_paste(s);
  text = cspin_ed_text(s);
  EXPECT_STREQ(text, "1.5");
  mem_free(text);
}

int pane_commands[0x20];
int fake_pane(Area* pane, int command) {
  if (!pane || pane->rect.w != 77) return -1;  // only the test's pane is a text pane
  ++pane_commands[command & 0x1F];
  return command >= 0x10 ? command == 0x10 + CLIP_COPY : 1;
}

TEST_F(ClipEdit, TextPanesGetTheCommandsThroughTheService) {
  Rect r{0, 0, 77, 20};
  Area* pane = a_create(&Area_class, a_root_area(), &r);
  Rect other_rect{0, 0, 10, 10};
  Area* other = a_create(&Area_class, a_root_area(), &other_rect);
  // Without the service nothing is a text pane.
  EXPECT_EQ(clip_is_text(pane), 0);
  clip_cut(pane);
  tk_services.text_edit_command = fake_pane;
  std::fill(std::begin(pane_commands), std::end(pane_commands), 0);
  EXPECT_EQ(clip_is_text(pane), 1);
  EXPECT_EQ(clip_is_text(other), 0);
  clip_cut(pane);
  clip_copy(pane);
  clip_paste(pane);
  clip_clear(pane);
  clip_select_all(pane);
  clip_copy(other);
  for (int cmd = CLIP_CUT; cmd <= CLIP_SELECT_ALL; ++cmd) EXPECT_EQ(pane_commands[cmd], 1);
  EXPECT_EQ(enabled(pane), "-x---");
  // Any other object: the row keeps the state its update gave it.
  EXPECT_EQ(enabled(other), "-----");
  o_free(pane);
  o_free(other);
}

TEST_F(ClipEdit, AFieldShowsItsScrollBarOnlyWhileTheLinesDoNotFit) {
  Rect r{10, 10, 200, 3 * font_->height + 4};
  CText* t = ctext_create(win_->content, &r, 5, nullptr, "one", nullptr, font_, 2);
  ASSERT_NE(t, nullptr);
  HWND h = ctrl_hwnd(t);
  auto bar_shown = [&] { return (GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL) != 0; };
  EXPECT_FALSE(bar_shown());
  SetWindowTextA(h, "1\r\n2\r\n3\r\n4\r\n5\r\n6");
  EXPECT_TRUE(bar_shown());
  SendMessageA(h, EM_LINESCROLL, 0, 3);
  SetWindowTextA(h, "1\r\n2");
  EXPECT_FALSE(bar_shown());
  EXPECT_EQ(SendMessageA(h, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(ClipEdit, APrintedFieldShowsItsOutlineAndItsLinesCentred) {
  int lh = font_->height;
  Rect r{10, 10, 120, 6 * lh + 4};
  CText* t = ctext_create(win_->content, &r, 5, nullptr, "ab\r\ncd", nullptr, font_, 2);
  ASSERT_NE(t, nullptr);
  a_flush_damage();  // drawing now, not damage for later
  Bitmap* bm = b_create(BM_16, r.w, r.h);
  GPort* p = gp_open_bitmap(bm, nullptr);
  gp_set_colours(p, 0, 15);
  gp_fill_all(p, PEN_BG);
  ASSERT_TRUE(g_draw(p, t));
  gp_close(p);
  b_sync_bits(bm);
  auto ink_in_rows = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 2; x < r.w - 2; ++x) n += b_get_pixel(bm, x, y) == 0;
    return n;
  };
  EXPECT_EQ(b_get_pixel(bm, 0, 0), 0);  // the outline
  EXPECT_EQ(b_get_pixel(bm, r.w - 1, r.h - 1), 0);
  // Two lines of six fit: the block stands in the middle two line heights
  // of the inside, the rows above and below it are blank.
  int top = 2 + (r.h - 4 + 2 * lh) / 2;
  EXPECT_GT(ink_in_rows(top - 2 * lh, top), 0);
  EXPECT_EQ(ink_in_rows(top, r.h - 2), 0);
  EXPECT_EQ(ink_in_rows(2, top - 2 * lh), 0);
  b_free(bm);
}

}  // namespace
