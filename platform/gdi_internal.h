// Records and helpers shared by the drawing layer's modules (not for callers
// outside platform/gdi_*).
#pragma once
#include "platform/gdi_types.h"
#include <cstdint>
#include <vector>

struct FontFace;

constexpr uint32_t GDI_OBJECT_MAGIC = 0x47444931;  // "GDI1"
constexpr uint32_t GDI_DC_MAGIC = 0x47444331;  // "GDC1"

struct GdiObject {
  uint32_t magic = GDI_OBJECT_MAGIC;
  DWORD type = 0;
  bool stock = false;
  int selected = 0;  // number of contexts it is selected in
  explicit GdiObject(DWORD t) : type(t) {}
  virtual ~GdiObject() { magic = 0; }
};

struct GdiPen : GdiObject {
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
  GdiPen() : GdiObject(OBJ_PEN) {}
};

struct GdiBitmap;

struct GdiBrush : GdiObject {
  int style = BS_SOLID;
  COLORREF colour = 0;
  int hatch = 0;
  // Pattern brushes: a copy of the bitmap's pixels (values of `depth`).
  int pw = 0, ph = 0, depth = 0;
  std::vector<uint8_t> pattern;
  GdiBrush() : GdiObject(OBJ_BRUSH) {}
};

// Pixels are kept one byte each, top row first, whatever the depth: a 1-bit
// bitmap holds 0 and 1, a 4-bit one palette indices 0..15.
struct GdiBitmap : GdiObject {
  int width = 0, height = 0, depth = 1;
  std::vector<uint8_t> pixels;
  HDC selected_in = nullptr;
  GdiBitmap() : GdiObject(OBJ_BITMAP) {}
};

struct GdiPalette : GdiObject {
  std::vector<PALETTEENTRY> entries;
  GdiPalette() : GdiObject(OBJ_PAL) {}
};

struct GdiFont : GdiObject {
  LOGFONTA lf{};
  FontFace* face = nullptr;  // resolved on first use, shared, never freed
  GdiFont() : GdiObject(OBJ_FONT) {}
};

struct GdiRegion : GdiObject {
  std::vector<RECT> rects;  // banded
  GdiRegion() : GdiObject(OBJ_REGION) {}
};

// Object registry: every live object, so that stale or foreign handles are
// refused instead of followed.
void gdi_register(GdiObject* obj);
GdiObject* gdi_lookup(HGDIOBJ h, DWORD type);  // type 0: any kind
GdiRegion* gdi_region(HRGN h);
GdiBitmap* gdi_bitmap(HBITMAP h);
GdiBrush* gdi_brush(HBRUSH h);
GdiPen* gdi_pen(HPEN h);
GdiFont* gdi_font(HFONT h);
GdiPalette* gdi_palette(HPALETTE h);
GdiBitmap* gdi_default_bitmap();  // the 1x1 monochrome bitmap of new memory contexts

// --- Region algebra on banded rect lists ---------------------------------
typedef std::vector<RECT> RectList;
RectList rl_from_rect(const RECT& r);
RectList rl_from_rects(const RECT* rects, int count);
RectList rl_combine(const RectList& a, const RectList& b, int mode);
void rl_offset(RectList& r, int dx, int dy);
RECT rl_bounds(const RectList& r);
bool rl_contains(const RectList& r, int x, int y);
inline bool rect_is_empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
RECT rect_intersect(const RECT& a, const RECT& b);
RECT rect_normalise(const RECT& r);

// --- Surfaces ---------------------------------------------------------------
struct Surface {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
  int depth = 4;  // 1, 4 or 8
  bool screen = false;
  uint8_t mask() const { return depth == 1 ? 1 : depth == 4 ? 0x0F : 0xFF; }
  uint8_t* row(int y) const { return pixels + size_t(y) * stride; }
};

// --- Device contexts ------------------------------------------------------
// Printer contexts draw into their page (platform/gdi_printer_hooks.h)
// instead of a surface; their surface is the 1x1 default bitmap.
enum class DcKind { Screen, Window, Memory, Printer };
struct PrinterDc;

struct DcState {
  int rop2 = R2_COPYPEN;
  int bk_mode = OPAQUE;
  COLORREF bk_colour = RGB(255, 255, 255);
  COLORREF text_colour = RGB(0, 0, 0);
  UINT text_align = 0;
  POINT brush_org{0, 0};
  int poly_fill = ALTERNATE;
  int stretch_mode = BLACKONWHITE;
  POINT cur_pos{0, 0};
  int map_mode = MM_TEXT;
  POINT vp_org{0, 0}, win_org{0, 0};
  SIZE vp_ext{1, 1}, win_ext{1, 1};
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HPALETTE palette = nullptr;
  HBITMAP bitmap = nullptr;  // memory contexts
  bool has_clip = false;
  RectList clip;  // application clip, device coordinates
};

struct HDC__ {
  uint32_t magic = GDI_DC_MAGIC;
  DcKind kind = DcKind::Memory;
  POINT origin{0, 0};  // screen position of device (0, 0)
  RectList visible;  // window contexts: screen coordinates
  DcState st;
  std::vector<DcState> saved;
  PrinterDc* printer = nullptr;  // printer contexts: the job and its page
  // Effective clip in surface coordinates, rebuilt when anything changes.
  bool clip_valid = false;
  uint32_t clip_screen_serial = 0;
  RectList eff_clip;
};

HDC__* gdi_dc(HDC dc);  // NULL for an unknown or stale handle
Surface gdi_surface(HDC__* dc);
const RectList& gdi_effective_clip(HDC__* dc);
void gdi_invalidate_clip(HDC__* dc);
// Logical -> surface coordinates.
POINT gdi_lp_to_sp(HDC__* dc, int x, int y);
// A logical rect -> surface rect, normalised.
RECT gdi_lrect_to_srect(HDC__* dc, const RECT& r);
bool gdi_scale_is_unit(HDC__* dc);
// Logical lengths -> device lengths (absolute value, at least 0).
int gdi_scale_x(HDC__* dc, int len);
int gdi_scale_y(HDC__* dc, int len);
HDC__* gdi_first_dc_with_bitmap(GdiBitmap* b);

// --- Colours ------------------------------------------------------------
// A COLORREF as a pixel value of a surface of `depth`.
uint8_t gdi_colour_index(COLORREF c, int depth);
// The RGB colour of a pixel value of a surface of `depth`.
COLORREF gdi_index_colour(uint8_t v, int depth);
// Nearest of the screen's 16 colours.
uint8_t gdi_nearest_index(BYTE r, BYTE g, BYTE b);

// --- Raster operations ------------------------------------------------------
// The truth-table byte of a ROP3 code, and of a ROP2 code as a ROP3 table
// that ignores the source.
inline uint8_t rop3_table(DWORD rop) { return uint8_t(rop >> 16); }
uint8_t rop2_as_rop3(int rop2);
inline bool rop3_uses_source(uint8_t t) { return ((t >> 2) & 0x33) != (t & 0x33); }
inline bool rop3_uses_pattern(uint8_t t) { return (t >> 4) != (t & 0x0F); }
// One pixel value.
uint8_t rop3_pixel(uint8_t table, uint8_t p, uint8_t s, uint8_t d);
// D[i] = f(P[i], S[i], D[i]) & mask for n pixels; P or S may be NULL when
// the operation does not use them.
void rop3_row(uint8_t table, const uint8_t* p, const uint8_t* s, uint8_t* d, int n, uint8_t mask);

// --- Painting spans -------------------------------------------------------
struct Span {
  int y, x0, x1;
};  // surface coordinates, x1 exclusive
// Sorts and merges spans so that every pixel appears once.
void spans_normalise(std::vector<Span>& spans);
// What a span is painted with: a solid value, or the context's brush pattern.
struct Paint {
  bool pattern = false;
  uint8_t value = 0;
  const GdiBrush* brush = nullptr;
  uint8_t fg = 0, bg = 0;  // 1-bit pattern: 0 -> fg (text colour), 1 -> bg
  int org_x = 0, org_y = 0;  // surface position of the pattern's origin
};
// A solid pen or brush colour, or a brush, for painting into `dc`. Returns
// false for a null brush.
bool gdi_brush_paint(HDC__* dc, const GdiBrush* brush, Paint* out);
// The paint's values for n pixels of surface row y from x0 on.
void gdi_paint_row(const Paint& paint, int depth, int x0, int y, int n, uint8_t* row);
// Paints normalised spans through the effective clip with a ROP3 table.
void gdi_paint_spans(HDC__* dc, const std::vector<Span>& spans, const Paint& paint, uint8_t table);
// Records changed screen pixels.
void gdi_damage(const Surface& s, const RECT& r);
