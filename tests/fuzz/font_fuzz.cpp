// The program's own font file: a font that loads measures every character
// code without reading outside its tables.
#include <cstdlib>

#include "gprim/draw/font.h"
#include "gprim/draw/font_file.h"
#include "tests/fuzz/stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* in = fuzz::open_bytes(data, size);
  if (!in) return 0;
  Font* font = f_load(in);
  std::fclose(in);
  if (!font) return 0;
  char all[256];
  for (int c = 0; c < 256; c++) {
    f_char_width(font, c);
    all[c] = (char)(c == 0 ? ' ' : c);
  }
  f_text_width(font, all, 256);
  f_free(font);
  return 0;
}
