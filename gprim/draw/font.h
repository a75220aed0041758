// Fonts: platform fonts made from a description ("face,size,style") and the
// program's own bitmap fonts read from font files.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/gdi_types.h"

struct Bitmap;

struct Font {  // tag "font"
  int32_t width;  // fixed or average character width
  int32_t height;
  int32_t first, last;  // character codes
  Bitmap* strip;  // glyph strip (own fonts)
  int16_t* offsets;  // x of each glyph in the strip; NULL: glyph i at y = i * height
  uint8_t* widths;  // width of each character (tag "fnt_char_width"); NULL: all `width`
  int32_t line_height, ascent, leading, ave_width;  // for layout
  HFONT hfont;  // platform fonts
  int32_t dbcs;  // SHIFTJIS, HANGEUL or CHINESEBIG5 character set
};

// Style flags of f_req.
constexpr int F_BOLD = 1;
constexpr int F_ITALIC = 2;
constexpr int F_UNDERLINE = 4;
constexpr int F_STRIKEOUT = 8;

// The most fonts registered at once.
constexpr int F_REGISTRY_MAX = 16;

// size 0: the own font file of that name; > 0 points; < 0 pixels. NULL when
// it cannot be made (or the registry is full).
Font* f_req(const char* name, int size, int flags);
// "face,size,letters" (B, I, U, S in any case), or a name without a comma
// for an own font.
Font* f_parse(const char* description);
int f_text_width(Font* font, const char* text, int length);
int f_char_width(Font* font, int c);
void f_free(Font* font);
void f_free_all();
// The number of registered fonts.
int f_count();

// The DBCS system flag (fonts get the SHIFTJIS character set).
extern int f_dbcs_system;
