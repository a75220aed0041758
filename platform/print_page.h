// A printed page as a list of drawing operations in the printer's device
// units (pixels at its resolution, y down, origin at the printable area's
// top left), as the printer context records them. The same list is written
// to the PDF file and, for tests, painted into pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/win_types.h"

struct PrintFont {
  std::string file;  // the font file and face index the screen's font came from
  int index = 0;
  double size = 0;  // em size in device units
  bool bold = false, italic = false;  // synthesised
};

struct PrintOp {
  enum Kind { Lines, Polygon, Rect, Ellipse, Text, Image } kind = Lines;
  // Lines: a polyline; Polygon: its corners. Device units.
  std::vector<POINT> points;
  RECT rect{};  // Rect, Ellipse; Image: destination
  // Stroke (none when pen_width is 0) and fill (none when !filled).
  COLORREF pen = 0;
  double pen_width = 0;
  int pen_style = 0;  // PS_SOLID, PS_DASH ...
  bool filled = false;
  COLORREF fill = 0;
  bool winding = false;
  // Text: Windows-1252 characters with their advances, baseline start.
  std::string text;
  std::vector<int> advances;
  POINT origin{};
  PrintFont font;
  bool underline = false, strike_out = false;
  int line_offset = 0, line_width = 1;  // underline position below the baseline
  bool clipped = false;  // text only inside `rect`
  // Image: width x height pixels, 0x00RRGGBB, top row first.
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

struct PrintPage {
  int number = 0;  // 1 for the job's first page
  int width = 0, height = 0;  // the whole sheet, device units
  int offset_x = 0, offset_y = 0;  // the printable area's place on it
  int dpi = 300;
  std::vector<PrintOp> ops;
};

struct _cairo;
// Draws the page on a cairo context whose user space is the sheet in device
// units (the caller scales it).
void print_page_draw(const PrintPage& page, _cairo* cr);
// One line per operation ("text 10,20 'Hello'", "lines 0,0 100,0" ...), for
// tests and diagnostics.
std::vector<std::string> print_page_describe(const PrintPage& page);
// The page painted at `scale` pixels per device unit: 0x00RRGGBB, top row
// first; empty when cairo cannot make the image.
std::vector<uint32_t> print_page_render(const PrintPage& page, double scale, int* width,
                                        int* height);
