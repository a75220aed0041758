/*
 * Puts one fault on the selected components: the dialog starts from the fault of the first one,
 * and on OK the same fault is written to each of them. The OK handler is passed only the button,
 * so it finds the dialog's state through g_open, which is set just before the dialog runs and put
 * back afterwards. It turns the controls into a FaultSpec and either refuses it with a message or
 * stores it in that state. The components are changed only after the dialog has been freed, from
 * the stored result.
 */
#include "app/dialogs/faults_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/display_settings.h"
#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/fault_string.h"
#include "app/dialogs/number_entry.h"
#include "app/editing/selection.h"
#include "app/files/app_message.h"
#include "app/program/sim_control.h"
#include "gprim/core/messages.h"
#include "gprim/core/no_memory.h"
#include "gprim/dialog/dialog.h"
#include "gprim/startup/startup_state.h"
#include "gprim/dialog/spin.h"
#include "gprim/dialog/std_box.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "platform/user_message.h"

namespace {

constexpr int kTitle = 37, kOpen = FAULT_RADIO_OPEN, kShort = FAULT_RADIO_SHORT,
              kNone = FAULT_RADIO_NONE, kLeakage = FAULT_RADIO_LEAKAGE;
constexpr int kNotANumber = 296, kNotPositive = 272;
constexpr int kOhmSymbol = 341;
constexpr int kBoxBase = FAULT_BOX;
constexpr int kPicture = 1, kResistance = FAULT_RESISTANCE, kPrefix = FAULT_PREFIX;
constexpr int kRadio[4] = {kLeakage, kShort, kOpen, kNone};
constexpr int kRadioKind[4] = {FAULT_LEAKAGE, FAULT_SHORT, FAULT_OPEN, FAULT_NONE};
constexpr int kMaxColumns = 6;  // of at most 10 rows: 60 terminals
constexpr int kMargin = 16;  // pixels around the part for the numbers
constexpr int kWhite = 15, kBlack = 0;

struct FaultDialog {
  int count;
  // Maps box i to the part's own terminal index, order[i]. It points to an array in the frame of
  // faults_dialog.
  const int* order;
  // Written only when OK accepts the entries, so it means nothing after a cancel.
  FaultSpec taken;
};
FaultDialog* g_open = nullptr;

// The fault the open dialog describes; 0 with the message shown when it is
// refused.
int ok_pressed(Ctrl* button) {
  Dlog* d = ctrl_dialog(button);
  FaultDialog* f = g_open;
  if (button->value != DLG_OK || !d || !f) return DLG_CANCEL;
  FaultSpec spec;
  // Runs backwards so that, should more than one button read as checked, the one earliest in
  // kRadio wins.
  for (int i = 3; i >= 0; --i)
    if (open_checked(dlg_find(d, kRadio[i]))) spec.kind = kRadioKind[i];
  // The boxes are read in display order, but the spec holds the part's own terminal indexes.
  for (int i = 0; i < f->count; ++i)
    if (open_checked(dlg_find(d, kBoxBase + i))) spec.terms[spec.count++] = f->order[i];
  double mantissa = 0;
  const char* label = program_string(kLeakage);
  // The resistance must be a valid number whatever the kind of fault, since neither this check nor
  // the one for a positive value looks at spec.kind.
  if (!parse_number(ctext_get(static_cast<CText*>(dlg_find(d, kResistance))), &mantissa)) {
    app_message(MSGT_PROGRAM, kNotANumber, MSGS_ERROR, label);
    return 0;
  }
  // Ticked boxes are dropped when there is no fault, so the terminal check below sees an empty
  // list.
  if (spec.kind == FAULT_NONE) spec.count = 0;
  // A field of 4.7 with the spinner at index 5 (k) gives 4700.
  spec.resistance = mantissa * prefix_index_scale(open_spin_value(dlg_find(d, kPrefix)));
  if (!(spec.resistance > 0)) {
    app_message(MSGT_PROGRAM, kNotPositive, MSGS_ERROR, label);
    return 0;
  }
  if (int problem = fault_terminals_problem(spec)) {
    app_message(MSGT_PROGRAM, problem, MSGS_INFO);
    return 0;
  }
  f->taken = spec;
  return DLG_OK;
}

// Columns of check boxes: 4 for up to 12 terminals, then one more for each further 4 begun. 13
// gives 4 + (1 + 3) / 4 = 5, 17 gives 6, and 21 would give 7 but is held at kMaxColumns.
int columns_for(int count) {
  int columns = 4;
  if (count > 12) columns += (count - 12 + 3) / 4;
  return std::min(columns, kMaxColumns);
}

// The fault on one component: hidden, changed and shown again so that its
// fault colouring follows. A fault naming a terminal the part does not have
// is refused.
void give_fault(Component* c, const FaultSpec& spec, const std::string& text) {
  // The terminals were ticked for the first selected component, and another one may have fewer.
  // The whole list is checked before anything is changed.
  for (int i = 0; i < spec.count; ++i)
    if (!c->kind || spec.terms[i] >= c->kind->term_count) {
      std::string line = "fault not set: the part has no terminal " + std::to_string(spec.terms[i]);
      app_message(MSGT_PROGRAM, -1, MSGS_INFO, line.c_str());
      return;
    }
  // A null fault compares as empty text, and an unchanged fault skips the redraw.
  const char* now = c->fault ? c->fault : "";
  if (text == now) return;
  // A part that was hidden beforehand stays hidden.
  bool shown = !(c->flags & A_HIDDEN);
  if (shown) a_hide(c);
  set_component_fault(c, text.c_str());
  if (shown) a_show(c);
}

}  // namespace

// The caller owns the bitmap and frees it with b_free. The result is also NULL when the part has
// no kind or no bitmap for its rotation. Without terminal entries or a dialog font the picture
// comes without numbers.
Bitmap* fault_picture(const Component* c, const int* order, int count) {
  Bitmap* part = c->kind ? c->kind->bitmaps[c->rotation & 3] : nullptr;
  const TermEntry* terms = c->kind ? c->kind->terms[c->rotation & 3] : nullptr;
  if (!part) return nullptr;
  Bitmap* b = b_create(BM_16, part->width + 2 * kMargin, part->height + 2 * kMargin);
  if (!b) return nullptr;
  GPort* port = gp_open_bitmap(b, nullptr);
  if (!port) {
    b_free(b);
    return nullptr;
  }
  gp_fill_all(port, pen_colour(kWhite));
  gp_copy_bitmap(port, kMargin, kMargin, part, nullptr);
  Font* font = g_dialog_font;
  for (int i = 0; terms && font && i < count; ++i) {
    const TermEntry& t = terms[order[i]];
    char number[4];
    // Modulo 100 keeps the text to two digits, which fit number[4] with the ending zero.
    int n = std::snprintf(number, sizeof number, "%d", (i + 1) % 100);
    int w = f_text_width(font, number, n);
    // The component's frame has the picture 2 pixels in.
    int x = kMargin + t.x - 2, y = kMargin + t.y - 2;
    // Shifts the number off its terminal. On the left its own width counts too: with t.x = 2 and a
    // number 10 pixels wide, x is 16 + 2 - 2 - 12 = 4, still inside the margin.
    switch (t.side) {
      case SIDE_RIGHT: x += 2; break;
      case SIDE_LEFT: x -= w + 2; break;
      case SIDE_TOP: y += 2; break;
      default: y -= font->ascent + 2; break;
    }
    gp_text(port, x, y, font, number, n, pen_colour(kBlack));
  }
  gp_close(port);
  return b;
}

int faults_dialog(Area* window) {
  if (!window && app_services.current_workspace) window = app_services.current_workspace();
  std::vector<Component*> selected = selected_components(window);
  Component* c = selected.empty() ? nullptr : selected.front();
  if (!c || !c->kind) return 0;
  int order[FAULT_TERMINALS_MAX];
  int count = terminal_display_order(c->kind, c->rotation & 3, order, FAULT_TERMINALS_MAX);
  FaultSpec current;
  // A fault string that cannot be parsed does not stop the dialog: it opens with the default spec.
  if (!parse_fault_string(c->fault, c->kind->term_count, &current)) {
    app_message(MSGT_PROGRAM, -1, MSGS_INFO, "existing faults invalid");
    current = FaultSpec{};
  }
  double mantissa = 100;
  int prefix = PREFIX_INDEX_NONE;
  split_prefixed(current.resistance, &mantissa, &prefix);

  Bitmap* picture = fault_picture(c, order, count);
  if (!picture) {
    app_message(MSGT_PROGRAM, -1, MSGS_INFO, "fault picture: no memory");
    return 0;
  }
  // The spinner is given the table inside this object, so it is declared outside the try block and
  // outlives the dialog.
  PrefixSpinTexts prefix_texts(kOhmSymbol);

  FaultDialog state{count, order, {}};
  // Kept so that g_open goes back to an enclosing dialog when this one ends.
  FaultDialog* outer = g_open;
  Dlog* d = nullptr;
  int result = DLG_CANCEL;
  try {
    d = dlog_create(program_string(kTitle), 1, nullptr);
    Ctrl* pic = cpic_add(d, kPicture, picture, nullptr, 0);
    int columns = columns_for(count);
    Ctrl* row_first = nullptr;
    Ctrl* above = pic;
    for (int i = 0; i < count; ++i) {
      bool ticked = false;
      for (int k = 0; k < current.count; ++k) ticked |= current.terms[k] == order[i];
      char label[16];
      std::snprintf(label, sizeof label, "%-2d", i + 1);
      Ctrl* box = ccheck_add(d, kBoxBase + i, label, ticked, nullptr, 0);
      // A multiple of columns starts a new row; the row before it is then complete and can be
      // lined up.
      if (i % columns == 0) {
        if (row_first) dlg_row(row_first, columns);
        dlg_below(box, above, 0);
        above = row_first = box;
      }
    }
    // The boxes in the last row: 14 in 5 columns leave 14 - 13 / 5 * 5 = 4. Dividing count - 1
    // makes a full last row come out as columns and not as 0.
    if (row_first) dlg_row(row_first, count - (count - 1) / columns * columns);
    Ctrl* first_radio = nullptr;
    for (int i = 0; i < 4; ++i) {
      Ctrl* r = ccheck_add(d, kRadio[i], program_string(kRadio[i]), current.kind == kRadioKind[i],
                           nullptr, 1);
      if (!first_radio) first_radio = r;
    }
    dlg_below(first_radio, above, 0);
    dlg_row(first_radio, 4);
    char number[40];
    format_number(number, sizeof number, mantissa);
    Ctrl* field = ctext_add(d, kResistance, program_string(kLeakage), 9, number, nullptr);
    dlg_below(field, first_radio, 0);
    CSpin* spin = cspin_add(d, kPrefix, "", 6, prefix, 0, 0, PREFIX_INDEX_COUNT - 1, 1, 0,
                            prefix_texts.table(), nullptr, nullptr, nullptr);
    dlg_right_of(spin, field, 1);
    dlg_ok_cancel(d, ok_pressed);
    g_open = &state;
    result = dlog_run(d);
  } catch (const NoMemory&) {
    result = DLG_CANCEL;
  }
  // Reached after OK, cancel and lack of memory alike. The dialog goes before the picture that its
  // control was given.
  g_open = outer;
  if (d) o_free(d);
  b_free(picture);
  if (result != DLG_OK) return 0;
  std::string text = format_fault_string(state.taken);
  for (Component* s : selected) give_fault(s, state.taken, text);
  mark_modified(MODIFIED_SIMULATION);
  return 1;
}
