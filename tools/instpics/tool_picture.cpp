/*
 * Builds small pixel grids from text rows, derives turned and outlined copies, and serialises them
 * as bit planes. Pixels are held bottom row first, so the text reader flips its rows once and the
 * writer needs no flip. The transforms return new pictures and leave their input alone, while the
 * writer appends to the caller's buffer.
 */
#include "tools/instpics/tool_picture.h"

ToolPicture tool_picture(int w, int h, int c) {
  ToolPicture p;
  p.w = w;
  p.h = h;
  p.px.assign(size_t(w) * size_t(h), uint8_t(c));
  return p;
}

int tool_picture_rows(const std::vector<std::string>& rows, int max, ToolPicture* out,
                      std::string* error, int* bad_row) {
  int ignored;
  if (!bad_row) bad_row = &ignored;
  *bad_row = -1;
  if (rows.empty()) {
    *error = "empty picture";
    return 0;
  }
  const int w = int(rows[0].size()), h = int(rows.size());
  if (w <= 0 || w > max || h > max) {
    *error = "picture size out of range";
    return 0;
  }
  *out = tool_picture(w, h, 0);
  for (int r = 0; r < h; r++) {
    if (int(rows[r].size()) != w) {
      *bad_row = r;
      *error = "picture rows of different lengths";
      return 0;
    }
    for (int x = 0; x < w; x++) {
      const char c = rows[r][x];
      if (c != '#' && c != '.') {
        *bad_row = r;
        *error = "picture holds other than '#' and '.'";
        return 0;
      }
      // Text runs from the top and y runs upward: of 3 rows, r = 0 lands at y = 2.
      out->set(x, h - 1 - r, c == '#');
    }
  }
  return 1;
}

ToolPicture tool_picture_turn(const ToolPicture& p) {
  // Width and height swap: in a 3 x 2 picture, (0, 0) goes to (1, 0) of the 2 x 3 result.
  ToolPicture q = tool_picture(p.h, p.w, 0);
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) q.set(p.h - 1 - y, x, p.at(x, y));
  return q;
}

ToolPicture tool_picture_halo(const ToolPicture& p) {
  ToolPicture q = p;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      int near = 0;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) near |= p.at(x + dx, y + dy);
      // Neighbours are read from p, not q, so the ring stays one pixel wide. The size does not
      // grow, so a ring is cut off at the picture's edge.
      q.set(x, y, near && !p.at(x, y));
    }
  return q;
}

namespace {

void put16(std::vector<uint8_t>* out, int v) {
  out->push_back(uint8_t(v & 0xFF));
  out->push_back(uint8_t((v >> 8) & 0xFF));
}

}  // namespace

void tool_picture_write(std::vector<uint8_t>* out, const ToolPicture* p, int depth) {
  put16(out, p && depth == 4 ? 0x2000 : 0);
  put16(out, 0);
  put16(out, p ? p->w : 0);
  put16(out, p ? p->h : 0);
  put16(out, 0);
  if (!p) return;
  // Rows are padded to whole bytes only: width 10 takes 2 bytes, and x = 9 sets 0x40 in the
  // second.
  const int row_bytes = (p->w + 7) / 8;
  for (int plane = 0; plane < depth; plane++)
    for (int y = 0; y < p->h; y++) {
      std::vector<uint8_t> row(size_t(row_bytes), 0);
      for (int x = 0; x < p->w; x++)
        if ((p->at(x, y) >> plane) & 1) row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
      out->insert(out->end(), row.begin(), row.end());
    }
}

int tool_side_code(const std::string& s) {
  if (s == "right") return 1;
  if (s == "top") return 2;
  if (s == "left") return 4;
  if (s == "bottom") return 8;
  if (s == "none") return 0;
  return -1;
}
