// Word wrapping of message texts into lines that fit a box of pixels.
#pragma once
#include <cstdint>

struct Area;
struct Font;

struct WrappedLines {  // one allocation, tag "wrap_text"
  int16_t count;
  int16_t longest;  // characters
  char** lines;  // each line its own allocation
  int32_t room;  // entries of lines
};

// NULL when memory runs out (nothing is left allocated).
WrappedLines* wrap_text(const char* text, int width, int height, Font* font);
void wrap_text_free(WrappedLines* lines);
// Draws the lines in the area, the first at y + (count - 1) line heights and
// each further one a line height lower; the number of lines (0 for NULL).
int wrap_text_draw(const WrappedLines* lines, Area* area, int x, int y, Font* font, int pen);
