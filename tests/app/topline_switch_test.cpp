// The power switch runs an example circuit on the virtual clock: the
// switch shows its running picture, the status shows the simulated time
// advancing, a second press stops the run (also while it is paused), and
// a stop asked for while no run shows requests a start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/files/circuit_commands.h"
#include "app/files/circuit_records.h"
#include "app/files/kept_records.h"
#include "app/options/circuit_options.h"
#include "app/simulate/device_builder.h"
#include "app/simulate/headless_run.h"
#include "gprim/area/cursor.h"
#include "gprim/startup/startup.h"
#include "messages/wvyr_msg.h"
#include "tests/app/topline_fixture.h"

namespace {

struct RunWatch {
  int polls = 0;
  int press_at = -1;  // the switch is pressed again at this poll
  int pause_at = -1;  // the run is paused at this poll (and stays paused)
  int restart_at = -1;  // a restart is requested at this poll (an edit during the run)
  int depth = 0, deepest = 0;  // polls inside polls: a run started inside the run
  int running_seen = 0;  // polls while the switch showed its running picture
  std::vector<std::string> texts;  // the status text at each poll
  std::vector<int> running_picture;  // what the switch painted at the first poll
  int shape = 0;  // the cursor shape at the first poll
};
RunWatch g_watch;

int ending_state() {
  return SimState == SIMSTATE_STOP || SimState == SIMSTATE_ABORT || SimState == SIMSTATE_RESTART ||
         SimState == SIMSTATE_REDRAW_AGAIN;
}

void press() {
  Icon* s = get_power_switch();
  Event ev{};
  ev.target = s;
  ev.type = E_LEFT_DOWN;
  a_class(s)->event(s, &ev);
}

// The program's pump as far as a run needs it: the clock moves to where
// the run waits for it, the scripted presses happen, and the run ends on a stop request; a paused
// run waits here until it is no longer paused.
int watch_poll() {
  RunWatch& w = g_watch;
  ++w.polls;
  if (++w.depth > w.deepest) w.deepest = w.depth;
  w.texts.push_back(status_text());
  if (power_switch_running()) ++w.running_seen;
  if (w.polls == 1) {
    w.running_picture = painted(get_power_switch());
    w.shape = t_shape_current();
  }
  if (w.polls == w.pause_at) pause_simulation(1);
  if (w.polls == w.press_at) {
    press();
    w.texts.push_back(status_text());
  }
  if (w.polls == w.restart_at) SimState = SIMSTATE_RESTART;
  --w.depth;
  return ending_state();
}

int watch_poll_until(double limit_cs) {
  const double now = gb_time(nullptr);
  if (limit_cs > now) harness_clock_advance(DWORD(std::ceil((limit_cs - now) * 10)));
  return watch_poll();
}

Area* g_ws = nullptr;
int clear_workspace(const char*) {
  a_free(g_ws);
  forget_kept_records(g_ws);
  return 1;
}

class SwitchTest : public TopLineTest {
 protected:
  void SetUp() override {
    TopLineTest::SetUp();
    std::string why;
    ASSERT_TRUE(simdrive_init(VYR_BINARY_DIR "/data", &why)) << why;
    Rect r{0, 0, 2000, 640};
    g_ws = a_create(&Area_class, a_root_area(), &r);
    ASSERT_NE(g_ws, nullptr);
    set_circuit_workspace(g_ws);
    app_services.clear_circuit = clear_workspace;
    circuit_options_install(&program_sim_host().settings);
    builder = new WorkspaceCircuitBuilder(g_ws);
    set_circuit_builder(builder);
    g_watch = RunWatch{};
    sim_control_hooks.poll = watch_poll;
    sim_control_hooks.poll_until = watch_poll_until;
  }
  void TearDown() override {
    set_circuit_builder(nullptr);
    delete builder;
    circuit_options_remove();
    app_services.clear_circuit = nullptr;
    set_circuit_workspace(nullptr);
    o_free(g_ws);
    g_ws = nullptr;
    TopLineTest::TearDown();
  }
  void open_example(const char* name) {
    FileSpec spec;
    ASSERT_TRUE(fs_parse_spec(&spec, (std::string(VYR_SOURCE_DIR "/examples/") + name).c_str()));
    ASSERT_EQ(open_circuit(&spec, spec.name), COMMAND_DONE);
  }
  // The different time texts shown, in order.
  static std::vector<std::string> times_shown() {
    std::vector<std::string> out;
    for (const std::string& t : g_watch.texts)
      if (t.find(msg(MSG_SECONDS)) != std::string::npos && (out.empty() || out.back() != t))
        out.push_back(t);
    return out;
  }
  WorkspaceCircuitBuilder* builder = nullptr;
};

// The value of a time text in seconds ("12.50 ms" -> 0.0125).
double seconds_of(const std::string& text, const std::string& micro) {
  double v = std::stod(text);
  const std::string unit = text.substr(text.find(' ') + 1);
  if (unit.rfind("ns", 0) == 0) v *= 1e-9;
  else if (unit.rfind(micro, 0) == 0) v *= 1e-6;
  else if (unit.rfind("ms", 0) == 0) v *= 1e-3;
  return v;
}

TEST_F(SwitchTest, PressingRunsTheCircuitAndPressingAgainStopsIt) {
  open_example("lamp_fuse_switch.ca4");
  g_watch.press_at = 200;
  press();
  // The run has ended: the switch is idle again and the state too.
  EXPECT_EQ(SimState, SIMSTATE_IDLE);
  EXPECT_FALSE(power_switch_running());
  EXPECT_EQ(g_watch.polls, 200);
  EXPECT_EQ(g_watch.running_seen, g_watch.polls);
  EXPECT_EQ(g_watch.shape, T_SHAPE_WAIT);  // busy during the run, then as before
  EXPECT_NE(t_shape_current(), T_SHAPE_WAIT);
  ASSERT_FALSE(g_watch.running_picture.empty());
  EXPECT_NE(g_watch.running_picture, painted(get_power_switch()));  // idle again
  const std::vector<std::string> times = times_shown();
  ASSERT_GE(times.size(), 3u) << (g_watch.texts.empty() ? "" : g_watch.texts.back());
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_GT(seconds_of(times[i], msg(MSG_MICRO)), seconds_of(times[i - 1], msg(MSG_MICRO)))
        << times[i - 1] << " then " << times[i];
  // The press asked for the stop, and the status said so.
  EXPECT_NE(std::find(g_watch.texts.begin(), g_watch.texts.end(),
                      msg(MSG_STOPPING).substr(0, STATUS_TEXT_MAX)),
            g_watch.texts.end());
}

TEST_F(SwitchTest, PressingWhilePausedStops) {
  open_example("lamp_fuse_switch.ca4");
  g_watch.pause_at = 50;
  g_watch.press_at = 80;
  press();
  EXPECT_EQ(SimState, SIMSTATE_IDLE);
  EXPECT_FALSE(simulation_paused());
  EXPECT_FALSE(power_switch_running());
  EXPECT_GE(g_watch.polls, 80);
  // A later pause is a pause again (nothing of the stopped one remains).
  SimState = SIMSTATE_RUNNING;
  pause_simulation(1);
  EXPECT_EQ(SimState, SIMSTATE_PAUSED);
  pause_simulation(0);
  EXPECT_EQ(SimState, SIMSTATE_RUNNING);
  SimState = SIMSTATE_IDLE;
}

TEST_F(SwitchTest, APressDuringARestartStopsAndNeverNestsARun) {
  open_example("lamp_fuse_switch.ca4");
  g_watch.restart_at = 30;
  g_watch.press_at = 60;
  press();
  EXPECT_EQ(SimState, SIMSTATE_IDLE);
  EXPECT_EQ(g_watch.polls, 60);
  EXPECT_EQ(g_watch.deepest, 1);
  EXPECT_EQ(g_watch.running_seen, g_watch.polls);
  EXPECT_FALSE(power_switch_running());
}

TEST_F(SwitchTest, AStopWithoutARunRequestsAStart) {
  stop_simulation();
  EXPECT_EQ(SimState, SIMSTATE_RESTART);
  // The start the idle handling makes of it runs the circuit.
  open_example("lamp_fuse_switch.ca4");
  SimState = SIMSTATE_RESTART;
  g_watch.press_at = 20;
  start_simulation();
  EXPECT_EQ(SimState, SIMSTATE_IDLE);
  EXPECT_GE(g_watch.polls, 20);
}

}  // namespace
