// The headless driver end to end on circuits written to files: the
// connection errors and their messages, faults of a divider against closed
// forms, the frequency sweep a Bode plotter would cause, the hold on the
// steady-state test, the report text, and what a bad file or probe gives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/circuit/component.h"
#include "app/circuit/part_kinds.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "tools/mkexamples/example_circuits.h"
#include "instruments/instruments_init.h"
#include "instruments/multimeter.h"
#include "tools/simdrive/sim_driver.h"

namespace {

const double PI = 3.14159265358979323846;

// Shared set-up for tests that call the driver in this process and for tests that start the
// program. Parts and meter reader are set up once for the suite, while each test gets a temporary
// folder of its own.
class SimDriveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(simdrive_init(std::string(VYR_BINARY_DIR) + "/data", &why)) << why;
    // Installs the multimeter module as the meter reader; without it the meters of a run come back
    // blank.
    simdrive_use_instruments();
  }
  void SetUp() override {
    char tmpl[] = "/tmp/vyr-simdrive-XXXXXX";
    // The template is changed in place, so it is an array; dir is set once the folder exists.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // Builds a circuit with the sheet functions, writes it and runs the file.
  DriveResult run_built(const std::function<bool(Area*)>& build, const DriveOptions& o) {
    // The checks here are EXPECT and not ASSERT because a fatal assertion needs a function that
    // returns void.
    Rect r{0, 0, 4000, 4000};
    Area* ws = a_create(&Area_class, nullptr, &r);
    EXPECT_NE(ws, nullptr);
    // A build function returns false when a wire or a fault was not accepted, which is reported
    // here instead of as a puzzling simulation result.
    EXPECT_TRUE(build(ws));
    SimSettings settings;
    settings.steady_state_check = 1;
    settings.tolerance_choice = 3;
    settings.tolerance = 1e-3;
    std::string why, path = dir + "/circuit.ca4";
    // Removing the file of an earlier call keeps a failed write from running the previous circuit
    // unnoticed.
    std::remove(path.c_str());
    EXPECT_TRUE(write_example(ws, settings, path, &why)) << why;
    // The sheet is freed before the run, so the driver works on what it loads from the file. The
    // file itself stays in dir until TearDown.
    o_free(ws);
    return simdrive_file(path, o);
  }
  static Component* part(Area* ws, int kind, const char* label, std::initializer_list<double> v,
                         int x, int y) {
    return example_part(ws, kind, x, y, label, v);
  }
  std::string dir;
};

// ---- Connection errors ------------------------------------------------------------

struct ErrorCase {
  const char* name;
  // Places and wires the parts on an empty sheet.
  std::function<bool(Area*)> build;
  int attach;
  // The engine's error code; message below is the number of the text shown to the user for it.
  int error;
  int message;
};

TEST_F(SimDriveTest, DegenerateConnectionsEndTheRunWithTheirMessages) {
  const ErrorCase cases[] = {
      {"no ground with an oscilloscope",
       [](Area* ws) {
         // A closed loop with no ground part. The attached oscilloscope is what makes this an
         // error; with no instrument a substitute ground is used, as the next test shows.
         Component* b = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {5}, 40, 100);
         Component* r = part(ws, KIND_RESISTOR, "R1", {1e3}, 200, 100);
         return example_wire(b, 0, r, 0) && example_wire(r, 1, b, 1);
       },
       ATTACH_SCOPE, SIM_NO_GROUND, 90},
      {"a voltage source shorted by its own wire",
       [](Area* ws) {
         // The source stands apart from the grounded resistor, so the circuit has its ground and
         // the wire across B1 is the one thing wrong.
         Component* b = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {5}, 40, 100);
         Component* g = part(ws, KIND_GROUND, nullptr, {}, 200, 100);
         Component* r = part(ws, KIND_RESISTOR, "R1", {1e3}, 40, 300);
         Component* g2 = part(ws, KIND_GROUND, nullptr, {}, 200, 300);
         return example_wire(b, 0, b, 1) && example_wire(r, 0, g, 0) && example_wire(r, 1, g2, 0);
       },
       ATTACH_NONE, SIM_VSOURCE_LOOP, 93},
      {"two voltage sources in parallel",
       [](Area* ws) {
         // 5 V and 6 V across the same two nodes contradict each other, and no resistance in the
         // loop could take up the difference.
         Component* b1 = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {5}, 40, 100);
         Component* b2 = part(ws, KIND_DC_VOLTAGE_SOURCE, "B2", {6}, 200, 100);
         return example_wire(b1, 0, b2, 0) && example_wire(b1, 1, b2, 1);
       },
       ATTACH_NONE, SIM_VSOURCE_LOOP, 93},
      {"a current source alone on a node",
       [](Area* ws) {
         // Terminal 0 of the source is left unwired, so its current has no way back although the
         // other side reaches ground through R1.
         Component* i = part(ws, KIND_DC_CURRENT_SOURCE, "I1", {1e-3}, 40, 100);
         Component* r = part(ws, KIND_RESISTOR, "R1", {1e3}, 200, 100);
         Component* g = part(ws, KIND_GROUND, nullptr, {}, 200, 0);
         return example_wire(i, 1, r, 0) && example_wire(r, 1, g, 0);
       },
       ATTACH_NONE, SIM_CURRENT_SOURCE_ALONE, 95},
      {"a capacitor alone on a node",
       [](Area* ws) {
         // The second terminal of C1 is unwired. At DC a capacitor carries no current, so nothing
         // fixes the voltage of that node.
         Component* b = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {5}, 40, 100);
         Component* c = part(ws, KIND_CAPACITOR, "C1", {1e-6}, 200, 100);
         Component* g = part(ws, KIND_GROUND, nullptr, {}, 40, 0);
         return example_wire(b, 0, c, 0) && example_wire(b, 1, g, 0);
       },
       ATTACH_NONE, SIM_CAPACITOR_ALONE, 96},
      {"an inductor across itself",
       [](Area* ws) {
         // Both ends of L1 are one node. The resistor with its two grounds is a separate, valid
         // circuit beside it.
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
    // Diagnostics carry the message number, while error_text below carries the wording.
    EXPECT_EQ(r.diagnostics[0], "message " + std::to_string(c.message)) << "shown once";
    EXPECT_EQ(r.ending, DRIVE_END_ERROR);
    EXPECT_EQ(r.error_text, simdrive_message_text(c.message));
    EXPECT_EQ(r.error_text.find("message "), std::string::npos)
        << "a text, not a number: " << r.error_text;
    EXPECT_EQ(simdrive_exit_status(r), DRIVE_EXIT_RUN_ERROR);
    const std::string summary = simdrive_summary(r, o);
    // The wording has to reach the summary line as well, since that is what a user of the program
    // reads.
    EXPECT_NE(summary.find("stopped by an error: " + r.error_text), std::string::npos) << summary;
    EXPECT_EQ(r.nodes, 0) << "a failed run's results are discarded";
  }
}

TEST_F(SimDriveTest, WithoutGroundOrInstrumentASubstituteGroundLetsTheRunGoOn) {
  // Battery, resistor and a voltmeter across it, no ground part.
  auto build = [](Area* ws) {
    Component* b = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {5}, 40, 100);
    // The connectors join three wires each: k1 the source's terminal 0, the resistor and the
    // meter, k2 the other side of all three.
    Component* k1 = part(ws, KIND_CONNECTOR, nullptr, {}, 200, 100);
    Component* k2 = part(ws, KIND_CONNECTOR, nullptr, {}, 200, 300);
    Component* r = part(ws, KIND_RESISTOR, "R1", {1e3}, 300, 200);
    Component* u = part(ws, KIND_VOLTMETER, "U1", {1e9, 0}, 400, 200);
    // The voltmeter reads terminal 1 minus terminal 0. Its terminal 1 goes to the k1 side, so the
    // reading is +5 V and not -5 V.
    return example_wire(b, 0, k1, 0) && example_wire(k1, 1, r, 0) && example_wire(k1, 2, u, 1) &&
           example_wire(b, 1, k2, 0) && example_wire(k2, 1, r, 1) && example_wire(k2, 2, u, 0);
  };
  DriveResult r = run_built(build, DriveOptions());
  ASSERT_TRUE(r.loaded) << r.load_error;
  // Compare the first error case above: the ground is missing here too, but with nothing attached
  // the run completes.
  EXPECT_EQ(r.error, 0);
  ASSERT_EQ(r.meters.size(), 1u);
  EXPECT_EQ(r.meters[0].status, 0);
  EXPECT_NEAR(r.meters[0].value, 5.0, 1e-9);
}

// ---- Faults -----------------------------------------------------------------------

TEST_F(SimDriveTest, FaultsOfTheLowerResistorChangeTheDividerAsTheirNetworksSay) {
  // The undisturbed divider gives 10 * 1000 / 2000 = 5 V at the junction, and a fault changes just
  // the lower resistance.
  const double V = 10, R1 = 1e3, R2 = 1e3;
  // Two resistances side by side: 100 across 1000 gives 100000 / 1100 = 90.9 ohm.
  auto parallel = [](double a, double b) { return a * b / (a + b); };
  struct FaultCase {
    // The letter is the kind of fault and the digits are its terminals; an Rl or Rs prefix
    // replaces the default resistance. A null pointer leaves the part whole.
    const char* fault;
    double lower;  // the resistance between the junction and ground
  } cases[] = {
      {nullptr, R2},
      {"O0", R2 + 1e12},  // open: 1e12 in series
      {"S0,1", parallel(R2, 1e-6)},  // short: 1e-6 across
      {"L0,1", parallel(R2, 100)},  // leakage: 100 across
      {"Rl250L0,1", parallel(R2, 250)},  // leakage of a given value
      {"Rs0.5S0,1", parallel(R2, 0.5)},  // short of a given value
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.fault ? c.fault : "none");
    auto build = [&](Area* ws) {
      Component* b = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {V}, 40, 100);
      Component* r1 = part(ws, KIND_RESISTOR, "R1", {R1}, 200, 200);
      Component* r2 = part(ws, KIND_RESISTOR, "R2", {R2}, 400, 100);
      Component* g1 = part(ws, KIND_GROUND, nullptr, {}, 40, 0);
      Component* g2 = part(ws, KIND_GROUND, nullptr, {}, 400, 0);
      // The fault is set before the sheet is saved, so it also has to survive writing and loading
      // the file.
      if (c.fault && !set_component_fault(r2, c.fault)) return false;
      return example_wire(b, 0, r1, 0) && example_wire(r1, 1, r2, 0) &&
             example_wire(r2, 1, g2, 0) && example_wire(b, 1, g1, 0);
    };
    DriveOptions o;
    o.attach = ATTACH_SCOPE;
    o.probes = {"R2.0"};
    o.end_time = 1e-3;
    DriveResult r = run_built(build, o);
    ASSERT_TRUE(r.loaded) << r.load_error;
    ASSERT_TRUE(r.error == 0 || r.error == SIM_STOPPED)
        << r.error;  // the AC steady state ends by itself
    // The node indexes dc_point below, so a negative one must end the test here.
    ASSERT_GE(r.probes[0].node, 0);
    // For leakage of 250 ohm the lower branch is 200 ohm and the junction is at 10 * 200 / 1200 =
    // 1.667 V. With the default 100 ohm it is 10 * 90.9 / 1090.9 = 0.833 V.
    const double expected = V * c.lower / (R1 + c.lower);
    // The tolerance is 1e-5 V. The default short leaves about 1e-8 V, so it passes as zero, while
    // the 0.5 ohm short must show its 0.005 V.
    EXPECT_NEAR(r.dc_point[r.probes[0].node], expected, 1e-6 * V);
  }
}

// ---- Analyses the instruments cause ------------------------------------------------

TEST_F(SimDriveTest, BodeSweepOfTheRCFilterFollowsItsTransferFunction) {
  DriveOptions o;
  o.attach = ATTACH_BODE;
  // The order matters: probe 0 is the input and probe 1 the output of the ratios below.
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
  // RV is a resistance across the capacitor that loads the filter. It lowers the gain at low
  // frequencies to 10e6 / 10.001e6 = 0.9999, which the tight tolerance would not let pass as 1.
  const double R = 1e3, C = 100e-9, RV = 10e6;
  for (const DrivePhasor& p : r.sweep) {
    const double w = 2 * PI * p.frequency;
    // Vout / Vin = Z / (R + Z) with Z = RV / (1 + j w RV C).
    const double den_r = R + RV, den_i = w * R * RV * C;
    // Multiplying Z / (R + Z) through by 1 + j w RV C leaves RV over (R + RV) + j w R RV C. The
    // numerator is real, so the phase is minus the denominator's angle. At 1 kHz this gives a gain
    // of about 0.847 and -32 degrees.
    const double gain = RV / std::hypot(den_r, den_i), phase = -std::atan2(den_i, den_r);
    // Dividing by the input's magnitude and subtracting its phase takes the source's own amplitude
    // and phase out of the comparison.
    EXPECT_NEAR(p.magnitude[1] / p.magnitude[0], gain, 1e-9 * gain + 1e-12) << p.frequency;
    EXPECT_NEAR(p.phase[1] - p.phase[0], phase, 1e-9) << p.frequency;
  }
  // The plotter's view: decibels and degrees of the output over the input.
  ASSERT_EQ(r.response.size(), r.sweep.size());
  for (const DriveResponse& b : r.response) {
    const double w = 2 * PI * b.frequency;
    const double den_r = R + RV, den_i = w * R * RV * C;
    // The same ratio as above in decibels: at 100 kHz, where w R C is 62.8, it is about -36 dB.
    EXPECT_NEAR(b.gain_db, 20 * std::log10(RV / std::hypot(den_r, den_i)), 1e-7) << b.frequency;
    EXPECT_NEAR(b.phase_deg, -std::atan2(den_i, den_r) * 180 / PI, 1e-7) << b.frequency;
  }
  // The meter still reads the AC steady state at the source's frequency.
  ASSERT_EQ(r.meters.size(), 1u);
  EXPECT_EQ(r.meters[0].status, 0);
}

TEST_F(SimDriveTest, HoldKeepsALinearCircuitInTheTransientUpToTheEndTime) {
  DriveOptions o;
  o.probes = {"R2.0"};
  o.end_time = 0.25;
  // Compare the AC steady state a linear circuit otherwise gets, as in the report test on this
  // same file.
  o.hold_time = 1.0;  // beyond the end: never steady before it
  DriveResult r = simdrive_file(std::string(VYR_SOURCE_DIR) + "/examples/divider.ca4", o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, SIM_STOPPED) << "stopped at the end time";
  EXPECT_STREQ(r.analysis, "transient") << "a steady-state delay rules out the phasor shortcut";
  EXPECT_FALSE(r.steady);
  // Without energy storage the points fall on tenths of a second: the run
  // stops at the first one at or after the end time.
  EXPECT_GE(r.last_time, 0.25);
  // With an end time of 0.25 s the first tenth at or after it is 0.3 s. The bound allows one whole
  // step past the end, plus rounding.
  EXPECT_LT(r.last_time, 0.25 + 0.1 + 1e-9);
  // A divider has nothing to charge, so the last transient point must equal the operating point.
  EXPECT_NEAR(r.values.back()[r.probes[0].node], r.dc_point[r.probes[0].node], 1e-12);
}

TEST_F(SimDriveTest, ACircuitThatSettlesEndsInSteadyStateBeforeTheEndTime) {
  DriveOptions o;
  o.attach = ATTACH_SCOPE;
  // Type 1 asks for the transient. This filter is linear and with type 0 would be solved directly,
  // leaving no settling to observe.
  o.analysis_type = 1;
  o.probes = {"C1.0"};
  o.end_time = 1.0;
  DriveResult r = simdrive_file(std::string(VYR_SOURCE_DIR) + "/examples/rc_filter.ca4", o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(r.steady);
  // The filter's time constant is 1e3 * 100e-9 = 1e-4 s, so a few 1 ms periods are enough and 0.1
  // s is a wide margin.
  EXPECT_LT(r.last_time, 0.1);
  // Whole periods of 100 points each; the playback adds none.
  EXPECT_EQ((r.times.size() - 1) % 100, 0u);
}

TEST_F(SimDriveTest, AnACSourceWithoutAFrequencyTakesTheGenerators) {
  // No generator is placed: its default frequency, 1 Hz, is the source's.
  auto build = [](Area* ws) {
    // The zeros leave the source without a frequency of its own.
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
  // Asserted first because the phasors checked next belong to this analysis.
  ASSERT_STREQ(r.analysis, "ac steady state");
  ASSERT_EQ(r.phasors.size(), 1u);
  EXPECT_DOUBLE_EQ(r.phasors[0].frequency, 1.0);
}

// The meter parts read through the multimeter module: the voltmeter the
// difference of its terminals' DC voltages, the ammeter that difference
// over its resistance (1e-3 ohm in the example), as the driver's own
// arithmetic read them; without the module installed they read blank.
TEST_F(SimDriveTest, MetersReadThroughTheMultimeterModule) {
  DriveOptions o;
  // The volts lambda addresses these by position: 0 and 1 are the voltmeter's terminals, 2 and 3
  // the ammeter's.
  o.probes = {"U1.0", "U1.1", "A1.0", "A1.1"};
  o.end_time = 0.01;
  const std::string divider = std::string(VYR_SOURCE_DIR) + "/examples/divider.ca4";
  DriveResult r = simdrive_file(divider, o);
  ASSERT_TRUE(r.loaded);
  ASSERT_EQ(r.meters.size(), 2u);
  auto volts = [&](int probe) {
    const int node = r.probes[probe].node;
    // A negative node has no entry in dc_point and counts as 0 V.
    return node >= 0 ? r.dc_point[node] : 0.0;
  };
  for (const DriveMeter& m : r.meters) {
    ASSERT_EQ(m.status, METER_VALUE) << m.label;
    // Both meters read terminal 1 minus terminal 0. The ammeter's tolerance is relative because
    // dividing by 1e-3 ohm enlarges the rounding of two nearly equal voltages a thousandfold.
    if (m.label == "U1") EXPECT_NEAR(m.value, volts(1) - volts(0), 1e-12);
    else EXPECT_NEAR(m.value, (volts(3) - volts(2)) / 1e-3, 1e-6 * std::fabs(m.value));
  }
  const std::string text = simdrive_report(r, o);
  EXPECT_NE(text.find("\nmeter U1 voltmeter dc 3.8355"), std::string::npos) << text;
  // The report must print the reading exactly as the multimeter module formats it.
  EXPECT_NE(
      text.find(" readout \"" + meter_part_readout_text(METER_VALUE, r.meters[0].value) + "\""),
      std::string::npos)
      << text;

  // The reader is shared by the whole process. It is put back right after the run and before any
  // assertion, since a failed ASSERT would return early and leave later tests with blank meters.
  use_drive_meter_reader(nullptr);
  DriveResult blank = simdrive_file(divider, o);
  simdrive_use_instruments();
  ASSERT_EQ(blank.meters.size(), 2u);
  for (const DriveMeter& m : blank.meters) EXPECT_EQ(m.status, METER_BLANK) << m.label;
}

// --bode attaches the program's Bode plotter: its logarithmic series from F1
// to F2 is the sweep, against the RC filter's transfer function.
TEST_F(SimDriveTest, TheAttachedBodePlotterSweepsTheRCFilter) {
  DriveOptions o;
  o.attach = ATTACH_BODE;
  o.probes = {"R1.0", "C1.0"};
  o.sweep_from = 10;
  o.sweep_to = 1e5;
  o.sweep_points = 11;
  // Called once the probes and sweep limits are in o; it leaves the plotter in o.bode, which the
  // run then uses.
  simdrive_attach_bode(&o);
  ASSERT_NE(o.bode, nullptr);
  DriveResult r = simdrive_file(std::string(VYR_SOURCE_DIR) + "/examples/rc_filter.ca4", o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  // After the run this brings the plotter's series into r.response, the field the checks below
  // read.
  simdrive_take_bode(&r, o);
  ASSERT_EQ(r.response.size(), 11u);
  EXPECT_NEAR(r.response.front().frequency, 10, 1e-9);
  EXPECT_NEAR(r.response.back().frequency, 1e5, 1e-6);
  const double R = 1e3, C = 100e-9, RV = 10e6;
  for (const DriveResponse& b : r.response) {
    const double w = 2 * PI * b.frequency;
    // The closed form is the one of the driver's own sweep test, so both ways of sweeping must
    // agree with the same curve.
    const double den_r = R + RV, den_i = w * R * RV * C;
    EXPECT_NEAR(b.gain_db, 20 * std::log10(RV / std::hypot(den_r, den_i)), 1e-7) << b.frequency;
    EXPECT_NEAR(b.phase_deg, -std::atan2(den_i, den_r) * 180 / PI, 1e-7) << b.frequency;
  }
  EXPECT_EQ(simdrive_summary(r, o).rfind("frequency sweep: 11 points from 10 Hz to 100000 Hz", 0),
            0u);
}

// --scope attaches the program's oscilloscope to the first two probes: it
// holds the run's time points, DC coupled, and --csv writes them as
// "time,A,B"; each row is a printed scope line and the probes' waveform.
TEST_F(SimDriveTest, TheAttachedScopeHoldsTheWaveformAndWritesItAsCsv) {
  DriveOptions o;
  o.attach = ATTACH_SCOPE;
  o.probes = {"V1.0", "C1.0"};
  o.end_time = 0.002;
  Area* ws = nullptr;
  std::string why;
  // Loading, running and freeing are separate calls here because the scope is attached to the
  // loaded sheet, between loading and running.
  ws = simdrive_load(std::string(VYR_SOURCE_DIR) + "/examples/rc_filter.ca4", &why);
  ASSERT_NE(ws, nullptr) << why;
  simdrive_attach_scope(ws, &o);
  ASSERT_NE(o.scope, nullptr);
  const DriveResult r = simdrive_run(ws, o);
  // The sheet can go before the traces are read: the channel data and the driver's results are
  // still used below.
  simdrive_free(ws);
  ASSERT_GT(r.values.size(), 100u);
  const ScopeChannels c = scope_channel_data();
  ASSERT_TRUE(c.connected_a && c.connected_b);
  // One scope sample for each time point of the run, so the same index can be used in both.
  ASSERT_EQ(c.time.size(), r.values.size());
  // Every 37th sample is compared; with more than 100 points that is at least three.
  for (size_t i = 0; i < c.time.size(); i += 37) {
    EXPECT_NEAR(c.a[i], r.values[i][r.probes[0].node], 1e-12) << i;
    EXPECT_NEAR(c.b[i], r.values[i][r.probes[1].node], 1e-12) << i;
  }

  const std::string csv = dir + "/rc.csv";
  ASSERT_TRUE(write_scope_csv(csv));
  std::ifstream in(csv);
  std::string header, row;
  ASSERT_TRUE(std::getline(in, header));
  EXPECT_EQ(header, "time,A,B");
  // Runs 21 times, from sample 0 to sample 20, so row ends up holding sample 20.
  for (int i = 0; i <= 20; ++i) ASSERT_TRUE(std::getline(in, row));
  double t = 0, a = 0, b = 0;
  ASSERT_EQ(std::sscanf(row.c_str(), "%lf,%lf,%lf", &t, &a, &b), 3) << row;
  // An interval of 20 prints samples 0, 20, 40 and so on, below a header line.
  const std::string printed = simdrive_scope_report(20);
  std::istringstream lines(printed);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "scope time A B");
  ASSERT_TRUE(std::getline(lines, line));  // sample 0
  ASSERT_TRUE(std::getline(lines, line));  // sample 20, the CSV's 21st row
  double pt = 0, pa = 0, pb = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf", &pt, &pa, &pb), 3) << line;
  // Both texts are rounded when printed, so they agree to a relative 1e-8. The voltages get an
  // extra 1e-12 because a relative tolerance vanishes near zero.
  EXPECT_NEAR(t, pt, 1e-8 * std::fabs(pt));
  EXPECT_NEAR(a, pa, 1e-8 * std::fabs(pa) + 1e-12);
  EXPECT_NEAR(b, pb, 1e-8 * std::fabs(pb) + 1e-12);
  // Ties the printed text back to the channel data; the checks before it just compare one text
  // with the other.
  EXPECT_NEAR(pa, c.a[20], 1e-8 * std::fabs(pa) + 1e-12);
}

// ---- Report and bad input ----------------------------------------------------------

TEST_F(SimDriveTest, ReportListsRunOperatingPointMetersStatesAndWaveform) {
  DriveOptions o;
  o.probes = {"R2.0", "R1.0"};
  o.end_time = 0.01;
  DriveResult r = simdrive_file(std::string(VYR_SOURCE_DIR) + "/examples/divider.ca4", o);
  ASSERT_TRUE(r.loaded);
  const std::string text = simdrive_report(r, o, 5);
  // The report has to open with the way the run ended, hence the search at position 0.
  EXPECT_EQ(
      text.rfind("AC steady state: solved (no AC source: the DC values); played back to t = ", 0),
      0u)
      << text;
  // The line breaks in the searched texts make them match whole lines or line starts and not part
  // of another line.
  EXPECT_NE(text.find("\nprobe R2.0 node 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ndc node 0 1.200000000e+01\n"), std::string::npos) << text;
  // The number is cut after a few digits, so the check does not depend on the last ones printed.
  EXPECT_NE(text.find("\nmeter U1 voltmeter dc 3.8355"), std::string::npos) << text;
  EXPECT_NE(text.find("\nmeter A1 ammeter dc 8.1644"), std::string::npos) << text;
  // The columns follow the order of the probes, R2.0 before R1.0, although R1 would sort first.
  EXPECT_NE(text.find("\nwave time R2.0 R1.0\n0.000000000e+00 3.8355"), std::string::npos) << text;
  EXPECT_EQ(text.find("run error"), std::string::npos) << text;
}

// ---- How a run ended --------------------------------------------------------------

TEST_F(SimDriveTest, TheSummarySaysWhichAnalysisRanAndHowItEnded) {
  const std::string ex = std::string(VYR_SOURCE_DIR) + "/examples/";
  struct Case {
    const char* what;
    const char* file;
    // Changes the default options for this case; an empty function runs the file as it is.
    std::function<void(DriveOptions&)> set;
    int ending;
    const char* summary;  // the start of the summary line
    int status;
  } cases[] = {
      {"a transient to the end time", "rectifier.ca4",
       [](DriveOptions& o) {
         o.attach = ATTACH_SCOPE;
         // 0.03 s in steps of 1e-5 s makes 3000 steps, and the start makes 3001 time points.
         o.end_time = 0.03;
         // A hold beyond the end time rules out a steady-state ending, so the end time decides.
         o.hold_time = 1;
       },
       DRIVE_END_TIME,
       "transient analysis: reached --time 0.03 s at t = 0.03 s; 3001 time points, largest step "
       "1e-05 s",
       DRIVE_EXIT_OK},
      {"a transient that settles", "rc_filter.ca4",
       [](DriveOptions& o) {
         o.attach = ATTACH_SCOPE;
         // Without this the linear filter would be solved as an AC steady state, which is the case
         // that follows.
         o.analysis_type = 1;
         o.end_time = 1;
       },
       DRIVE_END_STEADY,
       "transient analysis: steady state at t = 0.004 s, before --time 1 s (--hold T",
       DRIVE_EXIT_OK},
      {"a linear circuit with a meter", "rc_filter.ca4", [](DriveOptions&) {}, DRIVE_END_DONE,
       "AC steady state: solved at 1000 Hz; played back", DRIVE_EXIT_OK},
      {"nothing watches the circuit", "transistor_amplifier.ca4", [](DriveOptions&) {},
       DRIVE_END_NOTHING,
       "nothing to compute: no instrument or meter watches this circuit; run it with --scope",
       DRIVE_EXIT_NOTHING},
      {"a step whose span has too many points", "rc_filter.ca4",
       [](DriveOptions& o) { o.step = 1e-9; }, DRIVE_END_REFUSED,
       "not run: --step 1e-09 s gives 1e+06 time points per span of 0.001 s, outside 50..10000",
       DRIVE_EXIT_USAGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriveOptions o;
    c.set(o);
    DriveResult r = simdrive_file(ex + c.file, o);
    // The file loads even where the run is refused or has nothing to compute, so those cases are
    // told apart by ending and not by loaded.
    ASSERT_TRUE(r.loaded) << r.load_error;
    EXPECT_EQ(r.ending, c.ending);
    const std::string summary = simdrive_summary(r, o);
    EXPECT_EQ(summary.rfind(c.summary, 0), 0u) << summary;
    // Reaching the end time, settling and being solved directly all give the same exit status;
    // nothing to compute and a refused step have their own.
    EXPECT_EQ(simdrive_exit_status(r), c.status);
  }
}

TEST_F(SimDriveTest, StepSetsTheTimeStepAboveAndBelowTheCircuitsOwn) {
  // The RC filter's own step is 1e-5 s: 100 points per period of 1 kHz.
  for (double step : {2e-5, 2.5e-6}) {
    SCOPED_TRACE(step);
    DriveOptions o;
    o.attach = ATTACH_SCOPE;
    o.analysis_type = 1;
    // Longer than the run, so it goes to the end time with either step.
    o.hold_time = 1;
    o.end_time = 2e-3;
    o.step = step;
    o.probes = {"C1.0"};
    DriveResult r = simdrive_file(std::string(VYR_SOURCE_DIR) + "/examples/rc_filter.ca4", o);
    ASSERT_TRUE(r.loaded) << r.load_error;
    ASSERT_EQ(r.ending, DRIVE_END_TIME) << r.error_text;
    EXPECT_NEAR(r.step, step, 1e-9 * step);
    ASSERT_GT(r.times.size(), 3u);
    // Checks every interval and not just the average, so a single shortened or skipped step is
    // found.
    for (size_t k = 1; k < r.times.size(); ++k)
      EXPECT_NEAR(r.times[k] - r.times[k - 1], step, 1e-6 * step) << k;
    // Comparing doubles with == is exact here because step comes from the same literal.
    EXPECT_NE(simdrive_summary(r, o).find(", largest step " +
                                          std::string(step == 2e-5 ? "2e-05" : "2.5e-06")),
              std::string::npos)
        << simdrive_summary(r, o);
  }
}

TEST_F(SimDriveTest, FilesThatCannotBeReadAreReportedNotRun) {
  DriveResult missing = simdrive_file(dir + "/none.ca4", DriveOptions());
  EXPECT_FALSE(missing.loaded);
  // The system's reason follows the path, so a missing file can be told from one that may not be
  // read.
  EXPECT_EQ(missing.load_error, "cannot open " + dir + "/none.ca4: No such file or directory");
  FILE* f = std::fopen((dir + "/bad.ca4").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a circuit\r\n", f);
  std::fclose(f);
  DriveResult bad = simdrive_file(dir + "/bad.ca4", DriveOptions());
  EXPECT_FALSE(bad.loaded);
  // The file opens but its content is refused: the text of message 34 must appear, and its bare
  // number must not.
  EXPECT_NE(bad.load_error.find(simdrive_message_text(34)), std::string::npos) << bad.load_error;
  EXPECT_EQ(bad.load_error.find("message 34"), std::string::npos) << bad.load_error;
  EXPECT_EQ(simdrive_exit_status(bad), DRIVE_EXIT_UNREADABLE);
}

// ---- The program's temporary folder ----------------------------------------------

// The simdrive program with a temporary folder of its own under tmpdir (no
// TMP or TEMP: the program makes a private folder there).
pid_t start_simdrive(const std::string& tmpdir, const std::vector<std::string>& args,
                     const std::string& out = "/dev/null", const std::string& err = "/dev/null") {
  const std::string program = std::string(VYR_BINARY_DIR) + "/tools/simdrive";
  // The child changes its own environment and streams, so the test process keeps its own. The
  // caller has to collect the returned process with exit_code.
  const pid_t pid = fork();
  if (pid == 0) {
    unsetenv("TMP");
    unsetenv("TEMP");
    setenv("TMPDIR", tmpdir.c_str(), 1);
    // Opening with O_TRUNC empties a file left by an earlier start, so one pair of files can serve
    // a whole table of cases.
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // If the file could not be opened the stream stays the inherited one.
    if (o >= 0) dup2(o, 1);
    if (e >= 0) dup2(e, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    // execv takes pointers to non-const characters. They point into program and args, which live
    // until the new program takes over, and the list has to end with a null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached when execv failed. _exit skips the exit handlers and buffered output copied from the
    // test process, and 127 differs from the statuses the tests expect.
    _exit(127);
  }
  return pid;
}

// Waits for the process to end. A death by signal gives 1000 plus the signal, which no exit status
// can equal since those end at 255: an uncaught SIGTERM gives 1015.
int exit_code(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Counts what lies directly in the folder, without going into subfolders.
size_t entries(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

TEST_F(SimDriveTest, TheProgramRemovesItsTemporaryFolderOnEveryWayOut) {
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
    // Made anew for each case and removed at its end, so what is counted comes from this run.
    std::filesystem::create_directory(tmp);
    ASSERT_EQ(exit_code(start_simdrive(tmp, c.args)), c.code) << c.what;
    // The process has been waited for by now, so anything still in the folder was left behind for
    // good.
    EXPECT_EQ(entries(tmp), 0u) << c.what;
    std::filesystem::remove_all(tmp);
  }
}

TEST_F(SimDriveTest, AnInterruptedRunEndsInOrderAndRemovesTheTemporaryFolder) {
  const std::string tmp = dir + "/tmp";
  std::filesystem::create_directory(tmp);
  // Not steady before its end: the run goes on until it is stopped.
  const pid_t pid =
      start_simdrive(tmp, {"--time", "1e9", "--hold", "1e9", "--zero-start", "--scope",
                           std::string(VYR_SOURCE_DIR) + "/examples/rc_filter.ca4"});
  ASSERT_GT(pid, 0);
  // The folder appears once the program has set itself up.
  for (int i = 0; i < 2000 && entries(tmp) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(entries(tmp), 1u);
  // The signal is sent once the folder exists; sent earlier, there might be nothing to clean up
  // and the test would prove little.
  kill(pid, SIGTERM);
  // 143 as a normal exit status shows that the program caught the signal and left by its own exit.
  // Killed outright, it would give 1015.
  EXPECT_EQ(exit_code(pid), 128 + SIGTERM);
  EXPECT_EQ(entries(tmp), 0u);
}

// ---- The program's messages and exit status --------------------------------------

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(SimDriveTest, BadInvocationsAreRefusedWithAMessageAndTheirStatus) {
  const std::string ex = std::string(VYR_SOURCE_DIR) + "/examples/";
  const std::string rect = ex + "rectifier.ca4", rc = ex + "rc_filter.ca4";
  struct Case {
    std::vector<std::string> args;
    std::string message;  // a fragment of the one line on the error stream
    // 2 is a refused command line, 1 a file that cannot be read or written, and 4 a circuit with
    // nothing to compute.
    int status;
  } cases[] = {
      {{"--probe", "X9.0", rect}, "probe X9.0: no part is labelled X9 (labels: C1 R1 D1 V1)", 2},
      {{"--probe", "D1.7", rect}, "probe D1.7: D1 has no terminal 7 (terminals 0..1)", 2},
      {{"--probe", "D1", rect}, "probe D1: write LABEL.T", 2},
      {{"--probe", "D1.x", rect}, "probe D1.x: write LABEL.T", 2},
      {{"--probe"}, "--probe needs LABEL.T", 2},
      {{"--bode", "100", "10", "5", "--probe", "R1.0", "--probe", "C1.0", rc},
       "F1 must be below F2",
       2},
      {{"--bode", "10", "10", "5", "--probe", "R1.0", "--probe", "C1.0", rc},
       "F1 must be below F2",
       2},
      {{"--bode", "10", "100", "1", "--probe", "R1.0", "--probe", "C1.0", rc},
       "--bode N 1: needs at least 2",
       2},
      {{"--bode", "10", "100", "2.5", "--probe", "R1.0", "--probe", "C1.0", rc},
       "--bode N 2.5: needs a whole number",
       2},
      {{"--bode", "10", "100", "5000", "--probe", "R1.0", "--probe", "C1.0", rc},
       "(N at most 1001)",
       2},
      {{"--bode", "-1000", "100", "5", "--probe", "R1.0", "--probe", "C1.0", rc},
       "sweep frequency -1000 Hz",
       2},
      {{"--bode", "10", "1e300", "5", "--probe", "R1.0", "--probe", "C1.0", rc},
       "sweep frequency 1e+300 Hz",
       2},
      {{"--bode", "10", "nan", "5", rc}, "--bode F2 needs a number, not \"nan\"", 2},
      {{"--bode", "10", "100", "5", "--probe", "R1.0", rc}, "--bode needs two probes", 2},
      {{"--points", "-5", rc}, "--points: the time points per screen -5 is outside 50..10000", 2},
      {{"--points", "1e8", rc}, "outside 50..10000", 2},
      {{"--points", "100.5", rc}, "--points: needs a whole number", 2},
      {{"--screen", "0", rc}, "--screen: the screen time 0 s is not above 0 s and at most 1 s", 2},
      {{"--screen", "5", rc}, "the screen time 5 s is not above 0 s", 2},
      {{"--step", "0", rc}, "--step 0: needs a number above 0", 2},
      {{"--step", "1e-15", "--scope", rc},
       "--step 1e-15 s gives 1e+12 time points per span of 0.001 s",
       2},
      {{"--time", "-1", rc}, "--time -1: needs a number above 0", 2},
      {{"--time", "inf", rc}, "--time needs a number, not \"inf\"", 2},
      {{"--hold", "-1", rc}, "--hold: needs 0 or more seconds", 2},
      {{"--every", "0", rc}, "--every 0: needs at least 1", 2},
      {{"--csv", dir + "/a.csv", "--probe", "R1.0", rc}, "--csv needs --scope and a probe", 2},
      {{"--csv", dir + "/a.csv", "--scope", rc}, "--csv needs --scope and a probe", 2},
      {{"--csv"}, "--csv needs FILE", 2},
      {{"--csv", dir + "/no/such/a.csv", "--scope", "--probe", "R1.0", rc},
       "cannot write " + dir + "/no/such/a.csv",
       1},
      {{"--frobnicate", rc}, "unknown option --frobnicate", 2},
      {{rc, rect}, "one circuit file at a time", 2},
      {{}, "no circuit file given", 2},
      {{dir + "/none.ca4"}, "cannot open " + dir + "/none.ca4: No such file or directory", 1},
      {{"--data", dir, rc}, "cannot open the part file " + dir, 1},
      {{ex + "transistor_amplifier.ca4"}, "", 4},
  };
  const std::string tmp = dir + "/tmp";
  // One temporary folder serves all the cases; out and err are emptied by each start.
  std::filesystem::create_directory(tmp);
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE(line);
    const std::string out = dir + "/out", err = dir + "/err";
    // The process has ended when exit_code returns, so both files are complete when they are read.
    ASSERT_EQ(exit_code(start_simdrive(tmp, c.args, out, err)), c.status);
    const std::string text = file_text(err);
    // The case with status 4 has an empty message, which is found in any text, so for it the exit
    // status is the real check.
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    // A run with nothing to compute is no refusal: the circuit was accepted, so the rules for a
    // single error line and an empty output do not apply.
    if (c.status != 4) {
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line: " << text;
      EXPECT_EQ(text.rfind("simdrive: ", 0), 0u) << text;
      EXPECT_EQ(file_text(out), "") << "nothing is reported for a run that did not happen";
    }
  }
}

TEST_F(SimDriveTest, TheProgramPrintsTextsNotNumbersAndHelpDocumentsTheOptions) {
  const std::string tmp = dir + "/tmp";
  std::filesystem::create_directory(tmp);
  const std::string out = dir + "/out", err = dir + "/err";
  ASSERT_EQ(exit_code(start_simdrive(tmp, {"--help"}, out, err)), 0);
  const std::string help = file_text(out);
  // The last two entries are not options but words the help must contain to explain the exit
  // status and how a run ends.
  for (const char* option :
       {"--time", "--hold", "--probe", "--scope", "--bode", "--points", "--step", "--screen",
        "--zero-start", "--every", "--data", "--help", "Exit status", "steady state"})
    EXPECT_NE(help.find(option), std::string::npos) << option;

  // A capacitor with no DC path: the run's error is its message text.
  auto build = [](Area* ws) {
    Component* b = part(ws, KIND_DC_VOLTAGE_SOURCE, "B1", {5}, 40, 100);
    Component* c = part(ws, KIND_CAPACITOR, "C1", {1e-6}, 200, 100);
    Component* g = part(ws, KIND_GROUND, nullptr, {}, 40, 0);
    return example_wire(b, 0, c, 0) && example_wire(b, 1, g, 0);
  };
  // Called for the file it leaves in dir, which the program is then given; the result of this run
  // is not needed.
  run_built(build, DriveOptions());
  const std::string circuit = dir + "/circuit.ca4";
  // Status 3 is a run that started and stopped with an error, unlike the refusals with 1 and 2.
  ASSERT_EQ(exit_code(start_simdrive(tmp, {"--scope", circuit}, out, err)), 3);
  const std::string text = file_text(out);
  // Message 96 is the one the table of connection errors expects for a capacitor alone on a node.
  EXPECT_EQ(text.rfind("the run stopped by an error: " + simdrive_message_text(96) + "\n", 0), 0u)
      << text;
  EXPECT_EQ(text.find("run error"), std::string::npos) << text;
  // The search starts at the end of the first line, where the text has already been found, so a
  // hit would be a second copy.
  EXPECT_EQ(text.find(simdrive_message_text(96), text.find('\n')), std::string::npos)
      << "said once: " << text;
}

}  // namespace
