// The logic converter: a truth table of up to eight inputs A to H and one
// output, and a Boolean expression; the six conversions between them and
// the circuit, and the hooks through which a run measures the attached
// circuit row after row.
#pragma once
#include <cstdint>
#include <string>

#include "instruments/boolean_expr.h"

struct Button;
struct InstFace;

struct TruthTable {
  int32_t current_row = 0;  // during measuring
  int32_t n = 0;  // active inputs, 0..8
  int32_t rows = 0;  // 2^n, 0 when n is 0
  uint8_t outputs[256] = {};  // 0, 1, TRUTH_UNDETERMINED or TRUTH_DONT_CARE
  char letters[9] = {};  // the active inputs in the order A..H
  int32_t mask = 0;  // bit k: letter 'A' + k is active
  // Measuring: times of the next break, the next output sample, the last
  // sample and the next input change; rows still to measure.
  double next_break = 0, next_sample = 0, last_sample = 0, next_input_change = 0;
  int32_t rows_left = 0;
  std::string expression;  // the expression field's text
};
TruthTable& truth_table();

// The shown character of an output: '0', '1', '?' or 'X'.
char truth_output_char(uint8_t value);
// The input levels of a row: bit k is letter k's value (in row r the first
// active letter is the most significant bit).
int truth_row_bits(const TruthTable& table, int row);
// Makes the letters of mask active. With reset every output becomes
// undetermined; without it (one input toggled) the outputs carry over: an
// added input repeats the old rows, a removed one keeps the rows whose two
// halves agree and makes the others undetermined.
void set_truth_inputs(int mask, int reset);

// The run's hooks (the converter device): rows from the first; the next
// row when the output of the current one was sampled; the next break; the
// input levels of the current row.
void truth_reset();
void truth_update(double t, int level);
double truth_next_break();
int truth_inputs();
// Registers the converter's sink with the run (null: unregisters).
void install_truth_sink(int on);

// The conversions. Each shows its own messages and returns 1 when done,
// 0 when refused.
int truth_circuit_to_table();  // a measuring run of the attached circuit
int truth_table_to_expression();  // the canonical sum of products
int truth_table_to_minimal();  // the minimiser's sum
// The active inputs become the letters of the expression; a syntax error is
// given in *error when error is not null.
int truth_expression_to_table(ExprError* error = nullptr);
int truth_expression_to_gates(int nand);

// The canonical sum of a table (rows with output 1; don't cares left out);
// 0 when it would pass limit characters.
int canonical_sum(const TruthTable& table, int limit, std::string* out);

// Whether there is something to print.
int truth_has_table();
int truth_has_expression();

// Editing the table: the row of the one-row cursor (-1: none); a key on
// the table: '0' and '1' set the row's output, 'x' or 'X' makes it a don't
// care (the cursor then moves one row down), the up and down cursor keys
// (0x126, 0x128) move it. 1 when the key was taken.
int truth_cursor_row();
void truth_set_cursor(int row);
int truth_edit_key(int key);

// The face's "cvt" buttons: c6..c1 run their conversion and turn off.
void truth_cvt_pressed(Button* button);
// The table's rows on the face, 8 pixels each: the rows area's height for
// a table in a pane of pane_height (the table's, at least the pane's); a
// row's bottom in it (with fewer than 16 rows row 0 stands 15 rows from the
// bottom, else at the top); the row at a height (-1 above or below all).
int truth_content_height(int rows, int pane_height);
int truth_row_y(int rows, int row);
int truth_row_at(int rows, int y);
// The table's scroll pane (null without a face); its bar stands 4 pixels
// right of it and is this wide.
constexpr int TRUTH_BAR_WIDTH = 12;
struct ScrollPane;
ScrollPane* truth_table_pane();

// The face shows the table in its "dpy" rect and the expression in "exp".
void attach_truth_face(InstFace* face, const struct Rect& table, const struct Rect& expression);
