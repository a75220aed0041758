// Drawing through a begun port: pens, pixels, lines, rects, bitmap copies,
// stencils, tiles, text and scrolling. Every position is flipped onto the
// device frame here (gp_dev_x, gp_dev_y, gp_dev_rect); the context itself
// keeps a plain top-left mapping, because a platform mapping with negated y
// cannot put both pixels and rect edges on the right rows.
#include "gprim/core/internal_error.h"
#include "gprim/draw/palette.h"
#include "gprim/draw/port.h"
#include "gprim/draw/port_internal.h"
#include "gprim/draw/region.h"
#include "gprim/draw/region_platform.h"
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_region.h"
#include "platform/gdi_text.h"

#include <algorithm>

namespace {

constexpr const char* MOD = "gdraw";

void need_begun(GPort* port, int line) {
  if (!port || port->begin_count <= 0 || !port->dc) internal_error("", MOD, line);
}

// A context with a bitmap selected for reading or writing its pixels. A
// bitmap that a port has selected is borrowed from that port's context and
// given back afterwards.
struct BitmapDC {
  HDC dc = nullptr;
  Bitmap* bitmap = nullptr;
  GPort* holder = nullptr;

  explicit BitmapDC(Bitmap* b) : bitmap(b) {
    holder = b->lock;
    gp_park(holder);
    HBITMAP hb = b_use(b);
    dc = CreateCompatibleDC(nullptr);
    if (!hb || !dc || !SelectObject(dc, hb)) {
      give_back();
      internal_error("", MOD, __LINE__);
    }
    if (gb_palette) SelectPalette(dc, gb_palette, FALSE);
  }
  void give_back() {
    // Deleting the context lets go of the bitmap.
    if (dc) DeleteDC(dc);
    dc = nullptr;
    gp_unpark(holder);
    holder = nullptr;
  }
  ~BitmapDC() { give_back(); }
  BitmapDC(const BitmapDC&) = delete;
  BitmapDC& operator=(const BitmapDC&) = delete;
};

// A solid brush selected for a pattern operation, removed again after.
struct BrushIn {
  HDC dc;
  HBRUSH brush;
  HGDIOBJ old;
  BrushIn(HDC d, COLORREF c) : dc(d) {
    brush = CreateSolidBrush(c);
    if (!brush) internal_error("", MOD, __LINE__);
    old = SelectObject(dc, brush);
  }
  ~BrushIn() {
    SelectObject(dc, old);
    DeleteObject(brush);
  }
};

struct ColoursSaved {
  HDC dc;
  COLORREF text, bk;
  explicit ColoursSaved(HDC d) : dc(d), text(GetTextColor(d)), bk(GetBkColor(d)) {}
  ~ColoursSaved() {
    SetTextColor(dc, text);
    SetBkColor(dc, bk);
  }
};

// Fills a device rect with a pen's value.
void fill_device(GPort* port, const RECT& r, int value, int inverts) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (inverts && value == 0) return;
  BrushIn b(port->dc, gp_colour_ref(port, value));
  PatBlt(port->dc, r.left, r.top, r.right - r.left, r.bottom - r.top,
         inverts ? PATINVERT : PATCOPY);
}

// The part of a source rect that lies inside a bitmap, with the destination
// point moved along; 0 when nothing is left.
int cut_source(const Bitmap* b, const Rect* source, int* x, int* y, Rect* out) {
  Rect all{0, 0, b->width, b->height};
  Rect s = source ? *source : all;
  Rect c;
  if (s.w <= 0 || s.h <= 0 || !r_common(&s, &all, &c)) return 0;
  *x += c.x - s.x;
  *y += c.y - s.y;
  *out = c;
  return 1;
}

// Top row of a bitmap rect in the bitmap's device frame.
inline int bitmap_top(const Bitmap* b, const Rect& r) { return b->height - r.y - r.h; }

// Puts the pen colour where a 1-bit source is set (copy), or inverts the
// destination there by the pen's mask (inverting pens); leaves the rest.
void combine_mono(GPort* port, const RECT& d, HDC src, int sx, int sy, int pen) {
  int inverts = 0;
  int value = gp_pen_value(port, pen, &inverts);
  if (inverts && value == 0) return;
  ColoursSaved saved(port->dc);
  // A 1-bit source becomes the text colour where 0 and the background
  // colour where 1; the combination needs 0 and all-ones (or the mask).
  SetTextColor(port->dc, PALETTEINDEX(0));
  if (inverts) {
    SetBkColor(port->dc, gp_colour_ref(port, value));
    BitBlt(port->dc, d.left, d.top, d.right - d.left, d.bottom - d.top, src, sx, sy, SRCINVERT);
  } else {
    SetBkColor(port->dc, PALETTEINDEX(b_colours(port->bitmap)));
    BrushIn b(port->dc, gp_colour_ref(port, value));
    BitBlt(port->dc, d.left, d.top, d.right - d.left, d.bottom - d.top, src, sx, sy, DSPDXAX);
  }
}

// The raster operation that copies between two monochrome bitmaps in the
// port's colours: all white or all black when they are the same, else the
// source as it is or inverted.
DWORD mono_copy_rop(const GPort* port) {
  int f = port->foreground != 0, b = port->background != 0;
  return f == b ? (f ? WHITENESS : BLACKNESS) : f ? SRCCOPY : NOTSRCCOPY;
}

}  // namespace

int gp_pen_value(GPort* port, int pen, int* inverts) {
  int top = (pen >> 24) & 0xFF;
  int third = (pen >> 16) & 0xFF;
  int inv = 1, v = 0;
  switch (pen & 0xFF) {
    case PEN_FG:
      v = port->foreground;
      inv = 0;
      break;
    case PEN_BG:
      v = port->background;
      inv = 0;
      break;
    case PEN_INDEX:
      v = top;
      inv = 0;
      break;
    case PEN_INVERT: v = port->foreground ^ port->background; break;
    case PEN_BG_HILITE: v = port->background ^ gb_highlight_index; break;
    case PEN_INDEX_HILITE: v = top ^ gb_highlight_index; break;
    case PEN_INDEX_XOR: v = top ^ third; break;
    default: internal_error("", MOD, __LINE__);
  }
  if (inverts) *inverts = inv;
  return v;
}

void gp_pixel(GPort* port, int x, int y, int pen) {
  need_begun(port, __LINE__);
  int inv;
  int v = gp_pen_value(port, pen, &inv);
  int dx = gp_dev_x(port, x), dy = gp_dev_y(port, y);
  fill_device(port, RECT{dx, dy, dx + 1, dy + 1}, v, inv);
}

void gp_line(GPort* port, int x0, int y0, int x1, int y1, int pen) {
  need_begun(port, __LINE__);
  POINT p[2] = {{x0, y0}, {x1, y1}};
  gp_polyline(port, p, 2, pen);
}

void gp_polyline(GPort* port, const POINT* points, int count, int pen) {
  need_begun(port, __LINE__);
  if (!points || count <= 0) return;
  int inv;
  int v = gp_pen_value(port, pen, &inv);
  if (inv && v == 0) return;
  const POINT& last = points[count - 1];
  if (count >= 2) {
    HPEN hp = CreatePen(PS_SOLID, 1, gp_colour_ref(port, v));
    if (!hp) internal_error("", MOD, __LINE__);
    HGDIOBJ old = SelectObject(port->dc, hp);
    int rop = SetROP2(port->dc, inv ? R2_XORPEN : R2_COPYPEN);
    POINT stack[64];
    POINT* dev = count <= 64 ? stack : new POINT[size_t(count)];
    for (int i = 0; i < count; i++)
      dev[i] = POINT{gp_dev_x(port, points[i].x), gp_dev_y(port, points[i].y)};
    // Each segment leaves out its end point; the last end point is added
    // below, unless it closes the line on its first point (drawn already).
    Polyline(port->dc, dev, count);
    if (dev != stack) delete[] dev;
    SetROP2(port->dc, rop);
    SelectObject(port->dc, old);
    DeleteObject(hp);
    bool moved = false;
    for (int i = 1; i < count && !moved; i++)
      moved = points[i].x != points[0].x || points[i].y != points[0].y;
    if (moved && last.x == points[0].x && last.y == points[0].y) return;
    if (!moved) {
      // Every point is the same: one pixel.
      int dx = gp_dev_x(port, last.x), dy = gp_dev_y(port, last.y);
      fill_device(port, RECT{dx, dy, dx + 1, dy + 1}, v, inv);
      return;
    }
  }
  int dx = gp_dev_x(port, last.x), dy = gp_dev_y(port, last.y);
  fill_device(port, RECT{dx, dy, dx + 1, dy + 1}, v, inv);
}

void gp_frame_rect(GPort* port, const Rect* r, int pen) {
  need_begun(port, __LINE__);
  if (!r) internal_error("", MOD, __LINE__);
  if (r->w <= 0 || r->h <= 0) return;
  int inv;
  int v = gp_pen_value(port, pen, &inv);
  if (r->w <= 2 || r->h <= 2) {
    fill_device(port, gp_dev_rect(port, *r), v, inv);
    return;
  }
  // Four edges that do not overlap, so that inverting pens touch every
  // outline pixel once.
  fill_device(port, gp_dev_rect(port, Rect{r->x, r->y, r->w, 1}), v, inv);
  fill_device(port, gp_dev_rect(port, Rect{r->x, r->y + r->h - 1, r->w, 1}), v, inv);
  fill_device(port, gp_dev_rect(port, Rect{r->x, r->y + 1, 1, r->h - 2}), v, inv);
  fill_device(port, gp_dev_rect(port, Rect{r->x + r->w - 1, r->y + 1, 1, r->h - 2}), v, inv);
}

void gp_fill_rect(GPort* port, const Rect* r, int pen) {
  need_begun(port, __LINE__);
  if (!r) internal_error("", MOD, __LINE__);
  if (r->w <= 0 || r->h <= 0) return;
  int inv;
  int v = gp_pen_value(port, pen, &inv);
  fill_device(port, gp_dev_rect(port, *r), v, inv);
}

void gp_fill_all(GPort* port, int pen) {
  need_begun(port, __LINE__);
  int inv;
  int v = gp_pen_value(port, pen, &inv);
  int width = port->bitmap && port->bitmap->width > 0 ? port->bitmap->width : 0;
  if (port->area || width <= 0) width = 1 << 15;
  fill_device(port, RECT{0, 0, width, port->device_height}, v, inv);
}

void gp_copy_bitmap(GPort* port, int x, int y, Bitmap* bitmap, const Rect* source) {
  need_begun(port, __LINE__);
  if (!bitmap) internal_error("", MOD, __LINE__);
  Rect s;
  if (!cut_source(bitmap, source, &x, &y, &s)) return;
  RECT d = gp_dev_rect(port, Rect{x, y, s.w, s.h});
  bool own = bitmap == port->bitmap;
  BitmapDC* src = own ? nullptr : new BitmapDC(bitmap);
  HDC sdc = own ? port->dc : src->dc;
  int sy = bitmap_top(bitmap, s);
  ColoursSaved saved(port->dc);
  DWORD rop = SRCCOPY;
  bool target_mono = port->bitmap && port->bitmap->kind == BM_2;
  if (bitmap->kind == BM_2 && !own) {
    if (target_mono) {
      rop = mono_copy_rop(port);
    } else {
      // 1 bits show in the foreground, 0 bits in the background colour.
      SetTextColor(port->dc, gp_colour_ref(port, port->background));
      SetBkColor(port->dc, gp_colour_ref(port, port->foreground));
    }
  }
  BitBlt(port->dc, d.left, d.top, s.w, s.h, sdc, s.x, sy, rop);
  delete src;
}

void gp_grab(Bitmap* bitmap, int x, int y, GPort* from, const Rect* source) {
  need_begun(from, __LINE__);
  if (!bitmap || !source) internal_error("", MOD, __LINE__);
  if (source->w <= 0 || source->h <= 0) return;
  Rect s = *source;
  // Keep the destination inside the bitmap.
  Rect dst{x, y, s.w, s.h}, all{0, 0, bitmap->width, bitmap->height}, c;
  if (!r_common(&dst, &all, &c)) return;
  s.x += c.x - x;
  s.y += c.y - y;
  s.w = c.w;
  s.h = c.h;
  RECT sd = gp_dev_rect(from, s);
  bool own = bitmap == from->bitmap;
  BitmapDC* dst_dc = own ? nullptr : new BitmapDC(bitmap);
  HDC ddc = own ? from->dc : dst_dc->dc;
  ColoursSaved saved(from->dc);
  DWORD rop = SRCCOPY;
  bool from_mono = from->bitmap && from->bitmap->kind == BM_2;
  if (bitmap->kind == BM_2 && !own) {
    if (from_mono) {
      rop = mono_copy_rop(from);
    } else {
      // Pixels of the foreground colour become 1 bits.
      SetBkColor(from->dc, gp_colour_ref(from, from->foreground));
    }
  }
  BitBlt(ddc, c.x, bitmap->height - c.y - c.h, c.w, c.h, from->dc, sd.left, sd.top, rop);
  delete dst_dc;
}

void gp_stencil(GPort* port, int x, int y, Bitmap* bitmap, const Rect* source, int pen) {
  need_begun(port, __LINE__);
  if (!bitmap || bitmap->kind != BM_2 || bitmap == port->bitmap) internal_error("", MOD, __LINE__);
  Rect s;
  if (!cut_source(bitmap, source, &x, &y, &s)) return;
  BitmapDC src(bitmap);
  combine_mono(port, gp_dev_rect(port, Rect{x, y, s.w, s.h}), src.dc, s.x, bitmap_top(bitmap, s),
               pen);
}

void gp_tile(GPort* port, const Rect* r, Bitmap* bitmap, const Rect* source) {
  need_begun(port, __LINE__);
  if (!r || !bitmap) internal_error("", MOD, __LINE__);
  int sx = 0, sy = 0;
  Rect s;
  if (!cut_source(bitmap, source, &sx, &sy, &s)) return;
  for (int ty = r->y; ty < r->y + r->h; ty += s.h) {
    for (int tx = r->x; tx < r->x + r->w; tx += s.w) {
      Rect piece{s.x, s.y, std::min(s.w, r->x + r->w - tx), std::min(s.h, r->y + r->h - ty)};
      gp_copy_bitmap(port, tx, ty, bitmap, &piece);
    }
  }
}

void gp_text(GPort* port, int x, int y, Font* font, const char* text, int length, int pen) {
  need_begun(port, __LINE__);
  if (!font || !text) internal_error("", MOD, __LINE__);
  if (length <= 0) return;
  gp_pen_value(port, pen, nullptr);  // an unknown pen is an error even for empty glyphs
  if (font->strip) {
    // The program's own font: each glyph from the strip.
    for (int i = 0; i < length; i++) {
      int c = static_cast<unsigned char>(text[i]);
      if (c < font->first || c > font->last) continue;
      int k = c - font->first;
      int w = font->widths ? font->widths[k] : font->width;
      Rect g = font->offsets ? Rect{font->offsets[k], 0, w, font->height}
                             : Rect{0, k * font->height, w, font->height};
      if (w > 0) gp_stencil(port, x, y, font->strip, &g, pen);
      x += w;
    }
    return;
  }
  if (!font->hfont) internal_error("", MOD, __LINE__);
  // A platform font: white on black into a scratch bitmap of the text's
  // extent, then combined with the target.
  HDC sdc = CreateCompatibleDC(nullptr);
  if (!sdc) internal_error("", MOD, __LINE__);
  HGDIOBJ old_font = SelectObject(sdc, font->hfont);
  SIZE ext{0, 0};
  GetTextExtentPoint32A(sdc, text, length, &ext);
  if (ext.cx <= 0 || ext.cy <= 0) {
    SelectObject(sdc, old_font);
    DeleteDC(sdc);
    return;
  }
  HBITMAP scratch = CreateBitmap(ext.cx, ext.cy, 1, 1, nullptr);
  if (!scratch) {
    SelectObject(sdc, old_font);
    DeleteDC(sdc);
    internal_error("", MOD, __LINE__);
  }
  HGDIOBJ old_bm = SelectObject(sdc, scratch);
  PatBlt(sdc, 0, 0, ext.cx, ext.cy, BLACKNESS);
  SetBkMode(sdc, TRANSPARENT);
  SetTextColor(sdc, RGB(255, 255, 255));
  TextOutA(sdc, 0, 0, text, length);
  combine_mono(port, gp_dev_rect(port, Rect{x, y, ext.cx, ext.cy}), sdc, 0, 0, pen);
  SelectObject(sdc, old_bm);
  SelectObject(sdc, old_font);
  DeleteDC(sdc);
  DeleteObject(scratch);
}

// A toolkit region of the port's frame as a platform region of the port's
// context.
static HRGN port_region_to_device(GPort* port, const Region* rgn) {
  HRGN h = rgn_to_platform(rgn);
  if (!h) return nullptr;
  POINT org{0, 0};
  GetViewportOrgEx(port->dc, &org);
  OffsetRgn(h, org.x + port->x, org.y + port->device_height - port->y);
  return h;
}

// The part of a port rect that shows on the screen through a window's
// context (port frame); NULL when it cannot be made. With no clip of the
// port's own, a scroll far beyond the screen moves nothing and reports as
// uncovered exactly the visible part of the rect.
static Region* visible_part(GPort* port, const Rect& r) {
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  if (!h) return nullptr;
  SelectClipRgn(port->dc, nullptr);
  RECT dev = gp_dev_rect(port, r);
  ScrollDC(port->dc, 1 << 24, 0, &dev, nullptr, h, nullptr);
  gp_set_clip(port, port->clip);
  Region* v = rgn_from_platform(h);
  DeleteObject(h);
  if (v) rgn_offset(v, -port->x, port->device_height - port->y);
  return v;
}

Region* gp_scroll(GPort* port, int dx, int dy, const Rect* r, const Region* region) {
  need_begun(port, __LINE__);
  if (!r) internal_error("", MOD, __LINE__);
  // Everything in the port's frame.
  Region* src = rgn_from_rect(r);
  Region* clip = nullptr;
  Region* dst = nullptr;
  Region* repaint = nullptr;
  bool ok = src != nullptr;
  if (ok && region) ok = rgn_intersect(src, region, &src);
  if (ok && port->dc_kind == GP_DC_WINDOW) {
    // A window moves only what shows of it on the screen.
    Region* vis = visible_part(port, *r);
    ok = vis && rgn_intersect(src, vis, &src);
    rgn_free(vis);
  }
  if (ok) {
    if (port->clip) {
      clip = rgn_copy(port->clip);
      ok = clip != nullptr;
      if (ok) rgn_offset(clip, -(port->x + port->begin_dx), -(port->y + port->begin_dy));
    } else {
      Rect moved{r->x + dx, r->y + dy, r->w, r->h};
      clip = rgn_from_rect(r);
      ok = clip && rgn_union_rect(clip, &moved, &clip);
    }
  }
  if (ok) {
    dst = rgn_copy(src);
    ok = dst != nullptr;
    if (ok) {
      rgn_offset(dst, dx, dy);
      ok = rgn_intersect(dst, clip, &dst);
    }
  }
  if (ok && !rgn_is_empty(dst)) {
    HRGN h = port_region_to_device(port, dst);
    if (!h) internal_error("", MOD, __LINE__);
    SelectClipRgn(port->dc, h);
    DeleteObject(h);
    RECT from = gp_dev_rect(port, *r);
    // Device rows run downward: an upward move is a negative device offset.
    BitBlt(port->dc, from.left + dx, from.top - dy, r->w, r->h, port->dc, from.left, from.top,
           SRCCOPY);
    gp_set_clip(port, port->clip);  // puts the port's own clip back
  }
  if (ok) {
    // What the moved pixels do not cover, and what they left outside the clip.
    Region* left = nullptr;
    ok = rgn_subtract(clip, dst, &repaint) && rgn_subtract(src, clip, &left) &&
         rgn_union(repaint, left, &repaint);
    rgn_free(left);
  }
  rgn_free(src);
  rgn_free(clip);
  rgn_free(dst);
  if (!ok) {
    rgn_free(repaint);
    return nullptr;
  }
  return repaint;
}
