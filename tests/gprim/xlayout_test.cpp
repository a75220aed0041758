// The text pane's line table: breaks at line feeds, word wrap, words longer
// than the width, alignment and the line of an offset.
#include "gprim/text/xlayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

int ten(void*, unsigned char) { return 10; }

// The lines' texts for a pane whose text area is chars * 10 wide.
std::vector<std::string> wrap(const char* text, int chars, int alignment = 0,
                              XLayout* keep = nullptr) {
  XLayoutParams p{chars * 10 + 2 * 2 + 3, chars * 10 + 2 * 2 + 3, 2, 3, 1, 12, alignment};
  XLayout layout;
  xlayout_build(text, static_cast<int>(strlen(text)), p, ten, nullptr, &layout);
  std::vector<std::string> out;
  for (const XLine& line : layout.lines) out.emplace_back(text + line.start, line.length);
  if (keep) *keep = layout;
  return out;
}

using Lines = std::vector<std::string>;

TEST(XLayout, Breaks) {
  struct Case {
    const char* text;
    int chars;
    Lines lines;
  } cases[] = {
      {"", 5, {""}},
      {"ab\ncd", 5, {"ab", "cd"}},
      {"ab\n", 5, {"ab", ""}},
      {"one two three", 8, {"one two ", "three"}},
      {"abcdefghijk", 4, {"abcd", "efgh", "ijk"}},  // a word longer than the width
      {"ab abcdefghij", 4, {"ab ", "abcd", "efgh", "ij"}},
      {"abc", 0, {"a", "b", "c"}},  // never before the first character
  };
  for (const Case& c : cases) EXPECT_EQ(wrap(c.text, c.chars), c.lines) << c.text;
}

TEST(XLayout, PlacesLinesForTheirAlignment) {
  XLayout layout;
  wrap("ab\nabcd", 6, 1, &layout);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0].x, 2 + 3 + 40);
  EXPECT_EQ(layout.lines[1].x, 2 + 3 + 20);
  EXPECT_EQ(layout.lines[0].y, 1);
  EXPECT_EQ(layout.lines[1].y, 13);
  EXPECT_EQ(layout.lines[1].number, 1);
  EXPECT_EQ(layout.widest, 40);
  wrap("ab", 6, 2, &layout);
  EXPECT_EQ(layout.lines[0].x, 2 + 3 + 20);
}

TEST(XLayout, LineOfOffset) {
  XLayout layout;
  wrap("ab\ncd\n", 5, 0, &layout);
  struct Case {
    int offset, line;
  } cases[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}};
  for (const Case& c : cases) EXPECT_EQ(xlayout_line_of(layout, c.offset), c.line) << c.offset;
}

}  // namespace
