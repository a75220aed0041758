// The headless driver end to end on circuits written to files: the
// connection errors and their messages, faults of a divider against closed
// forms, the frequency sweep a Bode plotter would cause, the hold on the
// steady-state test, the report text, and what a bad file or probe gives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/circuit/component.h"
#include "app/circuit/part_kinds.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "tools/mkexamples/example_circuits.h"
#include "tools/simdrive/sim_driver.h"

namespace {

const double PI = 3.14159265358979323846;

class SimDriveTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    std::string why;
    ASSERT_TRUE(simdrive_init(std::string(VYR_BINARY_DIR) + "/data", &why)) << why;
  }
  void SetUp() override
  {
    char tmpl[] = "/tmp/vyr-simdrive-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // Builds a circuit with the sheet functions, writes it and runs the file.
  DriveResult run_built(const std::function<bool(Area*)>& build, const DriveOptions& o)
  {
    Rect r{0, 0, 4000, 4000};
    Area* ws = a_create(&Area_class, nullptr, &r);
    EXPECT_NE(ws, nullptr);
    EXPECT_TRUE(build(ws));
    SimSettings settings;
    settings.steady_state_check = 1;
    settings.tolerance_choice = 3;
    settings.tolerance = 1e-3;
    std::string why, path = dir + "/circuit.ca4";
    std::remove(path.c_str());
    EXPECT_TRUE(write_example(ws, settings, path, &why)) << why;
    o_free(ws);
    return simdrive_file(path, o);
  }
  static Component* part(Area* ws, int kind, const char* label, std::initializer_list<double> v, int x, int y)
  {
    return example_part(ws, kind, x, y, label, v);
  }
  std::string dir;
};

// ---- Connection errors ------------------------------------------------------------

struct ErrorCase {
  const char* name;
  std::function<bool(Area*)> build;
  int attach;
  int error;
  int message;
};

TEST_F(SimDriveTest, DegenerateConnectionsEndTheRunWithTheirMessages)
{
  const ErrorCase cases[] = {
      {"no ground with an oscilloscope",
       [](Area* ws) {
         Component* b = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {5}, 40, 100);
         Component* r = part(ws, KIND_RESISTOR, "R1", {1e3}, 200, 100);
         return example_wire(b, 0, r, 0) && example_wire(r, 1, b, 1);
       },
       ATTACH_SCOPE, SIM_NO_GROUND, 90},
      {"a voltage source shorted by its own wire",
       [](Area* ws) {
         Component* b = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {5}, 40, 100);
         Component* g = part(ws, KIND_GROUND, nullptr, {}, 200, 100);
         Component* r = part(ws, KIND_RESISTOR, "R1", {1e3}, 40, 300);
         Component* g2 = part(ws, KIND_GROUND, nullptr, {}, 200, 300);
         return example_wire(b, 0, b, 1) && example_wire(r, 0, g, 0) && example_wire(r, 1, g2, 0);
       },
       ATTACH_NONE, SIM_VSOURCE_LOOP, 93},
      {"two voltage sources in parallel",
       [](Area* ws) {
         Component* b1 = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {5}, 40, 100);
         Component* b2 = part(ws, KIND_DC_VOLTAGE_SOURCE, "B2", {6}, 200, 100);
         return example_wire(b1, 0, b2, 0) && example_wire(b1, 1, b2, 1);
       },
       ATTACH_NONE, SIM_VSOURCE_LOOP, 93},
      {"a current source alone on a node",
       [](Area* ws) {
         Component* i = part(ws, KIND_DC_CURRENT_SOURCE, "I1", {1e-3}, 40, 100);
         Component* r = part(ws, KIND_RESISTOR, "R1", {1e3}, 200, 100);
         Component* g = part(ws, KIND_GROUND, nullptr, {}, 200, 0);
         return example_wire(i, 1, r, 0) && example_wire(r, 1, g, 0);
       },
       ATTACH_NONE, SIM_CURRENT_SOURCE_ALONE, 95},
      {"a capacitor alone on a node",
       [](Area* ws) {
         Component* b = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {5}, 40, 100);
         Component* c = part(ws, KIND_CAPACITOR, "C1", {1e-6}, 200, 100);
         Component* g = part(ws, KIND_GROUND, nullptr, {}, 40, 0);
         return example_wire(b, 0, c, 0) && example_wire(b, 1, g, 0);
       },
       ATTACH_NONE, SIM_CAPACITOR_ALONE, 96},
      {"an inductor across itself",
       [](Area* ws) {
         Component* l = part(ws, KIND_INDUCTOR, "L1", {1e-3}, 40, 100);
         Component* r = part(ws, KIND_RESISTOR, "R1", {1e3}, 40, 300);
         Component* g = part(ws, KIND_GROUND, nullptr, {}, 200, 300);
         Component* g2 = part(ws, KIND_GROUND, nullptr, {}, 300, 300);
         return example_wire(l, 0, l, 1) && example_wire(r, 0, g, 0) && example_wire(r, 1, g2, 0);
       },
       ATTACH_NONE, SIM_INDUCTOR_SHORTED, 94},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriveOptions o;
    o.attach = c.attach;
    DriveResult r = run_built(c.build, o);
    ASSERT_TRUE(r.loaded) << r.load_error;
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.message, c.message);
    ASSERT_FALSE(r.diagnostics.empty());
    EXPECT_EQ(r.diagnostics[0], "message " + std::to_string(c.message)) << "shown once";
    EXPECT_EQ(r.nodes, 0) << "a failed run's results are discarded";
  }
}

TEST_F(SimDriveTest, WithoutGroundOrInstrumentASubstituteGroundLetsTheRunGoOn)
{
  // Battery, resistor and a voltmeter across it, no ground part.
  auto build = [](Area* ws) {
    Component* b = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {5}, 40, 100);
    Component* k1 = part(ws, KIND_CONNECTOR, nullptr, {}, 200, 100);
    Component* k2 = part(ws, KIND_CONNECTOR, nullptr, {}, 200, 300);
    Component* r = part(ws, KIND_RESISTOR, "R1", {1e3}, 300, 200);
    Component* u = part(ws, KIND_VOLTMETER, "U1", {1e9, 0}, 400, 200);
    return example_wire(b, 0, k1, 0) && example_wire(k1, 1, r, 0) && example_wire(k1, 2, u, 1) &&
           example_wire(b, 1, k2, 0) && example_wire(k2, 1, r, 1) && example_wire(k2, 2, u, 0);
  };
  DriveResult r = run_built(build, DriveOptions());
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, 0);
  ASSERT_EQ(r.meters.size(), 1u);
  EXPECT_EQ(r.meters[0].status, 0);
  EXPECT_NEAR(r.meters[0].value, 5.0, 1e-9);
}

// ---- Faults -----------------------------------------------------------------------

TEST_F(SimDriveTest, FaultsOfTheLowerResistorChangeTheDividerAsTheirNetworksSay)
{
  const double V = 10, R1 = 1e3, R2 = 1e3;
  auto parallel = [](double a, double b) { return a * b / (a + b); };
  struct FaultCase {
    const char* fault;
    double lower;  // the resistance between the junction and ground
  } cases[] = {
      {nullptr, R2},
      {"O0", R2 + 1e12},                          // open: 1e12 in series
      {"S0,1", parallel(R2, 1e-6)},               // short: 1e-6 across
      {"L0,1", parallel(R2, 100)},                // leakage: 100 across
      {"Rl250L0,1", parallel(R2, 250)},           // leakage of a given value
      {"Rs0.5S0,1", parallel(R2, 0.5)},           // short of a given value
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.fault ? c.fault : "none");
    auto build = [&](Area* ws) {
      Component* b = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {V}, 40, 100);
      Component* r1 = part(ws, KIND_RESISTOR, "R1", {R1}, 200, 200);
      Component* r2 = part(ws, KIND_RESISTOR, "R2", {R2}, 400, 100);
      Component* g1 = part(ws, KIND_GROUND, nullptr, {}, 40, 0);
      Component* g2 = part(ws, KIND_GROUND, nullptr, {}, 400, 0);
      if (c.fault && !set_component_fault(r2, c.fault)) return false;
      return example_wire(b, 0, r1, 0) && example_wire(r1, 1, r2, 0) && example_wire(r2, 1, g2, 0) &&
             example_wire(b, 1, g1, 0);
    };
    DriveOptions o;
    o.attach = ATTACH_SCOPE;
    o.probes = {"R2.0"};
    o.end_time = 1e-3;
    DriveResult r = run_built(build, o);
    ASSERT_TRUE(r.loaded) << r.load_error;
    ASSERT_TRUE(r.error == 0 || r.error == SIM_STOPPED) << r.error;  // the AC steady state ends by itself
    ASSERT_GE(r.probes[0].node, 0);
    const double expected = V * c.lower / (R1 + c.lower);
    EXPECT_NEAR(r.dc_point[r.probes[0].node], expected, 1e-6 * V);
  }
}

// ---- Analyses the instruments cause ------------------------------------------------

TEST_F(SimDriveTest, BodeSweepOfTheRCFilterFollowsItsTransferFunction)
{
  DriveOptions o;
  o.attach = ATTACH_BODE;
  o.probes = {"R1.0", "C1.0"};
  o.sweep_from = 10;
  o.sweep_to = 1e5;
  o.sweep_points = 41;
  DriveResult r = simdrive_file(std::string(VYR_SOURCE_DIR) + "/examples/rc_filter.ca4", o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, 0);
  ASSERT_EQ(r.sweep.size(), 41u);
  EXPECT_NEAR(r.sweep.front().frequency, 10, 1e-9);
  EXPECT_NEAR(r.sweep.back().frequency, 1e5, 1e-6);
  const double R = 1e3, C = 100e-9, RV = 10e6;
  for (const DrivePhasor& p : r.sweep) {
    const double w = 2 * PI * p.frequency;
    // Vout / Vin = Z / (R + Z) with Z = RV / (1 + j w RV C).
    const double den_r = R + RV, den_i = w * R * RV * C;
    const double gain = RV / std::hypot(den_r, den_i), phase = -std::atan2(den_i, den_r);
    EXPECT_NEAR(p.magnitude[1] / p.magnitude[0], gain, 1e-9 * gain + 1e-12) << p.frequency;
    EXPECT_NEAR(p.phase[1] - p.phase[0], phase, 1e-9) << p.frequency;
  }
  // The meter still reads the AC steady state at the source's frequency.
  ASSERT_EQ(r.meters.size(), 1u);
  EXPECT_EQ(r.meters[0].status, 0);
}

TEST_F(SimDriveTest, HoldKeepsALinearCircuitInTheTransientUpToTheEndTime)
{
  DriveOptions o;
  o.probes = {"R2.0"};
  o.end_time = 0.25;
  o.hold_time = 1.0;  // beyond the end: never steady before it
  DriveResult r = simdrive_file(std::string(VYR_SOURCE_DIR) + "/examples/divider.ca4", o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, SIM_STOPPED) << "stopped at the end time";
  EXPECT_STREQ(r.analysis, "transient") << "a steady-state delay rules out the phasor shortcut";
  EXPECT_FALSE(r.steady);
  // Without energy storage the points fall on tenths of a second: the run
  // stops at the first one at or after the end time.
  EXPECT_GE(r.last_time, 0.25);
  EXPECT_LT(r.last_time, 0.25 + 0.1 + 1e-9);
  EXPECT_NEAR(r.values.back()[r.probes[0].node], r.dc_point[r.probes[0].node], 1e-12);
}

TEST_F(SimDriveTest, ACircuitThatSettlesEndsInSteadyStateBeforeTheEndTime)
{
  DriveOptions o;
  o.attach = ATTACH_SCOPE;
  o.analysis_type = 1;
  o.probes = {"C1.0"};
  o.end_time = 1.0;
  DriveResult r = simdrive_file(std::string(VYR_SOURCE_DIR) + "/examples/rc_filter.ca4", o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(r.steady);
  EXPECT_LT(r.last_time, 0.1);
  // Whole periods of 100 points each; the playback adds none.
  EXPECT_EQ((r.times.size() - 1) % 100, 0u);
}

TEST_F(SimDriveTest, AnACSourceWithoutAFrequencyTakesTheGenerators)
{
  // No generator is placed: its default frequency, 1 Hz, is the source's.
  auto build = [](Area* ws) {
    Component* v = part(ws, KIND_AC_VOLTAGE_SOURCE, "V1", {1.0, 0.0, 0.0}, 40, 100);
    Component* r = part(ws, KIND_RESISTOR, "R1", {1e3}, 200, 100);
    Component* g = part(ws, KIND_GROUND, nullptr, {}, 40, 300);
    Component* g2 = part(ws, KIND_GROUND, nullptr, {}, 200, 300);
    return example_wire(v, 0, r, 0) && example_wire(v, 1, g, 0) && example_wire(r, 1, g2, 0);
  };
  DriveOptions o;
  o.attach = ATTACH_SCOPE;
  o.analysis_type = 0;
  o.probes = {"R1.0"};
  DriveResult r = run_built(build, o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  ASSERT_STREQ(r.analysis, "ac steady state");
  ASSERT_EQ(r.phasors.size(), 1u);
  EXPECT_DOUBLE_EQ(r.phasors[0].frequency, 1.0);
}

// ---- Report and bad input ----------------------------------------------------------

TEST_F(SimDriveTest, ReportListsRunOperatingPointMetersStatesAndWaveform)
{
  DriveOptions o;
  o.probes = {"R2.0", "X9.0"};
  o.end_time = 0.01;
  DriveResult r = simdrive_file(std::string(VYR_SOURCE_DIR) + "/examples/divider.ca4", o);
  ASSERT_TRUE(r.loaded);
  EXPECT_EQ(r.probes[1].node, -1) << "no part with that label";
  const std::string text = simdrive_report(r, o, 5);
  EXPECT_EQ(text.rfind("run error 0 message 0 analysis \"ac steady state\" nodes 4", 0), 0u) << text;
  EXPECT_NE(text.find("\nprobe R2.0 node 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nprobe X9.0 node -1\n"), std::string::npos);
  EXPECT_NE(text.find("\ndc node 0 1.200000000e+01\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nmeter U1 voltmeter dc 3.8355"), std::string::npos) << text;
  EXPECT_NE(text.find("\nmeter A1 ammeter dc 8.1644"), std::string::npos) << text;
  EXPECT_NE(text.find("\nwave time R2.0 X9.0\n0.000000000e+00 3.8355"), std::string::npos) << text;
}

TEST_F(SimDriveTest, FilesThatCannotBeReadAreReportedNotRun)
{
  DriveResult missing = simdrive_file(dir + "/none.ca4", DriveOptions());
  EXPECT_FALSE(missing.loaded);
  EXPECT_NE(missing.load_error.find("cannot read"), std::string::npos) << missing.load_error;
  FILE* f = std::fopen((dir + "/bad.ca4").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a circuit\r\n", f);
  std::fclose(f);
  DriveResult bad = simdrive_file(dir + "/bad.ca4", DriveOptions());
  EXPECT_FALSE(bad.loaded);
  EXPECT_NE(bad.load_error.find("message 34"), std::string::npos) << bad.load_error;
  EXPECT_EQ(simdrive_report(bad, DriveOptions()).rfind("load failed: ", 0), 0u);
}

// ---- The program's temporary folder ----------------------------------------------

// The simdrive program with a temporary folder of its own under tmpdir (no
// TMP or TEMP: the program makes a private folder there).
pid_t start_simdrive(const std::string& tmpdir, const std::vector<std::string>& args)
{
  const std::string program = std::string(VYR_BINARY_DIR) + "/tools/simdrive";
  const pid_t pid = fork();
  if (pid == 0) {
    unsetenv("TMP");
    unsetenv("TEMP");
    setenv("TMPDIR", tmpdir.c_str(), 1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int exit_code(pid_t pid)
{
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

size_t entries(const std::string& dir)
{
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

TEST_F(SimDriveTest, TheProgramRemovesItsTemporaryFolderOnEveryWayOut)
{
  const std::string example = std::string(VYR_SOURCE_DIR) + "/examples/divider.ca4";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {"a run that ends", {"--time", "0.01", example}, 0},
      {"a file that cannot be read", {dir + "/none.ca4"}, 1},
      {"a data folder without the part file", {"--data", dir, example}, 1},
  };
  for (const Case& c : cases) {
    const std::string tmp = dir + "/tmp";
    std::filesystem::create_directory(tmp);
    ASSERT_EQ(exit_code(start_simdrive(tmp, c.args)), c.code) << c.what;
    EXPECT_EQ(entries(tmp), 0u) << c.what;
    std::filesystem::remove_all(tmp);
  }
}

TEST_F(SimDriveTest, AnInterruptedRunEndsInOrderAndRemovesTheTemporaryFolder)
{
  const std::string tmp = dir + "/tmp";
  std::filesystem::create_directory(tmp);
  // Not steady before its end: the run goes on until it is stopped.
  const pid_t pid = start_simdrive(tmp, {"--time", "1e9", "--hold", "1e9", "--zero-start", "--scope",
                                         std::string(VYR_SOURCE_DIR) + "/examples/rc_filter.ca4"});
  ASSERT_GT(pid, 0);
  // The folder appears once the program has set itself up.
  for (int i = 0; i < 2000 && entries(tmp) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(entries(tmp), 1u);
  kill(pid, SIGTERM);
  EXPECT_EQ(exit_code(pid), 128 + SIGTERM);
  EXPECT_EQ(entries(tmp), 0u);
}

}  // namespace
