// The examples that show the instruments, loaded from their committed files
// and run headless with the program's instruments: each file is what the
// generator makes today, and each instrument sees its circuit (the scope
// the RC's charge curve, the Bode plotter the filter's fall; the word
// generator's circuit runs to its end). The SPICE netlist example runs
// through the driver program, which imports it through the extension.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "tests/tools/committed_examples.h"
#include "instruments/instruments_init.h"
#include "tools/mkexamples/instrument_examples.h"
#include "tools/simdrive/sim_driver.h"

namespace {

class InstrumentExamples : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(simdrive_init(std::string(VYR_BINARY_DIR) + "/data", &why)) << why;
    simdrive_use_instruments();
    ASSERT_EQ(instruments_install(), 1);
  }
  static void TearDownTestSuite() { instruments_uninstall(); }
  // Its instruments go back to the shelf once the test has read them.
  void TearDown() override {
    if (!ws_) return;
    release_example_instruments(ws_);
    simdrive_free(ws_);
  }
  // Loads the example and runs it with the options as the driver does:
  // the program's oscilloscope on the first two probes, its Bode plotter
  // answering a sweep between them.
  DriveResult run(const std::string& file, DriveOptions o) {
    std::string why;
    ws_ = simdrive_load(example(file), &why);
    EXPECT_NE(ws_, nullptr) << why;
    if (!ws_) return {};
    simdrive_attach_scope(ws_, &o);
    simdrive_attach_bode(&o);
    DriveResult r = simdrive_run(ws_, o);
    simdrive_take_bode(&r, o);
    return r;
  }
  static DriveOptions options(std::vector<std::string> probes, double end, int attach) {
    DriveOptions o;
    o.probes = std::move(probes);
    o.end_time = end;
    o.screen_time = end;
    o.attach = attach;
    return o;
  }
  Area* ws_ = nullptr;
};

TEST_F(InstrumentExamples, CommittedFilesAreWhatTheGeneratorMakes) {
  int count = 0;
  const ExampleCircuit* list = instrument_examples(&count);
  ASSERT_EQ(count, 3);
  expect_committed_examples(list, count, release_example_instruments);
}

TEST_F(InstrumentExamples, TheScopeShowsTheCapacitorChargingTowardsEachLevel) {
  DriveOptions o = options({"C1.0", "R1.0"}, 2e-3, ATTACH_SCOPE);
  o.step = 1e-6;
  DriveResult r = run("scope_rc.ca4", o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_TRUE(r.error == 0 || r.error == 4) << r.error;
  const ScopeChannels ch = scope_channel_data();
  ASSERT_GT(ch.a.size(), 100u);
  EXPECT_TRUE(ch.connected_a && ch.connected_b);
  const auto [a_low, a_high] = std::minmax_element(ch.a.begin(), ch.a.end());
  const auto [b_low, b_high] = std::minmax_element(ch.b.begin(), ch.b.end());
  EXPECT_NEAR(*b_high, 1.0, 1e-6) << "the generator's square wave";
  EXPECT_NEAR(*b_low, -1.0, 1e-6);
  // Five time constants a half period: within 1.5 % of either level.
  EXPECT_GT(*a_high, 0.985);
  EXPECT_LT(*a_high, 1.0);
  EXPECT_LT(*a_low, -0.985);
}

TEST_F(InstrumentExamples, TheBodePlotterSweepsTheFiltersFall) {
  DriveOptions o = options({"R1.0", "C2.0"}, 0.01, ATTACH_BODE);
  o.sweep_from = 10;
  o.sweep_to = 1e5;
  DriveResult r = run("bode_filter.ca4", o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, 0);
  const std::vector<DriveResponse>& points = r.response;
  ASSERT_GT(points.size(), 10u);
  EXPECT_NEAR(points.front().frequency, 10, 1e-9);
  EXPECT_NEAR(points.back().frequency, 1e5, 1e-3);
  EXPECT_NEAR(points.front().gain_db, 0.0, 0.05) << "flat far below the corners";
  // Two poles: far above them the gain falls 40 dB a decade.
  EXPECT_LT(points.back().gain_db, -60.0);
  for (size_t i = 1; i < points.size(); ++i)
    EXPECT_LE(points[i].gain_db, points[i - 1].gain_db + 1e-9) << points[i].frequency;
}

// Headless, the driver's run does not hand its points to the logic
// analyzer (its faces take them in the program): the circuit loads, both
// digital instruments are in it, and the run goes to its end.
TEST_F(InstrumentExamples, TheWordGeneratorCircuitLoadsAndRunsToItsEnd) {
  DriveOptions o = options({}, 0.02, ATTACH_SCOPE);
  o.step = 1e-5;
  DriveResult r = run("word_logic.ca4", o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, 4) << "stopped at the end time";
  EXPECT_STREQ(r.analysis, "transient");
  EXPECT_GE(r.last_time, 0.02 - 1e-9);
  EXPECT_GE(r.nodes, 9) << "eight lines and the ground";
}

// The driver's output (stderr folded in) and its exit status.
std::string run_driver(const std::string& args, int* status) {
  const std::string command = std::string(VYR_BINARY_DIR) + "/tools/simdrive --data " +
                              VYR_BINARY_DIR + "/data " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  if (!p) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  const int s = pclose(p);
  *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

// The largest value of the "wave time PROBE" table after time from.
double wave_peak(const std::string& report, double from) {
  std::istringstream in(report);
  std::string line;
  bool inside = false;
  double peak = -1e300;
  while (std::getline(in, line)) {
    if (line.rfind("wave time", 0) == 0) {
      inside = true;
      continue;
    }
    double t, v;
    if (!inside) continue;
    if (std::sscanf(line.c_str(), "%lf %lf", &t, &v) != 2) break;  // the table's end
    if (t >= from) peak = std::max(peak, v);
  }
  return peak;
}

TEST(SpiceExample, TheNetlistImportsAndItsLowPassPassesTheDividedSine) {
  int status = -1;
  const std::string out =
      run_driver("--scope --time 0.06 --probe C1.0 " + example("divider_lowpass.cir"), &status);
  ASSERT_EQ(status, 0) << out;
  // The divider is 2.5 V behind 500 Ohm; with R3 1 kOhm into 1 uF at
  // 100 Hz: 2.5 / sqrt(1 + (2 pi 100 1e-3)^2) once the start has died away.
  const double wrc = 2 * M_PI * 100 * 1e-3;
  EXPECT_NEAR(wave_peak(out, 0.05), 2.5 / std::sqrt(1 + wrc * wrc), 0.02) << out;
}

}  // namespace
