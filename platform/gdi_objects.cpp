// Drawing objects: registry, pens, brushes, bitmaps, palettes, stock
// objects, and colour matching against the screen palette.
#include "platform/gdi_objects.h"
#include "platform/gdi_internal.h"
#include "platform/screen.h"
#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// Creates, looks up, describes and deletes drawing objects, whose handles are plain pointers
// checked against one set of live objects. The creators here fill in an object and then register
// it, and a lookup tests membership before it follows the pointer, so a stale handle is refused.
// Stock objects sit in the same set with their stock flag on, which makes deletion and palette
// changes turn them away. Colour matching works beside this on the screen palette. The set is a
// function-local static, so it exists before its first use, even during static initialisation.
std::unordered_set<GdiObject*>& live() {
  static std::unordered_set<GdiObject*> s;
  return s;
}

// The flag is what DeleteObject, SetPaletteEntries and gdi_live_object_count look at, so a shared
// object made without it could be deleted under its other users.
GdiObject* make_stock(GdiObject* o) {
  o->stock = true;
  gdi_register(o);
  return o;
}

GdiObject* stock_brush(COLORREF c, int style = BS_SOLID) {
  auto* b = new GdiBrush;
  b->style = style;
  b->colour = c;
  return make_stock(b);
}

GdiObject* stock_pen(COLORREF c, int style = PS_SOLID) {
  auto* p = new GdiPen;
  p->style = style;
  p->colour = c;
  return make_stock(p);
}

// Fonts are made in the text module; it owns their defaults.
GdiObject* stock_font(const char* face, int height, int pitch) {
  auto* f = new GdiFont;
  f->lf.lfHeight = height;
  f->lf.lfWeight = FW_NORMAL;
  f->lf.lfPitchAndFamily = BYTE(pitch);
  // The record starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name stays
  // terminated even when it is cut.
  std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  return make_stock(f);
}

GdiObject* stock_palette() {
  auto* p = new GdiPalette;
  const ScreenRGB* pal = screen_palette();
  for (int i = 0; i < SCREEN_COLOURS; i++) p->entries.push_back({pal[i].r, pal[i].g, pal[i].b, 0});
  return make_stock(p);
}

// Bytes in a row padded to 16 bits: 17 pixels at 1 bit need 17 bits, (17 + 15) / 16 = 2 words, so
// 4 bytes.
int row_bytes_16(int width, int bpp) { return ((width * bpp + 15) / 16) * 2; }

// Refuses negative sides and sides over 32768 with null, before anything is allocated. A zero side
// is accepted and gives an object with no pixels; otherwise the pixels start as 0.
GdiBitmap* new_bitmap(int width, int height, int depth) {
  if (width < 0 || height < 0 || width > 32768 || height > 32768) return nullptr;
  auto* b = new GdiBitmap;
  b->width = width;
  b->height = height;
  b->depth = depth;
  b->pixels.assign(size_t(width) * height, 0);
  gdi_register(b);
  return b;
}

}  // namespace

void gdi_register(GdiObject* obj) { live().insert(obj); }

GdiObject* gdi_lookup(HGDIOBJ h, DWORD type) {
  // Membership is tested on the pointer value alone; reading h->type first would touch freed
  // memory for a deleted object.
  if (!h || !live().count(h)) return nullptr;
  if (type && h->type != type) return nullptr;
  return h;
}

// The downcasts in these helpers rest on the type test in gdi_lookup, since each object's
// constructor fixes its type. Null passes through unchanged.
GdiRegion* gdi_region(HRGN h) { return static_cast<GdiRegion*>(gdi_lookup(h, OBJ_REGION)); }
GdiBitmap* gdi_bitmap(HBITMAP h) { return static_cast<GdiBitmap*>(gdi_lookup(h, OBJ_BITMAP)); }
GdiBrush* gdi_brush(HBRUSH h) { return static_cast<GdiBrush*>(gdi_lookup(h, OBJ_BRUSH)); }
GdiPen* gdi_pen(HPEN h) { return static_cast<GdiPen*>(gdi_lookup(h, OBJ_PEN)); }
GdiFont* gdi_font(HFONT h) { return static_cast<GdiFont*>(gdi_lookup(h, OBJ_FONT)); }
GdiPalette* gdi_palette(HPALETTE h) { return static_cast<GdiPalette*>(gdi_lookup(h, OBJ_PAL)); }

GdiBitmap* gdi_default_bitmap() {
  static GdiBitmap* b = [] {
    GdiBitmap* x = new_bitmap(1, 1, 1);
    // Shared by its users, so it is marked as stock: DeleteObject refuses it and the live count
    // leaves it out.
    x->stock = true;
    return x;
  }();
  return b;
}

HGDIOBJ GetStockObject(int which) {
  // Slots are filled on first request and kept, so asking again for the same number gives the same
  // handle.
  static GdiObject* stock[DEFAULT_GUI_FONT + 1] = {};
  // The range test protects the array index; 9 lies inside the range but has no object.
  if (which < 0 || which > DEFAULT_GUI_FONT || which == 9) return nullptr;
  if (!stock[which]) {
    switch (which) {
      case WHITE_BRUSH: stock[which] = stock_brush(RGB(255, 255, 255)); break;
      case LTGRAY_BRUSH: stock[which] = stock_brush(RGB(192, 192, 192)); break;
      case GRAY_BRUSH: stock[which] = stock_brush(RGB(128, 128, 128)); break;
      case DKGRAY_BRUSH: stock[which] = stock_brush(RGB(64, 64, 64)); break;
      case BLACK_BRUSH: stock[which] = stock_brush(RGB(0, 0, 0)); break;
      case NULL_BRUSH: stock[which] = stock_brush(0, BS_NULL); break;
      case WHITE_PEN: stock[which] = stock_pen(RGB(255, 255, 255)); break;
      case BLACK_PEN: stock[which] = stock_pen(RGB(0, 0, 0)); break;
      case NULL_PEN: stock[which] = stock_pen(0, PS_NULL); break;
      // These share a description, but each number has its own slot and so its own font object.
      // The negative height asks for a character height, not a cell height.
      case OEM_FIXED_FONT:
      case ANSI_FIXED_FONT:
      case SYSTEM_FIXED_FONT:
        stock[which] = stock_font("Courier New", -13, FIXED_PITCH | FF_MODERN);
        break;
      case ANSI_VAR_FONT:
      case SYSTEM_FONT:
      case DEVICE_DEFAULT_FONT:
      case DEFAULT_GUI_FONT:
        stock[which] = stock_font("MS Sans Serif", -11, VARIABLE_PITCH | FF_SWISS);
        break;
      case DEFAULT_PALETTE: stock[which] = stock_palette(); break;
    }
  }
  return stock[which];
}

// --- Colours ------------------------------------------------------------

uint8_t gdi_nearest_index(BYTE r, BYTE g, BYTE b) {
  const ScreenRGB* pal = screen_palette();
  int best = 0;
  // A negative distance means that nothing has been compared yet.
  long best_d = -1;
  for (int i = 0; i < SCREEN_COLOURS; i++) {
    long dr = long(pal[i].r) - r, dg = long(pal[i].g) - g, db = long(pal[i].b) - b;
    long d = dr * dr + dg * dg + db * db;
    // Strictly smaller, so of two equally near colours the one with the lower index wins.
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return uint8_t(best);
}

uint8_t gdi_colour_index(COLORREF c, int depth) {
  // A top byte of 1 marks a palette index instead of an RGB colour; the index is in the low 16
  // bits.
  if ((c & 0xFF000000u) == 0x01000000u) {
    unsigned i = c & 0xFFFF;
    if (depth == 1) {
      // Tested before the palette is read; an index beyond it counts as black.
      if (i >= SCREEN_COLOURS) return 0;
      const ScreenRGB& p = screen_palette()[i];
      return (p.r + p.g + p.b) >= 384 ? 1 : 0;
    }
    // No range test here: the index wraps, so 17 becomes 1 at depth 4.
    return uint8_t(depth == 4 ? (i & 0x0F) : (i & 0xFF));
  }
  BYTE r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  // Splits by the plain sum of the channels: (128, 128, 128) gives 384 and is white, (127, 128,
  // 128) gives 383 and is black.
  if (depth == 1) return (int(r) + g + b) >= 384 ? 1 : 0;
  return gdi_nearest_index(r, g, b);
}

COLORREF gdi_index_colour(uint8_t v, int depth) {
  if (depth == 1) return v ? RGB(255, 255, 255) : RGB(0, 0, 0);
  // An 8-bit surface can hold values beyond the screen palette; they read as black, which keeps
  // the array access in range.
  if (v >= SCREEN_COLOURS) return RGB(0, 0, 0);
  const ScreenRGB& p = screen_palette()[v];
  return RGB(p.r, p.g, p.b);
}

// --- Pens and brushes -------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  auto* p = new GdiPen;
  p->style = style;
  // Zero and negative widths become 1, so a stored pen has a usable width.
  p->width = std::max(width, 1);
  p->colour = colour;
  gdi_register(p);
  return p;
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto* b = new GdiBrush;
  b->colour = colour;
  gdi_register(b);
  return b;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto* b = new GdiBrush;
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->colour = colour;
  gdi_register(b);
  return b;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  GdiBitmap* bm = gdi_bitmap(bitmap);
  // A pattern needs a size to repeat by, so an empty bitmap is refused.
  if (!bm || bm->width == 0 || bm->height == 0) return nullptr;
  auto* b = new GdiBrush;
  b->style = BS_PATTERN;
  b->pw = bm->width;
  b->ph = bm->height;
  b->depth = bm->depth;
  b->pattern = bm->pixels;  // a copy: the bitmap may be deleted afterwards
  gdi_register(b);
  return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // This is the shared stock brush, so a later DeleteObject on it gives FALSE.
    case BS_NULL: return GetStockObject(NULL_BRUSH);
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    // For this style lbHatch carries the bitmap's handle, which CreatePatternBrush checks against
    // the registry.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
  }
}

// --- Bitmaps ----------------------------------------------------------------

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  UINT total = planes * bpp;
  // Only the product of planes and bits counts; anything but 1, 4 or 8 gives null.
  int depth = total == 1 ? 1 : total == 4 ? 4 : total == 8 ? 8 : 0;
  if (!depth) return nullptr;
  GdiBitmap* b = new_bitmap(width, height, depth);
  // Either the size was refused and b is null, or there are no bits and the bitmap stays zeroed.
  if (!b || !bits) return b;
  const uint8_t* src = static_cast<const uint8_t*>(bits);
  int rb = row_bytes_16(width, depth);
  for (int y = 0; y < height; y++) {
    // Source rows are packed and padded, stored rows are one byte per pixel without padding: a
    // 1-bit row of 10 pixels takes 2 bytes in and 10 out.
    const uint8_t* row = src + size_t(y) * rb;
    uint8_t* out = b->pixels.data() + size_t(y) * width;
    for (int x = 0; x < width; x++) {
      // The leftmost pixel is the high bit: x = 10 reads bit 5 of byte 1.
      if (depth == 1) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
      else if (depth == 4) out[x] = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
      else out[x] = row[x];
    }
  }
  return b;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  HDC__* d = gdi_dc(dc);
  if (!d) return nullptr;
  // The depth follows the surface the context draws on, so a context on a 1-bit surface gives a
  // monochrome bitmap.
  return new_bitmap(width, height, gdi_surface(d).depth);
}

BOOL gdi_bitmap_size(HBITMAP bitmap, SIZE* out) {
  GdiBitmap* b = gdi_bitmap(bitmap);
  if (!b || !out) return FALSE;
  *out = SIZE{b->width, b->height};
  return TRUE;
}

// --- Palettes ---------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries == 0) return nullptr;
  auto* p = new GdiPalette;
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  gdi_register(p);
  return p;
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out) {
  GdiPalette* p = gdi_palette(pal);
  if (!p) return 0;
  // Without a buffer the answer is the palette's size, whatever start and count say.
  if (!out) return UINT(p->entries.size());
  UINT n = 0;
  // Stops at the end of the request or of the palette: with 16 entries, start 14 and count 5 copy
  // 2. A start past the end copies none.
  for (; n < count && start + n < p->entries.size(); n++) out[n] = p->entries[start + n];
  return n;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in) {
  GdiPalette* p = gdi_palette(pal);
  // The stock palette is shared, so its entries cannot be changed through this call.
  if (!p || !in || p->stock) return 0;
  UINT n = 0;
  for (; n < count && start + n < p->entries.size(); n++) p->entries[start + n] = in[n];
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF colour) {
  GdiPalette* p = gdi_palette(pal);
  if (!p || p->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  long best_d = -1;
  for (UINT i = 0; i < p->entries.size(); i++) {
    const PALETTEENTRY& e = p->entries[i];
    long dr = long(e.peRed) - GetRValue(colour), dg = long(e.peGreen) - GetGValue(colour),
         db = long(e.peBlue) - GetBValue(colour);
    long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* out) {
  if (!out) return SCREEN_COLOURS;
  const ScreenRGB* pal = screen_palette();
  UINT n = 0;
  for (; n < count && start + n < SCREEN_COLOURS; n++)
    out[n] = PALETTEENTRY{pal[start + n].r, pal[start + n].g, pal[start + n].b, 0};
  return n;
}

// --- Generic object calls ---------------------------------------------------

BOOL DeleteObject(HGDIOBJ obj) {
  GdiObject* o = gdi_lookup(obj, 0);
  if (!o || o->stock || o->selected > 0) return FALSE;
  // A bitmap also records the context that holds it, so it is refused on that too, apart from the
  // selection count.
  if (o->type == OBJ_BITMAP && static_cast<GdiBitmap*>(o)->selected_in) return FALSE;
  // Taken out of the set before it is freed, so no lookup can find a dangling pointer.
  live().erase(o);
  delete o;
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj) {
  GdiObject* o = gdi_lookup(obj, 0);
  return o ? o->type : 0;
}

int GetObjectA(HGDIOBJ obj, int size, void* out) {
  GdiObject* o = gdi_lookup(obj, 0);
  if (!o) return 0;
  // Without a buffer the answer is the size needed; a buffer that is too small gets nothing
  // written and the answer is 0.
  auto give = [&](const void* rec, int n) {
    if (!out) return n;
    if (size < n) return 0;
    std::memcpy(out, rec, size_t(n));
    return n;
  };
  switch (o->type) {
    case OBJ_PEN: {
      auto* p = static_cast<GdiPen*>(o);
      LOGPEN lp{UINT(p->style), POINT{p->width, 0}, p->colour};
      return give(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
      auto* b = static_cast<GdiBrush*>(o);
      LOGBRUSH lb{UINT(b->style), b->colour, uintptr_t(b->hatch)};
      return give(&lb, sizeof lb);
    }
    case OBJ_BITMAP: {
      auto* b = static_cast<GdiBitmap*>(o);
      // The row size describes the packed form CreateBitmap takes, not the stored bytes: 10 pixels
      // at 4 bits report 6. The bits pointer is null because the stored layout differs from that
      // description.
      BITMAP bm{0, b->width,       b->height, row_bytes_16(b->width, b->depth),
                1, WORD(b->depth), nullptr};
      return give(&bm, sizeof bm);
    }
    case OBJ_FONT: return give(&static_cast<GdiFont*>(o)->lf, sizeof(LOGFONTA));
    case OBJ_PAL: {
      // A palette is described by its entry count alone; GetPaletteEntries gives the colours.
      WORD n = WORD(static_cast<GdiPalette*>(o)->entries.size());
      return give(&n, sizeof n);
    }
    default: return 0;
  }
}

int gdi_live_object_count() {
  int n = 0;
  for (GdiObject* o : live())
    if (!o->stock) n++;
  return n;
}
