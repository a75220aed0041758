// The expanded oscilloscope's screen areas: the canvas grows by whole
// screens while an automatic sweep runs on (at most 50) and shows its right
// end, the bar scrolls it by divisions and screens, and the crosshairs are
// dragged by their handles (the bars follow, the readouts are the samples
// at the crosshairs' times, the handles stop at the screen's ends).
#include <cmath>

#include "gprim/area/event.h"
#include "gprim/draw/bitmap.h"
#include "gprim/window/window.h"
#include "platform/harness/harness_input.h"
#include "instruments/inst_face.h"
#include "instruments/oscilloscope.h"
#include "instruments/scope_canvas.h"
#include "instruments/scope_expanded.h"
#include "platform/harness/harness_loop.h"
#include "platform/user_message.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "tests/instruments/face_fixture.h"

namespace {

constexpr int kWidth = 400;  // the expanded screen's pixels
constexpr double kSpd = 5e-3;  // 5 ms/div: 0.125 ms a pixel
double ramp_a(double t) { return 100 * t; }
double ramp_b(double t) { return 1 - 50 * t; }

// The toolkit's loop ends once the injected input is used up.
int stop_when_idle(Event* out, int flags) {
  const int r = ip_event(out, flags);
  MSG m;
  if (!r && !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) e_stop();
  return r;
}
void run_loop() {
  i_set_hook(stop_when_idle);
  e_run(a_root_area());
  i_set_hook(nullptr);
}

class ScopeCanvas : public FaceDisplayTest {
 protected:
  ScopeExpandedView& v = scope_expanded_view();
  Oscilloscope& s = oscilloscope();
  void SetUp() override {
    FaceDisplayTest::SetUp();
    s.settings = ScopeSettings();
    s.settings.trigger_source = TRIG_AUTO;
    s.settings.channel[0].coupling = s.settings.channel[1].coupling = COUPLING_DC;
    ASSERT_EQ(load_instrument_files(a_root_area()), "");
    ASSERT_NE(scope_canvas(), nullptr);
    scope_show_face(1);
    s.set_nodes(0, 1, -2, -1);
    s.scope_open_store(2);
  }
  void TearDown() override {
    s.scope_clear_store();
    s.set_nodes(-2, -2, -2, -2);
    s.settings = ScopeSettings();
    FaceDisplayTest::TearDown();
  }
  // Samples 0.1 ms apart up to t_end of the two ramps.
  void run_to(double t_end, double step = 1e-4) {
    const double means[2] = {0, 0};
    for (double t = step; t <= t_end + 1e-12; t += step) {
      const double values[2] = {ramp_a(t), ramp_b(t)};
      s.scope_add_sample(step, values, means);
    }
  }
  // The screen point of an area's pixel (x, y in its frame).
  static POINT screen_point(Area* area, int x, int y) {
    Window* w = win_of(area);
    const Rect r{x, y, 1, 1};
    RECT c = win_area_to_client(w, area, &r);
    POINT p{c.left, c.top};
    ClientToScreen(w->hwnd, &p);
    return p;
  }
};

TEST_F(ScopeCanvas, TheScreensNeededFollowTheSweep) {
  struct Case {
    double largest, edge;
    int screens, want;
  } cases[] = {{0.050, 0.050, 1, 2},
               {0.100, 0.100, 2, 3},
               {0.0749, 0.050, 1, 3},
               {10.0, 0.050, 1, 50},
               {0.0, 0.050, 1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(scope_canvas_screens_for(c.largest, 0, c.edge, c.screens), c.want) << c.largest;
}

TEST_F(ScopeCanvas, AnAutomaticSweepWidensTheCanvasAndShowsItsEnd) {
  run_to(0.120);  // 2.4 screens of 50 ms
  EXPECT_EQ(v.screens, 3);
  EXPECT_EQ(s.sweeps(), 0);  // the sweep never reached an edge
  Area* canvas = scope_canvas();
  EXPECT_EQ(canvas->rect.w, 3 * kWidth);
  EXPECT_EQ(v.scroll, 2 * kWidth);
  EXPECT_EQ(canvas->rect.x, -2 * kWidth);
  EXPECT_NEAR(s.edge_time(), 0.150, 1e-12);
  // A new run starts on one screen again.
  s.scope_open_store(2);
  run_to(0.010);
  EXPECT_EQ(v.screens, 1);
  EXPECT_EQ(canvas->rect.w, kWidth);
}

TEST_F(ScopeCanvas, TheCanvasStopsGrowingAtFiftyScreens) {
  s.settings.time_base = 14;  // 10 us/div: 100 us a screen
  s.scope_scales();
  run_to(6e-3, 1e-6);  // 60 screens
  EXPECT_EQ(v.screens, SCOPE2_MAX_SCREENS);
  EXPECT_EQ(scope_canvas()->rect.w, SCOPE2_MAX_SCREENS * kWidth);
  EXPECT_GE(s.sweeps(), 1);
}

TEST_F(ScopeCanvas, TheBarScrollsByDivisionsAndScreens) {
  run_to(0.120);
  Area* canvas = scope_canvas();
  struct Step {
    int code, pos, scroll;
  } steps[] = {{6, 0, 0},   {1, 0, 40},    {3, 0, 440},    {0, 0, 400}, {7, 0, 800},
               {2, 0, 400}, {4, 130, 160}, {4, 5000, 800}, {9, 0, 800}};
  for (const Step& st : steps) {
    scope_canvas_scroll(st.code, st.pos);
    EXPECT_EQ(v.scroll, st.scroll) << st.code << " " << st.pos;
    EXPECT_EQ(canvas->rect.x, -st.scroll) << st.code;
  }
  ASSERT_NE(scope_canvas_pane()->first, nullptr);
  EXPECT_EQ(GetScrollPos(scope_canvas_pane()->first->hwnd, SB_CTL), 800);
  // Scrolled back while the run goes on, new samples show the end again.
  scope_canvas_scroll(6, 0);
  run_to(0.020);
  EXPECT_EQ(v.scroll, 800);
  EXPECT_EQ(canvas->rect.x, -800);
}

TEST_F(ScopeCanvas, ReadoutsAreTheSamplesAtTheCrosshairsOfTheShownPart) {
  run_to(0.120);
  scope_canvas_scroll(6, 0);  // home
  scope_crosshair_move(0, 40 - v.crosshair[0]);  // 5 ms
  scope_crosshair_move(1, 200 - v.crosshair[1]);  // 25 ms
  ScopeReadouts r = v.readouts();
  EXPECT_NEAR(r.value[0], 0.005, 1e-9);
  EXPECT_NEAR(r.value[1], ramp_a(0.005), 1e-6);
  EXPECT_NEAR(r.value[5], ramp_b(0.025), 1e-6);
  EXPECT_NEAR(r.value[6], 0.020, 1e-9);
  // A screen further right the same columns read 50 ms later.
  scope_canvas_scroll(3, 0);
  r = v.readouts();
  EXPECT_NEAR(r.value[0], 0.055, 1e-9);
  EXPECT_NEAR(r.value[4], ramp_a(0.075), 1e-6);
  // Past the last sample the columns are blank.
  scope_canvas_scroll(7, 0);
  scope_crosshair_move(1, 1000);
  r = v.readouts();
  EXPECT_EQ(r.shown[3], 0);
  EXPECT_EQ(r.shown[8], 0);
  EXPECT_EQ(ScopeExpandedView::readout_text(r, 3), std::string(12, ' '));
  // A reset leaves nothing to read at either crosshair.
  scope_canvas_scroll(6, 0);
  scope_crosshair_move(1, -200);
  ASSERT_EQ(v.readouts().shown[3], 1);
  s.scope_clear_store();
  r = v.readouts();
  for (int i = 0; i < SCOPE2_READOUTS; ++i) EXPECT_EQ(r.shown[i], 0) << i;
}

TEST_F(ScopeCanvas, ReversingTwiceGivesTheWhiteScreenAndTheTraceColoursBack) {
  run_to(0.020);
  Area* canvas = scope_canvas();
  auto pixel = [&](int x, int y) {
    Bitmap* bm = b_create(BM_16, canvas->rect.w, canvas->rect.h);
    const Rect all{0, 0, canvas->rect.w, canvas->rect.h};
    EXPECT_EQ(a_to_bitmap(canvas, bm, &all), 1);
    b_sync_bits(bm);
    const int p = b_get_pixel(bm, x, y);
    b_free(bm);
    return p;
  };
  // Channel A's ramp from 0 V: at 5 ms it is 0.5 V, one division up.
  const int at_x = 40, at_y = canvas->rect.h / 2 + SCOPE2_PPD;
  const int ground = pixel(20, 20), trace = pixel(at_x, at_y);
  EXPECT_EQ(ground, 15);
  EXPECT_EQ(trace, 0);  // a channel without a wire is black
  v.reverse();
  EXPECT_EQ(pixel(20, 20), 0);
  EXPECT_EQ(pixel(at_x, at_y), 15);
  v.reverse();
  EXPECT_EQ(pixel(20, 20), ground);
  EXPECT_EQ(pixel(at_x, at_y), trace);
}

TEST_F(ScopeCanvas, HandlesAreDraggedAndStopAtTheScreensEnds) {
  Window* w = face_window(expanded_scope_face());
  ASSERT_NE(w, nullptr);
  a_show(w);
  run_loop();
  Area* handle = scope_crosshair_handle(0);
  Area* bar = scope_crosshair_bar(0);
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(bar, nullptr);
  const int bar_x0 = bar->rect.x;
  POINT p = screen_point(handle, 7, 4);
  harness_drag(p.x, p.y, p.x + 60, p.y, 6);
  run_loop();
  EXPECT_EQ(v.crosshair[0], 60);
  EXPECT_EQ(handle->rect.x, 60);
  EXPECT_EQ(bar->rect.x, bar_x0 + 60);
  // Far past either end: column 0 and the last column.
  p = screen_point(handle, 7, 4);
  harness_drag(p.x, p.y, p.x - 500, p.y, 5);
  run_loop();
  EXPECT_EQ(v.crosshair[0], 0);
  p = screen_point(handle, 7, 4);
  harness_drag(p.x, p.y, p.x + 900, p.y, 5);
  run_loop();
  EXPECT_EQ(v.crosshair[0], kWidth - 1);
  EXPECT_EQ(scope_crosshair_bar(0)->rect.x, bar_x0 + kWidth - 1);
}

}  // namespace
