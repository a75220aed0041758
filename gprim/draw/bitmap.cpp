// Bitmaps: records, bits and colour tables, the list of all bitmaps and the
// cache of platform bitmaps made from the bits.
#include "gprim/draw/bitmap.h"

#include "gprim/core/internal_error.h"
#include "gprim/core/list.h"
#include "gprim/core/memory.h"
#include "gprim/draw/palette.h"
#include "gprim/draw/port.h"
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/global_memory.h"
#include "platform/screen.h"

#include <cstring>

namespace {

// Keeps a bitmap's pixels in its own memory and makes a platform bitmap from them when b_use asks
// for one. The two copies can differ: b_bits_changed carries memory to the platform bitmap and
// b_sync_bits carries drawing back, so the side changed last decides which to call. The list is
// ordered by use, and trim_cache takes platform bitmaps from its far end, saving their pixels
// first. platform_count has to follow each hbitmap made or deleted, because trimming relies on it.
constexpr const char* MOD = "bitmap";

Bitmap* all_bitmaps = nullptr;  // most recently used first
int platform_count = 0;

// The screen: not in the list, no bits of its own.
Bitmap screen_bitmap_rec;
// Once true, gb_screen_bitmap stops asking the platform for the size at each call.
bool screen_size_set = false;

void bitmap_class_init(ClassRec* rec);
void bitmap_destroy(Object* obj);
Object* bitmap_clone(Object* obj);

size_t bits_size(const Bitmap* b) { return size_t(b_stride(b)) * size_t(b->height); }

int table_entries(int32_t kind) { return 1 << b_depth(kind); }

// The header with its colour table, as the platform's DIB functions take it.
const BITMAPINFO* info_of(const Bitmap* b) {
  return reinterpret_cast<const BITMAPINFO*>(b->header);
}

void fill_colour_table(Bitmap* b) {
  // The table lies directly behind the header in the same allocation.
  char* table = reinterpret_cast<char*>(b->header) + sizeof(BITMAPINFOHEADER);
  int n = table_entries(b->kind);
  // Palette indices while the toolkit palette exists (and always here: the
  // platform's colours are the palette), 2-colour bitmaps taking 0 and 15.
  for (int i = 0; i < n; i++) {
    uint16_t idx = uint16_t(b->kind == BM_2 ? i * 15 : i);
    std::memcpy(table + 2 * i, &idx, 2);
  }
  b->table_usage = DIB_PAL_COLORS;
}

// Reads the platform bitmap's pixels into the bits.
void read_back(Bitmap* b) {
  if (!b->hbitmap || !b->bits) return;
  // GetDIBits writes a colour table behind the header it gets, so it works on a copy and the
  // bitmap's own table stays intact. Room for 256 entries of 4 bytes covers the deepest kind.
  alignas(8) char scratch[sizeof(BITMAPINFOHEADER) + 256 * 4];
  std::memcpy(scratch, b->header, sizeof(BITMAPINFOHEADER));
  GetDIBits(nullptr, b->hbitmap, 0, UINT(b->height), b->bits,
            reinterpret_cast<BITMAPINFO*>(scratch), DIB_PAL_COLORS);
}

HBITMAP make_platform(int32_t kind, int w, int h) {
  return CreateBitmap(w, h, 1, UINT(b_depth(kind)), nullptr);
}

// While more than the allowed number of platform bitmaps exist, the least
// recently used one that no port has selected gives its up.
void trim_cache(Bitmap* keep) {
  while (platform_count > BM_PLATFORM_MAX) {
    Bitmap* victim = nullptr;
    // The walk does not stop at a match, so the last one found, nearest the tail, becomes the
    // victim.
    for (Bitmap* b = all_bitmaps; b; b = static_cast<Bitmap*>(b->next))
      if (b->hbitmap && !b->lock && b != keep) victim = b;
    // With the rest locked or kept, the count may stay above the limit.
    if (!victim) return;
    // Drawing may exist only in the platform bitmap, so it is saved before the delete.
    read_back(victim);
    DeleteObject(victim->hbitmap);
    victim->hbitmap = nullptr;
    platform_count--;
    all_bitmaps = static_cast<Bitmap*>(l_delete(all_bitmaps, victim));
    all_bitmaps = static_cast<Bitmap*>(l_append(all_bitmaps, victim));
  }
}

void move_to_front(Bitmap* b) {
  if (all_bitmaps == b) return;
  all_bitmaps = static_cast<Bitmap*>(l_delete(all_bitmaps, b));
  all_bitmaps = static_cast<Bitmap*>(l_add(all_bitmaps, b));
}

void free_parts(Bitmap* b) {
  if (b->hbitmap) {
    DeleteObject(b->hbitmap);
    b->hbitmap = nullptr;
    platform_count--;
  }
  if (b->bits) {
    // The size picks the matching release call, so kind, width and height must still be those
    // make_record allocated with.
    if (bits_size(b) >= BM_GLOBAL_BITS) GlobalFree(b->bits);
    else mem_free(b->bits);
    b->bits = nullptr;
  }
  mem_free(b->header);
  b->header = nullptr;
}

// The record, header, colour table and zero bits; the platform bitmap is
// given. NULL when memory runs out (the platform bitmap is then deleted).
Bitmap* make_record(int32_t kind, int w, int h, HBITMAP hb) {
  Bitmap* b = static_cast<Bitmap*>(o_new(&Bitmap_class));
  if (!b) {
    if (hb) DeleteObject(hb);
    return nullptr;
  }
  b->kind = kind;
  b->width = w;
  b->height = h;
  // Four bytes an entry leave room for RGBQUADs, although fill_colour_table writes indices of two
  // bytes.
  b->header = static_cast<BITMAPINFOHEADER*>(
      mem_alloc(unsigned(sizeof(BITMAPINFOHEADER) + table_entries(kind) * 4), "bm_header"));
  size_t n = bits_size(b);
  if (b->header) {
    if (n >= BM_GLOBAL_BITS) b->bits = static_cast<uint8_t*>(GlobalAlloc(GPTR, n));
    else b->bits = static_cast<uint8_t*>(mem_alloc(unsigned(n), "bm_bits"));
  }
  // The handle is not yet stored in the record, so free_parts would miss it and it is deleted
  // here. The record is not in the list either, and is taken apart without o_free.
  if (!b->header || !b->bits) {
    if (hb) DeleteObject(hb);
    free_parts(b);
    mem_free(b);
    return nullptr;
  }
  BITMAPINFOHEADER& hd = *b->header;
  hd.biSize = sizeof(BITMAPINFOHEADER);
  hd.biWidth = w;
  // A positive height tells the platform that the bottom row comes first, which is the row order
  // of b_get_pixel.
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = WORD(b_depth(kind));
  hd.biCompression = BI_RGB;
  hd.biSizeImage = DWORD(n);
  hd.biClrUsed = DWORD(table_entries(kind));
  fill_colour_table(b);
  b->hbitmap = hb;
  if (hb) platform_count++;
  all_bitmaps = static_cast<Bitmap*>(l_add(all_bitmaps, b));
  return b;
}

void bitmap_class_init(ClassRec* rec) {
  object_class_init(rec);
  rec->destroy = bitmap_destroy;
  rec->clone = bitmap_clone;
}

void bitmap_destroy(Object* obj) {
  Bitmap* b = static_cast<Bitmap*>(obj);
  if (b == &screen_bitmap_rec) internal_error("", MOD, __LINE__);
  // A platform bitmap cannot be deleted while a device context has it selected.
  if (b->lock) internal_error("", MOD, __LINE__);
  all_bitmaps = static_cast<Bitmap*>(l_delete(all_bitmaps, b));
  free_parts(b);
  mem_free(b);
}

Object* bitmap_clone(Object* obj) {
  Bitmap* b = static_cast<Bitmap*>(obj);
  // Only the bits are copied, so drawing held by the platform bitmap must reach them first. The
  // copy gets no platform bitmap until b_use needs one.
  b_sync_bits(b);
  Bitmap* c = make_record(b->kind, b->width, b->height, nullptr);
  if (!c) return nullptr;
  std::memcpy(c->bits, b->bits, bits_size(b));
  std::memcpy(c->header, b->header, sizeof(BITMAPINFOHEADER) + table_entries(b->kind) * 4);
  c->table_usage = b->table_usage;
  return c;
}

}  // namespace

ClassRec Bitmap_class = {&ListNode_class, bitmap_class_init, sizeof(Bitmap), "Bitmap", nullptr,
                         nullptr,         nullptr,           nullptr,        0};

int b_depth(int32_t kind) {
  switch (kind) {
    case BM_2: return 1;
    case BM_16: return 4;
    case BM_256: return 8;
    default: return 0;
  }
}

// Rows are rounded up to whole 32-bit words: 33 pixels of 1 bit give (33 + 31) / 32 = 2 words, or
// 8 bytes.
int b_stride(const Bitmap* b) { return ((b->width * b_depth(b->kind) + 31) / 32) * 4; }

Bitmap* b_create(int32_t kind, int width, int height) {
  if (b_depth(kind) == 0 || width <= 0 || height <= 0 || width > 32767 || height > 32767)
    return nullptr;
  // The platform bitmap first: without it there is no bitmap.
  HBITMAP hb = make_platform(kind, width, height);
  if (!hb) return nullptr;
  Bitmap* b = make_record(kind, width, height, hb);
  // The new bitmap counts towards the limit but is passed as the one to keep, so an older one
  // gives way.
  if (b) trim_cache(b);
  return b;
}

void b_free(Bitmap* bitmap) {
  if (!bitmap) return;
  o_free(bitmap);
}

Rect* b_rect(Bitmap* bitmap, Rect* out) {
  if (!bitmap || !out) internal_error("", "b_rect", __LINE__);
  *out = Rect{0, 0, bitmap->width, bitmap->height};
  return out;
}

int b_colours(Bitmap* bitmap) {
  if (!bitmap) internal_error("", MOD, __LINE__);
  return (1 << b_depth(bitmap->kind)) - 1;
}

HBITMAP b_use(Bitmap* b) {
  if (!b) internal_error("", MOD, __LINE__);
  // The screen record is outside the list and must not be moved into it.
  if (b == &screen_bitmap_rec) return nullptr;
  move_to_front(b);
  if (!b->hbitmap) {
    HBITMAP hb = make_platform(b->kind, b->width, b->height);
    if (!hb) return nullptr;
    SetDIBits(nullptr, hb, 0, UINT(b->height), b->bits, info_of(b), UINT(b->table_usage));
    b->hbitmap = hb;
    platform_count++;
    // Runs after the count has grown, and cannot take back the handle about to be returned.
    trim_cache(b);
  }
  return b->hbitmap;
}

void b_bits_changed(Bitmap* b) {
  if (!b) internal_error("", MOD, __LINE__);
  // Without a platform bitmap nothing needs updating: b_use will build it from the changed bits.
  if (b->hbitmap)
    SetDIBits(nullptr, b->hbitmap, 0, UINT(b->height), b->bits, info_of(b), UINT(b->table_usage));
}

void b_sync_bits(Bitmap* b) {
  if (!b) internal_error("", MOD, __LINE__);
  read_back(b);
}

int b_get_pixel(const Bitmap* b, int x, int y) {
  if (!b || !b->bits || x < 0 || y < 0 || x >= b->width || y >= b->height) return 0;
  const uint8_t* row = b->bits + size_t(y) * b_stride(b);
  switch (b_depth(b->kind)) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it by 7 - 2 = 5. With
    // 4 bits, even x takes the high half of the byte.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

// Changes the bits alone; an existing platform bitmap follows only after b_bits_changed.
void b_set_pixel(Bitmap* b, int x, int y, int value) {
  if (!b || !b->bits || x < 0 || y < 0 || x >= b->width || y >= b->height) return;
  uint8_t* row = b->bits + size_t(y) * b_stride(b);
  switch (b_depth(b->kind)) {
    case 1: {
      uint8_t m = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = uint8_t(value & 1 ? row[x >> 3] | m : row[x >> 3] & ~m);
      break;
    }
    case 4:
      // The other half of the byte holds the neighbouring pixel and is kept. The value is cut to 4
      // bits, so 17 is stored as 1.
      row[x >> 1] = uint8_t((x & 1) ? (row[x >> 1] & 0xF0) | (value & 0x0F)
                                    : (row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
      break;
    default: row[x] = uint8_t(value); break;
  }
}

Bitmap* gb_screen_bitmap() {
  Bitmap* s = &screen_bitmap_rec;
  // A null cls marks the first call, so class and colour kind are set up once.
  if (!s->cls) {
    cl_init(&Bitmap_class);
    s->cls = &Bitmap_class;
    HDC dc = CreateCompatibleDC(nullptr);
    int bits = dc ? GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) : 4;
    if (dc) DeleteDC(dc);
    s->kind = bits == 1 ? BM_2 : BM_16;
  }
  if (!screen_size_set) {
    s->width = screen_width();
    s->height = screen_height();
  }
  return s;
}

void gb_set_screen_size(int width, int height) {
  gb_screen_bitmap();
  screen_bitmap_rec.width = width;
  screen_bitmap_rec.height = height;
  screen_size_set = true;
}

int b_platform_count() { return platform_count; }
Bitmap* b_list() { return all_bitmaps; }

void b_free_all() {
  while (all_bitmaps) {
    Bitmap* b = all_bitmaps;
    // bitmap_destroy raises an internal error for a locked bitmap, so the lock is dropped first.
    // It also unlinks the bitmap, which lets the loop end.
    b->lock = nullptr;
    o_free(b);
  }
}
