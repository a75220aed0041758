// Fonts: platform fonts by "face,size,style", the registry, the program's
// own font files (drawing, widths) and a table of damaged font files.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/draw/font_file.h"
#include "gprim/draw/palette.h"
#include "gprim/draw/port.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/harness/png_dump.h"
#include "tests/platform/temp_dir.h"

namespace {

// Builds font files in memory, loads them and platform fonts through the f_ functions, and checks
// metrics, use counts, drawn pixels and load errors. put16 writes the low byte first, and
// font_file strings such words into a header, a strip bitmap and a glyph table; the damaged-file
// test then cuts or patches single words of that layout. The Fonts fixture sets up the palette and
// a temporary directory, and frees the whole registry after each test. Tests that draw close the
// port and sync the bitmap before they read pixels.
void put16(std::vector<uint8_t>* v, int x) {
  v->push_back(uint8_t(x));
  v->push_back(uint8_t(x >> 8));
}

// An own font file: glyphs of the given widths side by side in one strip
// of `height` rows; glyph i has its column 0 inked on every row.
std::vector<uint8_t> font_file(int first, const std::vector<int>& widths, int height,
                               bool offsets = true) {
  std::vector<uint8_t> v;
  // With offsets the strip is as wide as all glyphs together, {3, 1, 2} giving 6. Stacked glyphs
  // share the first width and the strip grows in height instead. The width is kept at 1 or more.
  int strip = 0;
  for (int w : widths) strip += offsets ? w : 0;
  if (!offsets) strip = widths.empty() ? 1 : widths[0];
  if (strip == 0) strip = 1;
  // The header is four words: width, height, first and last code, at bytes 0, 2, 4 and 6. The last
  // code is inclusive, so three glyphs from 'A' end at 'C'.
  put16(&v, widths.empty() ? 0 : widths[0]);
  put16(&v, height);
  put16(&v, first);
  put16(&v, first + int(widths.size()) - 1);
  int strip_h = offsets ? height : height * int(widths.size());
  // The strip's own header is five words at bytes 8 to 17, and the rows follow directly. The first
  // of them is the bitmap type that a damaged case overwrites.
  put16(&v, 0);
  put16(&v, 0);
  put16(&v, strip);
  put16(&v, strip_h);
  put16(&v, 0);
  // Rows are padded to whole bytes and no further, so a strip 6 wide takes one byte per row.
  int row_bytes = (strip + 7) / 8;
  for (int y = 0; y < strip_h; y++) {
    std::vector<uint8_t> row(size_t(row_bytes), 0);
    int x = 0;
    for (size_t i = 0; i < widths.size() && offsets; i++) {
      // The leftmost pixel is the highest bit. For {3, 1, 2} the glyphs start at columns 0, 3 and
      // 4, which gives 0x80 | 0x10 | 0x08 = 0x98 on each row.
      row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
      x += widths[i];
    }
    if (!offsets) row[0] |= 0x80;
    v.insert(v.end(), row.begin(), row.end());
  }
  int x = 0;
  for (int w : widths) {
    // Each glyph has a record of six words, 12 bytes, with its strip offset first and its width
    // third. Offsets are running sums, here 0, 3, 4, or all 0 for stacked glyphs.
    put16(&v, offsets ? x : 0);
    put16(&v, 0);
    put16(&v, w);
    put16(&v, 0);
    put16(&v, 0);
    put16(&v, 0);
    x += w;
  }
  return v;
}

// The stream is rewound because writing leaves it at the end, where a loader would read nothing.
// The caller closes it; f_load does not.
FILE* stream_of(const std::vector<uint8_t>& bytes) {
  FILE* f = tmpfile();
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    gb_palette_init(gb_default_colours, PALETTE_SIZE);
    dir = make_temp_dir("/tmp/vyr-font-");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    // Tests may leave fonts registered; after this call the registry must be empty whatever their
    // use counts were.
    f_free_all();
    EXPECT_EQ(f_count(), 0);
    remove_temp_dir(dir);
  }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir + "/" + name;
    write_file_bytes(path, bytes);
    return path;
  }
  std::string dir;
};

TEST_F(Fonts, DefaultDialogFontIsAnEightPointBoldPlatformFont) {
  // A positive size is in points, and the letter after the second comma is a style.
  Font* f = f_parse("Helv,8,B");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->hfont, nullptr);
  // A platform font has a GDI handle and no strip; a font from an own file has it the other way
  // round.
  EXPECT_EQ(f->strip, nullptr);
  LOGFONTA lf{};
  ASSERT_GT(GetObjectA(f->hfont, sizeof lf, &lf), 0);
  HDC dc = CreateCompatibleDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  DeleteDC(dc);
  // Points become pixels by integer division: at 96 dpi, 8 * 96 / 72 is 10 and the height is -10.
  // The minus sign asks GDI for the character height, not the cell height.
  EXPECT_EQ(lf.lfHeight, -(8 * dpi / 72));
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
  EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
  EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
  EXPECT_STREQ(lf.lfFaceName, "Helv");
  EXPECT_GT(f->height, 0);
  EXPECT_GT(f->width, 0);
  EXPECT_GT(f_text_width(f, "Hello", 5), f_text_width(f, "Hel", 3));
  EXPECT_EQ(f_text_width(f, "Hello", 0), 0);
  EXPECT_GT(f_char_width(f, 'W'), 0);
}

TEST_F(Fonts, StyleLettersAndPixelSizes) {
  // A negative size is taken as pixels and passed on unscaled. Style letters work in either case
  // and may be combined; an unknown one, like the x here, is skipped.
  struct Case {
    const char* desc;
    int height;
    int weight, italic, underline, strike;
  } cases[] = {
      {"Arial,-12", -12, FW_NORMAL, 0, 0, 0},
      {"Arial,-12,biUS", -12, FW_BOLD, 1, 1, 1},
      {"Arial,-13,i", -13, FW_NORMAL, 1, 0, 0},
      {"Arial,-14,xu", -14, FW_NORMAL, 0, 1, 0},
  };
  for (const Case& k : cases) {
    Font* f = f_parse(k.desc);
    ASSERT_NE(f, nullptr) << k.desc;
    LOGFONTA lf{};
    GetObjectA(f->hfont, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, k.height) << k.desc;
    EXPECT_EQ(lf.lfWeight, k.weight) << k.desc;
    EXPECT_EQ(lf.lfItalic, k.italic) << k.desc;
    EXPECT_EQ(lf.lfUnderline, k.underline) << k.desc;
    EXPECT_EQ(lf.lfStrikeOut, k.strike) << k.desc;
    f_free(f);
  }
  // Refused are a missing size, a size that is no number, one that is too large, and a face name
  // of 41 characters, where LOGFONTA has room for 31 and the null.
  for (const char* bad :
       {"Arial,", "Arial,x", "Arial,99999", "AVeryLongFaceNameThatNoPlatformTakesAtAll,8"})
    EXPECT_EQ(f_parse(bad), nullptr) << bad;
}

TEST_F(Fonts, RegistryGivesTheSameFontAndHoldsSixteen) {
  Font* a = f_req("Arial", 10, F_BOLD);
  // The face is matched without regard to case, so this is a second use of the same entry. The
  // font goes when the second f_free() brings the uses to none.
  Font* b = f_req("arial", 10, F_BOLD);
  EXPECT_EQ(a, b);
  EXPECT_EQ(f_count(), 1);
  f_free(b);
  EXPECT_EQ(f_count(), 1) << "still in use";
  f_free(a);
  EXPECT_EQ(f_count(), 0);
  std::vector<Font*> fonts;
  // Each size differs, so each request takes a new slot, and none of them is -40, which has to be
  // new in the requests below.
  for (int i = 0; i < F_REGISTRY_MAX; i++) fonts.push_back(f_req("Arial", -(8 + i), 0));
  for (Font* f : fonts) EXPECT_NE(f, nullptr);
  EXPECT_EQ(f_req("Arial", -40, 0), nullptr) << "the registry is full";
  // This was the only use of that font, so freeing it opens a slot for the request that has just
  // failed.
  f_free(fonts[3]);
  EXPECT_NE(f_req("Arial", -40, 0), nullptr);
  f_free(nullptr);
}

TEST_F(Fonts, OwnFontByNameWithoutCommaDrawsItsGlyphs) {
  std::string path = write("tiny.fnt", font_file('A', {3, 1, 2}, 4));
  // A description without a comma is taken as the path of a font file.
  Font* f = f_parse(path.c_str());
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->strip, nullptr);
  EXPECT_EQ(f->hfont, nullptr);
  EXPECT_EQ(f->first, 'A');
  EXPECT_EQ(f->last, 'C');
  EXPECT_EQ(f->height, 4);
  ASSERT_NE(f->widths, nullptr);
  ASSERT_NE(f->offsets, nullptr);
  // Characters outside the font count 0.
  EXPECT_EQ(f_text_width(f, "ABC", 3), 6);
  // '-' and 'z' lie outside 'A' to 'C' and add nothing: 3 + 0 + 2 + 0 = 5.
  EXPECT_EQ(f_text_width(f, "A-Cz", 4), 5);
  EXPECT_EQ(f_char_width(f, 'B'), 1);
  EXPECT_EQ(f_char_width(f, '@'), 0);
  EXPECT_EQ(f_char_width(f, 'D'), 0);
  Bitmap* bm = b_create(BM_16, 8, 6);
  GPort* p = gp_open_bitmap(bm, nullptr);
  gp_set_colours(p, 0, 15);
  gp_fill_all(p, PEN_BG);
  // Drawing C before B shows that the pen moves by each glyph's own width: 1, then 1 + 3 = 4, then
  // 4 + 2 = 6.
  gp_text(p, 1, 1, f, "ACB", 3, pen_colour(4));
  gp_close(p);
  b_sync_bits(bm);
  // Glyph columns 0 are inked: A at x 1, C at x 4, B at x 6, rows 1..4.
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 8; x++) {
      bool ink = (x == 1 || x == 4 || x == 6) && y >= 1 && y <= 4;
      EXPECT_EQ(b_get_pixel(bm, x, y), ink ? 4 : 15) << x << "," << y;
    }
  b_free(bm);
}

TEST_F(Fonts, GlyphsStackedInTheStripWhenNoOffsets) {
  // Code 48 is '0', so the glyphs are '0' to '2', stacked in a strip 2 wide and 9 rows high.
  FILE* s = stream_of(font_file(48, {2, 2, 2}, 3, false));
  Font* f = f_load(s);
  fclose(s);
  ASSERT_NE(f, nullptr) << f_load_status();
  EXPECT_EQ(f->offsets, nullptr);
  EXPECT_EQ(f->widths, nullptr);
  EXPECT_EQ(f->width, 2);
  // Without a width table the characters are not looked up, so the 'x' outside the font counts as
  // well: 4 * 2 = 8.
  EXPECT_EQ(f_text_width(f, "0x12", 4), 8) << "length times the fixed width";
  f_free(f);
}

TEST_F(Fonts, DamagedFontFilesAreRejected) {
  std::vector<uint8_t> good = font_file('a', {2, 3}, 5);
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
  // Overwrites one word, low byte first, in a copy of the good file, so each case has a single
  // defect.
  auto with = [&](size_t at, int v) {
    std::vector<uint8_t> b = good;
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
    return b;
  };
  // Two records of 12 bytes end the file. table + 4 is the width of the first glyph and table + 12
  // the offset of the second: moved to 4 with a width of 3, that glyph ends at 7 in a strip 5
  // wide.
  size_t table = good.size() - 24;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    FontFileStatus status;
  } cases[] = {
      {"empty", {}, FONT_SHORT_HEADER},
      {"half a header", cut(5), FONT_SHORT_HEADER},
      {"zero height", with(2, 0), FONT_BAD_HEADER},
      {"negative width", with(0, -3), FONT_BAD_HEADER},
      {"last before first", with(6, 'a' - 1), FONT_BAD_HEADER},
      {"codes beyond 255", with(6, 300), FONT_BAD_HEADER},
      {"no strip", cut(8), FONT_BAD_STRIP},
      {"strip header only", cut(18), FONT_BAD_STRIP},
      {"sixteen-colour strip", with(8, BM_16), FONT_BAD_STRIP},
      {"no table", cut(table), FONT_SHORT_TABLE},
      {"table cut", cut(good.size() - 2), FONT_SHORT_TABLE},
      {"glyph beyond the strip", with(table + 12, 4), FONT_BAD_GLYPH},
      {"negative width in a record", with(table + 4, -1), FONT_BAD_GLYPH},
      {"negative offset", with(table + 12, -2), FONT_BAD_GLYPH},
  };
  // The unpatched file has to load first, or the rejections below would prove nothing about the
  // patches.
  FILE* s = stream_of(good);
  Font* ok = f_load(s);
  fclose(s);
  ASSERT_NE(ok, nullptr);
  f_free(ok);
  // The list head is noted after the good font is freed. A strip that a failed load did not
  // release would change it.
  Bitmap* head = b_list();
  for (const Case& k : cases) {
    FILE* f = stream_of(k.bytes);
    EXPECT_EQ(f_load(f), nullptr) << k.what;
    EXPECT_EQ(f_load_status(), k.status) << k.what;
    fclose(f);
    EXPECT_EQ(b_list(), head) << k.what << ": the strip was left behind";
  }
  EXPECT_EQ(f_req((dir + "/missing.fnt").c_str(), 0, 0), nullptr);
  // Ends two rows into the strip. A failed load by name must not take a registry slot either,
  // hence the count of 0.
  std::string damaged = write("bad.fnt", cut(20));
  EXPECT_EQ(f_parse(damaged.c_str()), nullptr);
  EXPECT_EQ(f_count(), 0);
}

// The delivered program font as the build compiles it, drawn through a
// port: a picture shows a wrong glyph, row order or advance at once.
TEST_F(Fonts, GoldenPictureOfTheProgramFont) {
  FILE* s = fopen(VYR_BINARY_DIR "/data/vyr.fnt", "rb");
  ASSERT_NE(s, nullptr) << "the build makes data/vyr.fnt";
  Font* f = f_load(s);
  fclose(s);
  ASSERT_NE(f, nullptr) << f_load_status();
  // The space ends the hex escape, so \x81 is one character, a code beyond ASCII.
  const char* lines[] = {"4.7k\x81 10uF", "AaGgQqy|"};
  int w = 0;
  for (const char* t : lines) w = std::max(w, f_text_width(f, t, int(strlen(t))));
  // Sized for the wider of the two lines, with a margin of 2 pixels on each side.
  Bitmap* bm = b_create(BM_16, w + 4, 2 * f->height + 4);
  GPort* p = gp_open_bitmap(bm, nullptr);
  gp_set_colours(p, 0, 15);
  gp_fill_all(p, PEN_BG);
  // y runs upward, so the first line is placed one font height above the second.
  gp_text(p, 2, 2 + f->height, f, lines[0], int(strlen(lines[0])), PEN_FG);
  gp_text(p, 2, 2, f, lines[1], int(strlen(lines[1])), pen_colour(4));
  gp_close(p);
  b_sync_bits(bm);
  IndexedImage img;
  img.width = bm->width;
  img.height = bm->height;
  // The picture wants its top row first, while row 0 of the bitmap is the bottom one, so the rows
  // are read backwards.
  for (int y = bm->height - 1; y >= 0; y--)
    for (int x = 0; x < bm->width; x++) img.pixels.push_back(uint8_t(b_get_pixel(bm, x, y)));
  GoldenResult g = golden_compare(VYR_FIXTURES "/golden/vyr_font.png", img);
  EXPECT_TRUE(g.ok) << g.message;
  b_free(bm);
  f_free(f);
}

}  // namespace
