// Device contexts: kinds, attributes, mapping, clipping and selection.
#include "platform/gdi_dc.h"
#include "platform/gdi_internal.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_printer_hooks.h"
#include "platform/screen.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <unordered_set>

namespace {

// Registry of the contexts that exist. new_dc adds to it and free_dc removes from it, so a handle
// can be tested by its address alone, without reading memory that may already be freed.
std::unordered_set<HDC__*>& live_dcs() {
  static std::unordered_set<HDC__*> s;
  return s;
}

// Counts one more use of the object. A handle that does not resolve is passed over, so states with
// empty slots can be handed in.
void retain(HGDIOBJ o) {
  if (GdiObject* g = gdi_lookup(o, 0)) g->selected++;
}
// The count stops at zero, so an unmatched release cannot drive it negative.
void release(HGDIOBJ o) {
  if (GdiObject* g = gdi_lookup(o, 0))
    if (g->selected > 0) g->selected--;
}

// Takes one reference for each counted handle in a state. The bitmap is left out on purpose: its
// use is tracked by the bitmap's selected_in pointer, which names a single context.
void retain_state(const DcState& s) {
  retain(s.pen);
  retain(s.brush);
  retain(s.font);
  retain(s.palette);
}
void release_state(const DcState& s) {
  release(s.pen);
  release(s.brush);
  release(s.font);
  release(s.palette);
}

// Takes no references itself. Callers must pass the result through retain_state once it is stored,
// or the later release_state would drop counts that were never taken.
DcState default_state() {
  DcState s;
  s.pen = GetStockObject(BLACK_PEN);
  s.brush = GetStockObject(WHITE_BRUSH);
  s.font = GetStockObject(SYSTEM_FONT);
  s.palette = GetStockObject(DEFAULT_PALETTE);
  return s;
}

HDC__* new_dc(DcKind kind) {
  auto* d = new HDC__;
  d->kind = kind;
  d->st = default_state();
  retain_state(d->st);
  live_dcs().insert(d);
  return d;
}

// Undoes everything a context holds. The current state and each saved one own separate references,
// so all of them are released, and the printer handle is closed along with its context.
void free_dc(HDC__* d) {
  release_state(d->st);
  for (auto& s : d->saved) release_state(s);
  if (d->printer) gdi_printer_close(d->printer);
  if (d->kind == DcKind::Memory) {
    // The back pointer is cleared only when it names this context, as the shared default bitmap
    // may be in use here without being marked.
    if (GdiBitmap* b = gdi_bitmap(d->st.bitmap))
      if (b->selected_in == d) b->selected_in = nullptr;
  }
  // Leaves the registry before the memory goes, so that gdi_dc refuses the handle from here on.
  live_dcs().erase(d);
  d->magic = 0;
  delete d;
}

// An empty list is a null region, one rectangle a simple one, and two or more a complex one, even
// if they happen to form a plain shape together.
int clip_kind(const RectList& r) {
  return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The application clip in effect: the given one, or everything.
RectList current_clip_or_all(HDC__* d) {
  if (d->st.has_clip) return d->st.clip;
  // The bounds stay near a quarter of the 32-bit range: the width is 0x7FFFFFFE, which still fits
  // an int, and moderate offsets can be added without overflow.
  return rl_from_rect(RECT{-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF});
}

}  // namespace

HDC__* gdi_dc(HDC dc) {
  // The order matters: the registry is consulted before the magic number is read, so a stale
  // pointer is rejected without being dereferenced.
  if (!dc || !live_dcs().count(dc) || dc->magic != GDI_DC_MAGIC) return nullptr;
  return dc;
}

HDC__* gdi_first_dc_with_bitmap(GdiBitmap* b) {
  return b ? static_cast<HDC__*>(b->selected_in) : nullptr;
}

// Describes the pixels a context draws on. The pointer is borrowed from the bitmap or the screen,
// so fetch it anew for each operation; it must not outlive a change of selection or of the
// bitmap's storage.
Surface gdi_surface(HDC__* d) {
  Surface s;
  if (d->kind == DcKind::Memory || d->kind == DcKind::Printer) {
    GdiBitmap* b = gdi_bitmap(d->st.bitmap);
    // A bitmap handle that no longer resolves falls back to the default bitmap, so callers still
    // get a surface.
    if (!b) b = gdi_default_bitmap();
    s.pixels = b->pixels.data();
    s.width = b->width;
    s.height = b->height;
    // The stride is counted in pixels and rows have no padding, so it equals the width.
    s.stride = b->width;
    s.depth = b->depth;
    return s;
  }
  s.pixels = screen_pixels();
  s.width = screen_width();
  s.height = screen_height();
  s.stride = screen_stride();
  s.depth = 4;
  s.screen = true;
  return s;
}

void gdi_invalidate_clip(HDC__* d) { d->clip_valid = false; }

// Returns the clip in surface coordinates, computed on demand and cached. The reference points
// into the context and its contents change at the next recomputation after gdi_invalidate_clip.
const RectList& gdi_effective_clip(HDC__* d) {
  // Contexts other than memory ones also compare the screen size serial, because a change of
  // screen size alters their clip without any call that invalidates it.
  if (d->clip_valid && (d->kind == DcKind::Memory || d->clip_screen_serial == screen_size_serial()))
    return d->eff_clip;
  Surface s = gdi_surface(d);
  RectList base = rl_from_rect(RECT{0, 0, s.width, s.height});
  // Only window contexts are limited by a visible region; if that is empty, nothing can be drawn.
  if (d->kind == DcKind::Window) base = rl_combine(base, d->visible, RGN_AND);
  if (d->st.has_clip) {
    // The application clip is stored relative to the context's origin, so a copy is shifted.
    // Shifting the stored list would move it again at every recomputation, and moving the window
    // would leave it behind.
    RectList c = d->st.clip;
    rl_offset(c, d->origin.x, d->origin.y);
    base = rl_combine(base, c, RGN_AND);
  }
  d->eff_clip.swap(base);
  d->clip_valid = true;
  d->clip_screen_serial = screen_size_serial();
  return d->eff_clip;
}

// Signs are ignored, so a mapping that only mirrors counts as unit scale: extents of 100 and -100
// move points but do not resize anything.
bool gdi_scale_is_unit(HDC__* d) {
  const DcState& s = d->st;
  return s.map_mode == MM_TEXT || (std::abs(s.vp_ext.cx) == std::abs(s.win_ext.cx) &&
                                   std::abs(s.vp_ext.cy) == std::abs(s.win_ext.cy));
}

// Device coordinates are kept within +-2^29 so that sums and differences
// of them never overflow; nothing that far out can show.
static int clamp_coord(long long v) {
  const long long lim = 1LL << 29;
  return int(v < -lim ? -lim : v > lim ? lim : v);
}

// Maps one coordinate from the source origin and extent to the target ones. With a window extent
// of 100 and a viewport extent of 96, 50 gives 48; with -96 it gives -48. DPtoLP swaps the two
// pairs to go the other way.
static long long map_axis(long long v, long long worg, long long wext, long long vext,
                          long long vorg) {
  // A zero extent cannot be divided by, so every coordinate collapses to the target origin.
  if (wext == 0) return vorg;
  // Rounded to nearest, halves away from zero.
  return std::llround(double(v - worg) * double(vext) / double(wext)) + vorg;
}

// Goes from logical to surface coordinates: subtract the window origin, scale, add the viewport
// origin, then add the context's origin. The sums are done in 64 bits and clamped only at the end.
POINT gdi_lp_to_sp(HDC__* d, int x, int y) {
  const DcState& s = d->st;
  long long px, py;
  if (s.map_mode == MM_TEXT) {
    px = (long long)x - s.win_org.x + s.vp_org.x;
    py = (long long)y - s.win_org.y + s.vp_org.y;
  } else {
    px = map_axis(x, s.win_org.x, s.win_ext.cx, s.vp_ext.cx, s.vp_org.x);
    py = map_axis(y, s.win_org.y, s.win_ext.cy, s.vp_ext.cy, s.vp_org.y);
  }
  return POINT{clamp_coord(px + d->origin.x), clamp_coord(py + d->origin.y)};
}

RECT gdi_lrect_to_srect(HDC__* d, const RECT& r) {
  POINT a = gdi_lp_to_sp(d, r.left, r.top);
  POINT b = gdi_lp_to_sp(d, r.right, r.bottom);
  // Negative extents swap the edges, so the corners are put back in order before the rectangle is
  // used for clipping or filling.
  return rect_normalise(RECT{a.x, a.y, b.x, b.y});
}

// Scales a length, not a position: origins play no part and the result has no sign. It truncates
// where map_axis rounds, so 7 units at 96 to 100 give 6 here, though the point 7 maps to 7.
int gdi_scale_x(HDC__* d, int len) {
  const DcState& s = d->st;
  if (s.map_mode == MM_TEXT || s.win_ext.cx == 0) return std::abs(len);
  return int(std::abs((long long)len * s.vp_ext.cx / s.win_ext.cx));
}

int gdi_scale_y(HDC__* d, int len) {
  const DcState& s = d->st;
  if (s.map_mode == MM_TEXT || s.win_ext.cy == 0) return std::abs(len);
  return int(std::abs((long long)len * s.vp_ext.cy / s.win_ext.cy));
}

// --- Window manager hooks ---------------------------------------------------

HDC gdi_create_window_dc(POINT origin, HRGN visible) {
  HDC__* d = new_dc(DcKind::Window);
  d->origin = origin;
  // The rectangles are taken over and the region handle is not kept. Without a valid region the
  // visible list is not set here.
  if (GdiRegion* r = gdi_region(visible)) d->visible = r->rects;
  return d;
}

BOOL gdi_set_window_dc(HDC dc, POINT origin, HRGN visible) {
  HDC__* d = gdi_dc(dc);
  if (!d || d->kind != DcKind::Window) return FALSE;
  d->origin = origin;
  GdiRegion* r = gdi_region(visible);
  // An invalid region empties the visible list, which hides the window entirely instead of keeping
  // the previous area.
  d->visible = r ? r->rects : RectList{};
  gdi_invalidate_clip(d);
  return TRUE;
}

// Returns a context to its default attributes and drops its saved states. The bitmap selection
// survives, since its back pointer still names this context; origin and visible region lie outside
// the state and stay as they are.
BOOL gdi_reset_dc(HDC dc) {
  HDC__* d = gdi_dc(dc);
  if (!d) return FALSE;
  HBITMAP keep = d->st.bitmap;
  release_state(d->st);
  for (auto& s : d->saved) release_state(s);
  d->saved.clear();
  d->st = default_state();
  d->st.bitmap = keep;
  retain_state(d->st);
  gdi_invalidate_clip(d);
  return TRUE;
}

POINT gdi_dc_origin(HDC dc) {
  HDC__* d = gdi_dc(dc);
  return d ? d->origin : POINT{0, 0};
}

BOOL gdi_delete_window_dc(HDC dc) { return DeleteDC(dc); }

// --- Contexts ------------------------------------------------------------

HDC gdi_create_screen_dc() { return new_dc(DcKind::Screen); }

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
  // The device name is consulted only when no driver name is given.
  const char* name = driver ? driver : device;
  if (name && strcasecmp(name, "DISPLAY") == 0) return gdi_create_screen_dc();
  // The printer is opened before the context is made, so a failure leaves nothing to undo. From
  // then on the context owns it and free_dc closes it.
  PrinterDc* p = gdi_printer_open(driver, device, output, init);
  if (!p) return nullptr;
  HDC__* d = new_dc(DcKind::Printer);
  d->printer = p;
  return d;
}

HDC CreateCompatibleDC(HDC dc) {
  // Null is accepted, but a handle that is given must be live. It is only checked; none of its
  // attributes are copied.
  if (dc && !gdi_dc(dc)) return nullptr;
  HDC__* d = new_dc(DcKind::Memory);
  // The default bitmap is not marked as selected here, so any number of new memory contexts can
  // start out with it.
  d->st.bitmap = gdi_default_bitmap();
  return d;
}

BOOL DeleteDC(HDC dc) {
  HDC__* d = gdi_dc(dc);
  if (!d) return FALSE;
  free_dc(d);
  return TRUE;
}

int SaveDC(HDC dc) {
  HDC__* d = gdi_dc(dc);
  if (!d) return 0;
  // The copy holds the whole state, clip and bitmap handle included. The return value is the new
  // depth, counted from 1, which RestoreDC accepts as a level.
  d->saved.push_back(d->st);
  retain_state(d->st);
  return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  HDC__* d = gdi_dc(dc);
  if (!d) return FALSE;
  int n = int(d->saved.size());
  // Negative values count back from the top: with three saved states, -1 means level 3 and -3
  // level 1, while -4 gives 0 and is refused, as is a plain 0.
  int level = saved < 0 ? n + 1 + saved : saved;
  if (level < 1 || level > n) return FALSE;
  // Each stack entry holds its own references; the target's pass to the
  // current state, the current state's and the later entries' are dropped.
  DcState target = d->saved[size_t(level - 1)];
  // With level 2 of 3, this releases the entry at index 2; the resize then leaves only index 0, as
  // the target itself is used up too.
  for (int i = level; i < n; i++) release_state(d->saved[size_t(i)]);
  d->saved.resize(size_t(level - 1));
  HBITMAP old_bm = d->st.bitmap;
  release_state(d->st);
  d->st = target;
  // A memory context keeps the bitmap selection it has: a bitmap cannot be
  // selected twice, so restoring one that was given away is refused.
  if (d->kind == DcKind::Memory && d->st.bitmap != old_bm) {
    GdiBitmap* nb = gdi_bitmap(d->st.bitmap);
    if (!nb || (nb->selected_in && nb->selected_in != d)) {
      d->st.bitmap = old_bm;
    } else {
      // The old bitmap is freed for other contexts before the restored one is claimed, keeping
      // each bitmap tied to at most one context.
      if (GdiBitmap* ob = gdi_bitmap(old_bm))
        if (ob->selected_in == d) ob->selected_in = nullptr;
      nb->selected_in = d;
    }
  }
  gdi_invalidate_clip(d);
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  HDC__* d = gdi_dc(dc);
  if (!d) return 0;
  if (d->printer) return gdi_printer_caps(d->printer, index);
  // Every other context belongs to the display: memory contexts report the
  // display's capabilities, whatever bitmap they hold.
  Surface s;
  s.width = screen_width();
  s.height = screen_height();
  s.depth = 4;
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return s.width;
    case VERTRES: return s.height;
    // Pixels to millimetres at 96 per inch, with 25.4 mm to the inch and both factors multiplied
    // by ten to stay in integers: a width of 640 gives 169. The division truncates.
    case HORZSIZE: return s.width * 254 / 960;
    case VERTSIZE: return s.height * 254 / 960;
    case BITSPIXEL: return s.depth;
    case PLANES: return 1;
    case NUMCOLORS: return s.depth == 1 ? 2 : s.depth == 4 ? 16 : 256;
    case NUMBRUSHES: return -1;
    case NUMPENS: return 16;
    case NUMFONTS: return 0;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of a 36 by 36 pixel aspect, 50.9, rounded.
    case ASPECTXY: return 51;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    default: return 0;
  }
}

// --- Attributes ----------------------------------------------------------

#define DC_OR(ret)       \
  HDC__* d = gdi_dc(dc); \
  if (!d) return ret

int SetROP2(HDC dc, int rop2) {
  DC_OR(0);
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  // The swap stores the new value and leaves the old one in the parameter, which is then returned.
  // The other attribute setters work the same way.
  std::swap(d->st.rop2, rop2);
  return rop2;
}
int GetROP2(HDC dc) {
  DC_OR(0);
  return d->st.rop2;
}
int SetBkMode(HDC dc, int mode) {
  DC_OR(0);
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  std::swap(d->st.bk_mode, mode);
  return mode;
}
int GetBkMode(HDC dc) {
  DC_OR(0);
  return d->st.bk_mode;
}
COLORREF SetBkColor(HDC dc, COLORREF c) {
  // Zero is a valid colour, black, so failure needs a value of its own.
  DC_OR(CLR_INVALID);
  std::swap(d->st.bk_colour, c);
  return c;
}
COLORREF GetBkColor(HDC dc) {
  DC_OR(CLR_INVALID);
  return d->st.bk_colour;
}
COLORREF SetTextColor(HDC dc, COLORREF c) {
  DC_OR(CLR_INVALID);
  std::swap(d->st.text_colour, c);
  return c;
}
COLORREF GetTextColor(HDC dc) {
  DC_OR(CLR_INVALID);
  return d->st.text_colour;
}
UINT SetTextAlign(HDC dc, UINT a) {
  DC_OR(0xFFFFFFFFu);
  std::swap(d->st.text_align, a);
  return a;
}
UINT GetTextAlign(HDC dc) {
  DC_OR(0xFFFFFFFFu);
  return d->st.text_align;
}
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) {
  DC_OR(FALSE);
  if (old) *old = d->st.brush_org;
  d->st.brush_org = POINT{x, y};
  return TRUE;
}
int SetPolyFillMode(HDC dc, int mode) {
  DC_OR(0);
  if (mode != ALTERNATE && mode != WINDING) return 0;
  std::swap(d->st.poly_fill, mode);
  return mode;
}
int SetStretchBltMode(HDC dc, int mode) {
  DC_OR(0);
  if (mode < BLACKONWHITE || mode > 4) return 0;
  std::swap(d->st.stretch_mode, mode);
  return mode;
}
BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  DC_OR(FALSE);
  if (old) *old = d->st.cur_pos;
  d->st.cur_pos = POINT{x, y};
  return TRUE;
}
BOOL GetCurrentPositionEx(HDC dc, POINT* pos) {
  DC_OR(FALSE);
  if (!pos) return FALSE;
  *pos = d->st.cur_pos;
  return TRUE;
}

// --- Mapping -------------------------------------------------------------

int SetMapMode(HDC dc, int mode) {
  // Fixed modes overwrite both extents. Switching to MM_ANISOTROPIC keeps the extents of the
  // previous mode as a starting point until they are set. The origins are never touched here.
  DC_OR(0);
  if (mode != MM_TEXT && mode != MM_ANISOTROPIC && mode != MM_LOENGLISH && mode != MM_HIENGLISH)
    return 0;
  std::swap(d->st.map_mode, mode);
  if (d->st.map_mode == MM_TEXT) {
    d->st.vp_ext = SIZE{1, 1};
    d->st.win_ext = SIZE{1, 1};
  } else if (d->st.map_mode != MM_ANISOTROPIC) {
    // Hundredths or thousandths of an inch, y growing upward.
    LONG units = d->st.map_mode == MM_LOENGLISH ? 100 : 1000;
    d->st.win_ext = SIZE{units, units};
    // The negative vertical extent makes y grow upward. Asking the context for its resolution lets
    // a printer use its own; on the display, 100 units in MM_LOENGLISH span 96 pixels.
    d->st.vp_ext = SIZE{GetDeviceCaps(dc, LOGPIXELSX), -GetDeviceCaps(dc, LOGPIXELSY)};
  }
  return mode;
}
int GetMapMode(HDC dc) {
  DC_OR(0);
  return d->st.map_mode;
}
namespace {
// The viewport and window origins and extents share their setters and getters.
BOOL set_origin(POINT& org, int x, int y, POINT* old) {
  if (old) *old = org;
  org = POINT{x, y};
  return TRUE;
}
BOOL get_origin(const POINT& org, POINT* out) {
  if (!out) return FALSE;
  *out = org;
  return TRUE;
}
BOOL set_extent(const DcState& st, SIZE& ext, int x, int y, SIZE* old) {
  // The old extent is reported even when the new one is then ignored or refused.
  if (old) *old = ext;
  if (st.map_mode != MM_ANISOTROPIC) return TRUE;  // ignored in MM_TEXT
  // Extents serve as divisors, the window's in one direction and the viewport's in the other, so
  // neither may be zero.
  if (x == 0 || y == 0) return FALSE;
  ext = SIZE{x, y};
  return TRUE;
}
}  // namespace
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  DC_OR(FALSE);
  return set_origin(d->st.vp_org, x, y, old);
}
BOOL GetViewportOrgEx(HDC dc, POINT* out) {
  DC_OR(FALSE);
  return get_origin(d->st.vp_org, out);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  DC_OR(FALSE);
  if (old) *old = d->st.vp_org;
  d->st.vp_org.x += dx;
  d->st.vp_org.y += dy;
  return TRUE;
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  DC_OR(FALSE);
  return set_origin(d->st.win_org, x, y, old);
}
BOOL GetWindowOrgEx(HDC dc, POINT* out) {
  DC_OR(FALSE);
  return get_origin(d->st.win_org, out);
}
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old) {
  DC_OR(FALSE);
  return set_extent(d->st, d->st.vp_ext, x, y, old);
}
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old) {
  DC_OR(FALSE);
  return set_extent(d->st, d->st.win_ext, x, y, old);
}
BOOL LPtoDP(HDC dc, POINT* pts, int count) {
  DC_OR(FALSE);
  // A null array is accepted only with a count of zero.
  if (!pts && count) return FALSE;
  for (int i = 0; i < count; i++) {
    POINT p = gdi_lp_to_sp(d, pts[i].x, pts[i].y);
    // gdi_lp_to_sp yields surface coordinates; device coordinates are relative to the context, so
    // its origin is taken off again.
    pts[i] = POINT{p.x - d->origin.x, p.y - d->origin.y};
  }
  return TRUE;
}
// Converts in place, relative to the context's origin. Rounding means a round trip may not return
// the same value: in MM_LOENGLISH, x 12 becomes pixel 12 (from 11.52), which converts back to 13
// (from 12.5).
BOOL DPtoLP(HDC dc, POINT* pts, int count) {
  DC_OR(FALSE);
  if (!pts && count) return FALSE;
  const DcState& s = d->st;
  for (int i = 0; i < count; i++) {
    if (s.map_mode == MM_TEXT) {
      pts[i].x = pts[i].x - s.vp_org.x + s.win_org.x;
      pts[i].y = pts[i].y - s.vp_org.y + s.win_org.y;
    } else {
      pts[i].x =
          clamp_coord(map_axis(pts[i].x, s.vp_org.x, s.vp_ext.cx, s.win_ext.cx, s.win_org.x));
      pts[i].y =
          clamp_coord(map_axis(pts[i].y, s.vp_org.y, s.vp_ext.cy, s.win_ext.cy, s.win_org.y));
    }
  }
  return TRUE;
}

// --- Clipping ------------------------------------------------------------

int SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

// Region coordinates are device units relative to the context's origin and are not mapped. The
// result describes the effective clip, so a rectangular region may still give COMPLEXREGION in a
// partly covered window.
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
  DC_OR(ERROR);
  GdiRegion* r = gdi_region(rgn);
  // A null or invalid region removes the clip under RGN_COPY; the other modes need a region to
  // combine with.
  if (!r) {
    if (mode != RGN_COPY) return ERROR;
    d->st.has_clip = false;
    d->st.clip.clear();
  } else if (mode == RGN_COPY) {
    d->st.has_clip = true;
    d->st.clip = r->rects;
  } else {
    if (mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    // With no clip set, the combination starts from an unbounded area, so RGN_DIFF cuts a hole in
    // everything and RGN_AND leaves just the region.
    d->st.clip = rl_combine(current_clip_or_all(d), r->rects, mode);
    d->st.has_clip = true;
  }
  gdi_invalidate_clip(d);
  return clip_kind(gdi_effective_clip(d));
}

namespace {
// Combines the clip region with a rectangle in logical coordinates.
int combine_clip_rect(HDC__* d, int l, int t, int r, int b, int mode) {
  // Unlike a region, the rectangle is in logical units. It is mapped to the surface and then made
  // relative to the origin, the form in which the clip is stored.
  RECT dr = gdi_lrect_to_srect(d, RECT{l, t, r, b});
  RectList rr = rl_from_rect(RECT{dr.left - d->origin.x, dr.top - d->origin.y,
                                  dr.right - d->origin.x, dr.bottom - d->origin.y});
  d->st.clip = rl_combine(current_clip_or_all(d), rr, mode);
  d->st.has_clip = true;
  gdi_invalidate_clip(d);
  return clip_kind(gdi_effective_clip(d));
}
}  // namespace

int IntersectClipRect(HDC dc, int l, int t, int r, int b) {
  DC_OR(ERROR);
  return combine_clip_rect(d, l, t, r, b, RGN_AND);
}

int ExcludeClipRect(HDC dc, int l, int t, int r, int b) {
  DC_OR(ERROR);
  return combine_clip_rect(d, l, t, r, b, RGN_DIFF);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  DC_OR(ERROR);
  // The offsets are device units and are not scaled. Without a clip there is nothing to move.
  if (d->st.has_clip) rl_offset(d->st.clip, dx, dy);
  gdi_invalidate_clip(d);
  return clip_kind(gdi_effective_clip(d));
}

int GetClipBox(HDC dc, RECT* out) {
  DC_OR(ERROR);
  if (!out) return ERROR;
  const RectList& c = gdi_effective_clip(d);
  RECT b = rl_bounds(c);
  if (c.empty()) {
    *out = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  POINT p[2] = {{b.left - d->origin.x, b.top - d->origin.y},
                {b.right - d->origin.x, b.bottom - d->origin.y}};
  // The corners are converted under the current mapping, which may reverse them, hence the
  // normalising that follows.
  DPtoLP(dc, p, 2);
  *out = rect_normalise(RECT{p[0].x, p[0].y, p[1].x, p[1].y});
  return clip_kind(c);
}

int GetClipRgn(HDC dc, HRGN rgn) {
  DC_OR(-1);
  GdiRegion* r = gdi_region(rgn);
  if (!r) return -1;
  // Returns 1 when a clip was copied, 0 when none is set and -1 on error. The region must exist
  // beforehand and is left unchanged unless 1 is returned; visible area and surface bounds are not
  // included.
  if (!d->st.has_clip) return 0;
  r->rects = d->st.clip;
  return 1;
}

BOOL PtVisible(HDC dc, int x, int y) {
  DC_OR(FALSE);
  POINT p = gdi_lp_to_sp(d, x, y);
  return rl_contains(gdi_effective_clip(d), p.x, p.y);
}

BOOL RectVisible(HDC dc, const RECT* r) {
  DC_OR(FALSE);
  if (!r) return FALSE;
  // Both sides of the test are in surface coordinates, and overlap with a single clip rectangle is
  // enough.
  RECT s = gdi_lrect_to_srect(d, *r);
  for (const RECT& c : gdi_effective_clip(d))
    if (!rect_is_empty(rect_intersect(c, s))) return TRUE;
  return FALSE;
}

// --- Selection -------------------------------------------------------------

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  DC_OR(nullptr);
  GdiObject* o = gdi_lookup(obj, 0);
  if (!o) return nullptr;
  // Pens, brushes and fonts share the counted exchange at the end; regions and bitmaps return from
  // their own cases.
  HGDIOBJ* slot = nullptr;
  switch (o->type) {
    case OBJ_PEN: slot = &d->st.pen; break;
    case OBJ_BRUSH: slot = &d->st.brush; break;
    case OBJ_FONT: slot = &d->st.font; break;
    case OBJ_REGION: {
      // Selecting a region sets the clip to a copy of it.
      int k = SelectClipRgn(dc, obj);
      // The clip's kind is returned in place of a handle, so the caller must not select this value
      // back.
      return reinterpret_cast<HGDIOBJ>(intptr_t(k));
    }
    case OBJ_BITMAP: {
      if (d->kind != DcKind::Memory) return nullptr;
      auto* b = static_cast<GdiBitmap*>(o);
      // A bitmap belongs to one context at a time, though selecting it again into the same one is
      // allowed.
      if (b->selected_in && b->selected_in != d) return nullptr;
      // Only monochrome bitmaps and those of the screen's depth or 8
      // bits go into a memory context.
      HBITMAP old = d->st.bitmap;
      // The old bitmap is let go before the new one is claimed. In the opposite order, reselecting
      // the same bitmap would clear the mark just set.
      if (GdiBitmap* ob = gdi_bitmap(old))
        if (ob->selected_in == d) ob->selected_in = nullptr;
      b->selected_in = d;
      d->st.bitmap = b;
      // The new bitmap may differ in size, and the cached clip is bounded by the surface.
      gdi_invalidate_clip(d);
      return old;
    }
    default: return nullptr;
  }
  HGDIOBJ old = *slot;
  // Retaining before releasing keeps the count above zero throughout when the same object is
  // selected again.
  retain(obj);
  release(old);
  *slot = obj;
  return old;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  DC_OR(nullptr);
  switch (type) {
    case OBJ_PEN: return d->st.pen;
    case OBJ_BRUSH: return d->st.brush;
    case OBJ_FONT: return d->st.font;
    case OBJ_PAL: return d->st.palette;
    case OBJ_BITMAP: return d->st.bitmap;
    default: return nullptr;
  }
}

// The last argument is ignored. The palette is counted like the other selected objects, but
// SelectObject does not handle palettes.
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL) {
  DC_OR(nullptr);
  if (!gdi_palette(pal)) return nullptr;
  HGDIOBJ old = d->st.palette;
  retain(pal);
  release(old);
  d->st.palette = pal;
  return old;
}

UINT RealizePalette(HDC dc) {
  DC_OR(0);
  GdiPalette* p = gdi_palette(d->st.palette);
  if (!p) return 0;
  // A memory context leaves the screen palette alone and just reports how many entries would be
  // used, capped at SCREEN_COLOURS.
  if (d->kind == DcKind::Memory) return UINT(std::min<size_t>(p->entries.size(), SCREEN_COLOURS));
  UINT n = 0;
  // Entry n goes straight to screen slot n, without matching against colours already there. A
  // short palette leaves the remaining slots unchanged.
  for (; n < p->entries.size() && n < SCREEN_COLOURS; n++) {
    const PALETTEENTRY& e = p->entries[n];
    screen_set_palette_entry(int(n), ScreenRGB{e.peRed, e.peGreen, e.peBlue});
  }
  return n;
}
