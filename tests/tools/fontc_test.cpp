// The font compiler and the toolkit's reader of its files: source glyphs
// come back pixel for pixel, the delivered font compiles, and faulty
// sources are reported by line.
#include "tools/fontc/fontc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/draw/font_file.h"
#include "gprim/draw/palette.h"
#include "gprim/draw/port.h"

namespace {

// Compiles small font texts in memory, loads the result through f_load and compares widths and
// drawn pixels with the source rows. The usual path is fontc_parse into a FontSource, fontc_build
// into bytes, load into a Font, then drawn, which paints one glyph on a bitmap and reads it back
// as '#' and '.'. load rewinds its temporary file so that f_load starts at the first byte, and
// closes it before returning. A loaded font belongs to the test, which ends with f_free. The tests
// that draw set up the palette first.
Font* load(const std::vector<uint8_t>& bytes) {
  FILE* f = tmpfile();
  fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  Font* font = f_load(f);
  fclose(f);
  return font;
}

// The glyph of c drawn through a port, as source rows ('#' ink).
std::vector<std::string> drawn(Font* font, char c) {
  int w = f_char_width(font, static_cast<unsigned char>(c));
  std::vector<std::string> rows;
  // A code without a glyph has width 0 and gives no rows, so no bitmap of zero width is ever asked
  // for.
  if (w == 0) return rows;
  Bitmap* bm = b_create(BM_16, w, font->height);
  GPort* p = gp_open_bitmap(bm, nullptr);
  // Ink is colour 0 on paper 15, which is why the loop below takes a pixel of 0 for '#'.
  gp_set_colours(p, 0, 15);
  gp_fill_all(p, PEN_BG);
  gp_text(p, 0, 0, font, &c, 1, PEN_FG);
  gp_close(p);
  b_sync_bits(bm);
  // Bitmap rows count up from the bottom, so the loop runs downwards to give the top row first, as
  // the source writes it.
  for (int y = font->height - 1; y >= 0; y--) {
    std::string r;
    for (int x = 0; x < w; x++) r += b_get_pixel(bm, x, y) == 0 ? '#' : '.';
    rows.push_back(r);
  }
  b_free(bm);
  return rows;
}

// Character codes come in three forms: 'A' is 65, 0x43 is 'C' and 69 is 'E'. B and D are gaps
// inside the range, while E is listed but has no columns.
const char* kSource =
    "# a test font\n"
    "height 3\n"
    "char 'A'\n"
    ".#.\n"
    "#.#\n"
    "###\n"
    "char 0x43\n"
    "#.\n"
    "#.\n"
    ".#\n"
    "char 69 empty\n";

TEST(Fontc, GlyphsRoundTripThroughTheReader) {
  gb_palette_init(gb_default_colours, PALETTE_SIZE);
  FontSource src;
  std::string error;
  ASSERT_TRUE(fontc_parse(kSource, &src, &error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fontc_build(src, &bytes, &error)) << error;
  Font* f = load(bytes);
  ASSERT_NE(f, nullptr) << f_load_status();
  EXPECT_EQ(f->first, 'A');
  EXPECT_EQ(f->last, 'E');
  EXPECT_EQ(f->height, 3);
  EXPECT_EQ(f_char_width(f, 'A'), 3);
  EXPECT_EQ(f_char_width(f, 'B'), 0) << "a code without a glyph";
  EXPECT_EQ(f_char_width(f, 'C'), 2);
  EXPECT_EQ(f_char_width(f, 'E'), 0);
  // 3 + 2 + 3 + 0: the missing B adds nothing.
  EXPECT_EQ(f_text_width(f, "ACAB", 4), 8);
  EXPECT_EQ(drawn(f, 'A'), (std::vector<std::string>{".#.", "#.#", "###"}));
  EXPECT_EQ(drawn(f, 'C'), (std::vector<std::string>{"#.", "#.", ".#"}));
  f_free(f);
}

TEST(Fontc, HeaderWidthIsTheAverageUnlessGiven) {
  FontSource src;
  std::string error;
  ASSERT_TRUE(fontc_parse("height 1\nchar 1\n#\nchar 2\n####\n", &src, &error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fontc_build(src, &bytes, &error));
  EXPECT_EQ(bytes[0] | (bytes[1] << 8), 3);  // (1 + 4) / 2 rounded
  // src and bytes still hold the first font here, so parsing and building must also work on
  // outputs that were used before.
  ASSERT_TRUE(fontc_parse("height 1\nwidth 9\nchar 1\n#\n", &src, &error)) << error;
  ASSERT_TRUE(fontc_build(src, &bytes, &error));
  EXPECT_EQ(bytes[0], 9);
}

TEST(Fontc, DeliveredProgramFontCompilesAndReads) {
  gb_palette_init(gb_default_colours, PALETTE_SIZE);
  std::string out = std::string(VYR_BINARY_DIR) + "/fontc_test_vyr.fnt";
  std::string error;
  ASSERT_TRUE(fontc_compile_file(VYR_SOURCE_DIR "/data/fonts/vyr.fnt.txt", out, &error)) << error;
  FILE* f = fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  Font* font = f_load(f);
  fclose(f);
  // Removed before the font is checked, so that a failed load leaves no file in the build folder.
  std::remove(out.c_str());
  ASSERT_NE(font, nullptr) << f_load_status();
  EXPECT_EQ(font->first, 2);  // the popup marks 2 to 8
  EXPECT_EQ(font->last, 0x81);
  for (int c : {2, 3, 4, 5, 7, 8}) EXPECT_GT(f_char_width(font, c), 0) << c;
  EXPECT_GT(f_char_width(font, 'M'), f_char_width(font, 'i'));
  EXPECT_GT(f_char_width(font, 0x81), 0) << "the ohm sign";
  EXPECT_EQ(f_char_width(font, 0x80), 0);
  // Some ink in every printable glyph but the blank.
  for (int c = 33; c < 127; c++) {
    std::vector<std::string> rows = drawn(font, char(c));
    bool ink = false;
    // A code of width 0 gives no rows, so ink stays false and a missing glyph fails here as well
    // as a blank one.
    for (const std::string& r : rows) ink = ink || r.find('#') != std::string::npos;
    EXPECT_TRUE(ink) << c;
  }
  f_free(font);
}

TEST(Fontc, FaultySourcesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no height"},
      {"char 65\n#\n", "line 1: char before height"},
      {"height 0\n", "line 1: bad height"},
      {"height 2\nheight 2\n", "line 2: height given twice"},
      {"height 2\n", "no glyphs"},
      {"height 2\nchar 65\n#\n", "line 4: the glyph ends early"},
      {"height 2\nchar 65\n#.\n#\n", "line 4: rows of one glyph differ in width"},
      {"height 1\nchar 65\nx\n", "line 3: a glyph row holds only '.' and '#'"},
      {"height 1\nchar 256\n#\n", "line 2: bad character code"},
      {"height 1\nchar 'AB'\n#\n", "line 2: bad character code"},
      {"height 1\nchar 65\n#\nchar 0x41\n#\n", "line 4: character 65 given twice"},
      {"height 1\nglyph 65\n", "line 2: unknown statement 'glyph'"},
      {"height 1\nchar 65 wide\n", "line 2: unexpected 'wide'"},
  };
  for (const Case& k : cases) {
    FontSource src;
    std::string error;
    EXPECT_FALSE(fontc_parse(k.text, &src, &error)) << k.text;
    EXPECT_NE(error.find(k.error), std::string::npos) << k.text << " gave: " << error;
  }
  std::string error;
  EXPECT_FALSE(fontc_compile_file("/nonexistent/font.txt", "/tmp/x.fnt", &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

}  // namespace
