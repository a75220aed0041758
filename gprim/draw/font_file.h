// The program's own font files: little-endian int16 words width, height,
// first and last character; the glyph strip in the bitmap file form; then
// for each character a record of six int16 (x offset in the strip,
// reserved, width, three reserved).
#pragma once
#include <cstdio>

struct Font;

constexpr int FONT_FILE_HEADER = 8;
constexpr int FONT_FILE_RECORD = 12;

// Why the last f_load failed.
enum FontFileStatus {
  FONT_OK,
  FONT_SHORT_HEADER,  // fewer than the four header words
  FONT_BAD_HEADER,  // zero or negative size, last below first, codes beyond 255
  FONT_BAD_STRIP,  // the glyph strip is short or not a bitmap
  FONT_SHORT_TABLE,  // the character records end early
  FONT_BAD_GLYPH,  // a glyph lies outside the strip
  FONT_NO_MEMORY,
};

// Reads a font file from a stream; NULL (and the status) on a damaged file.
Font* f_load(FILE* stream);
FontFileStatus f_load_status();
// The font record of an own font without registering it (f_req registers).
Font* f_load_named(const char* name);
