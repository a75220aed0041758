// Word wrapping of message texts: where lines are cut.
#include "gprim/dialog/wrap_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gprim/draw/font.h"

namespace {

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
    WrappedLines* w = wrap_text(c.text, c.chars * 10, c.rows * 12, &font);
    ASSERT_NE(w, nullptr) << c.text;
    std::vector<std::string> got(w->lines, w->lines + w->count);
    EXPECT_EQ(got, c.lines) << c.text;
    size_t longest = 0;
    for (const std::string& s : got) longest = std::max(longest, s.size());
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
  EXPECT_EQ(w->count, 100);
  wrap_text_free(w);
}

}  // namespace
