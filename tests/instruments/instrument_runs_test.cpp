// The instruments in whole runs: a function generator's square wave into an
// RC seen on the oscilloscope against its closed form, multimeter readings
// (DC volts, AC RMS, the ohms of a resistor network, decibels), the Bode
// points of an RC against its transfer function, and a scope without ground.
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "instruments/bode_plotter.h"
#include "instruments/function_generator.h"
#include "instruments/instrument.h"
#include "instruments/instruments_init.h"
#include "instruments/multimeter.h"
#include "instruments/oscilloscope.h"
#include "tests/engine/netlist_fixture.h"

namespace {

class InstrumentRun : public NetlistTest {
 protected:
  void SetUp() override {
    NetlistTest::SetUp();
    ASSERT_EQ(instruments_install(), 1);  // the real instruments answer, not the host's stand-ins
    generator_settings() = GeneratorSettings();
    meter_settings() = MeterSettings();
    oscilloscope().settings = ScopeSettings();
    bode_plotter().settings = BodeSettings();
  }
  void TearDown() override {
    shelve_all_instruments(ws);  // their wires go with them
    instruments_uninstall();
    generator_settings() = GeneratorSettings();
    meter_settings() = MeterSettings();
    NetlistTest::TearDown();
  }
  Element* place(int index) { return place_instrument(index, ws, 10 * index, 10); }
  // A junction: its terminals 0..3 all on one node.
  Component* junction() { return part(KIND_CONNECTOR); }
  void ground_at(Element* e, int t) { wire(e, t, ground(), 0); }
  void run_long() { run(1000000); }
};

TEST_F(InstrumentRun, ASquareWaveIntoAnRCFollowsItsClosedForm) {
  const double R = 1000, C = 100e-9, tau = R * C;
  Element* fg = place(INST_FUNCTION_GENERATOR);
  Element* scope = place(INST_OSCILLOSCOPE);
  Component* r = part(KIND_RESISTOR, {R});
  Component* c = part(KIND_CAPACITOR, {C});
  Component* k = junction();
  wire(fg, 1, r, 0);
  ground_at(fg, 0);
  wire(r, 1, k, 0);
  wire(k, 1, c, 0);
  ground_at(c, 1);
  wire(k, 2, scope, 0);
  ground_at(scope, 3);
  GeneratorSettings& g = generator_settings();
  g.waveform = FGEN_SQUARE;
  g.frequency = 10;
  g.frequency_unit = 1;  // 1 kHz
  g.amplitude = 10;  // 1 V
  ScopeSettings& s = oscilloscope().settings;
  s.trigger_source = TRIG_AUTO;
  s.channel[0].coupling = COUPLING_DC;
  s.time_base = 20;  // 0.5 ms/div: five periods on the screen
  host.settings.time_points = 1000;
  run_long();
  EXPECT_TRUE(SimError == 0 || SimError == SIM_STOPPED) << SimError;
  const ScopeChannels ch = scope_channel_data();
  ASSERT_GT(ch.time.size(), 100u);
  EXPECT_GE(ch.time.back(), 1e-3 - 1e-9);
  // The capacitor charges towards +1 V and -1 V by turns.
  auto exact = [&](double t) {
    double v = 0.0, start = 0.0;
    for (int half = 0;; ++half) {
      const double end = (half + 1) * 0.5e-3;
      const double drive = half % 2 ? -1.0 : 1.0;
      const double until = std::min(t, end);
      v = drive + (v - drive) * std::exp(-(until - start) / tau);
      if (t <= end) return v;
      start = end;
    }
  };
  double worst = 0.0;
  for (size_t i = 0; i < ch.time.size(); ++i)
    worst = std::max(worst, std::fabs(ch.a[i] - exact(ch.time[i])));
  EXPECT_LT(worst, 0.01);

  // A redraw plays the results back into the scope: the same trace again.
  oscilloscope().scope_redraw();
  const ScopeChannels again = scope_channel_data();
  ASSERT_FALSE(again.a.empty());
  EXPECT_NEAR(again.a.back(), ch.a.back(), 1e-9);
  EXPECT_NEAR(again.time.back(), ch.time.back(), 1e-12);
  // Resetting the instruments clears the samples and the result store.
  reset_instruments();
  EXPECT_FALSE(oscilloscope().scope_has_samples());
  EXPECT_EQ(current_results, nullptr);
  EXPECT_EQ(multimeter_text(), "          ");
}

TEST_F(InstrumentRun, AScopeAttachedToTerminalsSeesWhatAPlacedOneSees) {
  // The multimeter makes the run a transient; the scope is not placed.
  Element* fg = place(INST_FUNCTION_GENERATOR);
  Element* mm = place(INST_MULTIMETER);
  Component* r = part(KIND_RESISTOR, {1000});
  wire(fg, 1, r, 0);
  ground_at(fg, 0);
  wire(r, 1, mm, 1);
  ground_at(mm, 0);
  generator_settings().waveform = FGEN_SQUARE;
  generator_settings().amplitude = 20;  // 2 V
  generator_settings().frequency = 10;
  generator_settings().frequency_unit = 1;
  oscilloscope().settings.trigger_source = TRIG_AUTO;
  oscilloscope().settings.channel[0].coupling = COUPLING_DC;
  Terminal* probes[4] = {find_terminal(r, 0), nullptr, nullptr, nullptr};
  oscilloscope().set_probe_terminals(probes);
  run_long();
  oscilloscope().set_probe_terminals(nullptr);
  const ScopeChannels ch = scope_channel_data();
  ASSERT_GT(ch.a.size(), 2u);
  double largest = 0;
  for (double v : ch.a) largest = std::max(largest, std::fabs(v));
  EXPECT_NEAR(largest, 2.0, 1e-6);  // the generator's output, unloaded by the 1 GOhm meter
}

TEST_F(InstrumentRun, MultimeterReadsDCVoltsACRmsOhmsAndDecibels) {
  // DC: 12 V over 1k + 2k, the meter across the 2k.
  {
    Element* mm = place(INST_MULTIMETER);
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {12});
    Component* r1 = part(KIND_RESISTOR, {1000});
    Component* r2 = part(KIND_RESISTOR, {2000});
    Component* k = junction();
    wire(b, 0, r1, 0);
    ground_at(b, 1);
    wire(r1, 1, k, 0);
    wire(k, 1, r2, 0);
    ground_at(r2, 1);
    wire(k, 2, mm, 1);
    ground_at(mm, 0);
    run_long();
    double v;
    ASSERT_EQ(meter_reading(mm, METER_VOLTMETER, 0, 1.0, 1, &v), METER_VALUE);
    EXPECT_NEAR(v, 8.0, 8.0 * 1e-5);  // the meter's 1 GOhm loads the 2k a little
    refresh_multimeter();
    EXPECT_EQ(multimeter_text(), "  8.000 V");
  }
}

class MeterCase : public InstrumentRun {
 protected:
  Element* mm = nullptr;
  // The meter's terminal 1 through r1 to a junction that r2 and r3 take to
  // ground; its terminal 0 on ground; a source through rs onto terminal 1.
  void network(double r1, double r2, double r3) {
    mm = place(INST_MULTIMETER);
    Component* a = part(KIND_RESISTOR, {r1});
    Component* b = part(KIND_RESISTOR, {r2});
    Component* c = part(KIND_RESISTOR, {r3});
    Component* k = junction();
    wire(mm, 1, a, 0);
    wire(a, 1, k, 0);
    wire(k, 1, b, 0);
    wire(k, 2, c, 0);
    ground_at(b, 1);
    ground_at(c, 1);
    ground_at(mm, 0);
  }
};

TEST_F(MeterCase, OhmsOfAResistorNetwork) {
  meter_settings().mode = METER_OHMMETER;
  network(100, 200, 300);
  run_long();
  double ohms;
  ASSERT_EQ(meter_reading(mm, METER_OHMMETER, 0, meter_ohmmeter_current(), 1, &ohms), METER_VALUE);
  EXPECT_NEAR(ohms, 100 + 200.0 * 300 / 500, 1e-3);
  refresh_multimeter();
  EXPECT_EQ(multimeter_text().substr(0, 8), "  220   ");
}

TEST_F(MeterCase, ACRmsAndDecibels) {
  mm = place(INST_MULTIMETER);
  Component* src = part(KIND_AC_VOLTAGE_SOURCE, {5, 50, 0});  // 5 V RMS
  Component* k = junction();
  Component* load = part(KIND_RESISTOR, {1000});
  wire(src, 0, k, 0);
  wire(k, 1, load, 0);
  wire(k, 2, mm, 1);
  ground_at(load, 1);
  ground_at(src, 1);
  ground_at(mm, 0);
  meter_settings().coupling = METER_AC;
  run_long();
  double rms;
  ASSERT_EQ(meter_reading(mm, METER_VOLTMETER, 0, 1.0, 0, &rms), METER_VALUE);
  EXPECT_NEAR(rms, 5.0, 5e-4);
  meter_settings().mode = METER_DECIBELS;  // 1 V reference
  refresh_multimeter();
  EXPECT_EQ(multimeter_text(), "  14.0  dB");
  std::string text;
  EXPECT_EQ(format_reading(&text, rms / meter_db_reference(), decibel_readout, 2, 2, 1, 1), 0);
  EXPECT_EQ(text, multimeter_text());
}

TEST(MeterReadout, FormattingRows) {
  struct Case {
    double value;
    const ReadoutUnit* table;
    int decibels;
    const char* text;
    int result;
  };
  const Case cases[] = {
      {999.6, voltmeter_readout, 0, "  1.000 kV", 0},
      {-2.5, voltmeter_readout, 0, "- 2.500 V", 0},
      {METER_OVER_RANGE, voltmeter_readout, 0, " ", 2},
      {1e3, decibel_readout, 1, "  60.0  dB", 0},
      {0.0, decibel_readout, 1, " ", 2},
      {1e60, decibel_readout, 1, " ", 2},
      {5e6, voltmeter_readout, 0, " ", 2},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(format_reading(&text, c.value, c.table, 2, 2, 1, c.decibels), c.result) << c.value;
    if (c.result == 0) {
      EXPECT_EQ(text, c.text) << c.value;
    }
  }
  std::string micro;
  EXPECT_EQ(format_reading(&micro, 0.0005, ammeter_readout, 2, 2, 1), 0);
  EXPECT_EQ(micro.substr(0, 8), "  500   ");
  EXPECT_EQ(micro.back(), 'A');
  EXPECT_EQ(meter_part_readout_text(METER_UNCONNECTED, 0), "  -E-  ");
}

TEST_F(InstrumentRun, BodePointsOfAnRCFollowItsTransferFunction) {
  const double R = 1000, C = 1e-6;
  Element* bode = place(INST_BODE_PLOTTER);
  Component* src = part(KIND_AC_VOLTAGE_SOURCE, {1, 1000, 0});
  Component* r = part(KIND_RESISTOR, {R});
  Component* c = part(KIND_CAPACITOR, {C});
  Component* k1 = junction();
  Component* k2 = junction();
  wire(src, 0, k1, 0);
  wire(k1, 1, r, 0);
  wire(k1, 2, bode, 0);
  wire(r, 1, k2, 0);
  wire(k2, 1, c, 0);
  wire(k2, 2, bode, 2);
  ground_at(c, 1);
  ground_at(src, 1);
  ground_at(bode, 1);
  ground_at(bode, 3);
  BodeSettings& s = bode_plotter().settings;
  s.initial_mantissa = 100;  // 10 Hz
  s.initial_unit = 1;
  s.final_mantissa = 1000;  // 100 kHz
  s.final_unit = 2;
  host.settings.bode_points = 9;
  run_long();
  EXPECT_EQ(SimError, 0);
  const std::vector<BodePoint> points = bode_plotter().bode_points(1);
  ASSERT_EQ(points.size(), 10u);
  for (const BodePoint& p : points) {
    const double wrc = 2 * M_PI * p.frequency * R * C;
    EXPECT_NEAR(p.ratio, 1 / std::sqrt(1 + wrc * wrc), 1e-6) << p.frequency;
    EXPECT_NEAR(p.phase, -std::atan(wrc), 1e-6) << p.frequency;
    EXPECT_NEAR(p.decibels, 20 * std::log10(p.ratio), 1e-9);
  }
  EXPECT_NEAR(points.front().frequency, 10, 1e-9);
  EXPECT_NEAR(points.back().frequency, 1e5, 1e-6);
  EXPECT_EQ(bode_plotter().bode_points(0).size(), 10u);

  // The ".bod" file: heads, a rule and one line per point of the log series.
  char dir[] = "/tmp/vyr-bod-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/rc.bod";
  ASSERT_EQ(bode_export(bode_plotter(), path.c_str(), "rc"), 1);
  FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> lines;
  char line[256];
  while (std::fgets(line, sizeof line, f)) lines.push_back(line);
  std::fclose(f);
  std::remove(path.c_str());
  rmdir(dir);
  ASSERT_EQ(lines.size(), 9u + 10u);
  EXPECT_EQ(lines[8], std::string(51, '-') + "\n");
  double freq, db, ratio, degrees;
  ASSERT_EQ(std::sscanf(lines.back().c_str(), "%lf %lf %lf %lf", &freq, &db, &ratio, &degrees), 4);
  EXPECT_NEAR(freq, 1e5, 1);
  EXPECT_NEAR(ratio, points.back().ratio, 1e-5 * points.back().ratio);  // five digits as written
  EXPECT_NEAR(degrees, points.back().phase * 180 / M_PI, 1e-3);
}

TEST_F(InstrumentRun, AScopeInACircuitWithoutGroundIsError13) {
  Element* scope = place(INST_OSCILLOSCOPE);
  Component* b = part(KIND_DC_VOLTAGE_SOURCE, {3});
  Component* r = part(KIND_RESISTOR, {1000});
  Component* k = junction();
  wire(b, 0, k, 0);
  wire(k, 1, r, 0);
  wire(b, 1, r, 1);
  wire(scope, 0, k, 2);
  run_long();
  EXPECT_EQ(SimError, SIM_NO_GROUND);
  ASSERT_FALSE(host.info_messages.empty());
  EXPECT_EQ(host.info_messages.back(), 90);
}

}  // namespace
