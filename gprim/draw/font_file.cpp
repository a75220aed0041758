// Reading the program's own font files into font records.
#include "gprim/draw/font_file.h"

#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/core/memory.h"
#include "gprim/files/resource.h"

namespace {

// Each f_load resets this on entry, so it describes only the latest load. f_load_named changes it
// itself only when the file cannot be opened.
FontFileStatus last_status = FONT_OK;

// The cast to int16_t extends the sign, so bytes FF FF read as -1 and the callers can test for
// negative values.
bool read16(FILE* f, int* out) {
  unsigned char b[2];
  if (fread(b, 1, 2, f) != 2) return false;
  *out = int16_t(b[0] | (b[1] << 8));
  return true;
}

// Releases everything the partly built font owns, strip included, and returns null so that f_load
// can return the result directly.
Font* fail(FontFileStatus status, Font* font) {
  last_status = status;
  if (font) {
    b_free(font->strip);
    mem_free(font->offsets);
    mem_free(font->widths);
    mem_free(font);
  }
  return nullptr;
}

}  // namespace

FontFileStatus f_load_status() { return last_status; }

Font* f_load(FILE* stream) {
  last_status = FONT_OK;
  if (!stream) return fail(FONT_SHORT_HEADER, nullptr);
  int width, height, first, last;
  if (!read16(stream, &width) || !read16(stream, &height) || !read16(stream, &first) ||
      !read16(stream, &last))
    return fail(FONT_SHORT_HEADER, nullptr);
  // With first at least 0 and last at most 255, n below cannot exceed 256, the size of the local
  // tables.
  if (width < 0 || height <= 0 || first < 0 || last < first || last > 255)
    return fail(FONT_BAD_HEADER, nullptr);
  Font* font = static_cast<Font*>(mem_alloc(sizeof(Font), "font"));
  if (!font) return fail(FONT_NO_MEMORY, nullptr);
  font->width = width;
  font->height = height;
  font->first = first;
  font->last = last;
  // The strip follows the header words directly, so it must be read before the character records.
  font->strip = b_load(stream);
  if (!font->strip || font->strip->kind != BM_2) return fail(FONT_BAD_STRIP, font);
  int n = last - first + 1;
  // Gathered here first, because only the complete set of records shows whether the font needs its
  // own offsets or widths.
  int16_t offsets[256];
  uint8_t widths[256];
  bool any_offset = false, all_equal = true;
  for (int i = 0; i < n; i++) {
    int rec[6];
    for (int& v : rec)
      if (!read16(stream, &v)) return fail(FONT_SHORT_TABLE, font);
    int x = rec[0], w = rec[2];
    if (x < 0 || w < 0 || w > 255) return fail(FONT_BAD_GLYPH, font);
    offsets[i] = int16_t(x);
    widths[i] = uint8_t(w);
    // One non-zero x makes this a side-by-side strip; if all are zero, the glyphs are stacked by
    // height.
    any_offset = any_offset || x != 0;
    all_equal = all_equal && w == widths[0];
  }
  // Every glyph must lie inside the strip.
  for (int i = 0; i < n; i++) {
    // In a stacked strip of height 10, glyph 2 needs at least 30 rows.
    bool inside =
        any_offset ? offsets[i] + widths[i] <= font->strip->width && height <= font->strip->height
                   : widths[i] <= font->strip->width && (i + 1) * height <= font->strip->height;
    if (!inside) return fail(FONT_BAD_GLYPH, font);
  }
  if (any_offset) {
    font->offsets = static_cast<int16_t*>(mem_alloc(unsigned(n * 2), "fnt_offsets"));
    if (!font->offsets) return fail(FONT_NO_MEMORY, font);
    for (int i = 0; i < n; i++) font->offsets[i] = offsets[i];
  }
  if (all_equal) {
    // The shared width replaces the header's: header 8 with all records 6 gives width 6, while
    // ave_width stays 8.
    font->width = widths[0];
  } else {
    font->widths = static_cast<uint8_t*>(mem_alloc(unsigned(n), "fnt_char_width"));
    if (!font->widths) return fail(FONT_NO_MEMORY, font);
    for (int i = 0; i < n; i++) font->widths[i] = widths[i];
  }
  font->line_height = height;
  font->ascent = height;
  font->leading = 0;
  font->ave_width = width;
  return font;
}

// The stream is closed whether or not the load succeeds. A null name leaves the status untouched.
Font* f_load_named(const char* name) {
  if (!name) return nullptr;
  FILE* f = res_open(name);
  if (!f) {
    last_status = FONT_SHORT_HEADER;
    return nullptr;
  }
  Font* font = f_load(f);
  res_close(f);
  return font;
}
