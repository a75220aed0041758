// Word wrapping of message texts: where lines are cut.
#include "gprim/dialog/wrap_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "tests/gprim/toolkit_window_env.h"

namespace {

// Checks wrap_text by the lines it cuts and wrap_text_draw by the pixels it leaves in a bitmap.
// The cutting tests use a bare Font with a fixed character width and need no display, while the
// drawing test takes a real font and root area from the toolkit fixture. Results of wrap_text
// belong to the caller and go back through wrap_text_free.
struct WrapCase {
  const char* text;
  int chars, rows;
  std::vector<std::string> lines;
};

TEST(WrapText, CutsAtNewlinesBlanksAndSignsElseHard) {
  Font font{};
  font.width = 10;
  font.height = 12;
  const WrapCase cases[] = {
      {"short", 20, 5, {"short"}},
      {"one\ntwo", 20, 5, {"one", "two"}},
      {"the quick brown fox", 10, 5, {"the quick", "brown fox"}},
      {"abc   def", 4, 5, {"abc", "def"}},  // blanks at the start of a line skipped
      {"volt-ampere", 8, 5, {"volt-", "ampere"}},  // after a sign inside a long word
      {"ab-cdefgh", 5, 5, {"ab-cd", "efgh"}},  // too few letters before the sign: hard
      {"abcdefghij", 4, 5, {"abcd", "efgh", "ij"}},
      {"a b c d e f", 2, 3, {"a", "b", "c"}},  // no more rows than room
      {"", 10, 5, {}},
  };
  for (const WrapCase& c : cases) {
    // Characters and rows become units of the 10 by 12 font. A limit of 8 characters is 80 wide:
    // "volt-ampere" needs 110, so it is cut after the sign, and "ampere" fits with 60.
    WrappedLines* w = wrap_text(c.text, c.chars * 10, c.rows * 12, &font);
    // Empty text also gives a result, one with a count of 0, and not null.
    ASSERT_NE(w, nullptr) << c.text;
    std::vector<std::string> got(w->lines, w->lines + w->count);
    EXPECT_EQ(got, c.lines) << c.text;
    size_t longest = 0;
    for (const std::string& s : got) longest = std::max(longest, s.size());
    // The longest line is counted in characters, not in units of width.
    EXPECT_EQ((size_t)w->longest, longest) << c.text;
    wrap_text_free(w);
  }
}

TEST(WrapText, ManyLinesGrowTheArray) {
  Font font{};
  font.width = 10;
  font.height = 10;
  std::string text;
  for (int i = 0; i < 100; ++i) text += "x\n";
  WrappedLines* w = wrap_text(text.c_str(), 100, 1000, &font);
  ASSERT_NE(w, nullptr);
  // The newline at the end adds no empty line, and 1000 / 10 leaves room for exactly these 100
  // rows.
  EXPECT_EQ(w->count, 100);
  wrap_text_free(w);
}

// Globals, because a draw function receives nothing but the area and a number.
WrappedLines* drawn_lines = nullptr;
int drawn_count = -1;
void draw_lines(Area* area, int) {
  drawn_count = wrap_text_draw(drawn_lines, area, 2, 4, g_dialog_font, PEN_FG);
}
void lines_class_init(ClassRec* rec) {
  area_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = draw_lines;
}
AreaClass Lines_class = {
    {&Area_class, lines_class_init, sizeof(Area), "Lines", nullptr, nullptr, nullptr, nullptr, 0},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

class WrapDraw : public ToolkitWindowTest {};

TEST_F(WrapDraw, LinesGoDownwardFromTheTopLine) {
  int lh = std::max(font_->line_height ? font_->line_height : font_->height, 1);
  drawn_lines = wrap_text("one\ntwo\nthree", 400, 10 * lh, font_);
  ASSERT_NE(drawn_lines, nullptr);
  Rect r{0, 0, 100, 6 * lh};
  Area* a = a_create(&Lines_class, a_root_area(), &r);
  Bitmap* bm = b_create(BM_16, r.w, r.h);
  GPort* p = gp_open_bitmap(bm, nullptr);
  gp_set_colours(p, 0, 15);
  // The colours are set first, so this fills the bitmap with 15 and any pixel of 0 found later is
  // text.
  gp_fill_all(p, PEN_BG);
  // Reaches draw_lines through the class record, which also sets drawn_count.
  ASSERT_TRUE(g_draw(p, a));
  gp_close(p);
  // Brings the bitmap's bits up to date before b_get_pixel reads them.
  b_sync_bits(bm);
  // Counts text pixels in the rows from y0 up to but not including y1. With y upward, band 0 is
  // the last line of text.
  auto ink = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < r.w; ++x) n += b_get_pixel(bm, x, y) == 0;
    return n;
  };
  EXPECT_EQ(drawn_count, 3);
  // "one" on top at y 4 + 2 line heights, "three" at the bottom at y 4.
  for (int i = 0; i < 3; ++i) EXPECT_GT(ink(4 + i * lh, 4 + (i + 1) * lh), 0) << i;
  EXPECT_EQ(ink(4 + 3 * lh, r.h), 0);
  auto right_edge = [&](int band) {
    int right = -1;
    for (int y = 4 + band * lh; y < 4 + (band + 1) * lh; ++y)
      for (int x = 0; x < r.w; ++x)
        if (b_get_pixel(bm, x, y) == 0) right = std::max(right, x);
    return right;
  };
  EXPECT_GT(right_edge(0), right_edge(2));  // "three" is wider than "one"
  // Without lines nothing is drawn and the count is 0.
  EXPECT_EQ(wrap_text_draw(nullptr, a, 0, 0, font_, PEN_FG), 0);
  wrap_text_free(drawn_lines);
  drawn_lines = nullptr;
  b_free(bm);
  o_free(a);
}

}  // namespace
