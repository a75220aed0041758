// Fonts: logical fonts (face, height, weight, italic) matched to installed
// fonts through fontconfig and rendered by FreeType into one-bit glyphs (no
// smoothing, so drawing is exact and repeatable). Characters are
// Windows-1252; they become Unicode only to find their glyphs.
#pragma once
#include "platform/gdi_types.h"
#include <cstdint>
#include <vector>

struct FontFace;

struct FontGlyph {
  int advance = 0;  // pixels the pen moves
  int left = 0, top = 0;  // bitmap position: left of the pen, top above the baseline
  int width = 0, height = 0;
  std::vector<uint8_t> bits;  // width * height bytes, 1 = ink
};

struct FontMetrics {
  int height = 0;  // ascent + descent
  int ascent = 0, descent = 0;
  int internal_leading = 0, external_leading = 0;
  int ave_width = 0, max_width = 0;
  int weight = FW_NORMAL;
  bool italic = false, fixed_pitch = false;
};

// The face for a logical font; never NULL (the last fallback is any font
// fontconfig has). Faces are cached and live until font_shutdown.
FontFace* font_open(const LOGFONTA& lf);
const FontMetrics& font_metrics(FontFace* face);
// The glyph of a Windows-1252 character (characters without a glyph show
// the font's missing-glyph shape).
const FontGlyph& font_glyph(FontFace* face, uint8_t ch);
// Sum of the advances.
int font_text_width(FontFace* face, const char* text, int length);
// The family fontconfig gave (for diagnostics and tests).
const char* font_family(FontFace* face);
// Registers a font file (the program's own font resources); returns the
// number of faces it holds, 0 when it cannot be read.
int font_add_file(const char* path);
void font_shutdown();
// The font file behind a face and how it is drawn (file NULL when the face
// has no font), so that a printer can use the very same font.
struct FontSource {
  const char* file = nullptr;
  int index = 0;
  int ppem = 0;
  bool synth_bold = false, synth_italic = false;
};
FontSource font_source(FontFace* face);
// Windows-1252 to Unicode.
uint32_t font_cp1252_to_unicode(uint8_t ch);
