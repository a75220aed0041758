// The oscilloscope's trigger and sweep: the edge table, a trigger that holds
// for its sweep, automatic trigger, nothing stored without a channel, the
// time base access, and the pause at the end of a screen.
#include <gtest/gtest.h>

#include <vector>

#include "engine/analysis/run.h"
#include "engine/analysis/sim_host.h"
#include "engine/circuit/run_state.h"
#include "instruments/oscilloscope.h"

namespace {

// A scope with channel A on node 0 against ground (node 2), DC coupling,
// 1 V/div (index 15) and a trigger level of 100 hundredths: 1 V.
Oscilloscope scope_with_level(int edge, int source = TRIG_A) {
  Oscilloscope s;
  s.settings.channel[0].coupling = COUPLING_DC;
  s.settings.channel[0].sensitivity = 15;
  s.settings.trigger_level = 100;
  s.settings.trigger_edge = edge;
  s.settings.trigger_source = source;
  s.set_nodes(0, -1, -1, 2);
  s.scope_open_store(3);
  return s;
}

TEST(ScopeTrigger, EdgeTable) {
  struct Case {
    int edge;
    double previous, current;
    int fires;
  };
  const Case cases[] = {
      {1, 1.0, 1.5, 1},  // previous = level < current
      {1, 0.5, 1.0, 0},  // previous < level = current
      {1, 0.5, 1.5, 1}, {1, 1.5, 0.5, 0}, {2, 1.0, 0.5, 1},  // current < level = previous
      {2, 1.5, 1.0, 0},  // level = current
      {2, 1.5, 0.5, 1}, {2, 0.5, 1.5, 0},
  };
  for (const Case& c : cases) {
    Oscilloscope s = scope_with_level(c.edge);
    EXPECT_EQ(s.trigger_test(c.previous, 0, 0), 0);  // the first sample only remembers
    EXPECT_EQ(s.trigger_test(c.current, 0, 0), c.fires)
        << "edge " << c.edge << " from " << c.previous << " to " << c.current;
  }
}

TEST(ScopeTrigger, TheFirstSampleNeverTriggersAndATriggerHoldsForItsSweep) {
  Oscilloscope s = scope_with_level(1);
  EXPECT_EQ(s.trigger_test(5.0, 0, 0), 0);  // above the level at once: no edge yet
  EXPECT_EQ(s.trigger_test(0.0, 0, 0), 0);
  EXPECT_EQ(s.trigger_test(2.0, 0, 0), 1);
  // Single shot: while the sweep runs every sample is drawn, whatever it does.
  EXPECT_EQ(s.trigger_test(0.0, 0, 0), 1);
  EXPECT_EQ(s.triggered(), 1);
  s.reset_trace_state();
  EXPECT_EQ(s.trigger_test(2.0, 0, 0), 0);
}

TEST(ScopeTrigger, AutomaticTriggerDrawsFromTheFirstSampleAndEverySweepEnds) {
  Oscilloscope s = scope_with_level(1, TRIG_AUTO);
  EXPECT_EQ(s.trigger_test(5.0, 0, 0), 1);
  // Samples of a constant 3 V: with automatic trigger each screen is a sweep.
  Oscilloscope a = scope_with_level(1, TRIG_AUTO);
  const double screen = a.scope_screen_time();
  const double v[3] = {3.0, 0.0, 0.0};
  int ended = 0;
  const double h = screen / 50;
  for (int i = 0; i < 200; ++i) ended += a.scope_add_sample(i ? h : 0.0, v, nullptr);
  EXPECT_GE(ended, 3);
  EXPECT_EQ(int(a.samples().size()), 200);
  // The normal trigger on a constant signal never fires: stored, not drawn.
  Oscilloscope n = scope_with_level(1, TRIG_A);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(n.scope_add_sample(h, v, nullptr), 0);
  EXPECT_EQ(n.sweeps(), 0);
  EXPECT_EQ(int(n.samples().size()), 200);
}

TEST(ScopeSweep, WithoutAChannelNothingIsStored) {
  Oscilloscope s;
  s.set_nodes(-1, -1, 0, -1);
  s.scope_open_store(2);
  const double v[2] = {1, 2};
  EXPECT_EQ(s.scope_add_sample(1e-3, v, nullptr), 0);
  EXPECT_FALSE(s.scope_has_samples());
  EXPECT_EQ(s.scope_time_to_edge(), 0.0);
}

TEST(ScopeSweep, AFullStoreStopsTheRunAndKeepsItsSamples) {
  HeadlessSimHost host;
  use_headless_host(&host);
  host.settings.result_memory = 1;  // the least budget: 1 MB
  SimError = 0;
  Oscilloscope s = scope_with_level(1, TRIG_AUTO);
  const double v[3] = {3.0, 0.0, 0.0};
  const size_t most = (1u << 20) / sizeof(ScopeSample);
  for (size_t i = 0; i < most + 10 && !SimError; ++i) s.scope_add_sample(1e-6, v, nullptr);
  EXPECT_EQ(SimError, SIM_STOPPED);
  EXPECT_EQ(s.samples().size(), most);
  EXPECT_EQ(host.count_calls("stop_simulation"), 1);
  SimError = 0;
  use_headless_host(nullptr);
}

TEST(ScopeSweep, TimeBaseAccessAndScreenTime) {
  Oscilloscope s;
  s.scope_set_param(0, 3e-3);
  EXPECT_EQ(s.settings.time_base, 23);  // 5 ms/div
  s.scope_set_param(0, 1e-12);
  EXPECT_EQ(s.settings.time_base, 0);
  s.scope_set_param(0, 10);
  EXPECT_EQ(s.settings.time_base, 30);
  s.scope_set_param(0, 5e-3);
  EXPECT_EQ(s.settings.time_base, 23);
  double v;
  ASSERT_EQ(s.scope_get_param(0, &v), 1);
  EXPECT_DOUBLE_EQ(v, 5e-3);
  // Ten divisions of 15 pixels on the normal face.
  EXPECT_NEAR(s.scope_screen_time(), 50e-3, 1e-12);
  EXPECT_DOUBLE_EQ(scope_volts_per_division(14), 0.5);
  EXPECT_DOUBLE_EQ(scope_volts_per_division(26), 5000);
  EXPECT_NEAR(scope_seconds_per_division(0), 1e-10, 1e-22);
}

TEST(ScopeSweep, PauseAfterAScreenWhileRunning) {
  HeadlessSimHost host;
  use_headless_host(&host);
  host.settings.pause_after_screen = 1;
  SimState = 1;
  Oscilloscope s = scope_with_level(1, TRIG_AUTO);
  const double v[3] = {3.0, 0.0, 0.0};
  const double h = s.scope_screen_time() / 10;
  int ended = 0;
  for (int i = 0; i < 12 && !ended; ++i) ended = s.scope_add_sample(h, v, nullptr);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(host.count_calls("pause_simulation 1"), 1);
  SimState = 0;
  use_headless_host(nullptr);
}

TEST(ScopeSweep, TraceBatchesMergeStraightRuns) {
  Oscilloscope s = scope_with_level(1, TRIG_AUTO);
  std::vector<std::vector<ScopePoint>> lines;
  s.set_trace_output(
      [](int, const ScopePoint* p, int n, void* ctx) {
        static_cast<std::vector<std::vector<ScopePoint>>*>(ctx)->emplace_back(p, p + n);
      },
      &lines);
  const double h = s.scope_screen_time() / 20;
  const double v[3] = {0.0, 0.0, 0.0};
  int ended = 0;
  for (int i = 0; i < 40 && !ended; ++i) ended = s.scope_add_sample(i ? h : 0.0, v, nullptr);
  ASSERT_EQ(ended, 1);
  // A flat trace across the screen is one segment from edge to edge.
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_EQ(lines[0][0].y, lines[0][1].y);
  EXPECT_EQ(lines[0][1].x, 150);
}

}  // namespace
