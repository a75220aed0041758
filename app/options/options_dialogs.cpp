/*
 * Builds each options dialog from the current settings, runs it, reads the controls back while
 * they still exist, and applies the answer only after OK. The analysis dialog edits a copy of the
 * settings, so a cancel, a shortage of memory or a refused memory text leaves the circuit's own
 * record untouched. The display dialog collects plain numbers, compares them with what is shown,
 * and then hands them to the grid and to apply_display. A control's identifier is also the message
 * number of its caption. g_phasor links the analysis dialog to its two callbacks while it is open.
 */
#include "app/options/options_dialogs.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/circuit/display_settings.h"
#include "app/files/app_message.h"
#include "app/options/circuit_options.h"
#include "app/program/sim_control.h"
#include "app/workspace/grid.h"
#include "engine/analysis/sim_host.h"
#include "gprim/core/messages.h"
#include "gprim/dialog/dialog.h"

namespace {

constexpr int MSG_ANALYSIS_TITLE = 191;
constexpr int MSG_INITIAL = 233;
constexpr int MSG_STEADY = 11;
constexpr int MSG_SCOPE = 21;
constexpr int MSG_DISPLAY_TITLE = 20;
constexpr int MSG_MEMORY_REFUSED = 727;
constexpr long MAX_MEMORY_MB = 9999999;  // the field's 7 characters

const char* text(int n) { return program_string(n); }

// The position in this list is stored as tolerance_choice, so the order is part of the saved
// meaning. The closing nullptr accounts for the extra element.
const char* tolerance_items[TOLERANCE_CHOICES + 1] = {"10 %",   "1 %",    "0.1 %",  "0.01 %",
                                                      "1e-3 %", "1e-4 %", "1e-5 %", "1e-6 %",
                                                      "1e-7 %", "1e-8 %", "1e-9 %", nullptr};
// Must keep the order of time_point_choices: time_points_position picks the row to show and
// time_points_at turns the chosen row back into a number.
const char* time_point_items[TIME_POINT_CHOICES + 1] = {"50",   "100",  "200",  "300",   "400",
                                                        "500",  "600",  "700",  "800",   "900",
                                                        "1000", "2000", "5000", "10000", nullptr};
// Row n stands for n * 100 points, except row 0, which is 50; the dialog relies on this when it
// divides by 100.
const char* bode_items[12] = {"50",  "100", "200", "300", "400",  "500",
                              "600", "700", "800", "900", "1000", nullptr};

// The casts only satisfy the popup's parameter type; the strings are literals and must not be
// written through the result.
void** items(const char** list) { return reinterpret_cast<void**>(const_cast<char**>(list)); }

// NULL outside analysis_options_dialog and until the phasor box is made, which is after the two
// boxes whose callbacks use it; hence their tests.
CCheck* g_phasor = nullptr;

// The phasor solution is offered only from the DC point.
void dc_point_changed(Ctrl* c) {
  if (g_phasor) ctrl_enable(g_phasor, static_cast<CCheck*>(c)->state);
}
// The inverse of dc_point_changed. Both change only whether the box is enabled; its state is still
// read on OK.
void transient_changed(Ctrl* c) {
  if (g_phasor) ctrl_enable(g_phasor, !static_cast<CCheck*>(c)->state);
}

// A missing control or one of another class reads as 0, so the cast is made only after the class
// test.
int state_of(Dlog* d, int value) {
  Ctrl* c = dlg_find(d, value);
  return c && o_is_a(c, &CCheck_class) ? static_cast<CCheck*>(c)->state : 0;
}
// -1 stands for no usable list; the callers turn it into a fallback value.
int selection_of(Dlog* d, int value) {
  Ctrl* c = dlg_find(d, value);
  return c && o_is_a(c, &CPopup_class) ? static_cast<CPopup*>(c)->selection : -1;
}

}  // namespace

// On refusal *bytes keeps its old value. " 64 " gives 64 << 20 = 67108864, while "", "-5", "+5",
// "1.5" and "64 MB" give 0.
int result_memory_from_text(const char* t, long long* bytes) {
  if (!t) return 0;
  while (std::isspace((unsigned char)*t)) t++;
  // strtol would accept a sign by itself, so the first character has to be a digit.
  if (!std::isdigit((unsigned char)*t)) return 0;
  char* end = nullptr;
  long mb = std::strtol(t, &end, 10);
  while (end && std::isspace((unsigned char)*end)) end++;
  // A number too large for long comes back as LONG_MAX and fails the upper limit where long is 64
  // bits. The shift below is done in long long because 9999999 megabytes need more than 32 bits.
  if (!end || *end || mb < 0 || mb > MAX_MEMORY_MB) return 0;
  *bytes = (long long)mb << 20;
  return 1;
}

int analysis_options_dialog() {
  SimSettings* s = circuit_settings();
  if (!s) return 0;
  Dlog* d = nullptr;
  int result = DLG_CANCEL;
  SimSettings chosen = *s;
  // Kept outside the dialog because the text is checked after the controls have been freed.
  std::string memory;
  try {
    d = dlog_create(text(MSG_ANALYSIS_TITLE), 1, nullptr);
    Ctrl* first = clabel_add(d, MSG_INITIAL, text(MSG_INITIAL), 0);
    ccheck_add(d, AO_TRANSIENT, text(AO_TRANSIENT), s->analysis_type == 1, transient_changed, 1);
    ccheck_add(d, AO_DC_POINT, text(AO_DC_POINT), s->analysis_type == 0, dc_point_changed, 1);
    clabel_add(d, MSG_STEADY, text(MSG_STEADY), 0);
    g_phasor = ccheck_add(d, AO_PHASOR, text(AO_PHASOR), s->phasor_option, nullptr, 0);
    ctrl_enable(g_phasor, s->analysis_type == 0);
    clabel_add(d, MSG_SCOPE, text(MSG_SCOPE), 0);
    ccheck_add(d, AO_PAUSE, text(AO_PAUSE), s->pause_after_screen, nullptr, 0);
    ccheck_add(d, AO_WIDE, text(AO_WIDE), s->wide_results, nullptr, 0);
    int tol = s->tolerance_choice >= 0 && s->tolerance_choice < TOLERANCE_CHOICES
                  ? s->tolerance_choice
                  : DEFAULT_TOLERANCE_CHOICE;
    cpopup_add(d, AO_TOLERANCE, text(AO_TOLERANCE), tol, items(tolerance_items), nullptr, nullptr);
    cpopup_add(d, AO_TIME_POINTS, text(AO_TIME_POINTS), time_points_position(s->time_points),
               items(time_point_items), nullptr, nullptr);
    // 50 / 100 is row 0 and 1000 / 100 is row 10. A value between rows shows the lower one, 250 as
    // "200"; one beyond the list shows "100".
    int bode = s->bode_points / 100;
    if (bode < 0 || bode > 10) bode = 1;
    cpopup_add(d, AO_BODE_POINTS, text(AO_BODE_POINTS), bode, items(bode_items), nullptr, nullptr);
    char mb[24];
    std::snprintf(mb, sizeof mb, "%ld", long(s->result_memory >> 20));
    ctext_add(d, AO_MEMORY, text(AO_MEMORY), 7, mb, nullptr);
    // 12 is the number of controls added from first onwards, labels included; adding a row changes
    // it.
    dlg_column(first, 12, 0);
    dlg_ok_cancel(d, cbutton_end_with_value);
    result = dlog_run(d);
    if (result == DLG_OK) {
      chosen.analysis_type = state_of(d, AO_TRANSIENT) ? 1 : 0;
      chosen.phasor_option = state_of(d, AO_PHASOR);
      chosen.pause_after_screen = state_of(d, AO_PAUSE);
      chosen.wide_results = state_of(d, AO_WIDE);
      int t = selection_of(d, AO_TOLERANCE);
      chosen.tolerance_choice = t >= 0 && t < TOLERANCE_CHOICES ? t : s->tolerance_choice;
      chosen.time_points = time_points_at(selection_of(d, AO_TIME_POINTS));
      chosen.bode_points = bode_points_at(selection_of(d, AO_BODE_POINTS));
      Ctrl* field = dlg_find(d, AO_MEMORY);
      memory = field ? ctext_get(static_cast<CText*>(field)) : "";
    }
  } catch (const NoMemory&) {
    result = DLG_CANCEL;
  }
  // The pointer belongs to the dialog, so it is cleared before the dialog is freed, also after a
  // NoMemory.
  g_phasor = nullptr;
  if (d) o_free(d);
  if (result != DLG_OK) return 0;
  // Writes into the copy only; returning here drops the other choices of the dialog too.
  if (!result_memory_from_text(memory.c_str(), &chosen.result_memory)) {
    app_message(MSGT_PROGRAM, MSG_MEMORY_REFUSED, MSGS_ERROR, memory.c_str());
    return 0;
  }
  // Brings the tolerance value in line with the chosen row before the whole record is copied back.
  set_tolerance_choice(&chosen, chosen.tolerance_choice);
  *s = chosen;
  mark_modified(MODIFIED_SIMULATION);
  return 1;
}

int display_options_dialog() {
  Dlog* d = nullptr;
  int result = DLG_CANCEL;
  int grid_visible = grid_shown(), step = grid_step() ? 1 : 0;
  int labels = show_labels, models = show_models, values = show_values;
  try {
    d = dlog_create(text(MSG_DISPLAY_TITLE), 1, nullptr);
    Ctrl* first = ccheck_add(d, DO_GRID_VISIBLE, text(DO_GRID_VISIBLE), grid_visible, nullptr, 0);
    ccheck_add(d, DO_GRID_STEP, text(DO_GRID_STEP), step, nullptr, 0);
    ccheck_add(d, DO_LABELS, text(DO_LABELS), labels, nullptr, 0);
    ccheck_add(d, DO_MODELS, text(DO_MODELS), models, nullptr, 0);
    ccheck_add(d, DO_VALUES, text(DO_VALUES), values, nullptr, 0);
    dlg_column(first, 5, 0);
    dlg_ok_cancel(d, cbutton_end_with_value);
    result = dlog_run(d);
    if (result == DLG_OK) {
      grid_visible = state_of(d, DO_GRID_VISIBLE);
      step = state_of(d, DO_GRID_STEP);
      labels = state_of(d, DO_LABELS);
      models = state_of(d, DO_MODELS);
      values = state_of(d, DO_VALUES);
    }
  } catch (const NoMemory&) {
    result = DLG_CANCEL;
  }
  if (d) o_free(d);
  if (result != DLG_OK) return 0;
  // The grid is drawn only where elements snap to it.
  if (!step) grid_visible = 0;
  // Has to come before set_grid and apply_display, since it compares the answers with the values
  // still in force.
  if (grid_visible != grid_shown() || step != (grid_step() ? 1 : 0) || labels != show_labels ||
      models != show_models || values != show_values)
    mark_modified(MODIFIED_CHANGED);
  set_grid(step, grid_visible);
  apply_display(values, models, labels, restriction_flags);
  return 1;
}
