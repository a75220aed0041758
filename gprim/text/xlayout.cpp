/*
 * Cuts a text into lines in one pass: the builder asks for one cut at a time, places that line and
 * starts the next where the cut says. Line starts therefore rise strictly, which the binary search
 * from offset to line relies on.
 */
#include "gprim/text/xlayout.h"

#include <algorithm>

namespace {

struct Cut {
  int length;  // characters on the line
  int next;  // offset of the next line
  int width;  // of the characters on the line
};

Cut cut_line(const char* text, int start, int end, int limit, XCharWidth width, void* ctx) {
  int sum = 0;
  int word_start = -1;  // last offset where a non-space follows a space
  int width_before_word = 0;
  for (int i = start; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') return {i - start, i + 1, sum};
    const int w = width(ctx, c);
    // A word starts after a space, so the spaces before it stay on the old line and count in its
    // width.
    if (i > start && c != ' ' && text[i - 1] == ' ') {
      word_start = i;
      width_before_word = sum;
    }
    // The first character is accepted whatever its width, so a cut moves forward even when the
    // limit is zero or negative.
    if (i > start && sum + w > limit) {
      if (word_start > start) return {word_start - start, word_start, width_before_word};
      return {i - start, i, sum};
    }
    sum += w;
  }
  // The next offset lies one past the end, which stops the builder's loop.
  return {end - start, end + 1, sum};
}

}  // namespace

void xlayout_build(const char* text, int length, const XLayoutParams& p, XCharWidth width,
                   void* ctx, XLayout* out) {
  out->lines.clear();
  out->widest = 0;
  const int limit = p.max_width - 2 * p.margin - p.indent;
  int start = 0;
  int y = p.top_margin;
  // The text's end closes the last line; a final '\n' opens an empty one.
  while (start <= length) {
    const Cut cut = cut_line(text, start, length, limit, width, ctx);
    // With a pane width of 100, margins of 2, no indent and a text 40 wide, 56 are free: x is 58
    // at the right, 30 centred.
    const int free_width = std::max(0, p.pane_width - 2 * p.margin - p.indent - cut.width);
    int x = p.margin + p.indent;
    if (p.alignment == 1) x += free_width;
    if (p.alignment == 2) x += free_width / 2;
    out->lines.push_back(
        {x, y, p.line_height, start, cut.length, static_cast<int32_t>(out->lines.size())});
    out->widest = std::max(out->widest, cut.width);
    y += p.line_height;
    start = cut.next;
  }
}

int xlayout_line_of(const XLayout& layout, int offset) {
  const auto& lines = layout.lines;
  auto it = std::upper_bound(lines.begin(), lines.end(), offset,
                             [](int off, const XLine& line) { return off < line.start; });
  return it == lines.begin() ? 0 : static_cast<int>(it - lines.begin()) - 1;
}
