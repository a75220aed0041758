// Raster operations on pixel values, and painting of clipped spans.
#include "platform/gdi_internal.h"
#include "platform/gdi_objects.h"
#include "platform/screen.h"
#include <algorithm>
#include <cstring>

// Combines pattern, source and destination pixels under a raster-operation table and paints
// clipped horizontal spans with the result. A brush is first resolved into a Paint for the
// surface's depth; gdi_paint_spans then cuts the spans against the effective clip, builds a row of
// brush values where the table reads the pattern, and has rop3_row merge it into the surface. Bit
// k of a table is the result for k = pattern * 4 + source * 2 + destination, and two-operand codes
// are widened to that form so that one row routine serves both. Rows hold one byte per pixel,
// whatever the depth.
uint8_t rop2_as_rop3(int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
  unsigned t2 = unsigned(rop2 - 1);  // bit (pen << 1 | dest)
  uint8_t t3 = 0;
  for (int k = 0; k < 8; k++) {
    int p = (k >> 2) & 1, dbit = k & 1;
    if ((t2 >> (p * 2 + dbit)) & 1) t3 |= uint8_t(1 << k);
  }
  return t3;
}

// ORs the minterms the table selects, for all eight bits of a pixel at once. Table 0x66 has bits
// 1, 2, 5 and 6 set: source and destination differ, with the pattern either way, which is XOR.
// Bits above the surface's depth are not cleared here, so the caller masks the result.
uint8_t rop3_pixel(uint8_t table, uint8_t p, uint8_t s, uint8_t d) {
  uint8_t r = 0;
  for (int k = 0; k < 8; k++) {
    if (!((table >> k) & 1)) continue;
    uint8_t term =
        uint8_t((k & 4) ? p : ~p) & uint8_t((k & 2) ? s : ~s) & uint8_t((k & 1) ? d : ~d);
    r |= term;
  }
  return r;
}

namespace {

// Goes through memcpy because a span can begin at any x, so the address need not be aligned for a
// 64-bit access.
inline uint64_t load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The generic evaluation: the OR of the minterms the table selects, over
// eight pixels at once (each bit of each byte is an independent pixel bit).
inline uint64_t rop3_word(uint8_t table, uint64_t p, uint64_t s, uint64_t d) {
  uint64_t r = 0;
  for (int k = 0; k < 8; k++)
    if ((table >> k) & 1) r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  return r;
}

}  // namespace

// Writes n result pixels over d. The word loops take eight pixels at a time and a byte loop
// finishes the rest: n = 19 is two words and three single pixels. Inverted operands set bits above
// the surface's depth, and the mask removes them so that stored values stay valid indexes.
void rop3_row(uint8_t table, const uint8_t* p, const uint8_t* s, uint8_t* d, int n, uint8_t mask) {
  if (n <= 0) return;
  // The common operations directly; everything else through the table
  // (which also stands in for a missing operand with zeros).
  switch ((rop3_uses_source(table) && !s) || (rop3_uses_pattern(table) && !p) ? -1 : table) {
    case 0xCC: {  // source copy
      // The multiplication copies the mask into all eight bytes: 0x0F becomes 0x0F0F0F0F0F0F0F0F.
      uint64_t m = 0x0101010101010101ull * mask;
      int i = 0;
      for (; i + 8 <= n; i += 8) store8(d + i, load8(s + i) & m);
      for (; i < n; i++) d[i] = s[i] & mask;
      return;
    }
    case 0xF0: {  // pattern copy
      uint64_t m = 0x0101010101010101ull * mask;
      int i = 0;
      for (; i + 8 <= n; i += 8) store8(d + i, load8(p + i) & m);
      for (; i < n; i++) d[i] = p[i] & mask;
      return;
    }
    case 0x66: {  // source XOR destination
      int i = 0;
      uint64_t m = 0x0101010101010101ull * mask;
      for (; i + 8 <= n; i += 8) store8(d + i, (load8(d + i) ^ load8(s + i)) & m);
      for (; i < n; i++) d[i] = (d[i] ^ s[i]) & mask;
      return;
    }
    case 0x5A: {  // pattern XOR destination
      int i = 0;
      uint64_t m = 0x0101010101010101ull * mask;
      for (; i + 8 <= n; i += 8) store8(d + i, (load8(d + i) ^ load8(p + i)) & m);
      for (; i < n; i++) d[i] = (d[i] ^ p[i]) & mask;
      return;
    }
    case 0x55: {  // invert destination
      int i = 0;
      uint64_t m = 0x0101010101010101ull * mask;
      for (; i + 8 <= n; i += 8) store8(d + i, ~load8(d + i) & m);
      for (; i < n; i++) d[i] = uint8_t(~d[i]) & mask;
      return;
    }
    case 0xE2: {  // pattern where the source is set (text, stencils)
      int i = 0;
      uint64_t m = 0x0101010101010101ull * mask;
      for (; i + 8 <= n; i += 8) {
        uint64_t dv = load8(d + i);
        // A bitwise select without a branch: the second XOR undoes the first wherever the source
        // bit is 0. With p = 5 and d = 3 the first XOR gives 6; source 0xFF leads to 6 ^ 3 = 5,
        // the pattern, and source 0 to 3, the old pixel.
        store8(d + i, (((load8(p + i) ^ dv) & load8(s + i)) ^ dv) & m);
      }
      for (; i < n; i++) d[i] = uint8_t(((p[i] ^ d[i]) & s[i]) ^ d[i]) & mask;
      return;
    }
    case 0xAA:  // destination unchanged
      return;
    case 0x00: std::memset(d, 0, size_t(n)); return;
    case 0xFF: std::memset(d, mask, size_t(n)); return;
    default: break;
  }
  static const uint8_t zeros[64] = {};
  uint64_t m = 0x0101010101010101ull * mask;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t pv = p ? load8(p + i) : 0, sv = s ? load8(s + i) : 0;
    store8(d + i, rop3_word(table, pv, sv, load8(d + i)) & m);
  }
  for (; i < n; i++)
    d[i] = rop3_pixel(table, p ? p[i] : zeros[0], s ? s[i] : zeros[0], d[i]) & mask;
}

// Sorts by row and then by left edge, and joins spans that overlap or touch, so [2, 5) and [5, 9)
// on one row become [2, 9). Afterwards no pixel is covered twice, which matters for tables that
// read the destination: a second XOR would undo the first.
void spans_normalise(std::vector<Span>& spans) {
  spans.erase(
      std::remove_if(spans.begin(), spans.end(), [](const Span& s) { return s.x1 <= s.x0; }),
      spans.end());
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
  size_t w = 0;
  for (size_t i = 0; i < spans.size(); i++) {
    // The list is compacted in place: w counts the finished spans and never passes i, so no unread
    // span is overwritten.
    if (w > 0 && spans[w - 1].y == spans[i].y && spans[i].x0 <= spans[w - 1].x1) {
      spans[w - 1].x1 = std::max(spans[w - 1].x1, spans[i].x1);
    } else {
      spans[w++] = spans[i];
    }
  }
  spans.resize(w);
}

// Returns false for a missing or null brush and leaves *out alone, so the caller must not paint
// then. The Paint keeps a pointer to the brush and holds indexes for the present surface depth; it
// is only good while both last.
bool gdi_brush_paint(HDC__* dc, const GdiBrush* brush, Paint* out) {
  if (!brush || brush->style == BS_NULL) return false;
  Surface s = gdi_surface(dc);
  Paint p;
  p.brush = brush;
  // Patterns are anchored to the context's origin plus its brush origin, not to the shape, so
  // neighbouring shapes filled with one brush line up.
  p.org_x = dc->origin.x + dc->st.brush_org.x;
  p.org_y = dc->origin.y + dc->st.brush_org.y;
  if (brush->style == BS_SOLID) {
    p.value = gdi_colour_index(brush->colour, s.depth);
  } else {
    p.pattern = true;
    if (brush->style == BS_HATCHED) {
      p.fg = gdi_colour_index(brush->colour, s.depth);
      p.bg = gdi_colour_index(dc->st.bk_colour, s.depth);
    } else {
      p.fg = gdi_colour_index(dc->st.text_colour, s.depth);
      p.bg = gdi_colour_index(dc->st.bk_colour, s.depth);
    }
  }
  *out = p;
  return true;
}

namespace {

bool hatch_bit(int hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}

// The % operator keeps the sign of a, so pixels left of or above the origin would index before the
// tile. For a = -3 and m = 8 it gives -3, which becomes 5. m must be positive.
inline int floor_mod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

// Fills `row` with the paint's values for pixels x0..x0+n-1 of row y; for a
// transparent hatch, `keep` marks the pixels to leave alone.
void paint_row(const Paint& paint, int depth, int x0, int y, int n, uint8_t* row, uint8_t* keep,
               bool transparent_hatch) {
  if (!paint.pattern) {
    std::memset(row, paint.value, size_t(n));
    return;
  }
  const GdiBrush* b = paint.brush;
  if (b->style == BS_HATCHED) {
    int py = floor_mod(y - paint.org_y, 8);
    for (int i = 0; i < n; i++) {
      bool on = hatch_bit(b->hatch, floor_mod(x0 + i - paint.org_x, 8), py);
      row[i] = on ? paint.fg : paint.bg;
      if (keep) keep[i] = (!on && transparent_hatch) ? 1 : 0;
    }
    return;
  }
  int py = floor_mod(y - paint.org_y, b->ph);
  const uint8_t* src = b->pattern.data() + size_t(py) * b->pw;
  for (int i = 0; i < n; i++) {
    uint8_t v = src[floor_mod(x0 + i - paint.org_x, b->pw)];
    // In a one-bit pattern a set bit takes the background colour and a clear bit the text colour.
    // A deeper pattern on a one-bit surface goes through its colour to find the matching index.
    if (b->depth == 1) v = v ? paint.bg : paint.fg;
    else if (depth == 1) v = gdi_colour_index(gdi_index_colour(v, b->depth), 1);
    row[i] = v;
  }
}

}  // namespace

// Passes no keep array, so the gaps of a hatch come out in the background colour even in
// transparent mode.
void gdi_paint_row(const Paint& paint, int depth, int x0, int y, int n, uint8_t* row) {
  paint_row(paint, depth, x0, y, n, row, nullptr, false);
}

void gdi_damage(const Surface& s, const RECT& r) {
  if (s.screen && !rect_is_empty(r)) screen_damage(r);
}

void gdi_paint_spans(HDC__* dc, const std::vector<Span>& spans, const Paint& paint, uint8_t table) {
  if (spans.empty() || table == 0xAA) return;
  Surface s = gdi_surface(dc);
  const RectList& clip = gdi_effective_clip(dc);
  if (clip.empty()) return;
  uint8_t mask = s.mask();
  bool transparent_hatch =
      paint.pattern && paint.brush->style == BS_HATCHED && dc->st.bk_mode == TRANSPARENT;
  std::vector<uint8_t> prow, keep, saved;
  // Starts inside out so that the first painted piece sets all four edges.
  RECT dmg{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
  for (const Span& sp : spans) {
    // The clip's bands are sorted, so a binary search finds the first rect ending below this row.
    // The loop then walks the rects of that band and stops at the first one starting lower.
    auto it = std::lower_bound(clip.begin(), clip.end(), sp.y,
                               [](const RECT& a, int yy) { return a.bottom <= yy; });
    for (; it != clip.end() && it->top <= sp.y; ++it) {
      if (sp.y >= it->bottom) continue;
      int x0 = std::max<int>(sp.x0, it->left), x1 = std::min<int>(sp.x1, it->right);
      if (x0 >= x1) continue;
      int n = x1 - x0;
      // The clip is the only limit applied to the row and to x0, so its rects have to lie inside
      // the surface.
      uint8_t* d = s.row(sp.y) + x0;
      const uint8_t* p = nullptr;
      if (rop3_uses_pattern(table)) {
        prow.resize(size_t(n));
        keep.resize(size_t(n));
        paint_row(paint, s.depth, x0, sp.y, n, prow.data(),
                  transparent_hatch ? keep.data() : nullptr, transparent_hatch);
        p = prow.data();
      }
      if (transparent_hatch) {
        saved.assign(d, d + n);
        rop3_row(table, p, nullptr, d, n, mask);
        for (int i = 0; i < n; i++)
          if (keep[size_t(i)]) d[i] = saved[size_t(i)];
      } else {
        rop3_row(table, p, nullptr, d, n, mask);
      }
      dmg.left = std::min(dmg.left, LONG(x0));
      dmg.right = std::max(dmg.right, LONG(x1));
      dmg.top = std::min(dmg.top, LONG(sp.y));
      dmg.bottom = std::max(dmg.bottom, LONG(sp.y + 1));
    }
  }
  gdi_damage(s, dmg);
}
