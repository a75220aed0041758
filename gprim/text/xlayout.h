// The text pane's line table: the text cut into word-wrapped lines, each
// placed for its alignment.
#pragma once
#include <cstdint>
#include <vector>

struct XLine {
  int32_t x, y;  // y downward from the pane's top
  int32_t height;
  int32_t start;  // offset of the first character
  int32_t length;  // without the '\n' that ends it
  int32_t number;
};

struct XLayoutParams {
  int max_width;  // lines wrap at it
  int pane_width;  // the free width of aligned lines is taken from it
  int margin;  // left and right
  int indent;
  int top_margin;
  int line_height;  // font height + leading + spacing
  int alignment;  // 0 left, 1 right, 2 centre
};

// The width of one character in the pane's font.
using XCharWidth = int (*)(void* ctx, unsigned char c);

struct XLayout {
  std::vector<XLine> lines;  // at least one
  int widest = 0;  // width of the widest line's text
};

// Lays out length characters of text; a line breaks at '\n', or before the
// last word that starts inside the width, or at the width inside a word that
// is longer than it (never before its first character).
void xlayout_build(const char* text, int length, const XLayoutParams& p, XCharWidth width,
                   void* ctx, XLayout* out);
// The line holding offset (the last line for the text's end).
int xlayout_line_of(const XLayout& layout, int offset);
