// The program as a person uses it, driven only through the X server: the
// parts dragged from the Basic bin into the workspace, wired by hand, the
// multimeter taken from the shelf and wired across the lower resistor, the
// power switch pressed, the meter's face read, the run stopped, and the
// window closed the way a window manager does, the save question answered.
// Every step names itself; when one fails, the screen as it was is saved
// as e2e_<step>.png beside the test. Skipped where Xvfb or xdotool is
// missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/harness/x_program.h"

namespace {

const std::string kProgram = VYR_BINARY_DIR "/data/wvyr";
constexpr const char* kTitle = "Corvalin Circuit Desk";

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Point {
  int x = -1, y = -1;
  bool found() const { return x >= 0; }
};

// A window's picture with the questions a person asks of it.
struct Picture {
  std::vector<uint32_t> px;
  int width = 0, height = 0;
  bool dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const uint32_t p = px[(size_t)y * width + x];
    return ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
  }
  int dark_count(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += dark(x, y);
    return n;
  }
  // The outermost dark pixel of the box around (cx, cy) in a direction
  // (0 up, 1 down, 2 left, 3 right): a part's lead end. Of several at the
  // same distance, the middle one.
  Point end(int cx, int cy, int r, int direction) const {
    std::vector<Point> best;
    int best_d = -1;
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) {
        if (!dark(x, y)) continue;
        const int d = direction == 0   ? cy - y
                      : direction == 1 ? y - cy
                      : direction == 2 ? cx - x
                                       : x - cx;
        if (d > best_d) best_d = d, best.clear();
        if (d == best_d) best.push_back({x, y});
      }
    return best.empty() ? Point{} : best[best.size() / 2];
  }
};

int distance(Point a, Point b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

class UserRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!XProgram::available(&why)) GTEST_SKIP() << why;
    ASSERT_TRUE(x_.start_server(1280, 900)) << x_.error();
  }
  void TearDown() override {
    if (HasFailure() && !step_.empty()) {
      int w = 0, h = 0;
      const std::vector<uint32_t> px = x_.grab_screen(&w, &h);
      if (!px.empty()) XProgram::write_png(("e2e_" + step_ + ".png").c_str(), px, w, h);
    }
  }
  // Names the step that follows in failures and in the screenshot's name.
  void step(const std::string& name) { step_ = name; }
  std::string where() {
    std::string s = "step " + step_ + "; windows:";
    for (const std::string& t : x_.window_titles()) s += " [" + t + "]";
    return s;
  }
  Picture grab() {
    Picture p;
    p.px = x_.grab(w_, &p.width, &p.height);
    return p;
  }
  // Grabs until the picture stops changing (the program has drawn).
  Picture settled() {
    Picture last = grab();
    for (int i = 0; i < 30; ++i) {
      sleep_ms(150);
      Picture now = grab();
      if (now.px == last.px) return now;
      last = std::move(now);
    }
    return last;
  }
  // A pixel that a wire added between two pictures, away from its ends.
  static Point wire_point(const Picture& before, const Picture& after, Point a, Point b) {
    for (int y = 0; y < after.height; ++y)
      for (int x = 0; x < after.width; ++x)
        if (after.dark(x, y) && !before.dark(x, y) && distance({x, y}, a) > 12 &&
            distance({x, y}, b) > 12)
          return {x, y};
    return {};
  }
  XProgram x_;
  unsigned long w_ = 0;
  std::string step_;
};

TEST_F(UserRun, BuildsADividerByHandMeasuresItAndQuits) {
  step("start");
  ASSERT_TRUE(x_.start(kProgram, {})) << x_.error();
  w_ = x_.wait_window(kTitle, 30);
  ASSERT_NE(w_, 0u) << "no main window; stderr: " << x_.stderr_text();
  int ox = 0, oy = 0;
  ASSERT_TRUE(x_.window_origin(w_, &ox, &oy));
  Picture empty = settled();
  ASSERT_GT(empty.width, 900) << where();

  step("basic_bin_shows_parts");
  // The Basic bin stands at the left under the bin buttons: battery,
  // resistor and ground are its third, second and seventh pictures.
  const Point bin_resistor{43, 138}, bin_battery{43, 157}, bin_ground{43, 255};
  for (Point p : {bin_resistor, bin_battery, bin_ground})
    EXPECT_GT(empty.dark_count(p.x - 15, p.y - 6, p.x + 15, p.y + 6), 3) << where();

  step("parts_dragged_into_the_workspace");
  // Each lead that goes to ground takes its own ground part: a terminal
  // holds one wire.
  const Point battery{300, 330}, r1{430, 250}, r2{570, 250};
  const Point ground{300, 470}, ground2{680, 330}, ground3{640, 480};
  struct Drop {
    Point from, to;
  };
  for (Drop d : {Drop{bin_battery, battery}, Drop{bin_resistor, r1}, Drop{bin_resistor, r2},
                 Drop{bin_ground, ground}, Drop{bin_ground, ground2}, Drop{bin_ground, ground3}}) {
    ASSERT_EQ(x_.drag(w_, d.from.x, d.from.y, d.to.x, d.to.y), 0);
    sleep_ms(300);
  }
  // A click on empty workspace takes the selection away.
  x_.click(w_, 800, 520);
  Picture parts = settled();
  for (Point p : {battery, r1, r2, ground, ground2, ground3})
    EXPECT_GT(parts.dark_count(p.x - 20, p.y - 20, p.x + 20, p.y + 20), 10)
        << where() << ": nothing at " << p.x << "," << p.y;
  ASSERT_FALSE(HasFailure());

  step("the_meter_taken_from_the_shelf");
  // The multimeter is the shelf's first icon, left of the others.
  const Point shelf_meter{22, 30}, meter{570, 380};
  ASSERT_EQ(x_.drag(w_, shelf_meter.x, shelf_meter.y, meter.x, meter.y), 0);
  sleep_ms(300);
  x_.click(w_, 800, 520);
  Picture placed = settled();
  ASSERT_GT(placed.dark_count(meter.x - 20, meter.y - 15, meter.x + 20, meter.y + 15), 20)
      << where();
  EXPECT_LT(placed.dark_count(shelf_meter.x - 15, shelf_meter.y - 10, shelf_meter.x + 15,
                              shelf_meter.y + 10),
            empty.dark_count(shelf_meter.x - 15, shelf_meter.y - 10, shelf_meter.x + 15,
                             shelf_meter.y + 10))
      << where() << ": the shelf still shows it";

  step("terminals_found");
  const Point bat_top = placed.end(battery.x, battery.y, 25, 0);
  const Point bat_bottom = placed.end(battery.x, battery.y, 25, 1);
  const Point r1_left = placed.end(r1.x, r1.y, 22, 2), r1_right = placed.end(r1.x, r1.y, 22, 3);
  const Point r2_left = placed.end(r2.x, r2.y, 22, 2), r2_right = placed.end(r2.x, r2.y, 22, 3);
  const Point ground_top = placed.end(ground.x, ground.y, 20, 0);
  const Point ground2_top = placed.end(ground2.x, ground2.y, 20, 0);
  const Point ground3_top = placed.end(ground3.x, ground3.y, 20, 0);
  const Point meter_bottom = placed.end(meter.x, meter.y, 22, 1);
  // The meter's leads are the two lowest ticks: + left, - right.
  Point meter_plus{}, meter_minus{};
  for (int x = meter.x - 22; x <= meter.x + 22; ++x)
    if (placed.dark(x, meter_bottom.y)) {
      if (!meter_plus.found()) meter_plus = {x, meter_bottom.y};
      meter_minus = {x, meter_bottom.y};
    }
  for (Point p : {bat_top, bat_bottom, r1_left, r1_right, r2_left, r2_right, ground_top,
                  ground2_top, ground3_top})
    ASSERT_TRUE(p.found()) << where();
  ASSERT_GT(meter_minus.x - meter_plus.x, 6) << where() << ": one lead only";

  step("wired_by_hand");
  struct Lead {
    Point from, to;
  };
  Picture before = placed, after;
  for (Lead l : {Lead{bat_top, r1_left}, Lead{r1_right, r2_left}, Lead{r2_right, ground2_top},
                 Lead{bat_bottom, ground_top}, Lead{meter_minus, ground3_top},
                 // The meter's + lead joins the straight wire between the
                 // resistors in its middle.
                 Lead{meter_plus, {(r1_right.x + r2_left.x) / 2, r1_right.y}}}) {
    ASSERT_EQ(x_.drag(w_, l.from.x, l.from.y, l.to.x, l.to.y), 0);
    after = settled();
    ASSERT_TRUE(wire_point(before, after, l.from, l.to).found())
        << where() << ": no wire from " << l.from.x << "," << l.from.y << " to " << l.to.x << ","
        << l.to.y;
    before = after;
  }
  const Picture wired = after;

  step("power_switch_runs");
  const int band = 19, switch_x = wired.width - 50, status_x = wired.width - 198;
  ASSERT_EQ(x_.click(w_, switch_x + 18, band + 17), 0);
  Picture running;
  for (int i = 0; i < 50; ++i) {
    sleep_ms(100);
    running = grab();
    if (running.dark_count(status_x, band + 4, status_x + 140, band + 30) !=
        wired.dark_count(status_x, band + 4, status_x + 140, band + 30))
      break;
  }
  // A DC circuit is solved at once: the status says so.
  EXPECT_NE(running.dark_count(status_x, band + 4, status_x + 140, band + 30),
            wired.dark_count(status_x, band + 4, status_x + 140, band + 30))
      << where() << ": the status shows nothing";

  step("meter_face_reads");
  // The face opens at the main window's lower left corner, inside it: its
  // readout is the white box under its title bar, its close box at the
  // title bar's right end.
  const int face_top = running.height - 150;
  const Picture before_face = settled();
  ASSERT_EQ(x_.double_click(w_, meter.x, meter.y - 6), 0);
  Picture with_face = settled();
  const int box_x0 = 10, box_y0 = face_top + 28, box_x1 = 190, box_y1 = face_top + 58;
  EXPECT_NE(with_face.dark_count(box_x0, box_y0, box_x1, box_y1),
            before_face.dark_count(box_x0, box_y0, box_x1, box_y1))
      << where() << ": no face";
  EXPECT_GT(with_face.dark_count(box_x0, box_y0, box_x1, box_y1), 20)
      << where() << ": the readout is blank";
  // The face is closed before the circuit is looked at again.
  x_.click(w_, 192, face_top + 9);
  const Picture closed = settled();
  EXPECT_EQ(closed.dark_count(box_x0, box_y0, box_x1, box_y1),
            before_face.dark_count(box_x0, box_y0, box_x1, box_y1))
      << where() << ": the face stays open";

  step("run_stopped");
  ASSERT_EQ(x_.click(w_, switch_x + 18, band + 17), 0);
  sleep_ms(500);

  step("quit_answering_the_save_question");
  x_.close_window(w_);
  // The changed circuit is not dropped unasked: the program waits for the
  // answer to its question whether to save it, here No.
  EXPECT_EQ(x_.wait_exit(1), -1) << where() << ": it quit without asking";
  x_.key(w_, "n");
  const int status = x_.wait_exit(10);
  EXPECT_EQ(status, 0) << where() << "; stderr: " << x_.stderr_text();
}

}  // namespace
