// Painting a recorded page with cairo: vectors as paths, text as glyphs of
// the same font file the screen uses (so that a PDF keeps it as text),
// pictures as images.
#include "platform/print_page.h"
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include "platform/fonts.h"
#include "platform/gdi_types.h"
#include "platform/text_cp1252.h"

namespace {

// Replays a page's recorded operations on a cairo context, in list order, so later ones paint over
// earlier ones. print_page_draw builds a path for vector shapes and hands it to stroke_style or
// fill_and_stroke, while text and images go to draw_text and draw_image, which save and restore
// the context around their own changes. Coordinates stay in device units; the caller's scale turns
// them into points or pixels. print_page_render uses the same drawing on a white bitmap, and
// print_page_describe reads the list without cairo.
void set_colour(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void stroke_style(cairo_t* cr, const PrintOp& op) {
  set_colour(cr, op.pen);
  cairo_set_line_width(cr, op.pen_width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // Dash lengths grow with the pen but do not drop below those of a 1-unit pen: a dash of {3, 1}
  // is 12 on and 4 off at width 1, and 36 on and 12 off at width 3.
  double u = std::max(1.0, op.pen_width) * 4;
  static const double dash[] = {3, 1}, dot[] = {1, 1}, dashdot[] = {3, 1, 1, 1},
                      dashdotdot[] = {3, 1, 1, 1, 1, 1};
  const double* pattern = nullptr;
  int n = 0;
  switch (op.pen_style) {
    case PS_DASH: pattern = dash, n = 2; break;
    case 2 /* PS_DOT */: pattern = dot, n = 2; break;
    case PS_DASHDOT: pattern = dashdot, n = 4; break;
    case PS_DASHDOTDOT: pattern = dashdotdot, n = 6; break;
    default: break;
  }
  double scaled[6];
  for (int i = 0; i < n; ++i) scaled[i] = pattern[i] * u;
  // A count of 0 turns dashing off; without it a solid line would keep the dashes of an earlier
  // operation on the same context.
  cairo_set_dash(cr, n ? scaled : nullptr, n, 0);
}

void fill_and_stroke(cairo_t* cr, const PrintOp& op) {
  if (op.filled) {
    set_colour(cr, op.fill);
    cairo_set_fill_rule(cr, op.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    if (op.pen_width > 0) cairo_fill_preserve(cr);
    else cairo_fill(cr);
  }
  if (op.pen_width > 0) {
    stroke_style(cr, op);
    cairo_stroke(cr);
  }
  // With neither fill nor pen the path is still there and would join the next shape.
  cairo_new_path(cr);
}

// Font faces made from the font files, kept for the life of the process
// (cairo keeps its own cache of them as well).
cairo_font_face_t* face_for(const PrintFont& f) {
  static std::map<std::string, cairo_font_face_t*> faces;
  // Bold is part of the key because the face itself is emboldened; size and italic are left out
  // since draw_text puts them in the font matrix. Face 0 of a.ttf in bold gives "a.ttf#0b".
  std::string key = f.file + "#" + std::to_string(f.index) + (f.bold ? "b" : "");
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FILE, reinterpret_cast<const FcChar8*>(f.file.c_str()));
  FcPatternAddInteger(p, FC_INDEX, f.index);
  if (f.bold) FcPatternAddBool(p, FC_EMBOLDEN, FcTrue);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(p);
  FcPatternDestroy(p);
  // The map keeps the reference, so callers must not destroy the face they get.
  faces[key] = face;
  return face;
}

void draw_text(cairo_t* cr, const PrintOp& op) {
  if (op.text.empty() || op.font.file.empty()) return;
  cairo_save(cr);
  if (op.clipped) {
    cairo_rectangle(cr, op.rect.left, op.rect.top, op.rect.right - op.rect.left,
                    op.rect.bottom - op.rect.top);
    cairo_clip(cr);
  }
  cairo_set_font_face(cr, face_for(op.font));
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, op.font.size, op.font.size);
  // Slants the glyphs: y points down, so parts above the baseline have negative y and move right.
  // At size 50 the factor is -10, and a point one em up shifts by 10 units.
  if (op.font.italic) m.xy = -0.2 * op.font.size;
  cairo_set_font_matrix(cr, &m);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, opts);
  cairo_font_options_destroy(opts);
  set_colour(cr, op.pen);
  // Glyphs at the advances the screen's layout measured, each glyph one
  // character, so that the PDF's text is the program's text.
  cairo_scaled_font_t* sf = cairo_get_scaled_font(cr);
  // The lock can yield null; index 0, the font's missing-character glyph, is then used for each
  // character.
  FT_Face ft = cairo_ft_scaled_font_lock_face(sf);
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;
  double x = op.origin.x;
  for (size_t i = 0; i < op.text.size(); ++i) {
    unsigned char ch = (unsigned char)op.text[i];
    std::string one = cp1252_to_utf8(std::string_view(op.text).substr(i, 1));
    unsigned long index =
        ft ? FT_Get_Char_Index(ft, font_cp1252_to_unicode(ch) ? font_cp1252_to_unicode(ch) : ch)
           : 0;
    glyphs.push_back(cairo_glyph_t{index, x, double(op.origin.y)});
    // Each cluster ties one glyph to the UTF-8 bytes of its character, so a two-byte character
    // gives {2, 1}; the sums must match the lengths passed to cairo_show_text_glyphs.
    clusters.push_back(cairo_text_cluster_t{int(one.size()), 1});
    utf8 += one;
    // A missing advance counts as 0. After the loop x is the end of the text, from which the rules
    // take their width.
    x += i < op.advances.size() ? op.advances[i] : 0;
  }
  if (ft) cairo_ft_scaled_font_unlock_face(sf);
  cairo_show_text_glyphs(cr, utf8.data(), int(utf8.size()), glyphs.data(), int(glyphs.size()),
                         clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
  double lw = std::max(1, op.line_width);
  auto rule = [&](double y) {
    cairo_rectangle(cr, op.origin.x, y, x - op.origin.x, lw);
    cairo_fill(cr);
  };
  if (op.underline) rule(op.origin.y + op.line_offset);
  // Three tenths of an em above the baseline: at size 50 and baseline 100 the rule starts at y 85.
  if (op.strike_out) rule(op.origin.y - op.font.size * 0.3);
  cairo_restore(cr);
}

void draw_image(cairo_t* cr, const PrintOp& op) {
  if (op.width <= 0 || op.height <= 0) return;
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, op.width, op.height);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return;
  }
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  // Copied row by row because cairo's stride may be longer than a row of pixels; op.pixels must
  // hold width * height values.
  for (int y = 0; y < op.height; ++y)
    std::copy_n(op.pixels.data() + size_t(y) * op.width, op.width,
                reinterpret_cast<uint32_t*>(data + size_t(y) * stride));
  cairo_surface_mark_dirty(img);
  double dw = op.rect.right - op.rect.left, dh = op.rect.bottom - op.rect.top;
  cairo_save(cr);
  cairo_translate(cr, op.rect.left, op.rect.top);
  // Maps the picture's pixels onto the destination: 100 pixels over 300 units give a factor of 3.
  cairo_scale(cr, dw / op.width, dh / op.height);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, op.width, op.height);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(img);
}

}  // namespace

void print_page_draw(const PrintPage& page, _cairo* cr) {
  cairo_save(cr);
  cairo_translate(cr, page.offset_x, page.offset_y);
  for (const PrintOp& op : page.ops) {
    switch (op.kind) {
      case PrintOp::Lines:
        if (op.points.size() < 2 || op.pen_width <= 0) break;
        cairo_move_to(cr, op.points[0].x, op.points[0].y);
        for (size_t i = 1; i < op.points.size(); ++i)
          cairo_line_to(cr, op.points[i].x, op.points[i].y);
        stroke_style(cr, op);
        cairo_stroke(cr);
        break;
      case PrintOp::Polygon:
        if (op.points.size() < 2) break;
        cairo_move_to(cr, op.points[0].x, op.points[0].y);
        for (size_t i = 1; i < op.points.size(); ++i)
          cairo_line_to(cr, op.points[i].x, op.points[i].y);
        cairo_close_path(cr);
        fill_and_stroke(cr, op);
        break;
      case PrintOp::Rect:
        cairo_rectangle(cr, op.rect.left, op.rect.top, op.rect.right - op.rect.left,
                        op.rect.bottom - op.rect.top);
        fill_and_stroke(cr, op);
        break;
      case PrintOp::Ellipse: {
        double w = op.rect.right - op.rect.left, h = op.rect.bottom - op.rect.top;
        // A zero scale would make the matrix singular and leave the context in an error state for
        // everything after.
        if (w <= 0 || h <= 0) break;
        cairo_save(cr);
        cairo_translate(cr, op.rect.left + w / 2, op.rect.top + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // The matrix goes back but the path stays, so the pen is not stretched with the unit
        // circle. A 200 by 100 box scales that circle by 100 and 50.
        cairo_restore(cr);
        fill_and_stroke(cr, op);
        break;
      }
      case PrintOp::Text: draw_text(cr, op); break;
      case PrintOp::Image: draw_image(cr, op); break;
    }
  }
  cairo_restore(cr);
}

std::vector<std::string> print_page_describe(const PrintPage& page) {
  std::vector<std::string> out;
  auto pt = [](const POINT& p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
  auto rc = [&](const RECT& r) {
    return pt(POINT{r.left, r.top}) + " " + pt(POINT{r.right, r.bottom});
  };
  for (const PrintOp& op : page.ops) {
    std::string s;
    switch (op.kind) {
      case PrintOp::Lines:
      case PrintOp::Polygon:
        s = op.kind == PrintOp::Lines ? "lines" : "polygon";
        for (const POINT& p : op.points) s += " " + pt(p);
        break;
      case PrintOp::Rect: s = "rect " + rc(op.rect); break;
      case PrintOp::Ellipse: s = "ellipse " + rc(op.rect); break;
      case PrintOp::Text: s = "text " + pt(op.origin) + " '" + op.text + "'"; break;
      case PrintOp::Image:
        s = "image " + rc(op.rect) + " " + std::to_string(op.width) + "x" +
            std::to_string(op.height);
        break;
    }
    out.push_back(s);
  }
  return out;
}

std::vector<uint32_t> print_page_render(const PrintPage& page, double scale, int* width,
                                        int* height) {
  // Rounded up so a partial last pixel is kept: 2550 units at 0.25 make 637.5, hence 638.
  int w = int(std::ceil(page.width * scale)), h = int(std::ceil(page.height * scale));
  *width = *height = 0;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return {};
  }
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  print_page_draw(page, cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  std::vector<uint32_t> px(size_t(w) * h);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    // The top byte of an RGB24 pixel is undefined in cairo and is masked off to give 0x00RRGGBB.
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = row[x] & 0xFFFFFF;
  }
  cairo_surface_destroy(s);
  *width = w;
  *height = h;
  return px;
}
