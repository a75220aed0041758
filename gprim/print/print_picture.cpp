// Pictures of areas on the page: caption bands, columns and pages for
// pictures larger than the page, and bitmap bands of at most 64 KB.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gprim/core/object.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/draw/palette.h"
#include "gprim/draw/port.h"
#include "gprim/print/print.h"
#include "gprim/print/print_state.h"
#include "gprim/startup/startup_state.h"
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_printer.h"
#include "platform/user_wm.h"

namespace {
constexpr int BAND_BYTES = 65536;
constexpr int CAPTION_PAD = 4;
constexpr int SCREEN_DPI_FALLBACK = 96;
constexpr int UNITS_PER_INCH = 100;
constexpr int FRAME_COLOUR = 0;
constexpr int TEXT_COLOUR = 0;
constexpr int PAPER_COLOUR = 15;

Font* caption_font() { return g_toolkit_font ? g_toolkit_font : f_req("vyr.fnt", 0, 0); }

int caption_height(const char* caption) {
  if (!caption) return 0;
  Font* f = caption_font();
  return (f ? f->height : 12) + CAPTION_PAD;
}

// Screen pixels per inch: pictures keep their size on paper.
int screen_dpi() {
  static int dpi = 0;
  if (!dpi) {
    HDC dc = GetDC(nullptr);
    dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    if (dpi <= 0) dpi = SCREEN_DPI_FALLBACK;
  }
  return dpi;
}
int to_units(int pixels) { return pixels * UNITS_PER_INCH / screen_dpi(); }
int to_pixels(int units) { return units * screen_dpi() / UNITS_PER_INCH; }

void print_area_draw(Area* a, int mode) {
  if (mode == 0) return;
  auto* p = static_cast<PrintArea*>(a);
  a_paint(a, pen_colour(PAPER_COLOUR));
  if (p->caption) {
    Font* f = caption_font();
    if (f) {
      int w = f_text_width(f, p->caption, -1);
      a_text(a, (a->rect.w - w) / 2, CAPTION_PAD / 2 + 1, f, p->caption, -1,
             pen_colour(TEXT_COLOUR));
    }
    a_line(a, 0, 0, a->rect.w - 1, 0, pen_colour(TEXT_COLOUR));
  }
  if (p->draw) p->draw(a, p->value);
}

void print_area_class_init(ClassRec* rec) {
  area_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = print_area_draw;
}

PrintArea* make_print_area(int w, int h, const char* caption, void* value, PrintDrawFn draw) {
  Rect r = {0, 0, w, h};
  auto* p = static_cast<PrintArea*>(a_create(&PrintArea_class, nullptr, &r));
  if (!p) return nullptr;
  p->width = w;
  p->height = h;
  p->caption = caption;
  p->value = value;
  p->draw = draw;
  p->flags &= ~A_HIDDEN;
  return p;
}

// The 16-colour table for the page: white for 1..15 in monochrome, else
// the toolkit's colours.
void colour_table(RGBQUAD* table) {
  for (int i = 0; i < PALETTE_SIZE; i++) {
    const PalColour& c = gb_palette_colours[i];
    table[i] = RGBQUAD{BYTE(c.blue), BYTE(c.green), BYTE(c.red), 0};
    if (ps().monochrome && i > 0) table[i] = RGBQUAD{255, 255, 255, 0};
  }
}

// The picture being printed: an area's part, with an optional frame of one
// pixel around it.
struct Picture {
  Area* area;
  Rect part;  // in the area's frame
  int frame;  // 0 or 1
  int width() const { return part.w + 2 * frame; }
  int height() const { return part.h + 2 * frame; }
};

// Paints rows [top, top + rows) (counted from the picture's top) of columns
// [left, left + w) into the bitmap.
bool paint_band(const Picture& pic, int left, int top, int w, int rows, Bitmap* bm) {
  int y0 = pic.height() - top - rows;  // the band's bottom, picture frame (y up)
  Rect src = {pic.part.x + left - pic.frame, pic.part.y + y0 - pic.frame, w, rows};
  if (!a_to_bitmap(pic.area, bm, &src)) return false;
  if (pic.frame) {
    for (int x = 0; x < w; x++) {
      int px = left + x;
      for (int y = 0; y < rows; y++) {
        int py = y0 + y;
        if (px == 0 || px == pic.width() - 1 || py == 0 || py == pic.height() - 1)
          b_set_pixel(bm, x, y, FRAME_COLOUR);
      }
    }
    b_bits_changed(bm);
  }
  return true;
}

// A bitmap for bands of w pixels: at most 64 KB of rows, halved until it
// can be made.
Bitmap* band_bitmap(int w, int* rows) {
  int stride = ((w * 4 + 31) / 32) * 4;
  *rows = std::max(1, std::min(*rows, BAND_BYTES / stride));
  for (;;) {
    Bitmap* bm = b_create(BM_16, w, *rows);
    if (bm || *rows == 1) return bm;
    *rows /= 2;
  }
}

// Prints columns [left, left + w) of the picture from its top to its
// bottom, in bands, starting new pages as needed. False when output
// stopped.
bool print_column(const Picture& pic, int left, int w) {
  PrintState& s = ps();
  int page_rows = std::max(1, to_pixels(s.page_h));
  int max_rows = std::min(pic.height(), page_rows);
  int made_rows = max_rows;
  Bitmap* bm = band_bitmap(w, &made_rows);
  if (!bm) {
    print_report(SP_OUTOFMEMORY);
    return false;
  }
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + PALETTE_SIZE * sizeof(RGBQUAD));
  auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = w;
  bih->biPlanes = 1;
  bih->biBitCount = 4;
  bih->biCompression = BI_RGB;
  colour_table(reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER)));
  bool ok = true;
  for (int top = 0; top < pic.height() && ok;) {
    int fit = to_pixels(print_space_left());
    if (fit < 1 || (fit < made_rows && fit < pic.height() - top && !s.at_top)) {
      if (!print_new_page()) {
        ok = false;
        break;
      }
      fit = to_pixels(print_space_left());
    }
    int rows = std::max(1, std::min({made_rows, pic.height() - top, fit}));
    print_page_begins();
    if (!paint_band(pic, left, top, w, rows, bm)) {
      print_report(SP_OUTOFMEMORY);
      ok = false;
      break;
    }
    bih->biHeight = rows;
    // The bitmap's bottom rows hold the band (rows are stored bottom first).
    int h_units = to_units(rows);
    int done = StretchDIBits(s.dc, s.x + to_units(left), s.y, to_units(w), -h_units, 0, 0, w, rows,
                             bm->bits, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                             SRCCOPY);
    if (done <= 0 && !print_live()) ok = false;
    s.y -= h_units;
    s.at_top = false;
    top += rows;
    if (!print_pump()) ok = false;
  }
  b_free(bm);
  return ok;
}

bool print_caption_band(const char* caption, int w) {
  if (!caption) return true;
  PrintArea* band = make_print_area(w, caption_height(caption), caption, nullptr, nullptr);
  if (!band) {
    print_report(SP_OUTOFMEMORY);
    return false;
  }
  Picture pic{band, {0, 0, band->rect.w, band->rect.h}, 0};
  bool ok = print_column(pic, 0, w);
  o_free(band);
  return ok;
}
}  // namespace

AreaClass PrintArea_class = {{&Area_class, print_area_class_init, sizeof(PrintArea), "PrintArea",
                              nullptr, nullptr, nullptr, nullptr, 0},
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr};

int print_area(Area* area, const Rect* part, int framed) {
  return print_area_captioned(area, part, framed, nullptr);
}

int print_area_captioned(Area* area, const Rect* part, int framed, const char* caption) {
  PrintState& s = ps();
  if (!area) return 0;
  Rect whole = {0, 0, area->rect.w, area->rect.h};
  Rect cut = whole;
  if (part && !r_common(&whole, part, &cut)) return 1;
  if (cut.w <= 0 || cut.h <= 0) return 1;
  Picture pic{area, cut, framed ? 1 : 0};
  int cap = caption_height(caption);
  if (s.preview) {
    fprintf(s.preview, "%4d %4d %s\n", pic.width(), pic.height() + cap, caption ? caption : "");
    return 1;
  }
  if (!print_live()) return 0;
  print_page_begins();
  int page_cols = std::max(1, to_pixels(s.right - s.x));
  if (pic.width() <= page_cols && to_units(pic.height() + cap) > print_space_left() &&
      to_units(pic.height() + cap) <= s.page_h && !s.at_top) {
    // It fits on a page of its own: keep caption and picture together.
    if (!print_new_page()) return 0;
  }
  for (int left = 0; left < pic.width(); left += page_cols) {
    int w = std::min(page_cols, pic.width() - left);
    if (left > 0 && !print_new_page()) return 0;
    if (!print_caption_band(caption, w)) return 0;
    if (!print_column(pic, left, w)) return 0;
  }
  return print_live() ? 1 : 0;
}

int print_picture(int width, int height, void* value, const char* caption, PrintDrawFn draw) {
  PrintArea* p = make_print_area(width, height, nullptr, value, draw);
  if (!p) return 0;
  int r = print_area_captioned(p, nullptr, 0, caption);
  o_free(p);
  return r;
}
