// BitBlt, StretchBlt, PatBlt, the DIB transfers and ScrollDC.
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_internal.h"
#include "platform/gdi_printer_hooks.h"
#include "platform/gdi_objects.h"
#include <algorithm>
#include <cstring>

namespace {

// A source image of pixel values already in the destination's depth.
struct Image {
  // Points into `own` or borrows another surface's pixels. A copied Image would still point at the
  // first one's buffer, so it is passed by pointer.
  const uint8_t* px = nullptr;
  int w = 0, h = 0, stride = 0;
  std::vector<uint8_t> own;
};

// One transfer: the destination rect in surface coordinates (sizes positive,
// mirror flags apart), the source rect in image coordinates.
struct Transfer {
  // Right and bottom are exclusive. run_transfer does the clipping, so the rect may reach outside
  // the surface.
  RECT dst;
  bool mirror_x = false, mirror_y = false;
  RECT src{};  // empty when the operation has no source
};

// The common end of the blits: for each visible rect it builds one row of source and one of
// pattern values and lets rop3_row combine them with the destination. The caller must have trimmed
// t.src to the image, since source positions are not checked here.
void run_transfer(HDC__* d, const Transfer& t, const Image* img, uint8_t table, const Paint* pat) {
  Surface s = gdi_surface(d);
  const RectList& clip = gdi_effective_clip(d);
  if (clip.empty() || rect_is_empty(t.dst)) return;
  bool use_src = img && rop3_uses_source(table);
  bool use_pat = pat && rop3_uses_pattern(table);
  int dw = t.dst.right - t.dst.left, dh = t.dst.bottom - t.dst.top;
  int sw = use_src ? t.src.right - t.src.left : 0;
  int sh = use_src ? t.src.bottom - t.src.top : 0;
  if (use_src && (sw <= 0 || sh <= 0)) return;
  // Same size and no mirroring: rows can be read in place, without resampling.
  bool unit = use_src && sw == dw && sh == dh && !t.mirror_x && !t.mirror_y;
  uint8_t mask = s.mask();
  std::vector<uint8_t> srow, prow;
  // Starts inside out, so the first drawn rect sets all four sides through min and max.
  RECT dmg{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
  RECT bounds = rect_intersect(t.dst, rl_bounds(clip));
  for (const RECT& c : clip) {
    if (c.bottom <= bounds.top) continue;
    // Stopping here relies on the clip list being ordered from top to bottom; the rects that
    // follow start at least as low.
    if (c.top >= bounds.bottom) break;
    RECT r = rect_intersect(c, t.dst);
    if (rect_is_empty(r)) continue;
    int n = r.right - r.left;
    for (int y = r.top; y < r.bottom; y++) {
      const uint8_t* sp = nullptr;
      if (use_src) {
        int sy;
        if (unit) {
          sy = t.src.top + (y - t.dst.top);
          sp = img->px + size_t(sy) * img->stride + t.src.left + (r.left - t.dst.left);
        } else {
          // Samples at pixel centres: growing 2 rows to 4 takes rows 0, 0, 1, 1, and shrinking 4
          // to 2 takes rows 1 and 3. The result stays below sh, and the 64-bit product keeps large
          // sizes from overflowing.
          int ry = int((long long)(2 * (y - t.dst.top) + 1) * sh / (2LL * dh));
          if (t.mirror_y) ry = sh - 1 - ry;
          sy = t.src.top + ry;
          srow.resize(size_t(n));
          const uint8_t* row = img->px + size_t(sy) * img->stride;
          for (int x = r.left; x < r.right; x++) {
            // Measured from the left of the whole destination, not of the clip rect, so a picture
            // cut up by several clip rects still fits together.
            int rx = int((long long)(2 * (x - t.dst.left) + 1) * sw / (2LL * dw));
            // Mirroring is applied after scaling: with sw = 4, source column 0 becomes 3.
            if (t.mirror_x) rx = sw - 1 - rx;
            srow[size_t(x - r.left)] = row[t.src.left + rx];
          }
          sp = srow.data();
        }
      }
      const uint8_t* pp = nullptr;
      if (use_pat) {
        prow.resize(size_t(n));
        // Given the absolute surface position, so the brush pattern does not start anew at each
        // clip rect.
        gdi_paint_row(*pat, s.depth, r.left, y, n, prow.data());
        pp = prow.data();
      }
      // pp and sp are NULL for operands the operation does not use.
      rop3_row(table, pp, sp, s.row(y) + r.left, n, mask);
    }
    dmg.left = std::min(dmg.left, r.left);
    dmg.top = std::min(dmg.top, r.top);
    dmg.right = std::max(dmg.right, r.right);
    dmg.bottom = std::max(dmg.bottom, r.bottom);
  }
  gdi_damage(s, dmg);
}

// The source context's pixels of a rect (surface coordinates, inside the
// surface) as values of the destination depth.
void source_image(HDC__* src, const RECT& r, HDC__* dst, int dst_depth, Image* out) {
  Surface ss = gdi_surface(src);
  int w = r.right - r.left, h = r.bottom - r.top;
  // A full copy even when no value changes, so a blit within one surface cannot overwrite source
  // pixels before they are read.
  out->own.resize(size_t(w) * h);
  out->w = w;
  out->h = h;
  out->stride = w;
  uint8_t map[256];
  for (int v = 0; v < 256; v++) map[v] = uint8_t(v);
  if (ss.depth == 1 && dst_depth != 1) {
    // Monochrome to colour: 0 bits take the destination's text colour and 1 bits its background
    // colour.
    map[0] = gdi_colour_index(dst->st.text_colour, dst_depth);
    map[1] = gdi_colour_index(dst->st.bk_colour, dst_depth);
  } else if (ss.depth != 1 && dst_depth == 1) {
    // Colour to monochrome: pixels of the source's background colour become 1, other pixels 0.
    uint8_t bk = gdi_colour_index(src->st.bk_colour, ss.depth);
    for (int v = 0; v < 256; v++) map[v] = v == bk ? 1 : 0;
  }
  // Between two colour depths the index values pass through unchanged; only a step to or from one
  // bit needs the map.
  bool identity = ss.depth == dst_depth || (ss.depth != 1 && dst_depth != 1);
  for (int y = 0; y < h; y++) {
    const uint8_t* in = ss.row(r.top + y) + r.left;
    uint8_t* o = out->own.data() + size_t(y) * w;
    if (identity) std::memcpy(o, in, size_t(w));
    else
      for (int x = 0; x < w; x++) o[x] = map[in[x]];
  }
  out->px = out->own.data();
}

// Maps a logical destination rect (x, y, w, h) to a Transfer's dst.
void map_dst(HDC__* d, int x, int y, int w, int h, Transfer* t) {
  // Maps both corners rather than the size, so a negative extent or an axis turned by the mapping
  // shows up as an end before its start. Unscaled, x = 50 with w = -10 gives the columns 40 to 50
  // and mirror_x.
  POINT a = gdi_lp_to_sp(d, x, y), b = gdi_lp_to_sp(d, x + w, y + h);
  t->mirror_x = b.x < a.x;
  t->mirror_y = b.y < a.y;
  t->dst = rect_normalise(RECT{a.x, a.y, b.x, b.y});
}

// Shared by BitBlt, StretchBlt and PatBlt. It maps both rects to surface pixels, trims the source
// to what exists, chooses between reading in place and copying, and leaves the drawing to
// run_transfer.
bool blit(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop,
          bool stretch) {
  HDC__* d = gdi_dc(dst);
  if (!d) return false;
  uint8_t table = rop3_table(rop);
  Transfer t;
  map_dst(d, x, y, w, h, &t);
  Paint pat;
  bool have_pat = rop3_uses_pattern(table) && gdi_brush_paint(d, gdi_brush(d->st.brush), &pat);
  if (rop3_uses_pattern(table) && !have_pat) {
    // A null brush paints nothing.
    return true;
  }
  // The source context is not looked at when the operation ignores the source, which lets PatBlt
  // pass none.
  if (!rop3_uses_source(table)) {
    run_transfer(d, t, nullptr, table, have_pat ? &pat : nullptr);
    return true;
  }
  HDC__* s = gdi_dc(src);
  if (!s) return false;
  // Without `stretch` the source extent is the destination's logical size, but mapped through the
  // source context. Differing mappings can therefore still scale the picture.
  POINT a = gdi_lp_to_sp(s, sx, sy),
        b = gdi_lp_to_sp(s, sx + (stretch ? sw : w), sy + (stretch ? sh : h));
  bool smx = b.x < a.x, smy = b.y < a.y;
  RECT sr = rect_normalise(RECT{a.x, a.y, b.x, b.y});
  // Two mirrorings cancel out, so the picture is flipped only when exactly one side is turned.
  t.mirror_x = t.mirror_x != smx;
  t.mirror_y = t.mirror_y != smy;
  Surface ss = gdi_surface(s);
  RECT inside = rect_intersect(sr, RECT{0, 0, ss.width, ss.height});
  // Nothing of the source exists there; that counts as success with nothing drawn.
  if (rect_is_empty(inside)) return true;
  int dw = t.dst.right - t.dst.left, dh = t.dst.bottom - t.dst.top;
  int full_w = sr.right - sr.left, full_h = sr.bottom - sr.top;
  if (!t.mirror_x && !t.mirror_y && dw == full_w && dh == full_h) {
    // Unscaled: the destination shrinks with the part of the source
    // that exists.
    t.dst.left += inside.left - sr.left;
    t.dst.top += inside.top - sr.top;
    t.dst.right -= sr.right - inside.right;
    t.dst.bottom -= sr.bottom - inside.bottom;
    sr = inside;
  } else {
    sr = inside;  // scaled: edge pixels stand in for missing ones
  }
  Image img;
  Surface ds = gdi_surface(d);
  bool same_kind = ss.depth == ds.depth || (ss.depth != 1 && ds.depth != 1);
  // Comparing the pixel pointers tells whether both contexts draw on the same surface, where
  // source and destination may overlap and a copy is needed.
  if (same_kind && ss.pixels != ds.pixels) {
    // Read straight from the other surface: no conversion, no overlap.
    img.px = ss.pixels;
    img.w = ss.width;
    img.h = ss.height;
    img.stride = ss.stride;
    t.src = sr;
  } else {
    source_image(s, sr, d, ds.depth, &img);
    // The copy holds just the trimmed rect, so its coordinates start at 0, unlike the surface
    // coordinates used when reading in place.
    t.src = RECT{0, 0, img.w, img.h};
  }
  run_transfer(d, t, &img, table, have_pat ? &pat : nullptr);
  return true;
}

// --- DIBs ---------------------------------------------------------------

struct DibInfo {
  // h is positive whichever way the DIB is stored; `colours` counts the table entries that are
  // present.
  int w = 0, h = 0, bpp = 0, stride = 0, colours = 0;
  bool bottom_up = true;
};

// Accepts uncompressed DIBs of 1, 4 or 8 bits. The limit of 32768 each way keeps the size
// arithmetic that follows within range. Headers longer than BITMAPINFOHEADER pass too, as their
// first fields are the same.
bool dib_info(const BITMAPINFO* info, DibInfo* out) {
  if (!info) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB) return false;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) return false;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 32768 || h.biHeight > 32768 ||
      h.biHeight < -32768)
    return false;
  out->w = h.biWidth;
  out->h = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  out->bottom_up = h.biHeight > 0;
  out->bpp = h.biBitCount;
  // Rows are padded to four bytes: 10 pixels take 4 bytes at 1 bit and 12 bytes at 8 bits.
  out->stride = ((out->w * out->bpp + 31) / 32) * 4;
  int max_colours = 1 << out->bpp;
  // 0 means a full table, 16 entries at 4 bits. A larger count than the depth can address is cut
  // to that.
  out->colours = h.biClrUsed ? std::min<int>(int(h.biClrUsed), max_colours) : max_colours;
  return true;
}

// The colour table as values of a surface of `depth`.
void dib_colour_map(const BITMAPINFO* info, const DibInfo& di, UINT usage, int depth,
                    uint8_t map[256]) {
  // Pixel values beyond a short colour table end up as 0.
  std::memset(map, 0, 256);
  // The table follows the header, whose real length is biSize, so longer headers work as well.
  const char* table = reinterpret_cast<const char*>(info) + info->bmiHeader.biSize;
  for (int i = 0; i < di.colours; i++) {
    if (usage == DIB_PAL_COLORS) {
      WORD idx;
      // Copied out because the table need not be aligned. These entries are 2-byte palette
      // indices, the RGB ones below 4 bytes.
      std::memcpy(&idx, table + 2 * i, 2);
      map[i] = gdi_colour_index(PALETTEINDEX(idx), depth);
    } else {
      RGBQUAD q;
      std::memcpy(&q, table + 4 * i, 4);
      // Colours are looked up once for each table entry here, so converting a pixel is just an
      // array read.
      map[i] = gdi_colour_index(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), depth);
    }
  }
}

inline uint8_t dib_pixel(const uint8_t* row, int x, int bpp) {
  switch (bpp) {
    // The leftmost pixel is the highest bit: x = 9 reads bit 6 of row[1].
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Two pixels to a byte, the even one in the high half: x = 5 is the low half of row[2].
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

// Scan line `k` (counted in the DIB's own order from its first line) as the
// top-down row index.
inline int dib_row_to_top(const DibInfo& di, int k) { return di.bottom_up ? di.h - 1 - k : k; }

// A rect of the DIB (top-down coordinates) converted to an Image.
void dib_image(const DibInfo& di, const uint8_t* bits, int first_line, int lines,
               const uint8_t map[256], const RECT& r, Image* out) {
  int w = r.right - r.left, h = r.bottom - r.top;
  // Starts as zeros, which is what rows without supplied lines keep.
  out->own.assign(size_t(std::max(w, 0)) * std::max(h, 0), 0);
  out->w = w;
  out->h = h;
  out->stride = w;
  for (int y = 0; y < h; y++) {
    int top_row = r.top + y;
    int k = di.bottom_up ? di.h - 1 - top_row : top_row;  // line number in the DIB
    if (k < first_line || k >= first_line + lines) continue;
    const uint8_t* row = bits + size_t(k - first_line) * di.stride;
    uint8_t* o = out->own.data() + size_t(y) * w;
    for (int x = 0; x < w; x++) o[x] = map[dib_pixel(row, r.left + x, di.bpp)];
  }
  out->px = out->own.data();
}

}  // namespace

// The height comes back positive, with the direction in *bottom_up. On false the outputs are not
// written.
bool gdi_dib_size(const BITMAPINFO* info, int* width, int* height, bool* bottom_up) {
  DibInfo di;
  if (!dib_info(info, &di)) return false;
  *width = di.w;
  *height = di.h;
  *bottom_up = di.bottom_up;
  return true;
}

// Converts part of a DIB to 0x00RRGGBB values, top row first, without going through a surface.
// `bits` must hold the whole DIB.
bool gdi_dib_to_rgb(const BITMAPINFO* info, const void* bits, UINT usage, const RECT& r,
                    std::vector<uint32_t>* out) {
  DibInfo di;
  if (!bits || !dib_info(info, &di) || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
    return false;
  // The result has the size of the clipped rect, so a caller whose rect reaches outside the DIB
  // must allow for fewer columns and rows.
  RECT in = rect_intersect(r, RECT{0, 0, di.w, di.h});
  if (rect_is_empty(in)) return false;
  uint32_t colours[256] = {};
  const char* table = reinterpret_cast<const char*>(info) + info->bmiHeader.biSize;
  for (int i = 0; i < di.colours; i++) {
    COLORREF c;
    if (usage == DIB_PAL_COLORS) {
      WORD idx;
      std::memcpy(&idx, table + 2 * i, 2);
      // Palette indices name the screen's colours.
      c = gdi_index_colour(gdi_colour_index(PALETTEINDEX(idx), 4), 4);
    } else {
      RGBQUAD q;
      std::memcpy(&q, table + 4 * i, 4);
      c = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    // A COLORREF has red in its lowest byte; here red moves to the top and blue to the bottom.
    colours[i] = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
  }
  int w = in.right - in.left, h = in.bottom - in.top;
  out->assign(size_t(w) * size_t(h), 0);
  const uint8_t* src = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < h; y++) {
    int k = dib_row_to_top(di, in.top + y);  // the same mapping both ways
    const uint8_t* row = src + size_t(k) * size_t(di.stride);
    uint32_t* o = out->data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; x++) o[x] = colours[dib_pixel(row, in.left + x, di.bpp)];
  }
  return true;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return blit(dst, x, y, w, h, src, sx, sy, w, h, rop, false);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop) {
  return blit(dst, x, y, w, h, src, sx, sy, sw, sh, rop, true);
}

BOOL PatBlt(HDC dst, int x, int y, int w, int h, DWORD rop) {
  uint8_t table = rop3_table(rop);
  // Refused because there is no source context to read from.
  if (rop3_uses_source(table)) return FALSE;
  return blit(dst, x, y, w, h, nullptr, 0, 0, 0, 0, rop, false);
}

int StretchDIBits(HDC dst, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  HDC__* d = gdi_dc(dst);
  DibInfo di;
  if (!d || !bits || !dib_info(info, &di) || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
    return 0;
  if (sw == 0 || sh == 0 || w == 0 || h == 0) return 0;
  // A printer context gets the logical coordinates as they came, before any mapping to surface
  // pixels.
  if (d->printer) return gdi_printer_stretch_dib(d, x, y, w, h, sx, sy, sw, sh, bits, info, usage);
  uint8_t table = rop3_table(rop);
  Transfer t;
  map_dst(d, x, y, w, h, &t);
  // Source rect in top-down rows: for a bottom-up DIB sy counts from the bottom.
  int sx0 = std::min(sx, sx + sw), sx1 = std::max(sx, sx + sw);
  int sy0 = std::min(sy, sy + sh), sy1 = std::max(sy, sy + sh);
  // A negative source extent turns the picture once more, on top of what the destination did; the
  // rect itself is built from the sorted ends.
  if (sw < 0) t.mirror_x = !t.mirror_x;
  if (sh < 0) t.mirror_y = !t.mirror_y;
  // In a bottom-up DIB of 100 lines, sy = 10 and sh = 20 mean the top-down rows 70 to 90.
  RECT sr = di.bottom_up ? RECT{sx0, di.h - sy1, sx1, di.h - sy0} : RECT{sx0, sy0, sx1, sy1};
  RECT inside = rect_intersect(sr, RECT{0, 0, di.w, di.h});
  if (rect_is_empty(inside)) return 0;
  int dw = t.dst.right - t.dst.left, dh = t.dst.bottom - t.dst.top;
  // As in blit: an unscaled picture loses the same margins at the destination as at the source.
  if (!t.mirror_x && !t.mirror_y && dw == sr.right - sr.left && dh == sr.bottom - sr.top) {
    t.dst.left += inside.left - sr.left;
    t.dst.top += inside.top - sr.top;
    t.dst.right -= sr.right - inside.right;
    t.dst.bottom -= sr.bottom - inside.bottom;
  }
  Surface s = gdi_surface(d);
  uint8_t map[256];
  dib_colour_map(info, di, usage, s.depth, map);
  Image img;
  // Converts just the part inside the DIB, so the whole image is the source below.
  dib_image(di, static_cast<const uint8_t*>(bits), 0, di.h, map, inside, &img);
  t.src = RECT{0, 0, img.w, img.h};
  Paint pat;
  bool have_pat = rop3_uses_pattern(table) && gdi_brush_paint(d, gdi_brush(d->st.brush), &pat);
  run_transfer(d, t, &img, table, have_pat ? &pat : nullptr);
  // The DIB's full line count, however much of it was clipped away.
  return di.h;
}

// Draws a DIB unscaled from a band of its lines, so a caller can send a large picture in pieces:
// `bits` holds `lines` lines beginning with line `start`, while the rects refer to the complete
// DIB.
int SetDIBitsToDevice(HDC dst, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  HDC__* d = gdi_dc(dst);
  DibInfo di;
  if (!d || !bits || !dib_info(info, &di) || lines == 0) return 0;
  if (start >= UINT(di.h)) return 0;
  // Cut to the lines the DIB has left, so that start + lines stays within its height below.
  lines = std::min<UINT>(lines, UINT(di.h) - start);
  Transfer t;
  map_dst(d, x, y, int(w), int(h), &t);
  // The picture keeps its own orientation even when the context's axes are turned.
  t.mirror_x = t.mirror_y = false;
  RECT sr = di.bottom_up ? RECT{sx, di.h - sy - int(h), sx + int(w), di.h - sy}
                         : RECT{sx, sy, sx + int(w), sy + int(h)};
  RECT inside = rect_intersect(sr, RECT{0, 0, di.w, di.h});
  if (rect_is_empty(inside)) return 0;
  t.dst.left += inside.left - sr.left;
  t.dst.top += inside.top - sr.top;
  t.dst.right -= sr.right - inside.right;
  t.dst.bottom -= sr.bottom - inside.bottom;
  uint8_t map[256];
  dib_colour_map(info, di, usage, gdi_surface(d).depth, map);
  Image img;
  dib_image(di, static_cast<const uint8_t*>(bits), int(start), int(lines), map, inside, &img);
  // Rows outside the given lines are not drawn: limit the rect to them.
  int first_top = dib_row_to_top(di, int(start + lines - 1)),
      last_top = dib_row_to_top(di, int(start));
  // In a top-down DIB line numbers grow downward, so the two ends come out the other way round.
  if (!di.bottom_up) std::swap(first_top, last_top);
  // With the rows 60 to 100 wanted and 70 to 79 supplied, 10 rows are cut at the top and 20 at the
  // bottom.
  int top_cut = std::max(0, first_top - int(inside.top));
  int bottom_cut = std::max(0, int(inside.bottom) - (last_top + 1));
  t.dst.top += top_cut;
  t.dst.bottom -= bottom_cut;
  // The same cuts as at the destination, so the sizes still agree and no scaling sets in.
  t.src = RECT{0, top_cut, img.w, img.h - bottom_cut};
  // 0xCC is the operation code of SRCCOPY, which needs no pattern.
  run_transfer(d, t, &img, 0xCC, nullptr);
  return int(lines);
}

// Writes straight into the bitmap's pixels, without clipping, mapping or raster operation. The
// colours are converted to the bitmap's own depth.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
  (void)dc;
  GdiBitmap* b = gdi_bitmap(bitmap);
  DibInfo di;
  if (!b || !bits || !dib_info(info, &di) || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS))
    return 0;
  if (start >= UINT(di.h)) return 0;
  lines = std::min<UINT>(lines, UINT(di.h) - start);
  uint8_t map[256];
  dib_colour_map(info, di, usage, b->depth, map);
  const uint8_t* src = static_cast<const uint8_t*>(bits);
  int w = std::min(di.w, b->width);
  for (UINT k = 0; k < lines; k++) {
    int line = int(start + k);
    int row = di.bottom_up ? b->height - 1 - line : line;
    if (row < 0 || row >= b->height) continue;
    const uint8_t* in = src + size_t(k) * di.stride;
    // Bitmap pixels take one byte each at any depth, with no padding between rows.
    uint8_t* out = b->pixels.data() + size_t(row) * b->width;
    for (int x = 0; x < w; x++) out[x] = map[dib_pixel(in, x, di.bpp)];
  }
  // Counts the lines taken from the DIB, including those that fell outside the bitmap.
  return int(lines);
}

// Works in two ways. Without `bits` it fills in the header, so the caller can size its buffer;
// with `bits` it writes the colour table and the requested lines in the layout the header gives.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage) {
  (void)dc;
  GdiBitmap* b = gdi_bitmap(bitmap);
  if (!b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (!bits) {
    // A bit count of 0 asks for the bitmap's own depth; another count is kept and used for
    // biSizeImage.
    if (h.biBitCount == 0) h.biBitCount = WORD(b->depth);
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) return 0;
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    // In 64 bits: a wide bitmap's row times its height can pass 2^31.
    uint64_t row = (uint64_t(b->width) * h.biBitCount + 31) / 32 * 4;
    uint64_t image = row * uint64_t(b->height);
    // biSizeImage has 32 bits, so a larger image is refused rather than reported with a cut-off
    // size.
    if (image > 0xFFFFFFFFu) return 0;
    h.biSizeImage = DWORD(image);
    return 1;
  }
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8) return 0;
  // The caller's layout bounds every row and line it names: the same
  // limits as every DIB the layer reads, so its sizes cannot overflow.
  if (h.biWidth <= 0 || h.biWidth > 32768 || h.biHeight == 0 || h.biHeight > 32768 ||
      h.biHeight < -32768)
    return 0;
  bool bottom_up = h.biHeight > 0;
  int dh = bottom_up ? h.biHeight : -h.biHeight;
  int stride = ((h.biWidth * bpp + 31) / 32) * 4;
  int colours = 1 << bpp;
  // The colour table.
  char* table = reinterpret_cast<char*>(info) + h.biSize;
  // Fills the table for the full depth whatever biClrUsed says, so the caller must leave room for
  // it after the header: 256 entries at 8 bits.
  for (int i = 0; i < colours; i++) {
    if (usage == DIB_PAL_COLORS) {
      // Two-colour bitmaps hold black and white: indices 0 and 15.
      WORD idx = WORD(b->depth == 1 && bpp == 1 ? i * 15 : i);
      std::memcpy(table + 2 * i, &idx, 2);
    } else {
      // A one-bit bitmap has black for 0 and white for 1; other depths take their colours from the
      // screen palette.
      COLORREF c = b->depth == 1 ? (i ? RGB(255, 255, 255) : 0) : gdi_index_colour(uint8_t(i), 4);
      if (b->depth == 1 && i > 1) c = 0;
      RGBQUAD q{GetBValue(c), GetGValue(c), GetRValue(c), 0};
      std::memcpy(table + 4 * i, &q, 4);
    }
  }
  if (start >= UINT(dh)) return 0;
  lines = std::min<UINT>(lines, UINT(dh) - start);
  uint8_t* out = static_cast<uint8_t*>(bits);
  int w = std::min<int>(h.biWidth, b->width);
  for (UINT k = 0; k < lines; k++) {
    int line = int(start + k);
    int row = bottom_up ? b->height - 1 - line : line;
    uint8_t* o = out + size_t(k) * stride;
    // The pixels are or-ed in below, so the row must start at zero. This also clears the padding
    // and the rows and columns the bitmap does not have.
    std::memset(o, 0, size_t(stride));
    if (row < 0 || row >= b->height) continue;
    const uint8_t* in = b->pixels.data() + size_t(row) * b->width;
    for (int x = 0; x < w; x++) {
      uint8_t v = in[x];
      if (bpp < b->depth) {
        // Fewer bits than the bitmap: light colours become 1.
        v = bpp == 1 ? gdi_colour_index(gdi_index_colour(v, b->depth), 1) : uint8_t(v & 0x0F);
      }
      switch (bpp) {
        // Packs in the order dib_pixel reads: x = 9 goes to bit 6 of o[1].
        case 1: o[x >> 3] |= uint8_t((v & 1) << (7 - (x & 7))); break;
        case 4: o[x >> 1] |= uint8_t((x & 1) ? (v & 0x0F) : (v << 4)); break;
        default: o[x] = v; break;
      }
    }
  }
  return int(lines);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (!header) return nullptr;
  // The bitmap gets the positive height; SetDIBits takes the row direction from `info`, not from
  // this header.
  int w = header->biWidth, h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HDC__* d = gdi_dc(dc);
  // Without a valid context the bitmap is monochrome.
  HBITMAP b = d ? CreateCompatibleBitmap(dc, w, h) : CreateBitmap(w, h, 1, 1, nullptr);
  if (!b) return nullptr;
  // The result is not checked: bits in an unsupported format still give a bitmap, just without
  // their picture. The caller owns it and must delete it.
  if ((init & CBM_INIT) && bits && info) SetDIBits(dc, b, 0, UINT(h), bits, info, usage);
  return b;
}

// Moves the visible pixels of a rect within one context and reports the area that could not be
// filled from them, which the caller has to repaint.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              RECT* update_box) {
  HDC__* d = gdi_dc(dc);
  if (!d) return FALSE;
  const RectList vis = gdi_effective_clip(d);
  RECT vb = rl_bounds(vis);
  // Without a scroll or clip rect the bounds of the visible area are used.
  RECT s = scroll ? gdi_lrect_to_srect(d, *scroll) : vb;
  RECT k = clip ? gdi_lrect_to_srect(d, *clip) : vb;
  // Scale the offset to device pixels, keeping its direction.
  POINT o0 = gdi_lp_to_sp(d, 0, 0), o1 = gdi_lp_to_sp(d, dx, dy);
  // The difference of two mapped points drops the origin and leaves the scale: where a logical
  // unit is 2 pixels, dx = 5 moves by 10.
  int ddx = o1.x - o0.x, ddy = o1.y - o0.y;
  // Covered source pixels are left out, since the surface does not hold this window's picture
  // there. Their targets end up in the update area.
  RectList src = rl_combine(rl_from_rect(s), vis, RGN_AND);
  RectList moved = src;
  rl_offset(moved, ddx, ddy);
  RectList limit = rl_combine(rl_from_rect(k), vis, RGN_AND);
  // The pixels that are written: they have a visible source, and they lie inside the clip rect and
  // the visible area.
  RectList dest = rl_combine(moved, limit, RGN_AND);
  if (!dest.empty() && (ddx || ddy)) {
    Surface sf = gdi_surface(d);
    RECT db = rl_bounds(dest);
    // The block that the bounds of dest are copied from, found by moving them back by the offset.
    RECT sb{db.left - ddx, db.top - ddy, db.right - ddx, db.bottom - ddy};
    // Copy the source block first: source and destination overlap.
    int w = sb.right - sb.left, h = sb.bottom - sb.top;
    std::vector<uint8_t> tmp(size_t(w) * h);
    for (int y = 0; y < h; y++)
      std::memcpy(tmp.data() + size_t(y) * w, sf.row(sb.top + y) + sb.left, size_t(w));
    // Writes just the rects of dest, although the block was copied whole. Each pixel comes from
    // its place minus the offset, counted from the block's corner.
    for (const RECT& r : dest)
      for (int y = r.top; y < r.bottom; y++)
        std::memcpy(sf.row(y) + r.left,
                    tmp.data() + size_t(y - ddy - sb.top) * w + (r.left - ddx - sb.left),
                    size_t(r.right - r.left));
    gdi_damage(sf, db);
  }
  RectList moved_s = rl_from_rect(s);
  rl_offset(moved_s, ddx, ddy);
  // The old and new places of the scroll rect, as far as drawing is allowed. Scrolling 100 visible
  // rows up by 10 fills rows 0 to 90 and leaves 90 to 100 to repaint.
  RectList area = rl_combine(rl_combine(rl_from_rect(s), moved_s, RGN_OR), limit, RGN_AND);
  RectList need = (ddx || ddy) ? rl_combine(area, dest, RGN_DIFF) : RectList{};
  // From surface to device coordinates of the context. This must come before the region is stored
  // and before DPtoLP, which expects device points.
  rl_offset(need, -d->origin.x, -d->origin.y);
  // Replaces what the region held, also when nothing needs repainting.
  if (GdiRegion* u = gdi_region(update)) u->rects = need;
  if (update_box) {
    RECT b = rl_bounds(need);
    if (need.empty()) {
      *update_box = RECT{0, 0, 0, 0};
    } else {
      // The box goes back in logical coordinates. A mapping with a turned axis swaps the corners,
      // so they are put in order again.
      POINT p[2] = {{b.left, b.top}, {b.right, b.bottom}};
      DPtoLP(dc, p, 2);
      *update_box = rect_normalise(RECT{p[0].x, p[0].y, p[1].x, p[1].y});
    }
  }
  return TRUE;
}
