// The logic analyzer: the three triggers, the screen of 257 pixels and the
// next one, the replay after a time-base change, the sample pages, and the
// Vl record (the old VL, a missing pattern, damaged ones) through the
// circuit records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instruments/logic_analyzer.h"

namespace {

struct Line {
  int input, x0, y0, x1, y1;
};
std::vector<Line> g_lines;
int g_clears = 0;

class Analyzer : public ::testing::Test {
 protected:
  LogicAnalyzer a;
  void SetUp() override {
    g_lines.clear();
    g_clears = 0;
    a.set_trace_output([](int i, int x0, int y0, int x1, int y1, int) {
      g_lines.push_back({i, x0, y0, x1, y1});
    });
    a.set_clear_output([] { ++g_clears; });
  }
  void sample(double t, int inputs, int clock = 0) { a.logic_add_sample(t, inputs, clock); }
  double spd() { return a.logic_screen_time() / 16; }
};

TEST_F(Analyzer, PatternAnyEdgeAndExternalTriggers) {
  // "xxxxxxxx" triggers at the first sample.
  sample(0.0, 0x5A);
  EXPECT_TRUE(a.triggered());
  EXPECT_EQ(a.value(), 0x5A);
  EXPECT_EQ(a.sample_count(), 2);  // the record at 0 with the levels before, then the sample

  struct Case {
    int mode, edge;
    const char* pattern;
    std::vector<std::pair<int, int>> samples;  // inputs, clock
    int fires_at;  // index of the sample that triggers (-1: none)
  } cases[] = {
      {LOGIC_PATTERN, 1, "1xxxxxx0", {{0x00, 0}, {0x81, 0}, {0x80, 0}}, 2},
      // (an input's first level is a change from "not known")
      {LOGIC_ANY_EDGE, 1, "xxxxxxxx", {{0x00, 0}, {0x00, 0}, {0x08, 0}}, 2},
      {LOGIC_ANY_EDGE, 2, "xxxxxxxx", {{0xFF, 0}, {0xFF, 0}, {0xFB, 0}}, 2},
      {LOGIC_EXTERNAL, 1, "xxxxxxxx", {{0, 0}, {0xFF, 0}, {0, 1}}, 2},
      {LOGIC_EXTERNAL, 2, "xxxxxxxx", {{0, 0}, {0, 1}, {0, 1}}, -1},
  };
  for (const Case& c : cases) {
    LogicAnalyzer b;
    b.settings.trigger_mode = c.mode;
    b.settings.trigger_edge = c.edge;
    std::memcpy(b.settings.pattern, c.pattern, 9);
    int fired = -1;
    for (size_t i = 0; i < c.samples.size(); ++i) {
      b.logic_add_sample(1e-3 * double(i), c.samples[i].first, c.samples[i].second);
      if (b.triggered() && fired < 0) fired = int(i);
    }
    EXPECT_EQ(fired, c.fires_at) << c.mode << " " << c.edge << " " << c.pattern;
    if (fired >= 0) {
      EXPECT_DOUBLE_EQ(b.trigger_time(), 1e-3 * fired);
    }
  }
}

TEST_F(Analyzer, TracesAdvanceSixteenPixelsADivisionAndAFullScreenStartsTheNext) {
  sample(0.0, 0x01);
  sample(spd(), 0x00);  // one division: 16 pixels, an edge on input 0
  EXPECT_EQ(a.trace_x(), 16);
  bool edge = false, flat = false;
  for (const Line& l : g_lines) {
    if (l.input == 0 && l.x0 == 12 && l.x1 == 12 && l.y0 == 33 && l.y1 == 42) edge = true;
    if (l.input == 0 && l.x0 == 12 && l.x1 == 28 && l.y0 == 33) flat = true;
  }
  EXPECT_TRUE(edge);
  EXPECT_TRUE(flat);
  // Exactly 257 pixels after the start the screen is full...
  sample(257 * spd() / 16, 0x00);
  EXPECT_EQ(a.trace_x(), LOGIC_SCREEN_PIXELS);
  const int clears = g_clears;
  // ...and the next sample starts a new screen one screen after the trigger.
  sample(257 * spd() / 16 + spd(), 0x01);
  EXPECT_GT(g_clears, clears);
  EXPECT_DOUBLE_EQ(a.screen_start(), 16 * spd());
  EXPECT_EQ(a.trace_x(), int(1.0625 * 16 + 0.5) + 0);
  EXPECT_EQ(a.sample_count(), 2);  // the earlier screen's samples are dropped
}

TEST_F(Analyzer, ATimeBaseChangeReplaysTheStoredSamplesOnTheNewScale) {
  for (int i = 0; i <= 4; ++i) sample(i * spd(), i & 1);
  EXPECT_EQ(a.trace_x(), 64);
  const int count = a.sample_count();
  a.settings.time_base -= 1;  // half the seconds per division: twice the pixels
  g_lines.clear();
  a.logic_replay();
  EXPECT_EQ(a.sample_count(), count);  // a replay stores nothing
  EXPECT_GT(a.trace_x(), 64);
  EXPECT_FALSE(g_lines.empty());
  // A run that starts again earlier in time clears the screen.
  sample(0.0, 0);
  EXPECT_TRUE(a.triggered());  // and triggers again at once
  EXPECT_EQ(a.trace_x(), 0);
}

TEST_F(Analyzer, SamplesGoIntoPagesAndAreFreed) {
  a.settings.time_base = 30;  // 1 s/div: thousands of samples on one screen
  for (int i = 0; i < 1000; ++i) sample(i * 1e-4, i & 0xFF);
  EXPECT_EQ(a.sample_count(), 1001);
  EXPECT_DOUBLE_EQ(a.sample(1000).time, 999 * 1e-4);
  EXPECT_EQ(a.sample(1000).levels[0], 1);
  EXPECT_EQ(a.sample(0).time, 0.0);
  a.logic_free_samples();
  EXPECT_EQ(a.sample_count(), 0);
  a.logic_clear();
  EXPECT_FALSE(a.triggered());
  EXPECT_EQ(a.value(), 0);
}

TEST(LogicRecord, WrittenAndReadBackWithTheOlderFormAndBadOnes) {
  LogicAnalyzer a;
  a.settings.trigger_edge = 2;
  a.settings.trigger_mode = 3;
  a.settings.time_base = 17;
  std::memcpy(a.settings.pattern, "10xx01x1", 9);
  const std::string line = a.logic_format_record();
  EXPECT_EQ(line, "Vl 0 2 3 17 P=\"10xx01x1\"\r\n");
  LogicSettings s;
  std::string why;
  ASSERT_TRUE(LogicAnalyzer::logic_parse_record(line.c_str() + 2, 0, &s, &why)) << why;
  EXPECT_EQ(s.trigger_edge, 2);
  EXPECT_EQ(s.trigger_mode, 3);
  EXPECT_EQ(s.time_base, 17);
  EXPECT_STREQ(s.pattern, "10xx01x1");

  LogicSettings t;
  ASSERT_TRUE(LogicAnalyzer::logic_parse_record(" 0 1 2 12\r\n", 0, &t, &why));
  EXPECT_STREQ(t.pattern, "xxxxxxxx");  // no P= token
  EXPECT_EQ(t.time_base, 12);
  LogicSettings old;
  ASSERT_TRUE(LogicAnalyzer::logic_parse_record(" 0 2 1 P=\"0000xxxx\"\r\n", 1, &old, &why));
  EXPECT_EQ(old.time_base, 21);  // the older form has none
  EXPECT_STREQ(old.pattern, "0000xxxx");

  for (const char* bad : {" 0 1", " 0 1 2 P=\"0000\"", " 0 1 2 P=\"00000000000\"",
                          " 0 1 2 P=\"0000z000\"", " 0 1 2 q P=\"xxxxxxxx\""}) {
    LogicSettings b;
    why.clear();
    EXPECT_FALSE(LogicAnalyzer::logic_parse_record(bad, 0, &b, &why)) << bad;
    EXPECT_FALSE(why.empty());
    EXPECT_STREQ(b.pattern, "xxxxxxxx");
  }
}

}  // namespace
