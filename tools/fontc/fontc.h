// Compiler of the program's own font files from a text source.
//
// Source (one statement a line; '#' begins a comment line):
//   height N            the height of every glyph in pixels (1..255), first
//   width N             optional: the width in the file header (default: the
//                       average glyph width, rounded)
//   char C              a glyph: C is a decimal or 0x hexadecimal code
//                       (0..255) or a quoted character ('A'); the next N
//                       lines are its rows, top row first, '#' ink and '.'
//                       blank, all of the same length (its width, at most 255)
//   char C empty        a glyph of width 0
// Codes between the lowest and highest glyph that have none get width 0.
//
// Output: little-endian int16 width, height, first, last; the glyph strip
// as a 2-colour bitmap in the bitmap file form (10-byte header {kind 0, 0,
// width, height, 0}, rows bottom first, (width + 7) / 8 bytes each, the
// leftmost pixel in the highest bit), glyphs left to right in code order;
// then per code a record of six int16 {x offset, 0, width, 0, 0, 0}.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FontGlyphSrc {
  int code = 0;
  int width = 0;
  std::vector<std::string> rows;  // top row first, '#' = ink
};

struct FontSource {
  int height = 0;
  int header_width = -1;  // -1: the average
  std::vector<FontGlyphSrc> glyphs;  // sorted by code, no duplicates
};

// Parses a source text; false and "line N: why" on a fault.
bool fontc_parse(const std::string& text, FontSource* out, std::string* error);
// Lays out the file; false and a message when the strip would be wider than
// the format holds.
bool fontc_build(const FontSource& font, std::vector<uint8_t>* out, std::string* error);
// Reads the source file, builds and writes the font file (written beside the
// path and moved into place).
bool fontc_compile_file(const std::string& source, const std::string& output, std::string* error);
