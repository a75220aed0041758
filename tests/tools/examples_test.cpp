// The example circuits end to end: each committed file is what the
// generator makes today, loads without a window and simulates headless
// through the driver; the results are checked against closed forms
// (divider, RC filter, lamps and fuse, relay) and against reference
// waveforms made by a SPICE simulator from equivalent netlists (rectifier,
// transistor and op-amp amplifiers, the RC filter started from zero).
//
// The reference data of the rectifier and the two amplifiers is that of the
// engine's reference tests (tests/fixtures/reference: the examples are
// built from the same values); the RC filter's netlist and data are in
// tests/fixtures/examples_reference. Both were made with the engine's
// junction thermal voltage (0.025 V), the trapezoidal rule and the engine's
// time step (the examples' time points per period) as the largest step.
//
// Tolerances: what remains are the engine's own differences, as the
// engine's reference tests measure them (it ends a Newton iteration on a 1 %
// change where the reference uses 1e-4, and steps at a fixed step where the
// reference shortens its steps at sharp turns). The bounds are those of the
// engine tests: 0.5 % of the range for the rectifier, 2 mV on the
// transistor's base and emitter and 20 mV on its collector, 0.2 % of the
// swing for the op-amp outside the 30 us after each exit from clipping.
// The RC filter is linear and smooth: 0.2 % of its amplitude covers the
// difference of the first step (the engine takes its sources to full value
// at the first step, the reference at its own first, much smaller, step).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/circuit/component.h"
#include "app/simulate/generator_settings.h"
#include "engine/analysis/sim_host.h"
#include "gprim/area/area.h"
#include "tests/tools/committed_examples.h"
#include "tools/mkexamples/example_circuits.h"
#include "tools/simdrive/sim_driver.h"
#include "tests/reference_waveform.h"

namespace {

const double PI = 3.14159265358979323846;

using Reference = ReferenceWaveform;

class ExamplesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(simdrive_init(std::string(VYR_BINARY_DIR) + "/data", &why)) << why;
    simdrive_use_instruments();
  }
  void SetUp() override { generator_settings() = GeneratorSettings(); }
  void TearDown() override { generator_settings() = GeneratorSettings(); }
  // A run from zero initial conditions ramps its sources over
  // 1 / (generator frequency x time points): a 100 kHz generator makes that
  // far shorter than the first time point, so the sources step on.
  static void fast_generator() {
    generator_settings().frequency = 1000;
    generator_settings().frequency_unit = 1;
  }
  // The waveform of probe p as (t, v) pairs.
  static std::vector<std::pair<double, double>> wave(const DriveResult& r, size_t p) {
    std::vector<std::pair<double, double>> out;
    for (size_t k = 0; k < r.times.size(); ++k)
      out.push_back({r.times[k], r.values[k][r.probes[p].node]});
    return out;
  }
  // Largest difference from reference column col, leaving out windows.
  static double worst(const std::vector<std::pair<double, double>>& w, const Reference& ref,
                      int col, const std::vector<std::pair<double, double>>& skip = {}) {
    double d = 0;
    for (auto [t, v] : w) {
      if (t < ref.t.front()) continue;  // before the reference's first point
      bool skipped = false;
      for (auto [from, to] : skip) skipped = skipped || (t >= from && t <= to);
      if (!skipped) d = std::max(d, std::fabs(v - ref.at(col, t)));
    }
    return d;
  }
  static double extreme(const std::vector<std::pair<double, double>>& w, double sign) {
    double e = -1e300;
    for (auto [t, v] : w) e = std::max(e, sign * v);
    return sign * e;
  }
  static const DriveMeter* meter(const DriveResult& r, const std::string& label) {
    for (const DriveMeter& m : r.meters)
      if (m.label == label) return &m;
    return nullptr;
  }
  static int state(const DriveResult& r, const std::string& label) {
    for (const DriveState& s : r.states)
      if (s.label == label) return s.state;
    return -1;
  }
  static DriveOptions probes(std::vector<std::string> names, double end, int attach = ATTACH_NONE) {
    DriveOptions o;
    o.probes = std::move(names);
    o.end_time = end;
    o.attach = attach;
    return o;
  }
  // The reference runs start from the DC operating point, as their
  // reference simulator's do.
  static DriveOptions from_dc_point(DriveOptions o) {
    o.analysis_type = 0;
    return o;
  }
  static void expect_probes_found(const DriveResult& r) {
    for (const DriveProbe& p : r.probes) EXPECT_GE(p.node, 0) << p.name;
  }
};

TEST_F(ExamplesTest, CommittedFilesAreWhatTheGeneratorMakes) {
  int count = 0;
  const ExampleCircuit* list = example_circuits(&count);
  ASSERT_GE(count, 7);
  expect_committed_examples(list, count);
}

TEST_F(ExamplesTest, EveryExampleLoadsAndRuns) {
  int count = 0;
  const ExampleCircuit* list = example_circuits(&count);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(list[i].file);
    DriveResult r = simdrive_file(example(list[i].file), probes({}, 0.01, ATTACH_SCOPE));
    ASSERT_TRUE(r.loaded) << r.load_error;
    EXPECT_TRUE(r.error == 0 || r.error == 4) << r.error;  // 4: stopped at the end time
    EXPECT_STRNE(r.analysis, "none");
    EXPECT_GT(r.nodes, 1);
  }
}

TEST_F(ExamplesTest, DividerMetersReadTheClosedForm) {
  DriveResult r = simdrive_file(example("divider.ca4"), probes({"R1.1", "R2.0"}, 0.01));
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, 0);
  EXPECT_STREQ(r.analysis, "ac steady state") << "a linear circuit with meters";
  const double V = 12, R1 = 10e3, R2 = 4.7e3, RV = 10e6, RA = 1e-3;
  const double lower = R2 * RV / (R2 + RV);
  const double I = V / (RA + R1 + lower);
  const DriveMeter* u1 = meter(r, "U1");
  const DriveMeter* a1 = meter(r, "A1");
  ASSERT_TRUE(u1 && a1);
  EXPECT_EQ(u1->status, 0);
  EXPECT_EQ(a1->status, 0);
  EXPECT_NEAR(u1->value, I * lower, 1e-9 * V);
  EXPECT_NEAR(a1->value, I, 1e-6 * I)
      << "the small drop over the ammeter, divided by its resistance";
  expect_probes_found(r);
  EXPECT_EQ(r.probes[0].node, r.probes[1].node) << "joined through the connector";
  EXPECT_NEAR(r.dc_point[r.probes[1].node], I * lower, 1e-9 * V);
}

TEST_F(ExamplesTest, RCFilterPhasorAndMeterAgainstClosedForm) {
  DriveResult r = simdrive_file(example("rc_filter.ca4"), probes({"R1.0", "C1.0"}, 2e-3));
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, 0);
  EXPECT_STREQ(r.analysis, "ac steady state");
  ASSERT_EQ(r.phasors.size(), 1u);
  const double w = 2 * PI * 1000, R = 1e3, C = 100e-9, RV = 10e6;
  // Vout / Vin = Z / (R + Z), Z = RV || 1/(jwC).
  const double zr = RV / (1 + std::pow(w * RV * C, 2)),
               zi = -w * RV * RV * C / (1 + std::pow(w * RV * C, 2));
  const double nr = zr * (R + zr) + zi * zi, ni = zi * (R + zr) - zr * zi,
               d = std::pow(R + zr, 2) + zi * zi;
  const double gain = std::hypot(nr / d, ni / d), phase = std::atan2(ni, nr);
  EXPECT_NEAR(r.phasors[0].frequency, 1000.0, 1e-9);
  EXPECT_NEAR(r.phasors[0].magnitude[0], std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(r.phasors[0].magnitude[1], std::sqrt(2.0) * gain, 1e-9);
  EXPECT_NEAR(r.phasors[0].phase[1] - r.phasors[0].phase[0], phase, 1e-9);
  const DriveMeter* u1 = meter(r, "U1");
  ASSERT_TRUE(u1);
  EXPECT_FALSE(u1->dc);
  EXPECT_NEAR(u1->value, gain, 1e-6) << "the RMS of a 1 V RMS input times the gain";
  // The oscilloscope's picture of the phasors.
  ASSERT_GT(r.times.size(), 100u);
  for (size_t k = 0; k < r.times.size(); ++k)
    EXPECT_NEAR(r.values[k][r.probes[1].node],
                std::sqrt(2.0) * gain * std::sin(w * r.times[k] + phase), 1e-9);
}

TEST_F(ExamplesTest, RCFilterFromZeroAgainstReference) {
  Reference ref =
      load_reference_waveform(std::string(VYR_FIXTURES) + "/examples_reference/rc_filter.ref");
  ASSERT_GT(ref.t.size(), 400u);
  DriveOptions o = probes({"R1.0", "C1.0"}, 5e-3, ATTACH_SCOPE);
  o.analysis_type = 1;
  o.hold_time = o.end_time;  // it would be steady before the end
  fast_generator();
  DriveResult r = simdrive_file(example("rc_filter.ca4"), o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, 4);
  EXPECT_STREQ(r.analysis, "transient");
  EXPECT_GE(r.last_time, 5e-3 - 1e-12);
  EXPECT_NEAR(r.times[1] - r.times[0], 1e-3 / 100, 1e-12) << "the period over the time points";
  const double amplitude = std::sqrt(2.0);
  for (auto [t, v] : wave(r, 0))
    EXPECT_NEAR(v, amplitude * std::sin(2 * PI * 1000 * t), 1e-9) << "source at " << t;
  EXPECT_LT(worst(wave(r, 1), ref, 1), 0.002 * amplitude);
  EXPECT_NEAR(extreme(wave(r, 1), 1), ref.extreme(1, 1), 0.002 * amplitude);
}

TEST_F(ExamplesTest, FromZeroTheSourcesRiseOverTheDefaultGeneratorsRampTime) {
  // No generator is placed: its default 1 Hz at 100 points gives 10 ms.
  DriveOptions o = probes({"R1.0"}, 5e-3, ATTACH_SCOPE);
  o.analysis_type = 1;
  o.time_points = 100;
  o.hold_time = o.end_time;
  DriveResult r = simdrive_file(example("rc_filter.ca4"), o);
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, 4);
  ASSERT_GT(r.times.size(), 100u);
  // The ramp belongs to the first span (one period of the 1 kHz source);
  // the spans after it run with the sources at full value.
  const double amplitude = std::sqrt(2.0), ramp = 1.0 / (1.0 * 100), span = 1e-3;
  for (auto [t, v] : wave(r, 0)) {
    const double scale = t <= span * (1 + 1e-9) ? t / ramp : 1.0;
    EXPECT_NEAR(v, amplitude * std::sin(2 * PI * 1000 * t) * scale, 1e-9) << "source at " << t;
  }
}

TEST_F(ExamplesTest, RectifierAgainstReference) {
  Reference ref = load_reference_waveform(std::string(VYR_FIXTURES) +
                                          "/reference/rectifier.ref");  // v(in), v(out)
  ASSERT_GT(ref.t.size(), 1000u);
  DriveResult r = simdrive_file(example("rectifier.ca4"),
                                from_dc_point(probes({"V1.0", "D1.1"}, 30e-3, ATTACH_SCOPE)));
  ASSERT_TRUE(r.loaded) << r.load_error;
  ASSERT_TRUE(r.error == 0 || r.error == 4) << r.error;
  EXPECT_STREQ(r.analysis, "transient");
  expect_probes_found(r);
  EXPECT_GE(r.last_time, 20e-3);
  const double range = 10;
  EXPECT_LT(worst(wave(r, 0), ref, 0), 1e-4);
  EXPECT_LT(worst(wave(r, 1), ref, 1), 0.005 * range);
  EXPECT_NEAR(extreme(wave(r, 1), 1), ref.extreme(1, 1), 0.005 * range) << "peak";
}

TEST_F(ExamplesTest, TransistorAmplifierAgainstReference) {
  Reference ref = load_reference_waveform(std::string(VYR_FIXTURES) +
                                          "/reference/ce_stage.ref");  // base, coll, emit
  ASSERT_GT(ref.t.size(), 1000u);
  DriveResult r =
      simdrive_file(example("transistor_amplifier.ca4"),
                    from_dc_point(probes({"Q1.0", "Q1.1", "Q1.2"}, 4e-3, ATTACH_SCOPE)));
  ASSERT_TRUE(r.loaded) << r.load_error;
  ASSERT_TRUE(r.error == 0 || r.error == 4) << r.error;
  EXPECT_STREQ(r.analysis, "transient");
  expect_probes_found(r);
  // The operating point.
  EXPECT_NEAR(r.dc_point[r.probes[0].node], ref.v[0][0], 2e-3) << "base";
  EXPECT_NEAR(r.dc_point[r.probes[1].node], ref.v[1][0], 2e-2) << "collector";
  EXPECT_NEAR(r.dc_point[r.probes[2].node], ref.v[2][0], 2e-3) << "emitter";
  EXPECT_LT(worst(wave(r, 0), ref, 0), 2e-3);
  EXPECT_LT(worst(wave(r, 1), ref, 1), 2e-2);
  EXPECT_LT(worst(wave(r, 2), ref, 2), 2e-3);
  const double swing = ref.extreme(1, 1) - ref.extreme(1, -1);
  EXPECT_GT(swing, 0.5);
  EXPECT_NEAR(extreme(wave(r, 1), 1) - extreme(wave(r, 1), -1), swing, 0.01 * swing) << "gain";
}

TEST_F(ExamplesTest, OpAmpAmplifierAgainstReference) {
  Reference ref = load_reference_waveform(std::string(VYR_FIXTURES) +
                                          "/reference/opamp_inverter.ref");  // src inv k1 out
  ASSERT_GT(ref.t.size(), 1000u);
  DriveResult r = simdrive_file(example("opamp_amplifier.ca4"),
                                from_dc_point(probes({"OP1.1", "OP1.2"}, 3e-3, ATTACH_SCOPE)));
  ASSERT_TRUE(r.loaded) << r.load_error;
  ASSERT_TRUE(r.error == 0 || r.error == 4) << r.error;
  EXPECT_STREQ(r.analysis, "transient");
  expect_probes_found(r);
  const double range = 24;
  // Leaving a clamp rings for a few fixed steps (see the engine's reference
  // tests): the 30 us after each exit are left out.
  std::vector<std::pair<double, double>> exits;
  for (size_t k = 1; k < ref.t.size(); k++)
    if (std::fabs(ref.v[3][k - 1]) > 11.85 && std::fabs(ref.v[3][k]) <= 11.85)
      exits.push_back({ref.t[k] - 5e-6, ref.t[k] + 30e-6});
  ASSERT_GE(exits.size(), 3u);
  EXPECT_LT(worst(wave(r, 1), ref, 3, exits), 0.002 * range);
  EXPECT_LT(worst(wave(r, 0), ref, 1, exits), 5e-3) << "virtual earth";
  EXPECT_NEAR(extreme(wave(r, 1), 1), ref.extreme(3, 1), 0.002 * range) << "upper clip";
  EXPECT_NEAR(extreme(wave(r, 1), -1), ref.extreme(3, -1), 0.002 * range) << "lower clip";
}

TEST_F(ExamplesTest, LampsFuseAndSwitchInBothPositions) {
  std::string why;
  Area* ws = simdrive_load(example("lamp_fuse_switch.ca4"), &why);
  ASSERT_NE(ws, nullptr) << why;
  DriveOptions o = probes({"F1.1", "L1.0", "L2.0"}, 0.05);
  // Position 1: the 6 W lamp (24 Ohm) lights behind the 0.1 Ohm fuse.
  DriveResult r = simdrive_run(ws, o);
  EXPECT_EQ(r.error, 4);
  EXPECT_STREQ(r.analysis, "transient") << "switching parts";
  expect_probes_found(r);
  EXPECT_NEAR(r.dc_point[r.probes[1].node], 12.0 * 24 / 24.1, 1e-6);
  EXPECT_EQ(state(r, "L1"), 9) << "intact and lit";
  EXPECT_EQ(state(r, "L2"), 1) << "intact, dark";
  EXPECT_EQ(state(r, "F1"), 1) << "0.5 A through a 1 A fuse";
  // Position 2: the 18 W lamp draws 1.5 A and blows the fuse; the lamp
  // stays dark once the fuse is open.
  Component* s1 = nullptr;
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next))
    if (is_component(a) && static_cast<Component*>(a)->label &&
        std::string(static_cast<Component*>(a)->label) == "S1")
      s1 = static_cast<Component*>(a);
  ASSERT_NE(s1, nullptr);
  s1->state = 2;
  r = simdrive_run(ws, o);
  EXPECT_EQ(r.error, 4);
  EXPECT_EQ(state(r, "S1"), 2) << "the key switch keeps its position";
  EXPECT_EQ(state(r, "F1"), 2) << "blown";
  EXPECT_EQ(state(r, "L2"), 1);
  EXPECT_EQ(state(r, "L1"), 1);
  EXPECT_LT(std::fabs(r.values.back()[r.probes[2].node]), 1e-6)
      << "no voltage behind the open fuse";
  simdrive_free(ws);
}

TEST_F(ExamplesTest, RelayPullsInWhenTheCoilCurrentReachesItsPullInCurrent) {
  fast_generator();  // the coil's source steps on at 0
  DriveResult r =
      simdrive_file(example("relay.ca4"), probes({"K2.0", "L1.0", "L2.0"}, 3e-3, ATTACH_SCOPE));
  ASSERT_TRUE(r.loaded) << r.load_error;
  EXPECT_EQ(r.error, 4);
  EXPECT_STREQ(r.analysis, "transient");
  expect_probes_found(r);
  // The coil current 0.12 A (1 - exp(-t / 1 ms)) reaches 50 mA at 0.539 ms.
  const double pull_in = -1e-3 * std::log(1 - 0.05 / 0.12);
  const double step = r.times[1] - r.times[0];
  double switched = -1;
  for (size_t k = 1; k < r.times.size() && switched < 0; ++k)
    if (r.values[k][r.probes[1].node] > 6) switched = r.times[k];
  EXPECT_NEAR(switched, pull_in, 1.5 * step);
  for (size_t k = 1; k < r.times.size(); ++k) {
    const bool on = r.times[k] >= switched;
    EXPECT_NEAR(r.values[k][r.probes[1].node], on ? 12 : 0, 1e-6) << r.times[k];
    EXPECT_NEAR(r.values[k][r.probes[2].node], on ? 0 : 12, 1e-6) << r.times[k];
  }
  EXPECT_EQ(state(r, "K2"), 4) << "energised";
  EXPECT_EQ(state(r, "L1"), 9);
  EXPECT_EQ(state(r, "L2"), 1);
}

}  // namespace
