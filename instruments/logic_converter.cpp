#include "instruments/logic_converter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/circuit/app_services.h"
#include "app/circuit/terminal.h"
#include "app/simulate/node_numbering.h"
#include "engine/analysis/result_sinks.h"
#include "engine/analysis/sim_host.h"
#include "gprim/draw/font.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/port.h"
#include "gprim/focus/focus.h"
#include "gprim/area/event.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/text/xpane.h"
#include "instruments/expression_gates.h"
#include "instruments/inst_face.h"
#include "instruments/instrument.h"
#include "instruments/instrument_files.h"
#include "instruments/qm_minimiser.h"
#include "messages/wvyr_msg.h"

namespace {

TruthTable g_table;

// The sink the converter device calls during a measuring run.
class TruthSink : public ConverterSink {
 public:
  int converter_advance(double t, int level) override {
    truth_update(t, level);
    return truth_inputs();
  }
  double converter_next_break(double) override { return truth_next_break(); }
  void converter_reset() override { truth_reset(); }
};
TruthSink g_sink;

InstFace* g_face = nullptr;
Rect g_expression_rect{};
XPane* g_pane = nullptr;  // the expression field (null without a face)
Button* g_terms[8] = {};  // the input buttons
ScrollPane* g_table_pane = nullptr;  // the table's pane (null without a face)
Area* g_table_area = nullptr;  // the rows, inside it

// The expression field takes the letters A to H (upper-cased), the
// operators, the parentheses and the constants.
int expression_filter(XPane*, int key) {
  if (key <= 0 || key >= 127) return 0;
  const int c = std::toupper(key);
  return std::strchr("ABCDEFGH+|&'()01", c) ? c : 0;
}

// The field and the table's copy of the expression agree before and after
// every conversion.
void take_field_text() {
  if (g_pane) g_table.expression = xpane_get_text(g_pane);
}
void show_field_text() {
  if (g_pane && g_table.expression != xpane_get_text(g_pane))
    xpane_set_text(g_pane, g_table.expression.c_str());
}

int g_cursor = -1;  // the table row being edited
constexpr int kKeyUp = 0x126, kKeyDown = 0x128;

// The table's rows area: a press in the output column puts the cursor on
// that row and takes the keys.
int truth_area_event(Area* area, Event* ev) {
  if (ev->type == E_LEFT_DOWN) {
    const int row = truth_row_at(g_table.rows, ev->y);
    if (ev->x < 177 || ev->x > 204 || row < 0 || row >= g_table.rows) return 1;
    truth_set_cursor(row);
    focus_set(area);
    return 1;
  }
  if (ev->type == E_KEY && truth_edit_key(ev->detail)) return 1;
  return area_event(area, ev);
}

void truth_area_draw(Area* area, int mode) {
  if (mode == 0) return;
  a_paint(area, pen_colour(face_colours.text_field));
  Font* font = face_font();
  if (!font) return;
  const int line = pen_colour(face_colours.line);
  a_line(area, 30, 0, 30, area->rect.h - 1, line);
  a_line(area, 176, 0, 176, area->rect.h - 1, line);
  for (int r = 0; r < g_table.rows; ++r) {
    char text[40];
    char bits[16];
    std::memset(bits, ' ', 15);
    bits[15] = 0;
    const int levels = truth_row_bits(g_table, r);
    for (int k = 0; k < 8; ++k)
      if (g_table.mask & (1 << k)) bits[2 * k] = (levels >> k) & 1 ? '1' : '0';
    const int y = truth_row_y(g_table.rows, r);
    std::snprintf(text, sizeof text, "%03d", r);
    a_text(area, 4, y, font, text, 3, line);
    a_text(area, 44, y, font, bits, 15, line);
    const char out = truth_output_char(g_table.outputs[r]);
    a_text(area, 188, y, font, &out, 1, line);
    if (r == g_cursor) {
      const Rect cursor{186, y, 8, 8};
      a_frame_rect(area, &cursor, line);
    }
  }
}

void truth_area_class_init(ClassRec* rec) {
  focus_class_init(rec);
  static_cast<AreaClass*>(rec)->event = truth_area_event;
  static_cast<AreaClass*>(rec)->draw = truth_area_draw;
}
FocusClass TruthArea_class = {{{&Focus_class, truth_area_class_init, sizeof(Focus), "TruthArea",
                                nullptr, nullptr, nullptr, nullptr, 0},
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr},
                              nullptr,
                              nullptr,
                              nullptr};

// The pane clears what its rows do not cover.
void truth_spane_draw(Area* area, int mode) {
  if (mode) a_paint(area, pen_colour(face_colours.text_field));
}
void truth_spane_class_init(ClassRec* rec) {
  spane_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = truth_spane_draw;
}
AreaClass TruthSpane_class = {{&ScrollPane_class, truth_spane_class_init, sizeof(ScrollPane),
                               "TruthSpane", nullptr, nullptr, nullptr, nullptr, 0},
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

// The rows area takes the table's height (at least the pane's), top shown.
void fit_table_area() {
  if (!g_table_pane || !g_table_area) return;
  const int h = truth_content_height(g_table.rows, g_table_pane->rect.h);
  spane_place_content(g_table_pane, 0, g_table_pane->rect.h - h, g_table_pane->rect.w, h);
  spane_update_bars(g_table_pane);
}

// The pane scrolls to keep the cursor's row in view.
void show_cursor_row() {
  if (!g_table_pane || !g_table_area || g_cursor < 0) return;
  const Rect row{0, truth_row_y(g_table.rows, g_cursor), g_table_area->rect.w, 8};
  spane_show_rect(g_table_pane, &row);
  spane_update_bars(g_table_pane);
}

// An input button toggles its input; the table keeps what it can.
void term_pressed(Button* b) {
  const int k = b->value - 1;
  set_truth_inputs(g_table.mask ^ (1 << k), 0);
}
void sync_term_buttons() {
  for (int k = 0; k < 8; ++k) {
    if (!g_terms[k]) continue;
    const bool on = (g_table.mask >> k) & 1;
    if (on) button_select(g_terms[k]);
    else button_off(g_terms[k]);
  }
}

// Row r of the old table that a row of the new one came from: with one
// input added at bit position b of the new row, that bit deleted.
int without_bit(int row, int b) { return ((row >> (b + 1)) << b) | (row & ((1 << b) - 1)); }
// With one input removed at bit position b of the old row: that bit inserted
// as 0 (the 1 row is this or'ed with 1 << b).
int with_bit(int row, int b) { return ((row >> b) << (b + 1)) | (row & ((1 << b) - 1)); }

// The active position of letter k in a mask (the count of active letters before it).
int position_in(int mask, int k) { return __builtin_popcount(unsigned(mask) & ((1u << k) - 1)); }

void show_error_text(const std::string& text) { sim_host().std_info(text.c_str()); }

// The letters beyond H that a parsed expression uses cannot be inputs.
bool letters_in_range(const std::string& postfix) {
  for (char c : postfix)
    if (c > 'H' && c <= 'Z') {
      show_error_text("Only the letters A to H can be inputs.");
      return false;
    }
  return true;
}

// The postfix form of the expression field, or nothing after a syntax error
// (shown with its position).
std::optional<std::string> field_postfix(ExprError* error) {
  ExprError local;
  ExprError* e = error ? error : &local;
  take_field_text();
  std::optional<std::string> postfix = expression_to_postfix(g_table.expression.c_str(), e);
  if (!postfix) {
    char where[64];
    std::snprintf(where, sizeof where, " (characters %d to %d)", e->start + 1, e->end + 1);
    if (g_pane) {
      const int length = int(g_table.expression.size());
      xpane_select(g_pane, XRange{std::min(e->start, length), std::min(e->end + 1, length)});
    }
    show_error_text(e->message + where);
    return std::nullopt;
  }
  if (!letters_in_range(*postfix)) return std::nullopt;
  return postfix;
}

bool any_undetermined() {
  for (int r = 0; r < g_table.rows; ++r)
    if (g_table.outputs[r] == TRUTH_UNDETERMINED) return true;
  return false;
}

void redraw_face() {
  show_field_text();
  if (g_face && a_disp(g_face)) a_damage_all(g_face);
}

// Without the field (no expression display) the face shows the expression
// as plain text.
void truth_paint(InstFace* face) {
  Font* font = face_font();
  if (!font || g_pane || g_expression_rect.w <= 0) return;
  a_fill_rect(face, &g_expression_rect, pen_colour(face_colours.text_field));
  const std::string& e = g_table.expression;
  a_text(face, g_expression_rect.x + 2, g_expression_rect.y + 2, font, e.c_str(), int(e.size()),
         pen_colour(face_colours.line));
}

// The table's pane at the display, its bar 4 pixels to its right, the rows
// area inside.
void make_table_pane(InstFace* face, const Rect& table) {
  g_table_pane = spane_create(&TruthSpane_class, face, &table);
  if (!g_table_pane) return;
  const Rect inside{0, 0, table.w, table.h};
  g_table_area = a_create(&TruthArea_class, g_table_pane, &inside);
  if (!g_table_area) return;
  a_show(g_table_area);
  g_table_pane->flags |= A_OPAQUE;
  a_show(g_table_pane);
  const Rect bar{table.x + table.w + 4, table.y, TRUTH_BAR_WIDTH, table.h};
  if (ScrollBox* box = sbox_create(&ScrollBox_class, face, &bar, SB_AXIS_V)) {
    spane_set_bars(g_table_pane, box, nullptr);
    a_show(box);
  }
  fit_table_area();
}

}  // namespace

int truth_content_height(int rows, int pane_height) { return std::max(pane_height, 8 * rows); }

int truth_row_y(int rows, int row) { return 8 * (std::max(rows, 16) - 1 - row); }

int truth_row_at(int rows, int y) { return y < 0 ? -1 : std::max(rows, 16) - 1 - y / 8; }

ScrollPane* truth_table_pane() { return g_table_pane; }

TruthTable& truth_table() { return g_table; }

char truth_output_char(uint8_t value) {
  if (value == TRUTH_UNDETERMINED) return '?';
  if (value == TRUTH_DONT_CARE) return 'X';
  return char('0' + value);
}

int truth_row_bits(const TruthTable& table, int row) {
  int bits = 0;
  for (int j = 0; j < table.n; ++j)
    if ((row >> (table.n - 1 - j)) & 1) bits |= 1 << (table.letters[j] - 'A');
  return bits;
}

void set_truth_inputs(int mask, int reset) {
  mask &= 0xFF;
  TruthTable old = g_table;
  TruthTable& t = g_table;
  t.mask = mask;
  t.n = 0;
  for (int k = 0; k < 8; ++k)
    if (mask & (1 << k)) t.letters[t.n++] = char('A' + k);
  t.letters[t.n] = 0;
  t.rows = t.n ? 1 << t.n : 0;
  const int changed = old.mask ^ mask;
  if (reset || __builtin_popcount(unsigned(changed)) != 1) {
    std::memset(t.outputs, TRUTH_UNDETERMINED, sizeof t.outputs);
  } else {
    const int k = __builtin_ctz(unsigned(changed));
    if (mask & changed) {  // added: each new row repeats the row without its bit
      const int b = t.n - 1 - position_in(mask, k);
      for (int r = 0; r < t.rows; ++r)
        t.outputs[r] = old.n ? old.outputs[without_bit(r, b)] : uint8_t(0);
    } else {  // removed: rows whose two halves differ become undetermined
      const int b = old.n - 1 - position_in(old.mask, k);
      for (int r = 0; r < t.rows; ++r) {
        const uint8_t o0 = old.outputs[with_bit(r, b)], o1 = old.outputs[with_bit(r, b) | 1 << b];
        t.outputs[r] = o0 == o1 ? o0 : TRUTH_UNDETERMINED;
      }
      if (!t.rows) std::memset(t.outputs, TRUTH_UNDETERMINED, sizeof t.outputs);
    }
  }
  if (g_cursor >= t.rows) g_cursor = -1;
  sync_term_buttons();
  fit_table_area();
  redraw_face();
}

// ---- Measuring ----

void truth_reset() {
  TruthTable& t = g_table;
  t.current_row = 0;
  t.next_break = 1e-9;
  t.next_sample = 1e-3;
  t.next_input_change = 1e-9;
  t.last_sample = 0;
  t.rows_left = t.rows;
}

void truth_update(double t, int level) {
  TruthTable& s = g_table;
  if (t < s.next_break) return;
  if (t >= s.next_sample) {
    if (s.current_row < s.rows) s.outputs[s.current_row] = level ? 1 : 0;
    sim_host().show_sim_time(t);
    if (s.rows_left < 2) {
      sim_host().stop_simulation();
      return;
    }
    --s.rows_left;
    ++s.current_row;
    s.next_sample = t + 1e-3;
    s.last_sample = t;
    s.next_input_change = s.next_break = t + 1e-9;
  } else if (t >= s.next_input_change) {
    s.next_break = s.next_sample;
  }
}

double truth_next_break() { return g_table.next_break; }

int truth_inputs() {
  const TruthTable& t = g_table;
  return t.current_row < t.rows ? truth_row_bits(t, t.current_row) : 0;
}

void install_truth_sink(int on) { set_converter_sink(on ? &g_sink : nullptr); }

// ---- Conversions ----

int truth_circuit_to_table() {
  Instrument* in = instrument_at(INST_LOGIC_CONVERTER);
  if (!in || !in->parent || in->parent == instrument_shelf()) return 0;
  int mask = 0;
  for (int k = 0; k < 8; ++k)
    if (Terminal* term = find_terminal(in, k); term && term->wire) mask |= 1 << k;
  set_truth_inputs(mask, 1);
  // Nothing is wired to the inputs: there are no rows to measure.
  if (!mask || !app_services.start_simulation) return 0;
  app_services.start_simulation();
  redraw_face();
  return 1;
}

int canonical_sum(const TruthTable& table, int limit, std::string* out) {
  std::string text;
  for (int r = 0; r < table.rows; ++r) {
    if (table.outputs[r] != 1) continue;
    if (!text.empty()) text.push_back('+');
    text += row_product(r, 0, table.n, table.letters);
    if (int(text.size()) > limit) return 0;
  }
  *out = text;
  return 1;
}

int truth_table_to_expression() {
  if (any_undetermined()) {
    sim_host().msg_info(MSG_TRUTH_UNDETERMINED);
    return 0;
  }
  std::string text;
  if (!canonical_sum(g_table, EXPRESSION_LIMIT, &text)) {
    sim_host().msg_info(MSG_TRUTH_TOO_LONG);
    return 0;
  }
  g_table.expression = text;
  redraw_face();
  return 1;
}

int truth_table_to_minimal() {
  if (!g_table.rows) return 0;
  if (any_undetermined()) {
    sim_host().msg_info(MSG_TRUTH_UNDETERMINED);
    return 0;
  }
  std::string text;
  switch (minimise_table(g_table.outputs, g_table.n, g_table.letters, EXPRESSION_LIMIT, &text)) {
    case MINIMISE_OK: break;
    case MINIMISE_TOO_LONG: sim_host().msg_info(MSG_TRUTH_TOO_LONG); return 0;
    default: return 0;
  }
  g_table.expression = text;
  redraw_face();
  return 1;
}

int truth_expression_to_table(ExprError* error) {
  take_field_text();
  int mask = 0;
  for (char c : g_table.expression) {
    const int u = std::toupper(static_cast<unsigned char>(c));
    if (u >= 'A' && u <= 'H') mask |= 1 << (u - 'A');
  }
  set_truth_inputs(mask, 1);
  const std::optional<std::string> postfix = field_postfix(error);
  if (!postfix) return 0;
  TruthTable& t = g_table;
  for (int r = 0; r < t.rows; ++r) {
    int values[8];
    for (int j = 0; j < t.n; ++j) values[j] = (r >> (t.n - 1 - j)) & 1;
    const int v = evaluate_postfix(postfix->c_str(), t.letters, values, t.n);
    t.outputs[r] = v < 0 ? TRUTH_UNDETERMINED : uint8_t(v);
  }
  redraw_face();
  return 1;
}

int truth_expression_to_gates(int nand) {
  std::optional<std::string> postfix = field_postfix(nullptr);
  if (!postfix) return 0;
  if (nand) {
    std::string converted;
    if (!rpn_to_nand(*postfix, &converted)) return 0;
    postfix = converted;
  }
  return rpn_to_circuit(*postfix, nand);
}

int truth_has_table() { return g_table.rows > 0; }
int truth_has_expression() { return !g_table.expression.empty(); }

// ---- The face ----

int truth_cursor_row() { return g_cursor; }

void truth_set_cursor(int row) {
  g_cursor = row >= 0 && row < g_table.rows ? row : -1;
  show_cursor_row();
  redraw_face();
}

int truth_edit_key(int key) {
  if (g_cursor < 0 || g_cursor >= g_table.rows) return 0;
  int next = g_cursor;
  if (key == '0' || key == '1' || key == 'x' || key == 'X') {
    g_table.outputs[g_cursor] = key == '0' ? 0 : key == '1' ? 1 : TRUTH_DONT_CARE;
    ++next;
  } else if (key == kKeyDown) {
    ++next;
  } else if (key == kKeyUp) {
    --next;
  } else {
    return 0;
  }
  if (next >= 0 && next < g_table.rows) g_cursor = next;
  show_cursor_row();
  redraw_face();
  return 1;
}

void truth_cvt_pressed(Button* button) {
  button_off(button);
  switch (button->value) {  // c6 is the first of the group
    case 1: truth_expression_to_gates(1); break;
    case 2: truth_expression_to_gates(0); break;
    case 3: truth_expression_to_table(); break;
    case 4: truth_table_to_minimal(); break;
    case 5: truth_table_to_expression(); break;
    case 6: truth_circuit_to_table(); break;
    default: break;
  }
}

void attach_truth_face(InstFace* face, const Rect& table, const Rect& expression) {
  // The field and the buttons go with the face they were made on.
  g_pane = nullptr;
  g_table_pane = nullptr;
  g_table_area = nullptr;
  for (Button*& b : g_terms) b = nullptr;
  g_face = face;
  g_expression_rect = expression;
  if (!face) return;
  face->paint = truth_paint;
  if (expression.w > 0 && expression.h > 0) {
    g_pane = xpane_create(&XPane_class, face, &expression, g_table.expression.c_str());
    if (g_pane) {
      g_pane->filter = expression_filter;
      a_show(g_pane);
    }
  }
  if (table.w > 0 && table.h > 0) make_table_pane(face, table);
  Bitmap* picture = converter_picture();
  const int w = picture ? picture->width : 12, h = picture ? picture->height : 12;
  for (int k = 0; k < 8; ++k) {
    const Rect r{51 + 16 * k, 176, w, h};
    g_terms[k] = button_create(&Button_class, face, &r, k + 1);
    if (!g_terms[k]) continue;
    g_terms[k]->press = term_pressed;
    g_terms[k]->draw_fn = inst_button_draw;
    a_show(g_terms[k]);
  }
  sync_term_buttons();
}
