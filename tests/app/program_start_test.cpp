// The program's start-up, end and the run's event pump, driven headless
// through the toolkit's entry with the harness answering boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files/app_message.h"
#include "app/program/program_options.h"
#include "app/program/sim_control.h"
#include "app/program/sim_pump.h"
#include "app/program/start_up.h"
#include "engine/analysis/run.h"
#include "gprim/area/area.h"
#include "gprim/area/event.h"
#include "gprim/record/demo.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/stop.h"
#include "gprim/window/main_window.h"
#include "platform/display.h"
#include "platform/harness/harness.h"
#include "platform/profile.h"
#include "platform/user_message.h"

namespace fs = std::filesystem;

namespace {

// The log outlives each test, so SetUp clears it. Every stub step below adds its own name, which
// lets a test check both which steps ran and in what order.
std::vector<std::string> trace;

int step_menus() { return trace.push_back("menus"), 1; }
int step_icons() { return trace.push_back("icons"), 1; }
int step_instruments() { return trace.push_back("instruments"), 1; }
int step_workspace() { return trace.push_back("workspace"), 1; }
int step_top_line() { return trace.push_back("top line"), 1; }
int step_bins() { return trace.push_back("bins"), 1; }
// Logs like the other steps but returns 0, the failure result, so it can stand in for whichever
// int step a test wants to break.
int step_fails() { return trace.push_back("fails"), 0; }
void step_config() { trace.push_back("config"); }
// Returns 0, so every open counts as failed and the start-up has to go on to step_new. The path is
// logged as received, which shows what the start-up made of the argument.
int step_open(const char* path) { return trace.push_back(std::string("open ") + path), 0; }
void step_new() { trace.push_back("new"); }
// A result of 1 lets the close go ahead; 0 would keep the program running.
int step_ask_save(int) { return trace.push_back("ask save"), 1; }

class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("program_start_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "data");
    // The data the start-up reads, without the program's message file
    // unless a test puts it there.
    for (const char* f : {"env.msg", "vyr.fnt", "wvyra.pa", "dither"})
      fs::copy(fs::path(VYR_BINARY_DIR "/data") / f, dir_ / "data" / f,
               fs::copy_options::recursive);
    ::setenv("VYR_DATA", (dir_ / "data").c_str(), 1);
    platform_set_profile_dir(dir_.c_str());
    display_force_kind(DISPLAY_KIND_HEADLESS);
    harness_msgbox_set_default(IDOK);
    harness_set_stall_limit(20000);
    trace.clear();
    demo_quit_mode = 0;  // an earlier start's option
    // Starts from default steps, so a step that an earlier test replaced, such as a failing
    // create_top_line, can't leak into this one. A test that wants another step sets it after this
    // and before run().
    startup_steps = StartupSteps{};
    startup_steps.build_menus = step_menus;
    startup_steps.load_icon_archive = step_icons;
    startup_steps.load_instrument_icons = step_instruments;
    startup_steps.create_workspace = step_workspace;
    startup_steps.create_top_line = step_top_line;
    startup_steps.build_parts_bins = step_bins;
    startup_steps.read_extension_config = step_config;
    startup_steps.open_circuit = step_open;
    startup_steps.new_circuit = step_new;
    startup_steps.ask_save_circuit = step_ask_save;
  }
  void TearDown() override {
    harness_reset();
    startup_steps = StartupSteps{};
    display_force_kind(DISPLAY_KIND_AUTO);
    platform_set_profile_dir(nullptr);
    ::unsetenv("VYR_DATA");
    fs::remove_all(dir_);
  }
  // Has to come before run(): without the message file the start-up ends as fatal before its first
  // step.
  void with_messages() {
    fs::copy(fs::path(VYR_BINARY_DIR "/data/wvyr.msg"), dir_ / "data" / "wvyr.msg");
  }
  // argv_ points into the strings of args_, so args_ is filled completely first and both are
  // members that stay alive after the call. The closing null is not counted: {"wvyr", "-DQ"} gives
  // a count of 2 and three pointers.
  int run(std::vector<std::string> args) {
    args_ = std::move(args);
    argv_.clear();
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    return g_entry((int)args_.size(), argv_.data(), app_main);
  }
  // Only queues the close, so it is called before run(), which doesn't return until the program
  // ends. The main window is looked up when the scripted step runs, because it doesn't exist yet
  // at queueing time.
  void close_when_idle() {
    harness_script_wait(3);
    harness_script_push([] { PostMessageA(main_window(), WM_CLOSE, 0, 0); });
  }
  fs::path dir_;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

TEST_F(ProgramStart, AMissingMessageFileIsFatal) {
  EXPECT_EQ(run({"wvyr"}), GB_EXIT_FATAL);
  ASSERT_FALSE(harness_msgbox_log().empty());
  EXPECT_EQ(harness_msgbox_log().back().text, "Unable to locate file wvyr.msg");
  // An empty log shows that the messages are loaded before any interface step.
  EXPECT_TRUE(trace.empty());
}

TEST_F(ProgramStart, BuildsInOrderOpensTheArgumentAndEndsOnClose) {
  with_messages();
  close_when_idle();
  // The empty argument is passed over and "lost" gains the extension, so the open step receives
  // "lost.ca4".
  EXPECT_EQ(run({"wvyr", "", "lost"}), GB_EXIT_OK);
  // The file that could not be opened falls back to a new circuit.
  const std::vector<std::string> want = {"menus",    "icons",   "instruments", "workspace",
                                         "top line", "bins",    "config",      "open lost.ca4",
                                         "new",      "ask save"};
  EXPECT_EQ(trace, want);
  // The name stays set even though the open failed and a new circuit was made.
  EXPECT_STREQ(startup_circuit_file(), "lost.ca4");
  EXPECT_NE(program_font(), nullptr);
  EXPECT_EQ(standard_font(), program_font());
}

TEST_F(ProgramStart, OnlyEmptyArgumentsMakeTheNewCircuit) {
  with_messages();
  close_when_idle();
  EXPECT_EQ(run({"wvyr", "", ""}), GB_EXIT_OK);
  EXPECT_STREQ(startup_circuit_file(), "");
  // The close adds "ask save" as the last entry, so the step that made the circuit is the one
  // before it.
  EXPECT_EQ(trace[trace.size() - 2], "new");
}

TEST_F(ProgramStart, AFailedInterfaceStepIsFatalWithItsMessage) {
  with_messages();
  startup_steps.create_top_line = step_fails;
  EXPECT_EQ(run({"wvyr"}), GB_EXIT_FATAL);
  ASSERT_FALSE(harness_msgbox_log().empty());
  EXPECT_EQ(harness_msgbox_log().back().text, "The user interface could not be built.");
  // Nothing follows the failed step, so bins, config and the circuit steps were not reached.
  EXPECT_EQ(trace.back(), "fails");
}

TEST_F(ProgramStart, TheQuitOptionWithoutPlaybackStopsAtOnce) {
  with_messages();
  // No close is scripted here: the program has to end by itself, and the empty log shows that it
  // does so before building anything.
  EXPECT_EQ(run({"wvyr", "-DQ"}), GB_EXIT_OK);
  EXPECT_TRUE(trace.empty());
}

TEST_F(ProgramStart, LongOptionValuesAreTakenWithoutOverflow) {
  with_messages();
  const std::string long_value(20000, 'x');
  std::string fg;
  harness_script_wait(3);
  harness_script_push([&] {
    // The option is copied while the program is still running, as the check comes after its end.
    // Capturing fg by reference works because the step runs inside run().
    fg = opt_fg ? opt_fg : "";
    PostMessageA(main_window(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run({"wvyr", "-Timelabel=" + long_value, "-Fg=" + long_value, "-C_Ws=12"}), GB_EXIT_OK);
  // Compared as a bool so that a failure prints the length and not 20000 characters.
  EXPECT_TRUE(fg == long_value) << fg.size();
}

TEST_F(ProgramStart, CancelledSaveKeepsTheProgramRunning) {
  with_messages();
  int asked = 0;
  // The step is a plain function pointer, so its lambda can't capture; the static pointer is its
  // way to the local counter.
  static int* asked_count;
  asked_count = &asked;
  // The first question is answered 0, which refuses the close, and later ones 1. Two closes are
  // therefore scripted, and a count of 2 proves that the program survived the first.
  startup_steps.ask_save_circuit = [](int) { return ++*asked_count == 1 ? 0 : 1; };
  harness_script_wait(3);
  harness_script_push([] { PostMessageA(main_window(), WM_CLOSE, 0, 0); });
  harness_script_wait(3);
  harness_script_push([] { PostMessageA(main_window(), WM_CLOSE, 0, 0); });
  EXPECT_EQ(run({"wvyr"}), GB_EXIT_OK);
  EXPECT_EQ(asked, 2);
}

// The run's pump and the shared state, without a program around them.
class RunPump : public ::testing::Test {
 protected:
  // Puts the shared state where a run past its set-up would have it, so each test changes only
  // what it is about.
  void SetUp() override {
    SimState = SIMSTATE_RUNNING;
    analysis_active = 1;
    opt_concurrent = 0;
    set_circuit_modified(0);
    harness_clock_install();
  }
  void TearDown() override {
    // Resuming puts back the state saved by the pause, so it must come before SimState is set to
    // idle.
    if (simulation_paused()) pause_simulation(0);
    SimState = SIMSTATE_IDLE;
    analysis_active = 0;
    opt_concurrent = 0;
    harness_reset();
  }
};

TEST_F(RunPump, EndingStatesEndThePumpAndOthersDoNot) {
  for (int s : {SIMSTATE_STOP, SIMSTATE_ABORT, SIMSTATE_RESTART, SIMSTATE_REDRAW_AGAIN}) {
    SimState = s;
    EXPECT_EQ(poll_sim_events(), 1) << s;
  }
  SimState = SIMSTATE_RUNNING;
  EXPECT_EQ(poll_sim_events(), 0);
}

TEST_F(RunPump, ModifiedLevelThreeRestartsOnlyConcurrentRunsPastSetUp) {
  struct Case {
    int concurrent, active, level, state_after;
  } cases[] = {
      {0, 1, MODIFIED_SIMULATION, SIMSTATE_RUNNING},
      {1, 0, MODIFIED_SIMULATION, SIMSTATE_RUNNING},
      {1, 1, MODIFIED_CHANGED, SIMSTATE_RUNNING},
      {1, 1, MODIFIED_SIMULATION, SIMSTATE_RESTART},
  };
  // Only the last case meets all three conditions, concurrent, active and the simulation level,
  // and so ends in SIMSTATE_RESTART. The state is set afresh each time because a restart would
  // carry over.
  for (const Case& c : cases) {
    SimState = SIMSTATE_RUNNING;
    opt_concurrent = c.concurrent;
    analysis_active = c.active;
    set_circuit_modified(0);
    mark_modified(c.level);
    EXPECT_EQ(SimState, c.state_after) << c.concurrent << c.active << c.level;
    // The stored level is MODIFIED_CHANGED in all cases: the simulation level asks for a restart
    // but isn't kept.
    EXPECT_EQ(circuit_modified(), MODIFIED_CHANGED);
  }
}

TEST_F(RunPump, PausingTwiceKeepsTheFirstStateAndResumingUnpausedDoesNothing) {
  pause_simulation(1);
  EXPECT_EQ(SimState, SIMSTATE_PAUSED);
  // If this second pause saved the current state again, it would save "paused", and the resume
  // below would never get back to running.
  pause_simulation(1);
  pause_simulation(0);
  EXPECT_EQ(SimState, SIMSTATE_RUNNING);
  pause_simulation(0);
  EXPECT_EQ(SimState, SIMSTATE_RUNNING);
}

TEST_F(RunPump, PacedPollingReachesItsTimeOnTheClock) {
  // The harness's empty-queue hook owns time: each look moves it 10 ms.
  harness_set_idle([] { harness_clock_advance(10); });
  const double limit = gb_time(nullptr) + 5;
  EXPECT_EQ(poll_sim_events_until(limit), 0);
  // At least, not equal: the clock moves in steps and may pass the limit.
  EXPECT_GE(gb_time(nullptr), limit);
}

}  // namespace

namespace {

TEST_F(RunPump, AClosedMainWindowEndsTheRunAndClosesAfterIt) {
  PostMessageA(nullptr, WM_CLOSE, 0, 0);
  EXPECT_EQ(poll_sim_events(), 1);
  // The request is still there for the event loop after the run.
  MSG m{};
  EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  // With the message removed the poll returns 0 again, so the earlier 1 came from the waiting
  // request and not from a changed run state.
  EXPECT_EQ(poll_sim_events(), 0);
}

}  // namespace
