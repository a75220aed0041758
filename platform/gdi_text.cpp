// Logical fonts and text drawing, extents and metrics.
#include "platform/gdi_text.h"
#include "platform/fonts.h"
#include "platform/gdi_internal.h"
#include "platform/gdi_printer_hooks.h"
#include "platform/gdi_objects.h"
#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Creates logical fonts, draws text and reports its measurements. The drawing calls fetch the face
// for the context's font and mapping with font_of, measure the run in device pixels, find the top
// left of its cell and hand it to draw_run, which sends it to a printer or turns glyph pixels into
// spans for gdi_paint_spans. TextOutA and ExtTextOutA position through place, which honours the
// text alignment and may move the current position; DrawTextA works out its own lines and
// positions. Query functions measure with the same face and convert the results back to logical
// units.
int face_ppem_thickness(const FontMetrics& m) {
  return std::max(1, (m.height - m.internal_leading) / 14);
}

// A context without a valid font falls back to the system font. The unscaled face is opened on
// first use and kept in the GdiFont, while a face for a scaled mapping is requested from font_open
// on each call, because it depends on the context and not on the font alone.
FontFace* font_of(HDC__* d) {
  GdiFont* f = gdi_font(d->st.font);
  if (!f) f = gdi_font(GetStockObject(SYSTEM_FONT));
  if (!f->face) {
    f->face = font_open(f->lf);
  }
  if (gdi_scale_is_unit(d)) return f->face;
  // A scaled mapping: the height is in logical units.
  LOGFONTA lf = f->lf;
  int h = gdi_scale_y(d, lf.lfHeight ? lf.lfHeight : -12);
  lf.lfHeight = lf.lfHeight > 0 ? std::max(1, h) : -std::max(1, h);
  return font_open(lf);
}

// Uses the same fallback as font_of so that style flags and face belong to one font. The height in
// it is the logical one, not scaled. The reference points into the font object.
const LOGFONTA& logfont_of(HDC__* d) {
  GdiFont* f = gdi_font(d->st.font);
  if (!f) f = gdi_font(GetStockObject(SYSTEM_FONT));
  return f->lf;
}

// Device lengths back to logical ones.
int to_logical_x(HDC__* d, int len) {
  const DcState& s = d->st;
  if (gdi_scale_is_unit(d) || s.vp_ext.cx == 0) return len;
  return int((long long)len * std::abs(s.win_ext.cx) / std::abs(s.vp_ext.cx));
}
int to_logical_y(HDC__* d, int len) {
  const DcState& s = d->st;
  if (gdi_scale_is_unit(d) || s.vp_ext.cy == 0) return len;
  return int((long long)len * std::abs(s.win_ext.cy) / std::abs(s.vp_ext.cy));
}

namespace {
// Borrows both pointers, so the text and the advances must outlive the drawing call. The text need
// not end in a zero byte; dx, when given, has one entry per character.
struct Run {
  const char* text;
  int length;
  const INT* dx;  // device advances, or NULL
};
}  // namespace

// Given advances replace the font's own widths entirely, here and in draw_run, so the measured
// cell and the pen movement agree.
int run_width(FontFace* face, const Run& r) {
  if (!r.dx) return font_text_width(face, r.text, r.length);
  int w = 0;
  for (int i = 0; i < r.length; i++) w += r.dx[i];
  return w;
}

// Draws a run with its cell's top-left at surface (x, top). `cut` limits
// everything painted (ETO_CLIPPED); `opaque` paints the cell background.
void draw_run(HDC__* d, FontFace* face, const Run& r, int x, int top, const RECT* cut, bool opaque,
              const LOGFONTA& lf, int underline_char = -1) {
  if (d->printer) {
    gdi_printer_text(d, face, lf, r.text, r.length, r.dx, x, top, cut, opaque);
    return;
  }
  const FontMetrics& m = font_metrics(face);
  Surface s = gdi_surface(d);
  int width = run_width(face, r);
  RECT cell{x, top, x + width, top + m.height};
  // Everything painted below is held to this box, including the ink: glyph parts that reach
  // outside the cell are cut off even without a clip rect.
  RECT box = cut ? rect_intersect(cell, *cut) : cell;
  if (rect_is_empty(box)) return;
  if (opaque) {
    std::vector<Span> bg;
    for (int y = box.top; y < box.bottom; y++) bg.push_back(Span{y, box.left, box.right});
    Paint p;
    p.value = gdi_colour_index(d->st.bk_colour, s.depth);
    gdi_paint_spans(d, bg, p, 0xF0);
  }
  std::vector<Span> ink;
  int baseline = top + m.ascent;
  int pen = x;
  for (int i = 0; i < r.length; i++) {
    // The cast matters where char is signed: characters from 0x80 up would otherwise be negative.
    const FontGlyph& g = font_glyph(face, uint8_t(r.text[i]));
    // A glyph's left is its offset from the pen and its top the height above the baseline, so its
    // first row lies at baseline minus top.
    int gx = pen + g.left, gy = baseline - g.top;
    for (int row = 0; row < g.height; row++) {
      int y = gy + row;
      if (y < box.top || y >= box.bottom) continue;
      const uint8_t* bits = g.bits.data() + size_t(row) * g.width;
      int col = 0;
      // Turns each row of the glyph, one byte per pixel, into spans of set pixels. A row 0 1 1 0 1
      // gives the columns [1, 3) and [4, 5).
      while (col < g.width) {
        while (col < g.width && !bits[col]) col++;
        int start = col;
        while (col < g.width && bits[col]) col++;
        if (col > start) {
          int x0 = std::max<int>(gx + start, box.left), x1 = std::min<int>(gx + col, box.right);
          if (x1 > x0) ink.push_back(Span{y, x0, x1});
        }
      }
    }
    int adv = r.dx ? r.dx[i] : g.advance;
    if (lf.lfUnderline || i == underline_char) {
      // The line sits half the descent below the baseline, at least one pixel, but no lower than
      // the cell's last row: a descent of 6 puts it 3 rows down. It covers the character's whole
      // advance, so the pieces of an underlined run meet without gaps.
      int uy = std::min<int>(baseline + std::max(1, m.descent / 2), cell.bottom - 1);
      int thick = std::max(1, face_ppem_thickness(m));
      for (int t = 0; t < thick && uy + t < cell.bottom; t++)
        if (uy + t >= box.top && uy + t < box.bottom) {
          int x0 = std::max<int>(pen, box.left), x1 = std::min<int>(pen + adv, box.right);
          if (x1 > x0) ink.push_back(Span{uy + t, x0, x1});
        }
    }
    if (lf.lfStrikeOut) {
      // One row at three tenths of the ascent above the baseline; an ascent of 12 puts it 3 rows
      // up.
      int sy = baseline - std::max(1, m.ascent * 3 / 10);
      if (sy >= box.top && sy < box.bottom) {
        int x0 = std::max<int>(pen, box.left), x1 = std::min<int>(pen + adv, box.right);
        if (x1 > x0) ink.push_back(Span{sy, x0, x1});
      }
    }
    pen += adv;
  }
  // Ink was gathered character by character, so glyph pixels, underlines and strike-outs can share
  // a row and overlap; they are sorted and merged before being painted in one go.
  spans_normalise(ink);
  Paint p;
  p.value = gdi_colour_index(d->st.text_colour, s.depth);
  gdi_paint_spans(d, ink, p, 0xF0);
}

// The surface position of the cell's top-left for a reference point and the
// context's alignment; updates the current position with TA_UPDATECP.
POINT place(HDC__* d, int x, int y, int width_dev, const FontMetrics& m) {
  UINT a = d->st.text_align;
  if (a & TA_UPDATECP) {
    x = d->st.cur_pos.x;
    y = d->st.cur_pos.y;
  }
  POINT p = gdi_lp_to_sp(d, x, y);
  // The alignment values share bits: TA_CENTER contains the bit of TA_RIGHT. The field is
  // therefore masked out whole and compared for equality. The vertical values below work the same
  // way with TA_BASELINE and TA_BOTTOM.
  UINT h = a & TA_CENTER;
  if (h == TA_CENTER) p.x -= width_dev / 2;
  else if (h == TA_RIGHT) p.x -= width_dev;
  UINT v = a & TA_BASELINE;
  if (v == TA_BASELINE) p.y -= m.ascent;
  else if (v == TA_BOTTOM) p.y -= m.height;
  if (a & TA_UPDATECP) {
    // The current position is kept in logical units, so the device width is converted before it is
    // added. Centred text leaves the position where it was.
    int wl = to_logical_x(d, width_dev);
    if (h == TA_LEFT) d->st.cur_pos.x += wl;
    else if (h == TA_RIGHT) d->st.cur_pos.x -= wl;
  }
  return p;
}

}  // namespace

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // The flags are tested before narrowing; a plain cast to BYTE would turn a value such as 0x100
  // into 0.
  lf.lfItalic = BYTE(italic ? 1 : 0);
  lf.lfUnderline = BYTE(underline ? 1 : 0);
  lf.lfStrikeOut = BYTE(strike_out ? 1 : 0);
  lf.lfCharSet = BYTE(charset);
  lf.lfOutPrecision = BYTE(out_precision);
  lf.lfClipPrecision = BYTE(clip_precision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitch_and_family);
  // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
  // always ends in a zero. A NULL face leaves it empty.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

// Only records the request; the face itself is opened when font_of or gdi_font_family first needs
// it. The last byte of the name is forced to zero because the caller's array may be full.
HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto* f = new GdiFont;
  f->lf = *lf;
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  gdi_register(f);
  return f;
}

const char* gdi_font_family(HFONT font) {
  GdiFont* f = gdi_font(font);
  if (!f) return "";
  if (!f->face) f->face = font_open(f->lf);
  return font_family(f->face);
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  HDC__* d = gdi_dc(dc);
  if (!d || length < 0 || (!text && length > 0)) return FALSE;
  FontFace* face = font_of(d);
  Run r{text, length, nullptr};
  int w = run_width(face, r);
  POINT p = place(d, x, y, w, font_metrics(face));
  draw_run(d, face, r, p.x, p.y, nullptr, d->st.bk_mode == OPAQUE, logfont_of(d));
  return TRUE;
}

// The order is fill, then text. With ETO_OPAQUE the rect is filled even for an empty string, which
// makes a zero-length call a plain rectangle fill that leaves the current position alone.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT length,
                 const INT* dx) {
  HDC__* d = gdi_dc(dc);
  if (!d || (!text && length > 0) || length > 0x7FFFFFFF) return FALSE;
  FontFace* face = font_of(d);
  Surface s = gdi_surface(d);
  RECT sr{};
  bool have_rect = rc && (options & (ETO_OPAQUE | ETO_CLIPPED));
  if (have_rect) sr = gdi_lrect_to_srect(d, *rc);
  if (rc && (options & ETO_OPAQUE)) {
    std::vector<Span> bg;
    // Limits the fill to the clip's bounds first, since one span is made per row and a very tall
    // rect would otherwise build a huge list.
    RECT shown = rect_intersect(sr, rl_bounds(gdi_effective_clip(d)));
    for (int yy = shown.top; yy < shown.bottom; yy++)
      bg.push_back(Span{yy, shown.left, shown.right});
    Paint p;
    p.value = gdi_colour_index(d->st.bk_colour, s.depth);
    gdi_paint_spans(d, bg, p, 0xF0);
  }
  if (length == 0) return TRUE;
  std::vector<INT> ddx;
  if (dx) {
    ddx.resize(length);
    // Advances arrive in logical units and are scaled one by one, so their rounded sum also
    // becomes the width used for alignment.
    for (UINT i = 0; i < length; i++) ddx[i] = gdi_scale_x(d, dx[i]);
  }
  Run r{text, int(length), dx ? ddx.data() : nullptr};
  int w = run_width(face, r);
  POINT p = place(d, x, y, w, font_metrics(face));
  // Once the rect has been filled, the cells get no background of their own, so characters outside
  // the rect are drawn without one.
  bool opaque = d->st.bk_mode == OPAQUE && !(rc && (options & ETO_OPAQUE));
  draw_run(d, face, r, p.x, p.y, (rc && (options & ETO_CLIPPED)) ? &sr : nullptr, opaque,
           logfont_of(d));
  return TRUE;
}

namespace {

namespace {
struct Line {
  std::string text;  // prefixes removed
  int underline = -1;
  int width = 0;
};
}  // namespace

// Strips '&' prefixes; returns the position of the underlined character.
std::string strip_prefix(const std::string& in, int* underline) {
  std::string out;
  *underline = -1;
  for (size_t i = 0; i < in.size(); i++) {
    if (in[i] == '&') {
      if (i + 1 < in.size() && in[i + 1] == '&') {
        out += '&';
        i++;
        continue;
      }
      if (i + 1 < in.size()) *underline = int(out.size());
      continue;
    }
    out += in[i];
  }
  return out;
}

// Pads with spaces to the next tab stop, so the result may pass it by less than one space. With
// stops every 48 pixels, text 20 wide and a space of 5, six spaces are added and it ends at 50.
// Text exactly on a stop moves on to the next one. tab_width must be positive.
std::string expand_tabs(const std::string& in, FontFace* face, int tab_width) {
  std::string out;
  for (char c : in) {
    if (c != '\t') {
      out += c;
      continue;
    }
    int w = font_text_width(face, out.data(), int(out.size()));
    // At least 1, or a font whose space has no width would keep the loop below from ending.
    int space = std::max(1, font_glyph(face, ' ').advance);
    int next = (w / tab_width + 1) * tab_width;
    while (w < next) {
      out += ' ';
      w += space;
    }
  }
  return out;
}

}  // namespace

int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rc, UINT format) {
  HDC__* d = gdi_dc(dc);
  if (!d || !rc || (!text && length != 0)) return 0;
  // Any negative length means the text ends at its zero byte.
  if (length < 0) length = text ? int(std::strlen(text)) : 0;
  FontFace* face = font_of(d);
  const FontMetrics& m = font_metrics(face);
  std::string all(text ? text : "", size_t(length));
  int rect_w = rc->right - rc->left;
  int tab_w = 8 * m.ave_width;
  // Split into source lines.
  std::vector<std::string> src;
  if (format & DT_SINGLELINE) {
    std::string one;
    // Line breaks are removed and not replaced by a space: "a", CR, LF, "b" is drawn as "ab".
    for (char c : all)
      if (c != '\r' && c != '\n') one += c;
    src.push_back(one);
  } else {
    std::string cur;
    for (size_t i = 0; i < all.size(); i++) {
      char c = all[i];
      if (c == '\r') {
        if (i + 1 < all.size() && all[i + 1] == '\n') i++;
        src.push_back(cur);
        cur.clear();
      } else if (c == '\n') {
        src.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    // What follows the last break is always a line, even if empty. Text ending in a break
    // therefore counts one line more, and empty text still has the height of one line.
    src.push_back(cur);
  }
  std::vector<Line> lines;
  for (std::string& s : src) {
    if (format & DT_EXPANDTABS) s = expand_tabs(s, face, std::max(1, tab_w));
    auto add = [&](const std::string& raw) {
      Line l;
      l.text = (format & DT_NOPREFIX) ? raw : strip_prefix(raw, &l.underline);
      // Measured after the prefixes are gone, so a hidden '&' does not shift centred or
      // right-aligned text.
      l.width = font_text_width(face, l.text.data(), int(l.text.size()));
      lines.push_back(l);
    };
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      add(s);
      continue;
    }
    // Greedy breaking at spaces; a word longer than the rect stays whole.
    auto fits = [&](size_t from, size_t to) {
      int dummy;
      std::string cand = s.substr(from, to - from);
      std::string vis = (format & DT_NOPREFIX) ? cand : strip_prefix(cand, &dummy);
      return font_text_width(face, vis.data(), int(vis.size())) <= rect_w;
    };
    size_t start = 0;
    while (true) {
      size_t sp = s.find(' ', start);
      // The first word is taken without a test, which is what keeps an overlong word whole.
      // Further words are added while the line still fits: if "aa bb" fits and "aa bb cc" does
      // not, the lines are "aa bb" and "cc".
      size_t best = sp == std::string::npos ? s.size() : sp;
      while (best < s.size()) {
        size_t sp2 = s.find(' ', best + 1);
        size_t e2 = sp2 == std::string::npos ? s.size() : sp2;
        if (!fits(start, e2)) break;
        best = e2;
      }
      add(s.substr(start, best - start));
      if (best >= s.size()) break;
      // The spaces at a break belong to neither line, and trailing ones do not produce an empty
      // last line.
      start = best;
      while (start < s.size() && s[start] == ' ') start++;
      if (start >= s.size()) break;
    }
  }
  int total_h = int(lines.size()) * m.height;
  int max_w = 0;
  for (const Line& l : lines) max_w = std::max(max_w, l.width);
  // Only measures: the right and bottom edges are moved to fit the text, left and top stay, and
  // nothing is drawn.
  if (format & DT_CALCRECT) {
    rc->right = rc->left + max_w;
    rc->bottom = rc->top + total_h;
    return total_h;
  }
  int y = rc->top;
  // Vertical alignment applies to single lines only, and DT_VCENTER wins if DT_BOTTOM is set as
  // well.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rc->top + (rc->bottom - rc->top - m.height) / 2;
    else if (format & DT_BOTTOM) y = rc->bottom - m.height;
  }
  RECT cut = gdi_lrect_to_srect(d, *rc);
  UINT saved_align = d->st.text_align;
  for (const Line& l : lines) {
    int x = rc->left;
    if (format & DT_CENTER) x = rc->left + (rect_w - l.width) / 2;
    else if (format & DT_RIGHT) x = rc->right - l.width;
    // Goes around place, so the context's text alignment and current position have no effect on
    // this function.
    POINT p = gdi_lp_to_sp(d, x, y);
    Run r{l.text.data(), int(l.text.size()), nullptr};
    draw_run(d, face, r, p.x, p.y, (format & DT_NOCLIP) ? nullptr : &cut, d->st.bk_mode == OPAQUE,
             logfont_of(d), l.underline);
    y += m.height;
  }
  d->st.text_align = saved_align;
  return total_h;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
  HDC__* d = gdi_dc(dc);
  if (!d || !size || length < 0 || (!text && length > 0)) return FALSE;
  FontFace* face = font_of(d);
  size->cx = to_logical_x(d, font_text_width(face, text, length));
  size->cy = to_logical_y(d, font_metrics(face).height);
  return TRUE;
}

BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int length, SIZE* size) {
  return GetTextExtentPoint32A(dc, text, length, size);
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm) {
  HDC__* d = gdi_dc(dc);
  if (!d || !tm) return FALSE;
  FontFace* face = font_of(d);
  const FontMetrics& m = font_metrics(face);
  const LOGFONTA& lf = logfont_of(d);
  std::memset(tm, 0, sizeof *tm);
  tm->tmHeight = to_logical_y(d, m.height);
  tm->tmAscent = to_logical_y(d, m.ascent);
  tm->tmDescent = to_logical_y(d, m.descent);
  tm->tmInternalLeading = to_logical_y(d, m.internal_leading);
  tm->tmExternalLeading = to_logical_y(d, m.external_leading);
  tm->tmAveCharWidth = to_logical_x(d, m.ave_width);
  tm->tmMaxCharWidth = to_logical_x(d, m.max_width);
  // The weight comes from the face that was opened, while italic, underline and strike-out below
  // repeat what the font was created with.
  tm->tmWeight = m.weight;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic ? 1 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  // The low bit set means variable pitch (the platform's inverted sense).
  tm->tmPitchAndFamily = BYTE((m.fixed_pitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                              (lf.lfPitchAndFamily & 0xF0));
  tm->tmCharSet = lf.lfCharSet;
  return TRUE;
}

// The caller's array needs last - first + 1 entries; the width of first goes to index 0.
BOOL GetCharWidthA(HDC dc, UINT first, UINT last, INT* widths) {
  HDC__* d = gdi_dc(dc);
  if (!d || !widths || first > last || last > 255) return FALSE;
  FontFace* face = font_of(d);
  for (UINT c = first; c <= last; c++)
    widths[c - first] = to_logical_x(d, font_glyph(face, uint8_t(c)).advance);
  return TRUE;
}

// Returns the name the font was created with, which can differ from the family of the opened face
// that gdi_font_family reports. Without a buffer the result counts the final zero, with one it
// does not: "Arial" gives 6 for a NULL name, and a size of 4 stores "Ari" and returns 3.
int GetTextFaceA(HDC dc, int size, LPSTR name) {
  HDC__* d = gdi_dc(dc);
  if (!d) return 0;
  const LOGFONTA& lf = logfont_of(d);
  int n = int(strnlen(lf.lfFaceName, LF_FACESIZE));
  if (!name) return n + 1;
  if (size <= 0) return 0;
  int c = std::min(n, size - 1);
  std::memcpy(name, lf.lfFaceName, size_t(c));
  name[c] = 0;
  return c;
}

int AddFontResourceA(LPCSTR path) { return font_add_file(path); }

BOOL RemoveFontResourceA(LPCSTR path) {
  // fontconfig cannot forget an application font; faces stay until exit.
  return path != nullptr;
}
