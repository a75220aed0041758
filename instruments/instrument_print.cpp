/*
 * Prints the instruments' sections of a circuit and answers whether a section has anything to
 * print. instrument_print() sends face sections to print_face(), the converter's to truth_print()
 * and the recorded run to scope_print(). truth_print() first measures everything into a
 * TruthPicture, which print_truth_picture() hands to print_picture() with draw_truth() as the
 * function that paints it. The heights used for measuring and for drawing must stay in step, or
 * the boxes no longer fit the picture.
 */
#include "instruments/instrument_print.h"

#include <algorithm>
#include <cstdio>

#include "engine/analysis/sim_host.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "gprim/print/print.h"
#include "gprim/print/print_state.h"
#include "instruments/inst_face.h"
#include "instruments/instrument.h"
#include "instruments/instrument_faces.h"
#include "instruments/instrument_files.h"
#include "instruments/logic_converter.h"
#include "instruments/qm_minimiser.h"
#include "instruments/scope_expanded.h"
#include "messages/wvyr_msg.h"
#include "platform/gdi_dc.h"
#include "platform/user_wm.h"

namespace {

// The box takes 24 of the 26 characters and the other two are the gap; the text inside starts half
// a character in.
constexpr int COLUMN_CHARS = 26;  // one printed table column with its gap
constexpr int HEAD_CHARS = 22;  // the head's rule
// Both columns are blank in the text: 4 lies between the row number and input A at 5, 15 between
// input H at 12 and "Output" at 16.
constexpr int RULE_COLUMNS[2] = {4, 15};
constexpr int EXPRESSION_INSET = 8;  // pixels inside the expression's box
constexpr int SCREEN_DPI_FALLBACK = 96;

bool in_circuit(int index) {
  const Instrument* in = instrument_at(index);
  return in && in->parent && in->parent != instrument_shelf();
}

const char* face_title(int index) {
  const InstrumentKind* k = instrument_kind(index);
  return k ? k->title.c_str() : "";
}

// Two lines down, the face as a picture captioned with its instrument's
// name, two lines down (the picture starts a page when it does not fit).
int print_face(int index) {
  InstFace* face = instrument_face(index);
  // A face that has not been built is skipped as a success, so the caller does not take it for a
  // failed print.
  if (!face) return 1;
  return print_advance(2) && print_area_captioned(face, nullptr, 0, face_title(index)) &&
         print_advance(2);
}

// The printer font's measures in picture pixels.
struct Cell {
  Font* font;
  int w, h;
};
// The width is the largest of the font's own, '0' and 'W', so wide letters stay inside their cell.
// Without a font the measures still allow a layout, but draw_truth() paints nothing.
Cell cell() {
  Font* f = face_font();
  if (!f) return {nullptr, 8, 10};
  return {f, std::max({1, f->width, f_char_width(f, '0'), f_char_width(f, 'W')}),
          std::max(1, f->height + 2)};
}

// Screen pixels per inch: pictures keep their size on paper.
int screen_dpi() {
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : SCREEN_DPI_FALLBACK;
}

// Characters at their own columns, so that the columns line up in any font.
void text_at(Area* a, const Cell& c, int x, int line, const std::string& text, int pen) {
  const int y = a->rect.h - (line + 1) * c.h + 1;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ') a_text(a, x + int(i) * c.w, y, c.font, &text[i], 1, pen);
}

struct TruthPicture {
  bool table = false, expression = false;
  Cell c{};
  TruthPrintLayout layout;
  std::vector<std::string> lines;  // the wrapped expression
  int table_h = 0, expression_h = 0;
};

// The two extra lines hold the head and the rule under it; 32 rows in cells 10 high make 342.
int table_height(const TruthPicture& p) { return (p.layout.rows_per_column + 2) * p.c.h + 2; }

void draw_table(Area* a, const TruthPicture& p) {
  const TruthTable& t = truth_table();
  const int ink = pen_colour(0);
  const int top = a->rect.h, h = p.table_h;
  for (int col = 0; col < p.layout.columns; ++col) {
    const int x = col * COLUMN_CHARS * p.c.w;
    const Rect box{x, top - h, (COLUMN_CHARS - 2) * p.c.w, h};
    a_frame_rect(a, &box, ink);
    const int tx = x + p.c.w / 2;
    text_at(a, p.c, tx, 0, truth_print_head(), ink);
    const int rule_y = top - p.c.h - p.c.h / 2;
    a_line(a, tx, rule_y, tx + HEAD_CHARS * p.c.w, rule_y, ink);
    for (int rc : RULE_COLUMNS) {
      const int rx = tx + rc * p.c.w + p.c.w / 2;
      a_line(a, rx, top - 1, rx, top - h, ink);
    }
    const int first = col * p.layout.rows_per_column;
    const int last = std::min(t.rows, first + p.layout.rows_per_column);
    for (int r = first; r < last; ++r) text_at(a, p.c, tx, 2 + r - first, truth_print_row(r), ink);
  }
}

void draw_expression(Area* a, const TruthPicture& p, int top) {
  const int ink = pen_colour(0);
  const Rect box{0, top - p.expression_h, a->rect.w, p.expression_h};
  a_frame_rect(a, &box, ink);
  const int y0 = top - EXPRESSION_INSET;
  for (size_t i = 0; i < p.lines.size(); ++i) {
    const int y = y0 - int(i + 1) * p.c.h + 1;
    a_text(a, EXPRESSION_INSET, y, p.c.font, p.lines[i].c_str(), int(p.lines[i].size()), ink);
  }
}

void draw_truth(Area* a, void* value) {
  const TruthPicture& p = *static_cast<const TruthPicture*>(value);
  if (!p.c.font) return;
  int top = a->rect.h;
  if (p.table) {
    draw_table(a, p);
    // The same one-line gap that print_truth_picture() adds to the height.
    top -= p.table_h + p.c.h;
  }
  if (p.expression) draw_expression(a, p, top);
}

// Works on its own copy, so the flags set for one picture do not reach the next call, and the copy
// lives until print_picture() returns.
int print_truth_picture(TruthPicture p, bool table, bool expression, int width) {
  p.table = table;
  p.expression = expression;
  int h = 0, w = 0;
  if (table) h += p.table_h, w = p.layout.columns * COLUMN_CHARS * p.c.w;
  if (table && expression) h += p.c.h;
  if (expression) h += p.expression_h, w = std::max(w, width);
  return print_picture(w, h, &p, nullptr, draw_truth);
}

}  // namespace

TruthPrintLayout truth_print_layout(int rows) {
  TruthPrintLayout l;
  if (rows <= 0) return l;
  // 16 rows give one column of 16, 64 give two of 32, and 256 give four of 64.
  l.rows_per_column = rows == 64 ? 32 : std::min(rows, 64);
  l.columns = (rows + l.rows_per_column - 1) / l.rows_per_column;
  return l;
}

std::string truth_print_head() {
  const TruthTable& t = truth_table();
  std::string line(HEAD_CHARS, ' ');
  line.replace(0, 4, "DEC.");
  // Input k keeps column 5 + k, so an unused input leaves a blank: mask 5 puts A at 5 and C at 7.
  for (int k = 0; k < 8; ++k)
    if (t.mask & (1 << k)) line[size_t(5 + k)] = char('A' + k);
  line.replace(16, 6, "Output");
  return line;
}

std::string truth_print_row(int row) {
  const TruthTable& t = truth_table();
  std::string line(HEAD_CHARS, ' ');
  char number[16];
  std::snprintf(number, sizeof number, "%03d", row);
  line.replace(0, 3, number);
  const int bits = truth_row_bits(t, row);
  for (int k = 0; k < 8; ++k)
    if (t.mask & (1 << k)) line[size_t(5 + k)] = (bits >> k) & 1 ? '1' : '0';
  line[17] = truth_output_char(row >= 0 && row < t.rows ? t.outputs[row] : TRUTH_UNDETERMINED);
  return line.substr(0, 18);
}

std::vector<std::string> truth_print_lines(const std::string& expression, int width) {
  std::vector<std::string> lines;
  // A width below 1 becomes 1, as a step of 0 would never end the loop.
  const size_t w = size_t(std::max(width, 1));
  for (size_t i = 0; i < expression.size(); i += w) lines.push_back(expression.substr(i, w));
  return lines;
}

int truth_print(int table, int expression) {
  const TruthTable& t = truth_table();
  if (table && !truth_has_table()) {
    sim_host().msg_info(MSG_TRUTH_NO_TABLE);
    table = 0;
  }
  if (expression && !truth_has_expression()) {
    sim_host().msg_info(MSG_TRUTH_NO_EXPRESSION);
    expression = 0;
  }
  if (!table && !expression) return 1;
  TruthPicture p;
  p.c = cell();
  p.layout = truth_print_layout(t.rows);
  p.table_h = table_height(p);
  // The print width in picture pixels, the text two characters narrower.
  const PrintState& st = ps();
  const int dpi = screen_dpi();
  // Print measures count as hundredths of an inch here: 750 at 96 dpi give 720 pixels, and cells 8
  // wide then leave 88 characters a line. The minimum of four cells keeps at least two.
  const int width = std::max(4 * p.c.w, (st.right - st.x) * dpi / 100);
  p.lines = truth_print_lines(t.expression, width / p.c.w - 2);
  p.expression_h = int(p.lines.size()) * p.c.h + 2 * EXPRESSION_INSET;
  // Converted back to print units, to compare with the space left on the page.
  const int together_h = (p.table_h + p.c.h + p.expression_h) * 100 / dpi;
  int ok = 1;
  // Not fitting on what is left of the page, the short expression goes
  // first and the table follows on the next.
  if (table && expression && together_h > print_space_left()) {
    ok = print_truth_picture(p, false, true, width) && print_truth_picture(p, true, false, width);
  } else {
    ok = print_truth_picture(p, table, expression, width);
  }
  return ok && print_advance(2);
}

int instrument_print(int section, int print) {
  // Sections from 7 on reach the switch only while INSTRUMENT_COUNT is 7; a larger count would
  // take over the converter's table. A face outside the circuit gives 0 even with print 1.
  if (section >= 0 && section < INSTRUMENT_COUNT)
    return in_circuit(section) && (!print || print_face(section));
  switch (section) {
    case PRINT_CONVERTER_TABLE: return print ? truth_print(1, 0) : truth_has_table();
    case PRINT_CONVERTER_EXPRESSION: return print ? truth_print(0, 1) : truth_has_expression();
    case PRINT_CONVERTER_BOTH:
      return print ? truth_print(1, 1) : truth_has_table() || truth_has_expression();
    case PRINT_SCOPE_DATA: return print ? scope_print() : scope_has_samples();
    default: return 0;
  }
}
