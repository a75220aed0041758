// The display module on the headless backend: which backend is chosen,
// opening and sizing the screen, present counting, resizing, and the poll
// the window manager calls.
#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>
#include <string>
#include "platform/display.h"
#include "platform/screen.h"
#include "platform/user_cursor.h"
#include "platform/user_class.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {

// Sets or clears an environment variable for the scope of a test.
class EnvVar {
 public:
  // A nullopt value removes the variable, while an empty string sets it to empty; the choice table
  // uses both. The old value is copied into a string before setenv runs, because the pointer from
  // getenv may not survive the change.
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // Puts the earlier value back, or removes the variable again if it was not set before.
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

class DisplayTest : public ::testing::Test {
 protected:
  // The open display and the forced kind are global state that outlasts a test. This also runs
  // after a failed ASSERT, so the next test starts closed and with automatic choice.
  void TearDown() override {
    display_close();
    display_force_kind(DISPLAY_KIND_AUTO);
  }
};

struct ChoiceCase {
  DisplayKind forced;
  std::optional<std::string> vyr_display, x_display;
  // The two columns differ only where DISPLAY alone suggests X11: ":7" gives X11 if it is built in
  // and headless if not. An explicit request for X11 stays X11 in either build, so that opening it
  // can report the failure.
  DisplayKind expected_if_built, expected_if_not_built;
};

// A forced kind wins over VYR_DISPLAY, which wins over DISPLAY: forced headless with "x11" and
// ":7" is still headless. Nothing is opened here, only the choice is read.
TEST_F(DisplayTest, ChoosesTheBackendFromCallEnvironmentAndBuild) {
  const ChoiceCase cases[] = {
      {DISPLAY_KIND_AUTO, std::nullopt, std::nullopt, DISPLAY_KIND_HEADLESS, DISPLAY_KIND_HEADLESS},
      {DISPLAY_KIND_AUTO, std::nullopt, "", DISPLAY_KIND_HEADLESS, DISPLAY_KIND_HEADLESS},
      {DISPLAY_KIND_AUTO, std::nullopt, ":7", DISPLAY_KIND_X11, DISPLAY_KIND_HEADLESS},
      {DISPLAY_KIND_AUTO, "headless", ":7", DISPLAY_KIND_HEADLESS, DISPLAY_KIND_HEADLESS},
      {DISPLAY_KIND_AUTO, "x11", std::nullopt, DISPLAY_KIND_X11, DISPLAY_KIND_X11},
      {DISPLAY_KIND_AUTO, "something", std::nullopt, DISPLAY_KIND_HEADLESS, DISPLAY_KIND_HEADLESS},
      {DISPLAY_KIND_HEADLESS, "x11", ":7", DISPLAY_KIND_HEADLESS, DISPLAY_KIND_HEADLESS},
      {DISPLAY_KIND_X11, "headless", std::nullopt, DISPLAY_KIND_X11, DISPLAY_KIND_X11},
  };
  for (const ChoiceCase& c : cases) {
    // Both variables are set or cleared in every pass, so the environment the tests run in cannot
    // affect a row.
    EnvVar v("VYR_DISPLAY", c.vyr_display);
    EnvVar d("DISPLAY", c.x_display);
    display_force_kind(c.forced);
    DisplayKind want = display_x11_built() ? c.expected_if_built : c.expected_if_not_built;
    EXPECT_EQ(display_chosen_kind(), want)
        << "forced " << c.forced << ", VYR_DISPLAY " << c.vyr_display.value_or("(unset)")
        << ", DISPLAY " << c.x_display.value_or("(unset)");
  }
}

TEST_F(DisplayTest, HeadlessOpensWithItsFixedDefaultSize) {
  display_force_kind(DISPLAY_KIND_HEADLESS);
  ASSERT_TRUE(display_open()) << display_error();
  EXPECT_TRUE(display_is_open());
  EXPECT_EQ(display_kind(), DISPLAY_KIND_HEADLESS);
  EXPECT_STREQ(display_backend_name(), "headless");
  EXPECT_EQ(screen_width(), 1024);
  EXPECT_EQ(screen_height(), 768);
  SIZE real = display_real_screen_size();
  EXPECT_EQ(real.cx, 1024);
  EXPECT_EQ(real.cy, 768);
  EXPECT_FALSE(display_uses_shared_memory());
}

TEST_F(DisplayTest, HeadlessOpensWithTheSizeAskedForAndKeepsItWhenPlaced) {
  display_force_kind(DISPLAY_KIND_HEADLESS);
  ASSERT_TRUE(display_open(640, 480)) << display_error();
  EXPECT_EQ(screen_width(), 640);
  EXPECT_EQ(screen_height(), 480);
  // The window manager placing the main window does not resize a headless screen.
  display_place_main_window(10, 10, 800, 600);
  EXPECT_EQ(screen_width(), 640);
  EXPECT_EQ(screen_height(), 480);
}

TEST_F(DisplayTest, PresentingCountsOnlyWhatWasDamaged) {
  display_force_kind(DISPLAY_KIND_HEADLESS);
  ASSERT_TRUE(display_open(320, 200));
  display_present();  // opening damaged the whole screen
  DisplayStats s = display_stats();
  EXPECT_EQ(s.presents, 1u);
  EXPECT_EQ(s.pixels, 320ull * 200);
  EXPECT_FALSE(screen_has_damage());

  display_present();  // nothing new: not counted
  EXPECT_EQ(display_stats().presents, 1u);

  display_reset_stats();
  // Right and bottom edges are exclusive: 10 by 10 and 20 by 5 give 100 pixels each, and as they
  // lie apart they stay two rectangles.
  screen_damage(RECT{0, 0, 10, 10});
  screen_damage(RECT{100, 100, 120, 105});
  display_present();
  s = display_stats();
  EXPECT_EQ(s.presents, 1u);
  EXPECT_EQ(s.rects, 2u);
  EXPECT_EQ(s.pixels, 100ull + 100);

  // The poll the window manager calls presents too.
  screen_damage(RECT{5, 5, 6, 6});
  display_poll(0);
  EXPECT_EQ(display_stats().presents, 2u);
  EXPECT_FALSE(screen_has_damage());

  display_present_all();
  // The counters add up since the reset: 200 from the two rectangles, 1 from the poll and 64000
  // for the whole screen, which is presented although nothing was damaged.
  EXPECT_EQ(display_stats().pixels, 200ull + 1 + 320 * 200);
}

TEST_F(DisplayTest, TheWindowManagersPollPresents) {
  display_force_kind(DISPLAY_KIND_HEADLESS);
  ASSERT_TRUE(display_open(320, 200));
  display_reset_stats();
  screen_damage(RECT{0, 0, 4, 4});
  MSG msg;
  // Peeking is enough to run the poll; whether a message was found does not matter. Only presents
  // is checked, as the damage from opening may still be pending and would add to the pixels.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(display_stats().presents, 1u);
  display_close();
  // Closed: the poll is no longer registered.
  screen_damage(RECT{0, 0, 4, 4});
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  // Damage still pending shows that the peek presented nothing.
  EXPECT_TRUE(screen_has_damage());
}

TEST_F(DisplayTest, ShowsCursorChanges) {
  display_force_kind(DISPLAY_KIND_HEADLESS);
  ASSERT_TRUE(display_open(320, 200));
  // This first poll takes in whatever cursor is already set, so that the count read next is a
  // steady base.
  display_poll(0);
  unsigned before = display_stats().cursor_changes;
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  display_poll(0);
  EXPECT_EQ(display_stats().cursor_changes, before + 1);
  display_poll(0);  // unchanged cursor: nothing to show
  EXPECT_EQ(display_stats().cursor_changes, before + 1);
  // TearDown does not reset the cursor, so the arrow is put back here.
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(DisplayTest, ResizeResizesTheScreenAndAScreenFillingWindowFollows) {
  display_force_kind(DISPLAY_KIND_HEADLESS);
  ASSERT_TRUE(display_open(320, 200));
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "DisplayTestMain";
  RegisterClassA(&wc);
  HWND main = CreateWindowExA(0, "DisplayTestMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  // Must come before the resize, which the window then follows. It is the client area that ends up
  // at 800 by 600, although the style asks for a caption and a border.
  user_set_fill_screen(main, true);
  EXPECT_TRUE(display_resize(800, 600));
  EXPECT_EQ(screen_width(), 800);
  EXPECT_EQ(screen_height(), 600);
  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  // A zero width is refused and the screen keeps its size.
  EXPECT_FALSE(display_resize(0, 600));
  EXPECT_EQ(screen_width(), 800);
  // The window goes first, since a class cannot be unregistered while a window of it exists.
  DestroyWindow(main);
  UnregisterClassA("DisplayTestMain", nullptr);
}

TEST_F(DisplayTest, AnX11DisplayThatCannotOpenFailsWithAReasonAndLeavesTheScreen) {
  // With DISPLAY unset, opening X11 fails even on a machine that runs an X server.
  EnvVar d("DISPLAY", std::nullopt);
  display_force_kind(DISPLAY_KIND_HEADLESS);
  ASSERT_TRUE(display_open(320, 200));
  display_force_kind(DISPLAY_KIND_X11);
  EXPECT_FALSE(display_open(640, 480));
  // The failed open also ends the headless display opened before it, yet the screen stays 320 by
  // 200 and does not take the 640 by 480 asked for.
  EXPECT_FALSE(display_is_open());
  EXPECT_NE(std::string(display_error()), "");
  if (display_x11_built())
    EXPECT_NE(std::string(display_error()).find("X display"), std::string::npos) << display_error();
  else EXPECT_NE(std::string(display_error()).find("not part of this build"), std::string::npos);
  EXPECT_EQ(screen_width(), 320);
  EXPECT_EQ(screen_height(), 200);
}

}  // namespace
