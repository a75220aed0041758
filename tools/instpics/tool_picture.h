// Pictures of the data-file compilers: pixel grids of 2 or 16 colours read
// from readable rows and written in the bitmap file form.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ToolPicture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // row-major, y upward (row 0 = bottom); colour 0..15
  int at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? px[y * w + x] : 0; }
  void set(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = uint8_t(c);
  }
};

// A picture of w x h pixels of colour c.
ToolPicture tool_picture(int w, int h, int c);
// Rows from the top: '#' colour 1, '.' colour 0. 0 with a message when the
// rows are empty, of different lengths, hold other characters or exceed max;
// *bad_row (may be null) is then the row at fault, -1 for the whole picture.
int tool_picture_rows(const std::vector<std::string>& rows, int max, ToolPicture* out,
                      std::string* error, int* bad_row = nullptr);
// A quarter turn anticlockwise: (x, y) of a W x H picture goes to (H - 1 - y, x).
ToolPicture tool_picture_turn(const ToolPicture& p);
// The ring of pixels around the picture's set pixels.
ToolPicture tool_picture_halo(const ToolPicture& p);
// The bitmap file form: {kind, 0, width, height, 0}, then one plane per bit
// of depth (1 or 4), rows bottom first, leftmost pixel in the highest bit.
// A null picture is a zero-size header of the 2-colour kind.
void tool_picture_write(std::vector<uint8_t>* out, const ToolPicture* p, int depth);
// A terminal side word: right 1, top 2, left 4, bottom 8, none 0; -1 for others.
int tool_side_code(const std::string& word);
// A side bit after a quarter turn anticlockwise.
inline int tool_side_turn(int side) { return side == 8 ? 1 : side << 1; }
