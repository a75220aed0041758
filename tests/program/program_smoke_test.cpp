// The real program under a private X server: it starts with a circuit,
// shows its window, takes input through xdotool and ends with status 0
// when the window manager protocol closes it. Skipped where Xvfb or
// xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/simulate/headless_run.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "platform/harness/x_program.h"
#include "tools/mkexamples/example_circuits.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = VYR_BINARY_DIR "/data/wvyr";
constexpr const char* kTitle = "Corvalin Circuit Desk";

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class ProgramUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!XProgram::available(&why)) GTEST_SKIP() << why;
    ASSERT_TRUE(x_.start_server()) << x_.error();
  }
  // Grabs until the window shows more than one colour (it has been
  // painted), at most a few seconds.
  std::vector<uint32_t> painted(unsigned long w, int* width, int* height) {
    std::vector<uint32_t> px;
    for (int i = 0; i < 100; ++i) {
      px = x_.grab(w, width, height);
      if (!px.empty() && XProgram::differing(px) > 0) break;
      sleep_ms(100);
    }
    return px;
  }
  XProgram x_;
};

TEST_F(ProgramUnderX, StartsWithACircuitPaintsAndClosesWithStatusZero) {
  ASSERT_TRUE(x_.start(kProgram, {VYR_SOURCE_DIR "/examples/rc_filter.ca4"})) << x_.error();
  const unsigned long w = x_.wait_window(kTitle, 30);
  ASSERT_NE(w, 0u) << "no window; stderr: " << x_.stderr_text();
  int width = 0, height = 0;
  std::vector<uint32_t> px = painted(w, &width, &height);
  ASSERT_FALSE(px.empty());
  if (XProgram::differing(px) == 0) XProgram::write_png("program_smoke.png", px, width, height);
  EXPECT_GT(XProgram::differing(px), 0u);
  x_.close_window(w);
  EXPECT_EQ(x_.wait_exit(20), 0) << x_.stderr_text();
}

// The lamps and fuse example with its steady-state end turned off, so that
// its run goes on until the switch stops it.
std::string endless_circuit(const std::string& folder) {
  std::string why;
  if (!simdrive_init(VYR_BINARY_DIR "/data", &why)) return "";
  Rect r{0, 0, 2000, 640};
  Area* ws = a_create(&Area_class, nullptr, &r);
  SimSettings options;
  const ExampleCircuit* example = find_example("lamp_fuse_switch.ca4");
  std::string path = folder + "/endless.ca4";
  const bool ok = ws && example && build_example(example, ws, &options);
  options.steady_state_check = 0;
  const bool written = ok && write_example(ws, options, path, &why);
  if (ws) a_free(ws);
  return written ? path : "";
}

// Whether two grabs differ inside a rectangle of the window.
bool region_differs(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width,
                    int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (a[(size_t)y * width + x] != b[(size_t)y * width + x]) return true;
  return false;
}

TEST_F(ProgramUnderX, ThePowerSwitchRunsTheCircuitAndTheStatusShowsTimeGoingOn) {
  const std::string circuit = endless_circuit(x_.folder());
  ASSERT_FALSE(circuit.empty());
  ASSERT_TRUE(x_.start(kProgram, {circuit})) << x_.error();
  const unsigned long w = x_.wait_window(kTitle, 30);
  ASSERT_NE(w, 0u) << "no window; stderr: " << x_.stderr_text();
  int width = 0, height = 0;
  const std::vector<uint32_t> idle = painted(w, &width, &height);
  ASSERT_FALSE(idle.empty());
  // The power switch stands at the top line's right end, the status
  // display left of it; the top line (51 pixels) lies under the menu band
  // (one line of 19 pixels).
  const int band = 19;
  const int switch_x = width - 50, status_x = width - 198, top = band + 4, bottom = band + 30;
  ASSERT_EQ(x_.click(w, switch_x + 18, band + 17), 0);
  std::vector<uint32_t> first, second;
  for (int i = 0; i < 50; ++i) {
    sleep_ms(100);
    first = x_.grab(w, &width, &height);
    if (!first.empty() && region_differs(idle, first, width, status_x, top, status_x + 140, bottom))
      break;
  }
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(region_differs(idle, first, width, status_x, top, status_x + 140, bottom))
      << "the status shows nothing";
  EXPECT_TRUE(region_differs(idle, first, width, switch_x, top, width - 4, bottom))
      << "the switch does not show the run";
  sleep_ms(1500);
  second = x_.grab(w, &width, &height);
  ASSERT_FALSE(second.empty());
  const bool advancing =
      region_differs(first, second, width, status_x, top, status_x + 140, bottom);
  if (!advancing) {
    XProgram::write_png("program_run_1.png", first, width, height);
    XProgram::write_png("program_run_2.png", second, width, height);
  }
  EXPECT_TRUE(advancing) << "the simulated time does not go on";
  // Pressed again: the run stops; the window closes with status 0.
  ASSERT_EQ(x_.click(w, switch_x + 18, band + 17), 0);
  sleep_ms(500);
  x_.close_window(w);
  EXPECT_EQ(x_.wait_exit(20), 0) << x_.stderr_text();
}

TEST_F(ProgramUnderX, ADamagedCircuitFileStillStartsTheProgram) {
  const std::string bad = x_.folder() + "/bad.ca4";
  FILE* f = std::fopen(bad.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not a circuit\n\x01\x02\x03", f);
  std::fclose(f);
  ASSERT_TRUE(x_.start(kProgram, {bad})) << x_.error();
  const unsigned long w = x_.wait_window(kTitle, 30);
  ASSERT_NE(w, 0u) << "no window; stderr: " << x_.stderr_text();
  // The box with the file's error is answered by Enter; the program goes on
  // and closes normally.
  sleep_ms(500);
  x_.key(w, "Return");
  sleep_ms(300);
  x_.close_window(w);
  int status = x_.wait_exit(10);
  if (status == -1) {
    // A box still open took the close as its own: once more.
    x_.close_window(w);
    status = x_.wait_exit(10);
  }
  EXPECT_EQ(status, 0) << x_.stderr_text();
}

TEST(ProgramWithoutX, SaysThatDisplayIsMissingAndFails) {
  const std::string cmd = "env -u DISPLAY -u VYR_DISPLAY " + kProgram + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  const int status = pclose(p);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("DISPLAY"), std::string::npos) << out;
  EXPECT_NE(out.find("xvfb-run"), std::string::npos) << out;
}

}  // namespace
