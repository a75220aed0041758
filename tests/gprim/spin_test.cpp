// Spin fields: fixed-point texts and values, stepping, the held arrow's
// repeat on the virtual clock, and the edit field's checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gprim/core/memory.h"
#include "gprim/dialog/spin.h"
#include "gprim/dialog/spin_edit.h"
#include "platform/global_memory.h"
#include "platform/user_clipboard.h"
#include "platform/user_metrics.h"
#include "platform/ctl_types.h"
#include "platform/profile.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "tests/gprim/toolkit_window_env.h"

namespace {

// The plain tests call the conversion and stepping functions directly, without a window. The
// fixture tests send messages and injected input to a live control and pump the queue before
// reading its value or text back. The last two create their fields with cspin_create inside a
// toolkit window, one showing words for its values and one taking pastes.
std::string text_of(int value, int decimals, char separator) {
  char out[32];
  spin_value_text(out, sizeof out, value, decimals, separator);
  return out;
}

// A value counts units of the last decimal place, so 5 with two decimals is 0.05. Trailing zeros
// go, and the separator with them when nothing follows: 150 gives 1.5 and 100 gives 1. The lowest
// int is included because its magnitude has no positive int.
TEST(SpinText, ValuesShowAsFixedPoint) {
  struct Case {
    int value, decimals;
    const char* dot;
    const char* comma;
  } cases[] = {
      {5, 2, "0.05", "0,05"}, {150, 2, "1.5", "1,5"},
      {100, 2, "1", "1"},     {-5, 2, "-0.05", "-0,05"},
      {0, 3, "0", "0"},       {12345, 4, "1.2345", "1,2345"},
      {42, 0, "42", "42"},    {-2147483647 - 1, 2, "-21474836.48", "-21474836,48"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(c.value, c.decimals, '.'), c.dot) << c.value;
    EXPECT_EQ(text_of(c.value, c.decimals, ','), c.comma) << c.value;
  }
}

// An empty text is valid and yields the fourth argument, here -7. Surplus decimals are accepted,
// so 1.234 with two decimals gives 123, but with no decimals a separator makes the text invalid. A
// lone minus sign and a number too large for an int are refused.
TEST(SpinText, TextsReadAsValues) {
  struct Case {
    const char* text;
    int decimals;
    char separator;
    int valid, value;
  } cases[] = {
      {"1.234", 2, '.', 1, 123}, {"1.5", 2, '.', 1, 150},
      {"1,5", 2, ',', 1, 150},   {"-0.05", 2, '.', 1, -5},
      {"1.5", 0, '.', 0, 0},     {"", 2, '.', 1, -7},
      {"12a", 0, '.', 0, 0},     {" 42 ", 0, '.', 1, 42},
      {"1,5", 2, '.', 0, 0},     {"99999999999999999", 0, '.', 0, 0},
      {"-", 0, '.', 0, 0},
  };
  for (const Case& c : cases) {
    int v = 0;
    EXPECT_EQ(spin_text_value(c.text, c.decimals, c.separator, -7, &v), c.valid) << c.text;
    // Only accepted texts have their value compared; the 0 in the refused rows is a filler.
    if (c.valid) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(SpinText, StepsStopOrWrapAtTheEnds) {
  EXPECT_EQ(spin_step_value(98, 1, 5, 0, 100, 0), 100);  // clamped
  EXPECT_EQ(spin_step_value(100, 1, 5, 0, 100, 0), 100);
  EXPECT_EQ(spin_step_value(100, 1, 5, 0, 100, 1), 0);  // wraps
  EXPECT_EQ(spin_step_value(0, 0, 5, 0, 100, 1), 100);
  // Wrapping happens only from the end itself. From 3 a step down of 5 would reach -2, so the
  // value stops at 0 even with wrapping on.
  EXPECT_EQ(spin_step_value(3, 0, 5, 0, 100, 1), 0);
}

class SpinWindow : public ToolkitWindowTest {
 protected:
  void SetUp() override {
    ToolkitWindowTest::SetUp();
    ASSERT_TRUE(spin_register_class(nullptr));
    // Time for the arrow's repeat then passes under the harness's control, so the tests can count
    // exact steps.
    harness_clock_install();
    spin_ = CreateWindowExA(0, SPIN_CLASS, "",
                            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | SPS_WRAP, 50, 50, 80,
                            24, main_, (HMENU)200, nullptr, nullptr);
    ASSERT_NE(spin_, nullptr);
    // The low word is the minimum and the high word the maximum. The range goes first because a
    // value outside it is refused.
    EXPECT_EQ(SendMessageA(spin_, SPM_SETRANGE, 0, MAKELPARAM(0, 100)), 1);
    EXPECT_EQ(SendMessageA(spin_, SPM_SETVALUE, 50, 0), 1);
    harness_pump();
  }
  void TearDown() override {
    // The window goes before its class, since a class with live windows cannot be unregistered.
    DestroyWindow(spin_);
    UnregisterClassA(SPIN_CLASS, nullptr);
    ToolkitWindowTest::TearDown();
  }
  // The value comes back in the low word; the cast to short restores the sign of a negative one.
  int value() { return (short)LOWORD(SendMessageA(spin_, SPM_GETVALUE, 0, 0)); }
  std::string text() {
    char t[64];
    GetWindowTextA(spin_, t, sizeof t);
    return t;
  }
  // A screen point four pixels in from the top right corner, which lies on the up arrow.
  POINT up_arrow() {
    RECT r{};
    GetWindowRect(spin_, &r);
    return POINT{r.right - 4, r.top + 4};
  }
  HWND spin_ = nullptr;
};

TEST_F(SpinWindow, AHeldArrowRepeatsAfterTheDelay) {
  POINT p = up_arrow();
  harness_mouse_down(p.x, p.y);
  harness_pump();
  EXPECT_EQ(value(), 51);  // one step at the press
  harness_run_for(SPIN_DELAY_MS - 10);
  EXPECT_EQ(value(), 51);
  // This brings the time held to 500 ms: steps at 400, 450 and 500 take 51 to 54.
  harness_run_for(10 + 2 * SPIN_REPEAT_MS);
  EXPECT_EQ(value(), 54);  // at 400 ms, then every 50 ms
  harness_mouse_move(p.x - 200, p.y + 100);  // off the arrow: paused
  harness_run_for(4 * SPIN_REPEAT_MS);
  EXPECT_EQ(value(), 54);
  harness_mouse_move(p.x, p.y);  // back: resumed
  harness_run_for(2 * SPIN_REPEAT_MS);
  EXPECT_EQ(value(), 56);
  // The release ends the repeat, so four more periods leave the value at 56.
  harness_mouse_up(p.x, p.y);
  harness_run_for(4 * SPIN_REPEAT_MS);
  EXPECT_EQ(value(), 56);
}

// With SPS_WRAP set, Up at the maximum of 100 gives 0 and Down at 0 goes back to 100.
TEST_F(SpinWindow, KeysStepAndWrap) {
  SendMessageA(spin_, SPM_SETVALUE, 100, 0);
  SetFocus(spin_);
  harness_key(VK_UP);
  harness_pump();
  EXPECT_EQ(value(), 0);
  harness_key(VK_DOWN);
  harness_pump();
  EXPECT_EQ(value(), 100);
}

// A refused message returns 0 and changes nothing, which is why the step still reads 1 at the end.
TEST_F(SpinWindow, SettingsOutOfRangeAreRefused) {
  EXPECT_EQ(SendMessageA(spin_, SPM_SETRANGE, 0, MAKELPARAM(10, 5)), 0);
  EXPECT_EQ(SendMessageA(spin_, SPM_SETVALUE, 101, 0), 0);
  EXPECT_EQ(SendMessageA(spin_, SPM_SETVALUE, 100, 0), 1);  // the old range holds
  EXPECT_EQ(SendMessageA(spin_, SPM_SETDECIMALS, 5, 0), 0);
  EXPECT_EQ(SendMessageA(spin_, SPM_SETSTEP, (WPARAM)-1, 0), 0);
  EXPECT_EQ(SendMessageA(spin_, SPM_GETSTEP, 0, 0), 1);
}

TEST_F(SpinWindow, TypingIsCheckedAndAnEmptyFieldBecomesTheMinimum) {
  // Because all of it is selected, the first typed digit replaces the 50 from the set-up.
  SetFocus(spin_);  // the edit child takes it with the whole text selected
  harness_type("12");
  harness_pump();
  EXPECT_EQ(text(), "12");
  harness_type("a");  // no number: undone
  harness_pump();
  EXPECT_EQ(text(), "12");
  harness_type("0");  // out of range: undone as well
  harness_pump();
  EXPECT_EQ(text(), "12");
  EXPECT_EQ(value(), 12);
  // Backspace removes the 2 only if undoing the last key left the caret behind it.
  harness_type("\b");  // the caret went back to the end
  harness_pump();
  EXPECT_EQ(text(), "1");
  harness_type("\b");
  harness_pump();
  EXPECT_EQ(text(), "");
  // An empty field is allowed while typing; losing the focus is what fills in the minimum, 0.
  SetFocus(main_);
  harness_pump();
  EXPECT_EQ(text(), "0");
  EXPECT_EQ(value(), 0);
}

TEST_F(SpinWindow, TheUsersSeparatorIsShown) {
  WriteProfileStringA("Intl", "sDecimal", ",");
  SendMessageA(spin_, SPM_SETDECIMALS, 2, 0);
  SendMessageA(spin_, SPM_SETVALUE, 5, 0);
  EXPECT_EQ(text(), "0,05");
  WriteProfileStringA("Intl", "sDecimal", nullptr);
  // A null string deleted the profile entry. Setting the same value again rebuilds the text, now
  // with the default separator.
  SendMessageA(spin_, SPM_SETVALUE, 5, 0);
  EXPECT_EQ(text(), "0.05");
}

// The value is the position in this table, so 0 to 2 show as slow, medium and fast.
const char* const scale[] = {"slow", "medium", "fast"};
// Kept outside the test because the callback is a plain function and cannot capture a local.
std::vector<int> changes;
void on_change(Ctrl*, int kind) { changes.push_back(kind); }

TEST_F(SpinWindow, AWindowsFieldTakesItsTextsFromItsOwner) {
  Window* win = window(300, 200, 200, 100);
  ASSERT_NE(win, nullptr);
  int speed = 1;
  Rect r{10, 10, 90, 22};
  CSpin* s = cspin_create(win->content, &r, 7, 6, 0, 0, 0, 2, 1, 0, const_cast<char**>(scale),
                          nullptr, on_change, &speed, nullptr);
  ASSERT_NE(s, nullptr);
  HWND h = ctrl_hwnd(s);
  ASSERT_NE(h, nullptr);
  char text[64];
  GetWindowTextA(h, text, sizeof text);
  EXPECT_EQ(std::string(text).substr(0, 6), "medium");  // read-only: padded
  // Only the reports caused by the key below are to be counted.
  changes.clear();
  SetFocus(h);
  harness_key(VK_UP);
  harness_pump();
  GetWindowTextA(h, text, sizeof text);
  EXPECT_EQ(std::string(text).substr(0, 5), "fast ");
  // The field writes its value through the pointer given at creation, so the caller's variable
  // follows.
  EXPECT_EQ(speed, 2);
  EXPECT_EQ(changes, (std::vector<int>{0, 1}));  // changed, then the key came up
  EXPECT_EQ(cspin_valid(s), 1);
  // Tab goes on to the window's next spin field and wraps.
  Rect r2{10, 40, 90, 22};
  CSpin* other = cspin_create(win->content, &r2, 8, 6, 3, 0, 0, 9, 1, 0, nullptr, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  harness_key(VK_TAB);
  harness_pump();
  // The focus sits in the edit child, so the spin field is the parent of the focus window.
  EXPECT_EQ(GetParent(GetFocus()), ctrl_hwnd(other));
  harness_key(VK_TAB);
  harness_pump();
  EXPECT_EQ(GetParent(GetFocus()), h);
  o_free(win);
}

// The copy includes the closing zero that CF_TEXT needs. Once SetClipboardData has taken the
// handle the clipboard owns it, so it is not freed here.
void put_clipboard(const std::string& text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

TEST_F(SpinWindow, APasteGoesInOnlyWhenItLeavesAValidValue) {
  Window* win = window(300, 200, 200, 100);
  ASSERT_NE(win, nullptr);
  Rect r{10, 10, 90, 22};
  CSpin* s = cspin_create(win->content, &r, 7, 6, 5, 2, 0, 10000, 1, 0, nullptr, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(s, nullptr);
  SetFocus(ctrl_hwnd(s));  // all selected
  harness_pump();
  // The field keeps two decimals and a maximum of 10000 hundredths, so 12.5 is 1250 and fits while
  // 100.01 is 10001 and does not. 1.2345 just fills the six characters; 1.23456 is one too long.
  struct Case {
    std::string clip;
    int taken;
  } cases[] = {{"12.5", 1},    {"x", 0},      {std::string(500, '1'), 0},
               {"1.23456", 0}, {"1.2345", 1}, {"100.01", 0}};
  for (const Case& c : cases) {
    // With everything selected the paste replaces the whole text, so each case is judged on its
    // own and not joined to the one before.
    cspin_ed_select_all(s);
    put_clipboard(c.clip);
    int beeps = (int)user_beep_count();
    EXPECT_EQ(cspin_ed_enabled(s, SPIN_ED_PASTE), c.taken) << c.clip.substr(0, 10);
    EXPECT_EQ(cspin_ed_paste(s), c.taken);
    // A refused paste beeps once and an accepted one not at all.
    EXPECT_EQ((int)user_beep_count(), beeps + (c.taken ? 0 : 1));
  }
  // The last case was refused, so the text accepted before it is still there. The caller frees the
  // returned copy with mem_free.
  char* text = cspin_ed_text(s);
  EXPECT_STREQ(text, "1.2345");  // longer than the field's 6 characters: refused
  mem_free(text);
  o_free(win);
}

}  // namespace
