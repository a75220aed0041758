/*
 * Builds a dialog from a table of parameter rows, checks what was typed and stores it in the
 * caller's arrays. Each shown row becomes a field, with a prefix spinner or a unit label beside it
 * where the row has a unit. On OK the controls are read into ParamEntry records, checked together
 * and kept; they are stored once the dialog is gone. The same records taken at the start tell
 * whether the user edited anything. Values are held as mantissas with separate prefixes, so
 * comparisons between rows first scale both sides.
 */
#include "app/dialogs/param_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/number_entry.h"
#include "app/files/app_message.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/simulate/generator_settings.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/spin.h"
#include "gprim/dialog/std_box.h"
#include "gprim/window/keynames.h"
#include "platform/user_message.h"

namespace {

// Control values are these bases plus the row's index in the table, not its place on screen, so
// they stay the same when rows are hidden.
constexpr int kFieldBase = PARAM_FIELD;
constexpr int kSpinnerBase = PARAM_SPINNER;
constexpr int kFieldChars = 9;
constexpr int kIntegerChars = 5;
constexpr int kSpinnerChars = 6;
constexpr int kCompactAbove = 14;  // visible rows above which DBCS fields are compact
constexpr int kModelWord = 165;
constexpr int kConfirmEdit = 637;
constexpr int kNotANumber = 296, kNotAKey = 298;
constexpr int kNotBelowPrevious = 211, kNotPositive = 272, kNegative = 273, kNotFraction = 274,
              kPositive = 281;

const char* const kChoiceTexts[] = {"DC", "AC", nullptr};

enum RowType { ROW_NUMBER, ROW_KEY, ROW_CHOICE, ROW_INTEGER };

// The order decides when a row carries several flags: a key before a choice, a choice before a
// percentage.
RowType row_type(const ParamRow& r) {
  if (r.flags & PF_KEY) return ROW_KEY;
  if (r.flags & PF_CHOICE) return ROW_CHOICE;
  if (r.flags & PF_PERCENT) return ROW_INTEGER;
  return ROW_NUMBER;
}

// Takes a prefix counted from none, so 1 is k and -1 is m.
double shown_scale(int shown_prefix) {
  return prefix_index_scale(shown_prefix + PREFIX_INDEX_NONE);
}

// The check of a numeric row: 0 when x passes, else the message.
int check_value(uint8_t check, double x, bool has_previous, double previous) {
  switch (check) {
    // 0 passes and 1 does not.
    case CHECK_FRACTION: return x >= 0 && x < 1 ? 0 : kNotFraction;
    case CHECK_POSITIVE: return x > 0 ? 0 : kNotPositive;
    case CHECK_NON_NEGATIVE: return x >= 0 ? 0 : kNegative;
    case CHECK_NON_POSITIVE: return x <= 0 ? 0 : kPositive;
    case CHECK_BELOW_PREVIOUS:
      // The value must be positive even when there is no previous row; equal to the previous row
      // is refused.
      if (!(x > 0)) return kNotPositive;
      return !has_previous || x < previous ? 0 : kNotBelowPrevious;
    default: return 0;
  }
}

// What the open dialog needs when OK is pressed.
struct ParamDialog {
  MsgTable table;
  // These point to the caller's tables and arrays, which must outlive the dialog. prefixes may be
  // null, and the dialog then has no prefix spinners.
  const ParamRow* rows;
  double* values;
  int32_t* prefixes;
  int count;
  int confirm;
  std::vector<int> shown;  // row indexes of the shown rows
  // Both entry lists run parallel to shown, which lets them be compared by position.
  std::vector<ParamEntry> initial;  // the entries the controls started with
  std::vector<ParamEntry> taken;  // the entries accepted by OK
};
ParamDialog* g_open = nullptr;  // the dialog whose OK is being pressed

ParamEntry read_entry(Dlog* d, const ParamDialog& p, int row) {
  const ParamRow& r = p.rows[row];
  // Starts from the stored prefix, which counts from the row's base. It stays in force when the
  // row has no spinner.
  ParamEntry e{row, "", 0, p.prefixes ? r.base + p.prefixes[row] : r.base};
  Ctrl* field = dlg_find(d, kFieldBase + row);
  switch (row_type(r)) {
    case ROW_CHOICE: e.choice = open_popup_selection(field); break;
    case ROW_INTEGER: e.choice = open_spin_value(field); break;
    default: e.text = ctext_get(static_cast<CText*>(field)); break;
  }
  // Beside the field stands a prefix spinner or the unit's plain label.
  Ctrl* spinner = dlg_find(d, kSpinnerBase + row);
  // The label has the same control value as a spinner would have, so the class is tested before a
  // spin value is read.
  if (spinner && o_is_a(spinner, &CSpin_class))
    e.shown_prefix = open_spin_value(spinner) - PREFIX_INDEX_NONE;
  return e;
}

// Compares text and not numbers: changing 1 to 1.0 counts as an edit.
bool same_entry(const ParamEntry& a, const ParamEntry& b) {
  return a.text == b.text && a.choice == b.choice && a.shown_prefix == b.shown_prefix;
}

void show_row_error(MsgTable table, const ParamRow& row, int message) {
  app_message(MSGT_PROGRAM, message, MSGS_ERROR, param_row_text(table, row.label));
}

int ok_pressed(Ctrl* button) {
  Dlog* d = ctrl_dialog(button);
  ParamDialog* p = g_open;
  if (!d || !p) return button->value;
  if (button->value != DLG_OK) return DLG_CANCEL;
  // All rows are read before any is checked, because a check may need the row before it.
  std::vector<ParamEntry> entries;
  for (int row : p->shown) entries.push_back(read_entry(d, *p, row));
  int message = 0;
  // The stored values go along for comparisons with rows that are not shown. A refusal focuses the
  // field at fault and returns 0, leaving p->taken alone.
  int bad = check_param_entries(p->rows, entries.data(), (int)entries.size(), p->values,
                                p->prefixes, &message);
  if (bad >= 0) {
    ctrl_focus(dlg_find(d, kFieldBase + entries[bad].row));
    show_row_error(p->table, p->rows[entries[bad].row], message);
    return 0;
  }
  bool edited = false;
  for (size_t i = 0; i < entries.size(); ++i) edited |= !same_entry(entries[i], p->initial[i]);
  // Asked only once the entries have passed and something differs from the start. Declining
  // returns to the dialog with the entries as typed.
  if (edited && p->confirm && !std_ok_cancel(program_string(kConfirmEdit))) return 0;
  p->taken = entries;
  return DLG_OK;
}

// A label "Delay" with the unit name "s" gives "Delay (s):", and without a unit name "Delay:".
// Longer text is cut to fit the buffer.
std::string row_label(MsgTable table, const ParamRow& r) {
  const char* label = param_row_text(table, r.label);
  const char* unit = param_row_text(table, r.unit_name);
  char text[200];
  if (unit && *unit) std::snprintf(text, sizeof text, "%s (%s):", label, unit);
  else std::snprintf(text, sizeof text, "%s:", label);
  return text;
}

// The function generator's frequency for a row mirrored in it.
void take_generator_frequency(double* value, int32_t* prefix) {
  double v = 0;
  int p = 0;
  // When the generator gives no frequency, the row keeps its stored value and prefix.
  if (generator_model_frequency(&v, &p)) {
    *value = v;
    if (prefix) *prefix = p;
  }
}

void give_generator_frequency(double value, int prefix) {
  GeneratorSettings& g = generator_settings();
  // The generator keeps the frequency in tenths, rounded to the nearest: 2.5 is stored as 25.
  g.frequency = (int)std::lround(value * 10);
  g.frequency_unit = prefix;
}

}  // namespace

// A negative number names a program message and a positive one a message of table, or of the
// program when table is null. 0 and missing texts give "", so the result can be used without a
// null test.
const char* param_row_text(MsgTable table, int number) {
  const char* t = nullptr;
  if (number < 0) t = program_text(-number);
  else if (number > 0) t = table ? m_text(table, number) : program_text(number);
  return t ? t : "";
}

bool param_row_shown(const ParamRow& row) { return !(row.flags & PF_HIDDEN) || param_show_hidden; }

// A row with just one possible prefix gets a plain unit label, as there is nothing to choose.
bool param_row_has_spinner(const ParamRow& row, bool prefixes) {
  RowType t = row_type(row);
  return prefixes && row.unit_symbol && (t == ROW_NUMBER) && row.lowest != row.highest;
}

// The result is a position in entries, not a row index, or -1 when all pass. Entries must be in
// row order for the comparison with the previous row to find its newly typed value.
int check_param_entries(const ParamRow* rows, const ParamEntry* entries, int count,
                        const double* values, const int32_t* prefixes, int* message) {
  int last_row = -1;  // the last numeric row entered, and its SI value
  double last_si = 0;
  for (int i = 0; i < count; ++i) {
    const ParamEntry& e = entries[i];
    const ParamRow& r = rows[e.row];
    RowType t = row_type(r);
    // An empty key field is allowed and is stored as 0.
    if (t == ROW_KEY && !e.text.empty() && !ip_key_code(e.text.c_str())) {
      *message = kNotAKey;
      return i;
    }
    if (t != ROW_NUMBER) continue;
    double x = 0;
    if (!parse_number(e.text.c_str(), &x)) {
      *message = kNotANumber;
      return i;
    }
    // With prefixes, 2 typed beside k counts as 2000, so a following row of 500 without a prefix
    // passes as below it.
    double si = x * (prefixes ? shown_scale(e.shown_prefix) : 1.0);
    // Check 6 compares with the previous row as entered, or as stored when
    // that row is not shown.
    double previous = 0;
    bool has_previous = e.row > 0;
    if (has_previous && last_row == e.row - 1) previous = last_si;
    else if (has_previous)
      previous = values[e.row - 1] *
                 (prefixes ? shown_scale(rows[e.row - 1].base + prefixes[e.row - 1]) : 1.0);
    if (int m = check_value(r.check, si, has_previous, previous)) {
      *message = m;
      return i;
    }
    // Only numeric rows get here, so after a row of another type the stored value is used for the
    // comparison.
    last_row = e.row;
    last_si = si;
  }
  return -1;
}

// Expects entries that passed check_param_entries. Returns 1 only if a value or prefix really
// changed, which callers use to decide whether to mark data modified.
int store_param_entries(const ParamRow* rows, const ParamEntry* entries, int count, double* values,
                        int32_t* prefixes) {
  int changed = 0;
  for (int i = 0; i < count; ++i) {
    const ParamEntry& e = entries[i];
    const ParamRow& r = rows[e.row];
    // Starting from the stored value means a number that fails to parse changes nothing.
    double v = values[e.row];
    switch (row_type(r)) {
      case ROW_CHOICE:
      case ROW_INTEGER: v = e.choice; break;
      case ROW_KEY: {
        int code = e.text.empty() ? 0 : ip_key_code(e.text.c_str());
        // Letters are stored in upper case, so a and A give the same key.
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        v = code;
        break;
      }
      default: parse_number(e.text.c_str(), &v); break;
    }
    if (v != values[e.row]) {
      values[e.row] = v;
      changed = 1;
    }
    // The prefix is stored relative to the row's base: with base 1 (k) and the spinner on M,
    // shown_prefix is 2 and 1 is stored.
    if (prefixes && param_row_has_spinner(r, true) && e.shown_prefix - r.base != prefixes[e.row]) {
      prefixes[e.row] = e.shown_prefix - r.base;
      changed = 1;
    }
  }
  // Runs after all rows are stored, so the generator gets the final value and prefix together. Any
  // change in the dialog triggers it, not just one to the mirrored row.
  if (changed && prefixes)
    for (int i = 0; i < count; ++i) {
      const ParamRow& r = rows[entries[i].row];
      if ((r.flags & PF_GLOBAL) && param_row_has_spinner(r, true))
        give_generator_frequency(values[entries[i].row], prefixes[entries[i].row]);
    }
  return changed;
}

int init_x(MsgTable table, const char* title, const ParamRow* rows, double* values,
           int32_t* prefixes, int count, int confirm) {
  ParamDialog p{table, rows, values, prefixes, count, confirm, {}, {}, {}};
  for (int i = 0; i < count; ++i)
    if (param_row_shown(rows[i])) p.shown.push_back(i);
  // Brings mirrored rows up to date before the fields are made from them. This writes to the
  // caller's arrays before the dialog opens.
  if (prefixes)
    for (int i : p.shown)
      if (rows[i].flags & PF_GLOBAL) take_generator_frequency(&values[i], &prefixes[i]);

  // Spinner texts per shown row (the spin field shows table[value]).
  std::vector<std::unique_ptr<PrefixSpinTexts>> spinner_texts;
  Dlog* d = nullptr;
  int result = DLG_CANCEL;
  ParamDialog* outer = g_open;
  try {
    d = dlog_create(title ? title : "", 1, nullptr);
    bool compact = m_dbcs_mode && p.shown.size() > (size_t)kCompactAbove;
    Ctrl* first = nullptr;
    // The fields are all added before any spinner or label, so that they follow one another when
    // dlg_column lines them up from the first.
    for (int i : p.shown) {
      const ParamRow& r = rows[i];
      std::string label = row_label(table, r);
      Ctrl* c = nullptr;
      char text[64];
      switch (row_type(r)) {
        case ROW_KEY:
          c = ctext_add(d, kFieldBase + i, label.c_str(), kFieldChars,
                        values[i] ? ip_key_name((KeyCode)values[i]) : "", nullptr);
          break;
        case ROW_CHOICE:
          // Any value other than 0 selects the second text.
          c = cpopup_add(d, kFieldBase + i, label.c_str(), values[i] != 0 ? 1 : 0,
                         const_cast<void**>(reinterpret_cast<const void* const*>(kChoiceTexts)),
                         ctrl_item_string, nullptr);
          break;
        case ROW_INTEGER: {
          int v = (int)values[i];
          // The spinner takes 0 to 100 only, so a stored 150 is shown as 100, and a fraction is
          // dropped.
          v = v < 0 ? 0 : v > 100 ? 100 : v;
          c = cspin_add(d, kFieldBase + i, label.c_str(), kIntegerChars, v, 0, 0, 100, 1, 0,
                        nullptr, nullptr, nullptr, nullptr);
          break;
        }
        default:
          format_number(text, sizeof text, values[i]);
          c = compact
                  ? ctext_add_compact(d, kFieldBase + i, label.c_str(), kFieldChars, text, nullptr)
                  : ctext_add(d, kFieldBase + i, label.c_str(), kFieldChars, text, nullptr);
          break;
      }
      if (!first) first = c;
    }
    if (first) dlg_column(first, (int)p.shown.size(), 1);
    for (int i : p.shown) {
      const ParamRow& r = rows[i];
      if (!r.unit_symbol || row_type(r) == ROW_CHOICE || row_type(r) == ROW_KEY) continue;
      Ctrl* field = dlg_find(d, kFieldBase + i);
      Ctrl* beside;
      if (param_row_has_spinner(r, prefixes != nullptr)) {
        spinner_texts.push_back(std::make_unique<PrefixSpinTexts>(r.unit_symbol));
        // Base and stored prefix together give the prefix counted from none; adding
        // PREFIX_INDEX_NONE makes it a table index. Base 1 with prefix 1 gives 6, which is M.
        int shown = r.base + prefixes[i] + PREFIX_INDEX_NONE;
        beside = cspin_add(d, kSpinnerBase + i, "", kSpinnerChars, shown, 0,
                           r.lowest + PREFIX_INDEX_NONE, r.highest + PREFIX_INDEX_NONE, 1, 0,
                           spinner_texts.back()->table(), nullptr, nullptr, nullptr);
      } else {
        beside = clabel_add(d, kSpinnerBase + i, program_string(r.unit_symbol), 0);
      }
      dlg_right_of(beside, field, 1);
    }
    dlg_ok_cancel(d, ok_pressed);
    if (first) ctrl_focus(first);
    // Read back from the finished controls and not from values, so that rounding in the display
    // does not count as an edit.
    for (int i : p.shown) p.initial.push_back(read_entry(d, p, i));
    g_open = &p;
    result = dlog_run(d);
  } catch (const NoMemory&) {
    result = DLG_CANCEL;
  }
  g_open = outer;
  if (d) o_free(d);
  // taken is also empty when no row was shown, and there is then nothing to store.
  if (result != DLG_OK || p.taken.empty()) return 0;
  return store_param_entries(rows, p.taken.data(), (int)p.taken.size(), values, prefixes);
}

int edit_named_model(ModelRec* model, int kind) {
  // A missing model or a kind without parameters counts as no change.
  const ParamBlock* block = model ? get_kind_params(kind) : nullptr;
  if (!block) return 0;
  MsgTable table = kind_message_table(kind);
  const char* name = get_kind_name(kind);
  char title[200];
  std::snprintf(title, sizeof title, "%s %s '%s'", name ? name : "", program_string(kModelWord),
                model->name);
  // No prefixes are passed, so the numbers are edited unscaled and the generator's frequency is
  // neither read nor set. Only KIND_EXT_DIGITAL asks for confirmation of an edit.
  int changed = init_x(table, title, block->rows, model->values, nullptr, block->count,
                       kind == KIND_EXT_DIGITAL);
  if (changed) mark_library_modified(model);
  return changed;
}
