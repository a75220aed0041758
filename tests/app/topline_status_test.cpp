// The status display: the time and frequency texts, the 16-character cut,
// the throttle of times and frequencies, hiding and showing, saving and
// restoring for a pause, and the top line's parts in their places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/topline/status_format.h"
#include "messages/wvyr_msg.h"
#include "platform/user_wm.h"
#include "tests/app/topline_fixture.h"

namespace {

class StatusTest : public TopLineTest {};

TEST_F(StatusTest, TimeAndFrequencyTexts) {
  // The micro sign comes from the message table, so the expected text has the same bytes as the
  // display.
  const std::string micro = msg(MSG_MICRO);
  ASSERT_FALSE(micro.empty());
  struct TimeRow {
    double t;
    std::string text;
  };
  // The unit is the largest one that gives at least 1: 0.0005 becomes 500.00 micro and 0.02
  // becomes 20.00 ms. Nanoseconds are the smallest unit, so 2e-10 gives 0.20 ns and zero gives
  // 0.00 ns.
  for (const TimeRow& r : std::vector<TimeRow>{{0.0005, "500.00 " + micro + "s"},
                                               {2.5, "2.50 s"},
                                               {2e-10, "0.20 ns"},
                                               {0.02, "20.00 ms"},
                                               {1.0, "1.00 s"},
                                               {999e-9, "999.00 ns"},
                                               {0.0, "0.00 ns"}}) {
    char out[64];
    format_status_time(r.t, out, sizeof out);
    EXPECT_EQ(out, r.text) << r.t;
  }
  struct FrequencyRow {
    double f;
    const char* text;
  };
  // Frequencies are cut to a whole number and padded to three places, not rounded: 1500 gives 1
  // kHz and 999.9 gives 999 Hz. GHz is the largest unit; 2e12 would need four digits there and is
  // written out in plain Hz.
  for (const FrequencyRow& r : std::vector<FrequencyRow>{{1500, "  1 kHz"},
                                                         {50, " 50 Hz"},
                                                         {0.5, "500 mHz"},
                                                         {2.5e6, "  2 MHz"},
                                                         {999.9, "999 Hz"},
                                                         {7.2e9, "  7 GHz"},
                                                         {2e12, "2000000000000 Hz"}}) {
    char out[64];
    format_status_frequency(r.f, out, sizeof out);
    EXPECT_STREQ(out, r.text) << r.f;
  }
}

TEST_F(StatusTest, PartsOfTheTopLineStandInTheirPlaces) {
  const int w = a_root_area()->rect.w, h = a_root_area()->rect.h;
  EXPECT_EQ(get_top_line(), top);
  EXPECT_TRUE(is_top_line(top));
  Rect r;
  a_get_rect(top, a_root_area(), &r);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, h - TOP_LINE_HEIGHT);
  EXPECT_EQ(r.w, w);
  EXPECT_EQ(r.h, TOP_LINE_HEIGHT);
  EXPECT_EQ(get_power_switch()->rect.x, w - 50);
  EXPECT_EQ(get_power_switch()->rect.y, 23);
  Progress* p = get_progress();
  ASSERT_NE(p, nullptr);
  // The display is 140 wide and so ends at w - 58, which leaves 8 before the switch at w - 50.
  EXPECT_EQ(p->rect.x, w - 198);
  EXPECT_EQ(p->rect.y, 23);
  EXPECT_EQ(p->rect.w, 140);
  EXPECT_EQ(p->rect.h, get_power_switch()->rect.h);
  ASSERT_NE(get_bin_row(), nullptr);
  EXPECT_EQ(get_bin_row()->rect.w, w);
  EXPECT_EQ(get_bin_row()->rect.h, BIN_ROW_HEIGHT);
  EXPECT_FALSE(power_switch_running());
}

TEST_F(StatusTest, ThePartsFollowTheMainWindowsSize) {
  // Saved before the window changes, because top_line_resized needs both the old and the new
  // rectangle.
  Rect old = a_root_area()->rect;
  RECT wr;
  GetWindowRect(main_window(), &wr);
  SetWindowPos(main_window(), nullptr, 0, 0, wr.right - wr.left - 100, wr.bottom - wr.top + 40,
               SWP_NOZORDER | SWP_NOMOVE);
  // The root area's new size is read only after the pending window messages have been handled.
  harness_pump();
  Rect now = a_root_area()->rect;
  ASSERT_EQ(now.w, old.w - 100);
  top_line_resized(&old, &now);
  harness_pump();
  Rect r;
  a_get_rect(top, a_root_area(), &r);
  // The line keeps its distance from the h end of the root, so a change of height moves it as
  // well.
  EXPECT_EQ(r.y, now.h - TOP_LINE_HEIGHT);
  EXPECT_EQ(r.w, now.w);
  EXPECT_EQ(get_power_switch()->rect.x, now.w - 50);
  EXPECT_EQ(get_progress()->rect.x, now.w - 198);
  EXPECT_EQ(get_bin_row()->rect.w, now.w);
}

TEST_F(StatusTest, APressOnTheTopLineDeselectsAndTakesTheFocus) {
  // Static, so that the lambda needs no capture and can be stored as a plain function pointer; it
  // is zeroed again in case the test is repeated in one process.
  static int deselected = 0;
  deselected = 0;
  app_services.deselect_all = [] { ++deselected; };
  Event ev{};
  ev.target = top;
  ev.type = E_LEFT_DOWN;
  EXPECT_NE(a_class(top)->event(top, &ev), 0);
  EXPECT_EQ(deselected, 1);
  EXPECT_EQ(focus_get(), top);
  // app_services outlives the test and TearDown clears only its program_message, so the hook is
  // removed here.
  app_services.deselect_all = nullptr;
}

TEST_F(StatusTest, TheSwitchAndTheDisplayPaint) {
  Icon* s = get_power_switch();
  const std::vector<int> idle = painted(s);
  ASSERT_FALSE(idle.empty());
  // If every pixel had the colour of the first one, the switch would have painted nothing visible.
  EXPECT_NE(std::count(idle.begin(), idle.end(), idle.front()), long(idle.size()));
  // Text in the display: the foreground appears over the body.
  set_status(PROGRESS_SHOWN, "");
  const std::vector<int> empty = painted(get_progress());
  set_status(PROGRESS_SHOWN, "2.50 s");
  EXPECT_NE(painted(get_progress()), empty);
}

TEST_F(StatusTest, TimesAreThrottledAndSetStatusLetsTheNextThrough) {
  // Besides clearing the text this ends any wait still running, so the first time below shows at
  // once.
  set_status(PROGRESS_SHOWN, "");
  show_status_time_throttled(2.5);
  EXPECT_STREQ(status_text(), "2.50 s");
  harness_clock_advance(240);  // 24 cs: too soon
  show_status_time_throttled(3.0);
  EXPECT_STREQ(status_text(), "2.50 s");
  // Frequencies share the wait with times, so this one is dropped as well.
  show_status_frequency(1500);
  EXPECT_STREQ(status_text(), "2.50 s");
  harness_clock_advance(10);  // 25 cs since the first
  // 240 + 10 ms make 25 cs since 2.50 s was shown. The calls dropped in between did not restart
  // the wait, or this one would be dropped too.
  show_status_time_throttled(3.0);
  EXPECT_STREQ(status_text(), "3.00 s");
  set_status(PROGRESS_SHOWN, "go");
  // The clock has not moved since 3.00 s appeared; the set_status just before is what lets this
  // through.
  show_status_frequency(1500);
  EXPECT_STREQ(status_text(), "  1 kHz");
  // The unthrottled form always shows, and starts a new wait.
  show_status_time(4.0);
  EXPECT_STREQ(status_text(), "4.00 s");
  show_status_time_throttled(5.0);
  EXPECT_STREQ(status_text(), "4.00 s");
}

TEST_F(StatusTest, TextsAreCutModesHideAndAPauseRestores) {
  set_status(PROGRESS_SHOWN, "a text much longer than sixteen");
  EXPECT_EQ(std::strlen(status_text()), size_t(STATUS_TEXT_MAX));
  EXPECT_STREQ(status_text(), "a text much long");
  set_status_value("another long text that is cut");
  EXPECT_STREQ(status_text(), "another long tex");
  set_status(PROGRESS_HIDDEN, "");
  EXPECT_TRUE(get_progress()->flags & A_HIDDEN);
  EXPECT_EQ(status_mode(), PROGRESS_HIDDEN);
  set_status(PROGRESS_SHOWN, "1.00 s");
  EXPECT_FALSE(get_progress()->flags & A_HIDDEN);

  // A pause keeps the display and shows its message; resuming restores it.
  SimState = SIMSTATE_RUNNING;
  pause_simulation(1);
  EXPECT_EQ(SimState, SIMSTATE_PAUSED);
  // The pause message goes through the same 16-character cut, so the expected text is shortened
  // the same way.
  EXPECT_EQ(status_text(), msg(261).substr(0, STATUS_TEXT_MAX));
  pause_simulation(0);
  EXPECT_EQ(SimState, SIMSTATE_RUNNING);
  // This text was set before the pause; resuming brings back the saved text along with the shown
  // mode.
  EXPECT_STREQ(status_text(), "1.00 s");
  EXPECT_FALSE(get_progress()->flags & A_HIDDEN);
  SimState = SIMSTATE_IDLE;
}

// The display holds 16 characters: every text a run or the switch puts
// there must fit, or the user reads half a word.
TEST_F(StatusTest, EveryStatusMessageFitsTheDisplay) {
  for (int n : {MSG_TRANSIENT_DONE, MSG_SWEEP_DONE, MSG_ANALYSIS_DONE, MSG_AC_STEADY_STATE,
                MSG_RUN_FAILED, 261, MSG_STOPPING, MSG_DC_POINT}) {
    // msg gives an empty string for a missing message, and that would pass the length check below
    // unnoticed.
    EXPECT_FALSE(msg(n).empty()) << n;
    EXPECT_LE(msg(n).size(), size_t(STATUS_TEXT_MAX)) << n << " \"" << msg(n) << "\"";
  }
}

// Goes through the host's function pointers, the way a run reaches the display, and not through
// the display's own functions.
TEST_F(StatusTest, TheHostShowsTheRunsTextsAndTimes) {
  SimHost& host = sim_host();
  host.set_status(STATUS_TEXT, MSG_ANALYSIS_DONE);
  EXPECT_EQ(status_text(), msg(MSG_ANALYSIS_DONE).substr(0, STATUS_TEXT_MAX));
  // Message number 0 stands for an empty text; it also ends the wait, so the time below is shown
  // immediately.
  host.set_status(STATUS_TEXT, 0);
  EXPECT_STREQ(status_text(), "");
  host.show_sim_time(0.0005);
  EXPECT_EQ(status_text(), "500.00 " + msg(MSG_MICRO) + "s");
  host.show_sim_time(0.0006);  // within the throttle
  // Had the second time been let through, the display would read 600.00.
  EXPECT_EQ(status_text(), "500.00 " + msg(MSG_MICRO) + "s");
  host.set_status(STATUS_HIDE, 0);
  EXPECT_TRUE(get_progress()->flags & A_HIDDEN);
  // Without a pump the run is never told to end.
  EXPECT_EQ(host.poll_sim_events(), 0);
  EXPECT_EQ(host.poll_sim_events_until(1e9), 0);
}

}  // namespace
