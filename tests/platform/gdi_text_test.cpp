// Text: what is drawn is exactly as wide and high as the extent reported,
// faces map to installed fonts, missing faces fall back, metrics hold
// together, and DrawText measures and aligns as it draws.
#include "platform/gdi_text.h"
#include "platform/harness/png_dump.h"
#include "platform/screen.h"
#include "tests/platform/gdi_test_util.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// One font request. Following the GDI convention, a negative height asks for an em height and a
// positive one for a cell height, which MetricsHoldTogether checks by different rules.
struct FontCase {
  const char* face;
  int height, weight;
  bool italic;
};

// Some tests pick entries by position: kFonts[0] and kFonts[1] must stay the normal and bold
// weights of one face at one height, since their widths are compared. TextGolden draws from the
// top of the table until it runs out of room, so the order also shapes the golden picture.
const FontCase kFonts[] = {
    {"Arial", -13, FW_NORMAL, false},
    {"Arial", -13, FW_BOLD, false},
    {"Arial", -11, FW_NORMAL, true},
    {"Helv", -11, FW_BOLD, false},
    {"Courier New", -12, FW_NORMAL, false},
    {"Times New Roman", 16, FW_NORMAL, false},
    {"MS Sans Serif", -8, FW_NORMAL, false},
    {"NoSuchFace123", -14, FW_NORMAL, false},
    {"", -20, FW_NORMAL, false},
};

// The bytes are Windows-1252: \x80 is the euro sign, \xe9 and \xd6 are accented letters and \xb5
// is the micro sign. A hex escape swallows every hex digit that follows it, so a letter from a to
// f must not come directly after one.
const char* const kTexts[] = {"Hello, World!",      "Wij",      "iiiii", "MMM", "g_y|",
                              "\x80 caf\xe9 \xd6l", "1.5 k\xb5"};

// The caller owns the font and has to select it out of its context before deleting it.
HFONT make(const FontCase& f) {
  return CreateFontA(f.height, 0, 0, 0, f.weight, f.italic, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, f.face);
}

// Bounding box of pixels that differ from `bg`.
RECT changed_box(const MemCanvas& c, int bg) {
  // pixels() converts and copies the whole bitmap on each call, so it is fetched once here and not
  // read through at() inside the loops.
  std::vector<uint8_t> px = c.pixels();
  // The box starts inverted, so the first differing pixel sets all four edges. If no pixel differs
  // it stays that way, with left at the canvas width and right at 0.
  RECT b{c.w, c.h, 0, 0};
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++)
      if (px[size_t(y) * c.w + x] != bg) {
        b.left = std::min<LONG>(b.left, x);
        b.top = std::min<LONG>(b.top, y);
        // Right and bottom are exclusive: a single changed pixel at x = 10 gives left 10 and right
        // 11, a width of 1.
        b.right = std::max<LONG>(b.right, x + 1);
        b.bottom = std::max<LONG>(b.bottom, y + 1);
      }
  return b;
}

}  // namespace

TEST(GdiText, DrawnTextIsExactlyAsWideAsItsExtent) {
  for (const FontCase& f : kFonts) {
    HFONT font = make(f);
    for (const char* t : kTexts) {
      // A new canvas for each text brings a context with default settings, so nothing set for the
      // previous text carries over. It must be large enough for the longest text in the tallest
      // font, or the box would be cut off at the edge.
      MemCanvas c(300, 60, 15);
      HGDIOBJ old = SelectObject(c.dc, font);
      SIZE ext;
      ASSERT_TRUE(GetTextExtentPoint32A(c.dc, t, int(strlen(t)), &ext));
      // Opaque: the background box is the extent, to the pixel.
      SetBkMode(c.dc, OPAQUE);
      SetBkColor(c.dc, PALETTEINDEX(14));
      // Both the background 14 and the text colour 0 differ from the canvas fill 15, so
      // changed_box covers the whole opaque cell and not just the ink.
      SetTextColor(c.dc, PALETTEINDEX(0));
      TextOutA(c.dc, 10, 5, t, int(strlen(t)));
      RECT box = changed_box(c, 15);
      EXPECT_EQ(box.left, 10) << f.face << " '" << t << "'";
      EXPECT_EQ(box.top, 5) << f.face << " '" << t << "'";
      EXPECT_EQ(box.right - box.left, ext.cx) << f.face << " '" << t << "'";
      EXPECT_EQ(box.bottom - box.top, ext.cy) << f.face << " '" << t << "'";
      // Transparent: the ink stays inside the extent and there is some.
      c.clear(15);
      SetBkMode(c.dc, TRANSPARENT);
      TextOutA(c.dc, 10, 5, t, int(strlen(t)));
      RECT ink = changed_box(c, 15);
      // On an untouched canvas this compares 300 with 0, so it fails exactly when no pixel
      // changed.
      EXPECT_LT(ink.left, ink.right) << f.face << " drew nothing";
      EXPECT_GE(ink.left, 10);
      EXPECT_LE(ink.right, 10 + ext.cx) << f.face << " '" << t << "'";
      EXPECT_GE(ink.top, 5);
      EXPECT_LE(ink.bottom, 5 + ext.cy);
      // The background colour is still 14 from above, so a 14 here would mean that transparent
      // mode filled the cell. Another index would mean blended glyph edges.
      for (uint8_t v : c.pixels())
        ASSERT_TRUE(v == 15 || v == 0) << "only the text colour is drawn";
      // The font is shared by the texts of this case, so it leaves the context here, before the
      // canvas goes away, and is deleted only after the inner loop.
      SelectObject(c.dc, old);
    }
    DeleteObject(font);
  }
}

TEST(GdiText, ExtentsAddUpAndMatchCharWidths) {
  MemCanvas c(10, 10);
  HFONT font = make(kFonts[0]);
  SelectObject(c.dc, font);
  SIZE ab, a, b;
  // The joined string contains the pair "VA" in its middle, which neither half has. Kerning would
  // pull that pair together and make the whole narrower than twice "AV".
  GetTextExtentPoint32A(c.dc, "AVAV", 4, &ab);
  GetTextExtentPoint32A(c.dc, "AV", 2, &a);
  GetTextExtentPoint32A(c.dc, "AV", 2, &b);
  EXPECT_EQ(ab.cx, a.cx + b.cx) << "no kerning: widths add up";
  // The range given to GetCharWidthA includes both ends, so 0 to 255 fills 256 entries.
  INT w[256];
  ASSERT_TRUE(GetCharWidthA(c.dc, 0, 255, w));
  const char* t = "Hello, World!";
  int sum = 0;
  // The cast keeps bytes of 0x80 and above from turning into negative indices where char is
  // signed.
  for (const char* p = t; *p; p++) sum += w[uint8_t(*p)];
  SIZE e;
  GetTextExtentPoint32A(c.dc, t, int(strlen(t)), &e);
  EXPECT_EQ(e.cx, sum);
  GetTextExtentPoint32A(c.dc, t, 0, &e);
  EXPECT_EQ(e.cx, 0);
  EXPECT_GT(w[0x80], 0) << "the euro sign of Windows-1252 has a glyph";
  // A font should not be deleted while it is selected, so the stock font takes its place first.
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(GdiText, FacesMapToInstalledFontsAndMissingOnesFallBack) {
  // Creates a font only to ask which installed family it was mapped to. The name is copied into a
  // std::string before the font is deleted, so the result does not depend on the font's lifetime.
  auto family = [](const char* face, BYTE pitch = 0) {
    HFONT f = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, pitch, face);
    std::string fam = gdi_font_family(f);
    DeleteObject(f);
    return fam;
  };
  // Either family is accepted because the match depends on which fonts the machine has installed.
  auto sans = [](const std::string& f) { return f == "Liberation Sans" || f == "DejaVu Sans"; };
  EXPECT_TRUE(sans(family("Arial"))) << family("Arial");
  EXPECT_TRUE(sans(family("Helv"))) << family("Helv");
  EXPECT_TRUE(sans(family("NoSuchFace123"))) << family("NoSuchFace123");
  std::string mono = family("Courier New");
  EXPECT_TRUE(mono == "Liberation Mono" || mono == "DejaVu Sans Mono") << mono;
  // The same unknown face as above now asks for a fixed pitch, so the fallback has to follow the
  // pitch and family bits and give a monospaced font.
  std::string fixed = family("NoSuchFace123", FIXED_PITCH | FF_MODERN);
  EXPECT_TRUE(fixed == "Liberation Mono" || fixed == "DejaVu Sans Mono") << fixed;
  EXPECT_EQ(family("DejaVu Serif"), "DejaVu Serif") << "an installed face is used by name";
}

TEST(GdiText, MetricsHoldTogether) {
  for (const FontCase& f : kFonts) {
    MemCanvas c(4, 4);
    HFONT font = make(f);
    SelectObject(c.dc, font);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << f.face;
    // For a request of -13 the cell height less the internal leading must be exactly 13. For the
    // positive request of 16 the cell itself may be 15 to 17.
    if (f.height < 0)
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -f.height) << f.face << " em height";
    else EXPECT_NEAR(tm.tmHeight, f.height, 1) << f.face << " cell height";
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    SIZE e;
    GetTextExtentPoint32A(c.dc, "x", 1, &e);
    EXPECT_EQ(e.cy, tm.tmHeight);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  // Heavier fonts are at least as wide.
  MemCanvas c(4, 4);
  HFONT normal = make(kFonts[0]), bold = make(kFonts[1]);
  SIZE n, b;
  SelectObject(c.dc, normal);
  GetTextExtentPoint32A(c.dc, "Resistor", 8, &n);
  SelectObject(c.dc, bold);
  GetTextExtentPoint32A(c.dc, "Resistor", 8, &b);
  EXPECT_GE(b.cx, n.cx);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(normal);
  DeleteObject(bold);
}

TEST(GdiText, AlignmentAndExtTextOut) {
  MemCanvas c(200, 40, 15);
  HFONT font = make(kFonts[0]);
  SelectObject(c.dc, font);
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc, &tm);
  SIZE e;
  GetTextExtentPoint32A(c.dc, "Amp", 3, &e);
  SetBkColor(c.dc, PALETTEINDEX(14));
  // The point (150, 30) now names the right edge and the baseline, so the cell must end at 150,
  // start at 150 - e.cx and reach tmAscent rows above 30.
  SetTextAlign(c.dc, TA_RIGHT | TA_BASELINE);
  TextOutA(c.dc, 150, 30, "Amp", 3);
  RECT box = changed_box(c, 15);
  EXPECT_EQ(box.right, 150);
  EXPECT_EQ(box.top, 30 - tm.tmAscent);
  EXPECT_EQ(box.left, 150 - e.cx);
  // ExtTextOut: an opaque rect, text clipped to it, given advances.
  c.clear(15);
  SetTextAlign(c.dc, TA_LEFT | TA_TOP);
  RECT r{5, 5, 25, 20};
  // Three advances of 10 from x = 5 would run to 35, past the rectangle's right edge at 25, so a
  // box that ends at 25 shows that the text was clipped.
  INT dx[] = {10, 10, 10};
  ExtTextOutA(c.dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, "WWW", 3, dx);
  box = changed_box(c, 15);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 25);
  EXPECT_EQ(box.bottom, 20);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(GdiText, DrawTextMeasuresAsItDraws) {
  MemCanvas c(200, 80, 15);
  HFONT font = make(kFonts[0]);
  SelectObject(c.dc, font);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, PALETTEINDEX(14));
  SIZE e;
  GetTextExtentPoint32A(c.dc, "Save", 4, &e);
  RECT calc{0, 0, 0, 0};
  // DT_CALCRECT only writes the needed size into calc and draws nothing. The length of -1 means
  // that the text ends at its null character.
  int h = DrawTextA(c.dc, "&Save", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(calc.right, e.cx) << "the prefix character takes no room";
  EXPECT_EQ(h, e.cy);
  RECT r{0, 0, 200, 40};
  DrawTextA(c.dc, "&Save", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  RECT box = changed_box(c, 15);
  // Integer division puts an odd spare pixel on the right: a width of 27 leaves 173 and starts at
  // 86.
  EXPECT_EQ(box.left, (200 - e.cx) / 2);
  EXPECT_EQ(box.right - box.left, e.cx);
  EXPECT_EQ(box.top, (40 - e.cy) / 2);
  // The underline of the prefixed character is in the text colour.
  bool underline = false;
  std::vector<uint8_t> px = c.pixels();
  // Only the lowest quarter of the cell and its first three columns are searched, where the
  // underline of the leading S begins.
  for (int y = box.top + e.cy * 3 / 4; y < box.bottom; y++)
    for (int x = box.left; x < box.left + 3; x++) underline |= px[size_t(y) * c.w + x] == 0;
  EXPECT_TRUE(underline);
  // Word breaking keeps lines inside the rect.
  RECT wr{0, 0, 60, 0};
  int hh = DrawTextA(c.dc, "one two three four five", -1, &wr, DT_WORDBREAK | DT_CALCRECT);
  // More than one line's height proves that the text was broken, and the remainder of 0 below that
  // it is a whole number of lines.
  EXPECT_GT(hh, e.cy);
  EXPECT_LE(wr.right, 60);
  EXPECT_EQ(hh % e.cy, 0);
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(GdiText, TextGolden) {
  // This test draws on the shared screen and not on a canvas, so it is cleared first to keep
  // earlier drawing out of the comparison.
  screen_clear(15);
  HRGN vis = CreateRectRgn(0, 0, 240, 90);
  HDC dc = gdi_create_window_dc(POINT{0, 0}, vis);
  int y = 2;
  for (const FontCase& f : kFonts) {
    // Stops once the next line would start below row 80, as the compared area is only 90 rows
    // high.
    if (y > 80) break;
    HFONT font = make(f);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, f.italic ? OPAQUE : TRANSPARENT);
    SetBkColor(dc, PALETTEINDEX(11));
    SetTextColor(dc, PALETTEINDEX(f.weight == FW_BOLD ? 4 : 0));
    // The length counts bytes: 8 for the word, 3 for the number, 3 for k and the two signs, and 3
    // spaces make 17.
    TextOutA(dc, 2, y, "Resistor 4.7 k\xb5 \x80", 17);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    y += tm.tmHeight;
    SelectObject(dc, old);
    DeleteObject(font);
  }
  RECT area{0, 0, 240, 90};
  GoldenResult g = golden_compare_screen(VYR_FIXTURES "/golden/gdi_text.png", &area);
  EXPECT_TRUE(g.ok) << g.message;
  DeleteDC(dc);
  DeleteObject(vis);
}

TEST(GdiText, FontFilesOfTheProgramsOwn) {
  EXPECT_EQ(AddFontResourceA("/nonexistent/own.fon"), 0);
  EXPECT_EQ(AddFontResourceA(nullptr), 0);
  // A readable font file registers its faces, which are then found by name.
  const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  // Opened only to learn whether the file can be read. Where it is not installed, the test
  // consists of the two refused calls above.
  if (FILE* f = fopen(file, "rb")) {
    fclose(f);
    EXPECT_GE(AddFontResourceA(file), 1);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans Mono");
    EXPECT_STREQ(gdi_font_family(font), "DejaVu Sans Mono");
    DeleteObject(font);
  }
}
