// The bitmap file form: a 10-byte header and one bit plane per bit of
// depth, rows bottom first, the leftmost pixel in the highest bit.
#include "gprim/draw/bitmap.h"

#include "gprim/core/internal_error.h"

#include <cstring>

namespace {

constexpr const char* MOD = "bitmap";

int16_t get16(const unsigned char* p) { return int16_t(p[0] | (p[1] << 8)); }
void put16(unsigned char* p, int v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t((v >> 8) & 0xFF);
}

}  // namespace

Bitmap* b_load(FILE* stream) {
  if (!stream) return nullptr;
  unsigned char h[BM_FILE_HEADER];
  if (fread(h, 1, sizeof h, stream) != sizeof h) return nullptr;
  int kind = get16(h) & 0xFFFF;
  int width = get16(h + 4), height = get16(h + 6);
  if ((kind != BM_2 && kind != BM_16) || width <= 0 || height <= 0) return nullptr;
  int planes = b_depth(kind);
  int row_bytes = (width + 7) / 8;
  // A size that the rest of the file cannot hold is refused before the
  // bitmap is made, so a damaged header cannot claim a huge allocation.
  long here = ftell(stream);
  if (here >= 0 && fseek(stream, 0, SEEK_END) == 0) {
    long end = ftell(stream);
    if (fseek(stream, here, SEEK_SET) != 0) return nullptr;
    if (end >= here && (end - here) / planes / row_bytes < height) return nullptr;
  }
  Bitmap* b = b_create(kind, width, height);
  if (!b) return nullptr;
  unsigned char row[4096];
  for (int p = 0; p < planes; p++) {
    for (int y = 0; y < height; y++) {
      if (fread(row, 1, size_t(row_bytes), stream) != size_t(row_bytes)) {
        b_free(b);
        return nullptr;
      }
      if (planes == 1) {
        // Same layout as the bits: leftmost pixel in the highest bit.
        std::memcpy(b->bits + size_t(y) * b_stride(b), row, size_t(row_bytes));
        continue;
      }
      for (int x = 0; x < width; x++) {
        int bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
        if (bit) b_set_pixel(b, x, y, b_get_pixel(b, x, y) | (1 << p));
      }
    }
  }
  if (planes == 1 && width % 8) {
    // Bits beyond the width are not part of the picture.
    for (int y = 0; y < height; y++) {
      uint8_t* r = b->bits + size_t(y) * b_stride(b);
      r[row_bytes - 1] &= uint8_t(0xFF << (8 - width % 8));
    }
  }
  b_bits_changed(b);
  return b;
}

int b_save(Bitmap* b, FILE* stream) {
  if (!b) internal_error("", MOD, __LINE__);
  if (!stream || (b->kind != BM_2 && b->kind != BM_16) || b->width > 32767 || b->height > 32767)
    return 0;
  b_sync_bits(b);
  unsigned char h[BM_FILE_HEADER] = {};
  put16(h, b->kind);
  put16(h + 4, b->width);
  put16(h + 6, b->height);
  if (fwrite(h, 1, sizeof h, stream) != sizeof h) return 0;
  int planes = b_depth(b->kind);
  int row_bytes = (b->width + 7) / 8;
  unsigned char row[4096];
  for (int p = 0; p < planes; p++) {
    for (int y = 0; y < b->height; y++) {
      std::memset(row, 0, size_t(row_bytes));
      for (int x = 0; x < b->width; x++)
        if ((b_get_pixel(b, x, y) >> p) & 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      if (fwrite(row, 1, size_t(row_bytes), stream) != size_t(row_bytes)) return 0;
    }
  }
  return 1;
}
