// Word wrapping: a line ends at a newline, else at the last blank or the
// last good break after '-' or '+' within the width, else hard.
#include "gprim/dialog/wrap_text.h"

#include <algorithm>
#include <cstring>

#include "gprim/area/area.h"
#include "gprim/core/memory.h"
#include "gprim/draw/font.h"

namespace {

// Breaks text into separately allocated lines and draws them. wrap_text converts the pixel box
// into a character limit and a row count, then repeatedly lets cut choose a length and add_line
// store a copy; text beyond the last row is dropped. The limit comes from the font's widest
// character, so lines of narrow letters may end well short of the width. The caller releases the
// result with wrap_text_free.
constexpr int GROW = 32;

// The widths table is indexed from the font's first character. The result is at least 1 because
// wrap_text divides by it.
int widest_char(Font* font) {
  int w = font->width;
  if (font->widths)
    for (int c = 0; c <= font->last - font->first; ++c) w = std::max<int>(w, font->widths[c]);
  return std::max(w, 1);
}

int line_height(Font* font) {
  return std::max(font->line_height ? font->line_height : font->height, 1);
}

bool is_word_char(char c) { return c && c != ' ' && c != '\n'; }

// The length of the next line of at most limit characters of text.
int cut(const char* text, int limit, int* skip_newline) {
  *skip_newline = 0;
  int n = 0;
  while (n < limit && text[n] && text[n] != '\n') ++n;
  if (text[n] == '\n') {
    *skip_newline = 1;
    return n;
  }
  if (!text[n]) return n;
  int best = -1;
  for (int i = 0; i < n; ++i) {
    if (text[i] == ' ') best = i;
    // The sign stays on the line and needs three word characters on both sides; those after it may
    // lie past the limit. With limit 7, "well-known" breaks after "well-".
    if ((text[i] == '-' || text[i] == '+') && i + 1 < n) {
      int before = 0, after = 0;
      while (i - 1 - before >= 0 && is_word_char(text[i - 1 - before])) ++before;
      while (is_word_char(text[i + 1 + after]) && after < 3) ++after;
      if (before >= 3 && after >= 3) best = i + 1;
    }
  }
  if (text[n] == ' ' && best < n) best = n;  // a blank just past the limit
  // A blank at position 0 is no use as a break: returning 0 would leave wrap_text stuck at the
  // same place, so the line is cut hard at n.
  return best > 0 ? best : n;
}

bool add_line(WrappedLines* w, const char* text, int length) {
  if (w->count == w->room) {
    auto** more =
        static_cast<char**>(mem_alloc(sizeof(char*) * (unsigned)(w->room + GROW), "wrap_text"));
    // The old table is still in w here, so the caller can free everything through wrap_text_free.
    if (!more) return false;
    if (w->count) std::memcpy(more, w->lines, sizeof(char*) * (size_t)w->count);
    if (w->lines) mem_free(w->lines);
    w->lines = more;
    w->room += GROW;
  }
  auto* line = static_cast<char*>(mem_alloc((unsigned)length + 1, "wrap_text: alloc line"));
  if (!line) return false;
  std::memcpy(line, text, (size_t)length);
  line[length] = '\0';
  // count rises only once the line is stored, so wrap_text_free meets no unset entries.
  w->lines[w->count++] = line;
  w->longest = (int16_t)std::max<int>(w->longest, length);
  return true;
}

}  // namespace

WrappedLines* wrap_text(const char* text, int width, int height, Font* font) {
  if (!text || !font) return nullptr;
  auto* w = static_cast<WrappedLines*>(mem_alloc(sizeof(WrappedLines), "wrap_text"));
  if (!w) return nullptr;
  *w = WrappedLines{0, 0, nullptr, 0};
  // A width of 100 with a widest character of 8 gives 12 characters.
  int limit = std::max(width / widest_char(font), 1);
  int rows = std::max(height / line_height(font), 1);
  const char* p = text;
  while (*p && w->count < rows) {
    int skip = 0;
    int n = cut(p, limit, &skip);
    int length = n;
    while (length > 0 && p[length - 1] == ' ') --length;  // the blank at the cut goes
    if (!add_line(w, p, length)) {
      wrap_text_free(w);
      return nullptr;
    }
    p += n + skip;
    // Blanks are skipped only after a wrap; after a newline they stay as the next line's indent.
    if (!skip)
      while (*p == ' ') ++p;
  }
  return w;
}

void wrap_text_free(WrappedLines* w) {
  if (!w) return;
  for (int i = 0; i < w->count; ++i) mem_free(w->lines[i]);
  if (w->lines) mem_free(w->lines);
  mem_free(w);
}

int wrap_text_draw(const WrappedLines* lines, Area* area, int x, int y, Font* font, int pen) {
  if (!lines || !area || !font) return 0;
  int lh = line_height(font);
  for (int i = 0; i < lines->count; ++i) {
    const char* line = lines->lines[i];
    // Three lines of height 10 at y 20 are drawn at 40, 30 and 20.
    a_text(area, x, y + (lines->count - 1 - i) * lh, font, line, (int)std::strlen(line), pen);
  }
  return lines->count;
}
