// The logic converter's table on its face: rows of 8 pixels in a scroll
// pane with a bar at its right, short tables drawn from 15 rows above the
// bottom, long ones from the top; the pane follows the cursor and a press
// in the output column picks the row.
#include <algorithm>

#include "gprim/area/event.h"
#include "gprim/draw/bitmap.h"
#include "gprim/scroll/scroll_pane.h"
#include "instruments/inst_face.h"
#include "instruments/logic_converter.h"
#include "platform/user_nonclient.h"
#include "tests/instruments/face_fixture.h"

namespace {

constexpr int kPaneHeight = 128;  // the face's "dpy" display

class ConverterPane : public FaceDisplayTest {
 protected:
  ScrollPane* pane = nullptr;
  Area* rows = nullptr;
  void SetUp() override {
    FaceDisplayTest::SetUp();
    truth_table() = TruthTable();
    ASSERT_EQ(load_instrument_files(a_root_area()), "");
    pane = truth_table_pane();
    ASSERT_NE(pane, nullptr);
    rows = pane->children;
    ASSERT_NE(rows, nullptr);
  }
  void TearDown() override {
    truth_set_cursor(-1);
    truth_table() = TruthTable();
    FaceDisplayTest::TearDown();
  }
  // Whether the row's 8 pixels lie inside the pane's view.
  bool row_in_view(int row) const {
    const int y = rows->rect.y + truth_row_y(truth_table().rows, row);
    return y >= 0 && y + 8 <= pane->rect.h;
  }
  // Pixels of the rows area that are not its background, by pixel row.
  std::vector<int> ink_by_height() const {
    Bitmap* bm = b_create(BM_16, rows->rect.w, rows->rect.h);
    EXPECT_NE(bm, nullptr);
    std::vector<int> ink(size_t(rows->rect.h), 0);
    if (!bm) return ink;
    const Rect all{0, 0, rows->rect.w, rows->rect.h};
    EXPECT_EQ(a_to_bitmap(rows, bm, &all), 1);
    b_sync_bits(bm);
    const int paper = b_get_pixel(bm, 100, 0);
    for (int y = 0; y < rows->rect.h; ++y)
      for (int x = 0; x < 30; ++x) ink[size_t(y)] += b_get_pixel(bm, x, y) != paper;
    b_free(bm);
    return ink;
  }
};

TEST_F(ConverterPane, RowsStandFifteenAboveTheBottomOrFromTheTop) {
  struct Case {
    int rows, row, y;
  } cases[] = {{2, 0, 120}, {2, 1, 112},  {8, 7, 64},     {16, 0, 120},
               {16, 15, 0}, {32, 0, 248}, {256, 0, 2040}, {256, 255, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(truth_row_y(c.rows, c.row), c.y) << c.rows << " " << c.row;
    EXPECT_EQ(truth_row_at(c.rows, c.y + 3), c.row) << c.rows << " " << c.row;
  }
  EXPECT_EQ(truth_content_height(4, kPaneHeight), kPaneHeight);
  EXPECT_EQ(truth_content_height(64, kPaneHeight), 512);
  EXPECT_EQ(truth_row_at(16, -1), -1);
}

TEST_F(ConverterPane, TheRowsAreaFollowsTheTableAndShowsItsTop) {
  EXPECT_EQ(pane->rect.h, kPaneHeight);
  ASSERT_NE(pane->first, nullptr);  // the bar, right of the pane
  EXPECT_EQ(pane->first->rect.x, pane->rect.x + pane->rect.w + 4);
  EXPECT_EQ(pane->first->rect.w, TRUTH_BAR_WIDTH);
  set_truth_inputs(0xFF, 1);
  EXPECT_EQ(rows->rect.h, 256 * 8);
  EXPECT_EQ(rows->rect.y, kPaneHeight - 256 * 8);
  EXPECT_TRUE(row_in_view(0));
  int lo = -1, hi = -1;
  GetScrollRange(pane->first->hwnd, SB_CTL, &lo, &hi);
  EXPECT_EQ(hi, 256 * 8 - kPaneHeight);
  EXPECT_EQ(GetScrollPos(pane->first->hwnd, SB_CTL), 0);
  set_truth_inputs(0x3, 1);
  EXPECT_EQ(rows->rect.h, kPaneHeight);
  EXPECT_EQ(rows->rect.y, 0);
}

TEST_F(ConverterPane, ThePaneKeepsTheCursorInView) {
  set_truth_inputs(0xFF, 1);
  truth_set_cursor(200);
  EXPECT_TRUE(row_in_view(200));
  EXPECT_FALSE(row_in_view(0));
  for (int i = 0; i < 30; ++i) truth_edit_key('1');
  EXPECT_EQ(truth_cursor_row(), 230);
  EXPECT_TRUE(row_in_view(230));
  for (int i = 0; i < 230; ++i) truth_edit_key(0x126);  // up
  EXPECT_EQ(truth_cursor_row(), 0);
  EXPECT_TRUE(row_in_view(0));
  EXPECT_EQ(GetScrollPos(pane->first->hwnd, SB_CTL), 0);
}

TEST_F(ConverterPane, APressInTheOutputColumnPicksThatRow) {
  set_truth_inputs(0x7, 1);
  auto press = [&](int x, int y) {
    Event ev{};
    ev.target = rows;
    ev.type = E_LEFT_DOWN;
    ev.x = x;
    ev.y = y;
    static_cast<AreaClass*>(rows->cls)->event(rows, &ev);
  };
  press(190, truth_row_y(8, 5) + 4);
  EXPECT_EQ(truth_cursor_row(), 5);
  press(100, truth_row_y(8, 2) + 4);  // not the output column
  EXPECT_EQ(truth_cursor_row(), 5);
  press(190, 4);  // below the last row
  EXPECT_EQ(truth_cursor_row(), 5);
}

TEST_F(ConverterPane, AShortTableIsDrawnFromFifteenRowsUp) {
  set_truth_inputs(0x1, 1);  // two rows
  const std::vector<int> ink = ink_by_height();
  auto band = [&](int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y) n += ink[size_t(y)];
    return n;
  };
  EXPECT_GT(band(120, 128), 0);  // row 0
  EXPECT_GT(band(112, 120), 0);  // row 1
  EXPECT_EQ(band(0, 112), 0);
}

}  // namespace
