// The oscilloscope's expanded view: the column records and the crosshair
// readouts against known samples, the crosshairs kept on the screen, the
// colour schemes, the scroll bar's codes, the export file (read back and
// compared with the samples), the extension rule of the saved names, and a
// print of the screen on the PDF printer.
#include <cmath>
#include <fstream>
#include <sstream>

#include "instruments/oscilloscope.h"
#include "instruments/scope_expanded.h"
#include "tests/app/print_fixture.h"
#include "tests/platform/child_process.h"

namespace {

namespace fs = std::filesystem;

double ramp_a(double t) { return 1000 * t; }
double ramp_b(double t) { return 2 - 500 * t; }

// 200 samples 0.1 ms apart of the two ramps (A on node 0, B on node 1).
void fill_scope(int a_node, int b_node) {
  Oscilloscope& s = oscilloscope();
  s.settings = ScopeSettings();
  s.settings.trigger_source = TRIG_AUTO;
  s.settings.time_base = 23;  // 5 ms/div: 0.125 ms a pixel at 40 pixels a division
  s.settings.channel[0].coupling = s.settings.channel[1].coupling = COUPLING_DC;
  s.set_screen(400, 320, SCOPE2_PPD, SCOPE2_PPD);
  s.set_nodes(a_node, b_node, -2, -1);
  s.scope_open_store(2);
  const double means[2] = {0, 0};
  for (int i = 1; i <= 200; ++i) {
    const double t = i * 1e-4;
    const double v[2] = {ramp_a(t), ramp_b(t)};
    s.scope_add_sample(1e-4, v, means);
  }
}

class ExpandedView : public CircuitWindowTest {
 protected:
  ScopeExpandedView& v = scope_expanded_view();
  void SetUp() override {
    CircuitWindowTest::SetUp();
    v = ScopeExpandedView();
    v.set_screen(400, 320);
  }
  void TearDown() override {
    oscilloscope().scope_clear_store();
    oscilloscope().set_nodes(-2, -2, -2, -2);
    oscilloscope().settings = ScopeSettings();
    CircuitWindowTest::TearDown();
  }
};

TEST_F(ExpandedView, CrosshairReadoutsAreTheSamplesAtTheirColumns) {
  fill_scope(0, 1);
  v.record_columns();
  v.crosshair[0] = 40;  // 5 ms
  v.crosshair[1] = 100;  // 12.5 ms
  ScopeReadouts r = v.readouts();
  const double expect[9] = {
      5e-3,   ramp_a(5e-3), ramp_b(5e-3), 12.5e-3, ramp_a(12.5e-3), ramp_b(12.5e-3),
      7.5e-3, 7.5,          -3.75};
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(r.shown[i]) << i;
    EXPECT_NEAR(r.value[i], expect[i], 1e-9) << i;
  }
  EXPECT_EQ(ScopeExpandedView::readout_text(r, 0), " 5.00000e-03");
  // Past the last sample a column holds nothing: blank, and no differences.
  v.crosshair[1] = 300;
  r = v.readouts();
  for (int i : {3, 4, 5, 6, 7, 8}) EXPECT_FALSE(r.shown[i]) << i;
  EXPECT_EQ(ScopeExpandedView::readout_text(r, 6), std::string(12, ' '));
  EXPECT_TRUE(r.shown[1]);
  // Dragged past either end a crosshair stops at the screen's edge.
  EXPECT_EQ(v.move_crosshair(0, -1000), 0);
  EXPECT_EQ(v.move_crosshair(1, 1000), 399);
}

TEST_F(ExpandedView, OnlyBConnectedShowsNoAReadouts) {
  fill_scope(-2, 1);
  v.record_columns();
  v.crosshair[0] = 80;
  const ScopeReadouts r = v.readouts();
  EXPECT_TRUE(r.shown[0]);
  EXPECT_FALSE(r.shown[1]);
  EXPECT_TRUE(r.shown[2]);
  EXPECT_NEAR(r.value[2], ramp_b(10e-3), 1e-9);
}

TEST_F(ExpandedView, ReversingTwiceGivesTheWhiteScreenAgain) {
  const ScopeColours white = v.colours();
  EXPECT_EQ(white.background, 15);
  EXPECT_EQ(v.trace_pen(0), 0);
  v.reverse();
  EXPECT_EQ(v.colours().background, 0);
  EXPECT_EQ(v.colours().crosshair[1], 11);
  EXPECT_EQ(v.trace_pen(0), 15);
  v.reverse();
  EXPECT_EQ(v.colours().background, white.background);
  EXPECT_EQ(v.colours().crosshair[1], 12);
  EXPECT_EQ(v.trace_pen(0), 0);
}

TEST_F(ExpandedView, ScrollCodesMoveByDivisionsAndScreensWithinTheCanvas) {
  v.screens = 3;  // 1200 pixels: 0..800
  struct Step {
    int code, pos, expect;
  } steps[] = {{1, 0, 40},  {3, 0, 440},   {0, 0, 400}, {7, 0, 800},
               {1, 0, 800}, {4, 123, 160},  // the shift from 800 cut to whole divisions
               {6, 0, 0},   {2, 0, 0},     {9, 0, 0}};
  for (const Step& s : steps) {
    v.scroll_by(s.code, s.pos);
    EXPECT_EQ(v.scroll, s.expect) << s.code;
  }
}

TEST_F(ExpandedView, SavedNamesGetTheirExtension) {
  struct Case {
    const char* chosen;
    const char* name;
    int changed;
  } cases[] = {{"/d/run.scp", "/d/run.scp", 0},     {"/d/run.SCP", "/d/run.SCP", 0},
               {"/d/run", "/d/run.scp", 0},         {"/d/run.", "/d/run.scp", 0},
               {"/d/run.txt", "/d/run.txt.scp", 1}, {"/d.x/run", "/d.x/run.scp", 0}};
  for (const Case& c : cases) {
    int changed = -1;
    EXPECT_EQ(instrument_file_name(c.chosen, "scp", &changed), c.name);
    EXPECT_EQ(changed, c.changed) << c.chosen;
  }
}

TEST_F(ExpandedView, TheExportHoldsTheColumnsShownAndTheirValues) {
  struct Case {
    int a, b;
    int columns;
  } cases[] = {{0, 1, 3}, {-2, 1, 2}};
  for (const Case& c : cases) {
    fill_scope(c.a, c.b);
    const std::string path = dir + "/data.scp";
    ASSERT_EQ(scope_export(path.c_str(), "amp"), 1);
    EXPECT_EQ(scope_export_last(), path);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GT(lines.size(), 200u);
    EXPECT_EQ(lines[0], "Oscilloscope data of amp");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Time base: 0.005 s/div");
    EXPECT_EQ(lines[8], c.a >= 0 ? "Channel A is connected" : "Channel A is not connected");
    EXPECT_EQ(lines[9], "Channel B is connected");
    EXPECT_EQ(lines[11], "Column 1: time (s)");
    EXPECT_EQ(lines[12], c.a >= 0 ? "Column 2: channel A (V)" : "Column 2: channel B (V)");
    const size_t head = size_t(12 + c.columns - 1);
    EXPECT_EQ(lines[head].substr(0, 8), "Time (s)");
    EXPECT_EQ(lines[head].size(), size_t(19 + 12 * (c.columns - 1)));
    EXPECT_EQ(lines[head + 1], std::string(size_t(19 + 12 * (c.columns - 1)), '-'));
    size_t rows = 0;
    for (size_t i = head + 2; i < lines.size(); ++i, ++rows) {
      std::istringstream row(lines[i]);
      double t, x, y = 0;
      row >> t >> x;
      if (c.columns == 3) row >> y;
      ASSERT_FALSE(row.fail()) << lines[i];
      const double want_t = double(rows + 1) * 1e-4;
      EXPECT_NEAR(t, want_t, 1e-15);
      if (c.columns == 3) {
        EXPECT_NEAR(x, ramp_a(want_t), 1e-4 * std::fabs(ramp_a(want_t)) + 1e-12);
        EXPECT_NEAR(y, ramp_b(want_t), 1e-4 * std::fabs(ramp_b(want_t)) + 1e-12);
      } else {
        EXPECT_NEAR(x, ramp_b(want_t), 1e-4 * std::fabs(ramp_b(want_t)) + 1e-12);
      }
    }
    EXPECT_EQ(rows, 200u);
  }
  // Nothing recorded: message 739 and no file.
  oscilloscope().scope_clear_store();
  EXPECT_EQ(scope_export((dir + "/none.scp").c_str(), "amp"), 0);
  EXPECT_FALSE(fs::exists(dir + "/none.scp"));
}

TEST_F(ExpandedView, ThePrintShowsTheSettingsAndTheReadouts) {
  EXPECT_EQ(scope_print(), 0);  // no job: no printer context
  fill_scope(0, 1);
  v.record_columns();
  v.crosshair[0] = 40;
  v.crosshair[1] = 100;
  ASSERT_TRUE(print_start("scope", nullptr, nullptr));
  EXPECT_EQ(scope_print(), 1);
  EXPECT_EQ(print_end(), 1);
  const auto& pages = harness_printed_pages();
  ASSERT_EQ(pages.size(), 1u);  // 20 ms of samples on one screen of 72 ms
  const std::string pdf = dir + "/scope.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  if (!program_available("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  // Compared without blanks: the layout of the words is the reader's.
  std::string text;
  for (char ch : run_child({"pdftotext", pdf, "-"}).out)
    if (!std::isspace(static_cast<unsigned char>(ch))) text += ch;
  for (const char* want :
       {"Time base: 0.005 s", "X position: 0 s", "Channel A: 0.5 V", "Channel A position: 0 V",
        "T1 0.005 s", "VA1 5 V", "T2-T1 0.0075 s", "VB2-VB1 -3.75 V"}) {
    std::string w;
    for (const char* p = want; *p; ++p)
      if (*p != ' ') w += *p;
    EXPECT_NE(text.find(w), std::string::npos) << want << "\n" << text;
  }
}

}  // namespace
