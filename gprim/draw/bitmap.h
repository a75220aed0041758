// Bitmaps: device-independent pixel buffers of 2, 16 or 256 colours. Their
// bits are the backing store; platform bitmaps are made from them on demand
// and kept in a cache of at most 50 (the least recently used give theirs up).
#pragma once
#include <cstdint>
#include <cstdio>

#include "gprim/core/object.h"
#include "gprim/draw/rect.h"
#include "platform/gdi_types.h"

struct GPort;

// Bitmap kinds.
constexpr int32_t BM_2 = 0;  // 1 bit per pixel
constexpr int32_t BM_16 = 0x2000;  // 4 bits per pixel
constexpr int32_t BM_256 = 3;  // 8 bits per pixel

// The most platform bitmaps alive at once.
constexpr int BM_PLATFORM_MAX = 50;
// Bits of this size and above come from global memory.
constexpr unsigned BM_GLOBAL_BITS = 8192;

struct Bitmap : ListNode {  // next: the list of all bitmaps, most recently used first
  int32_t kind;
  int32_t width, height;
  HBITMAP hbitmap;  // platform bitmap or NULL
  BITMAPINFOHEADER* header;  // followed by the colour table (16-bit palette indices
      // while the palette exists, else RGBQUADs)
  uint8_t* bits;  // rows padded to 4 bytes, bottom row first
  GPort* lock;  // the port that has hbitmap selected, or NULL
  int32_t table_usage;  // DIB_PAL_COLORS or DIB_RGB_COLORS: what the table holds
};

extern ClassRec Bitmap_class;

// A zero bitmap; NULL when memory or the platform bitmap fails or the kind is unknown.
Bitmap* b_create(int32_t kind, int width, int height);
// Reads the bitmap file form (2 and 16 colours); NULL on a short read, a zero
// size or an unknown kind.
Bitmap* b_load(FILE* stream);
// NULL is ignored.
void b_free(Bitmap* bitmap);
Rect* b_rect(Bitmap* bitmap, Rect* out);
// The highest colour index: 1, 15 or 255.
int b_colours(Bitmap* bitmap);
// Bits per pixel of a kind; 0 for a value that is not a kind.
int b_depth(int32_t kind);
// Bytes of one row of the bits.
int b_stride(const Bitmap* bitmap);

// The platform bitmap, made from the bits when missing; the bitmap moves to
// the front of the list and the cache is trimmed. NULL when it cannot be made.
HBITMAP b_use(Bitmap* bitmap);
// Reads the platform bitmap's pixels back into the bits (after drawing).
void b_sync_bits(Bitmap* bitmap);
// Hands bits changed in memory to the platform bitmap.
void b_bits_changed(Bitmap* bitmap);
// One pixel value of the bits (x, y in the upward frame); 0 outside.
int b_get_pixel(const Bitmap* bitmap, int x, int y);
void b_set_pixel(Bitmap* bitmap, int x, int y, int value);

// The screen as a bitmap: kind 2 colours on a 2-colour display, else 16;
// its size is the main window's client size.
Bitmap* gb_screen_bitmap();
void gb_set_screen_size(int width, int height);

// The number of platform bitmaps alive, and the list of all bitmaps.
int b_platform_count();
Bitmap* b_list();
// Frees every bitmap (shutdown).
void b_free_all();

// The bitmap file form: a 10-byte header {int16 kind, reserved, width,
// height, reserved} and one plane per bit of depth, each of height rows of
// (width + 7) / 8 bytes, bottom row first, leftmost pixel in the highest bit.
constexpr int BM_FILE_HEADER = 10;
// Writes a 2- or 16-colour bitmap in the file form; 1 on success.
int b_save(Bitmap* bitmap, FILE* stream);
