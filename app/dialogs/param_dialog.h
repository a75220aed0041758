// The parameter dialog: one line per parameter row (a label, an entry
// field chosen by the row's flags and, where the row has a unit, a prefix
// spinner), checked by the rows' check kinds and written back on OK.
#pragma once
#include <cstdint>
#include <string>

#include "app/circuit/part_kinds.h"
#include "gprim/core/messages.h"

struct ModelRec;

// Control values of row i: its field and its prefix spinner (or unit label).
constexpr int PARAM_FIELD = 1000;
constexpr int PARAM_SPINNER = 2000;

// What one shown row's controls hold when OK is pressed.
struct ParamEntry {
  int row;  // index into the rows
  std::string text;  // numeric and key rows
  int choice;  // choice rows: the selection; integer rows: the spin value
  int shown_prefix;  // rows with a prefix spinner: -4..4; else the stored one's
};

// The text of a row's label or unit-name message: -n message n of the
// program's table, n > 0 message n of table (the program's when NULL).
const char* param_row_text(MsgTable table, int number);
// Whether a row is shown (hidden rows only with the ParamShowHidden option).
bool param_row_shown(const ParamRow& row);
// Whether a shown row gets a prefix spinner.
bool param_row_has_spinner(const ParamRow& row, bool prefixes);

// Checks the entries in order: -1 when all pass, else the index of the first
// failing entry with *message the program message to show (296 not a
// number, 298 not a key name, the check kinds' 211, 272, 273, 274, 281).
// Check 6 compares with the previous row's entered (or stored) value, both
// scaled by their prefixes when prefixes are given.
int check_param_entries(const ParamRow* rows, const ParamEntry* entries, int count,
                        const double* values, const int32_t* prefixes, int* message);
// Writes checked entries back: 1 when a value or prefix changed.
int store_param_entries(const ParamRow* rows, const ParamEntry* entries, int count, double* values,
                        int32_t* prefixes);

// The dialog: 1 when OK changed a value or a prefix, else 0 (Cancel changes
// nothing). table: the rows' message table (NULL: the program's); prefixes
// NULL: no prefix choice (the values are SI values); confirm: OK must be
// confirmed (program message 637) when something was edited.
int init_x(MsgTable table, const char* title, const ParamRow* rows, double* values,
           int32_t* prefixes, int count, int confirm);
// init_x on a named library model, titled "<kind> <message 165> '<name>'",
// without prefixes; marks its library modified when something changed.
int edit_named_model(ModelRec* model, int kind);
