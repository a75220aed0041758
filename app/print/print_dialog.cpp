// The print dialog: its sections, their enabling rules and the remembered
// choices.
#include "app/print/print_dialog.h"

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/circuit/element.h"
#include "gprim/core/messages.h"
#include "gprim/core/object.h"
#include "gprim/dialog/dialog.h"
#include "gprim/print/print.h"

namespace {

// Offers the print sections as check boxes and turns the user's ticks into the list of sections to
// print. print_sections_enabled fills an array from the window's elements, the restriction bits
// and the instrument service; make_print_dialog greys boxes by it, run_print_dialog adds the
// buttons and waits for an answer, and take_print_choices reads the boxes back. The making and the
// taking step need the same array, indexed by section. print_choices carries the ticks from one
// dialog to the next.
constexpr int MSG_TITLE = 208;
constexpr int MSG_CIRCUIT_GROUP = 196;
constexpr int MSG_INSTRUMENT_GROUP = 209;
constexpr int MSG_PRINT_BUTTON = 12;
constexpr int MSG_SETUP_BUTTON = 81;
constexpr int FIRST_INSTRUMENT_SECTION = PS_MULTIMETER;
constexpr int COLUMN_GAP = 16;  // pixels between the two groups

// The check boxes' messages, in section order.
constexpr int section_messages[PRINT_SECTION_COUNT] = {178, 157, 195, 220, 221, 197, 191, 199,
                                                       198, 200, 201, 202, 203, 204, 205, 724};
// The dialog's sections are in table order; the instruments' print
// sections number the instruments by index (multimeter 0, generator 1,
// oscilloscope 2, Bode plotter 3, word generator 4, logic analyzer 5), then
// the converter's two parts and the oscilloscope's data.
constexpr int instrument_sections[PRINT_SECTION_COUNT - FIRST_INSTRUMENT_SECTION] = {0, 1, 2, 3, 4,
                                                                                     5, 7, 8, 9};

// An absent message becomes an empty string, so the toolkit calls below get no null text from
// here.
const char* text(int n) {
  const char* t = program_text(n);
  return t ? t : "";
}

bool has_elements(Area* window) {
  for (Area* a = window ? window->children : nullptr; a; a = static_cast<Area*>(a->next))
    if (is_element(a)) return true;
  return false;
}

bool has_subcircuit(Area* window) {
  // Without this service no element can be recognised as a subcircuit, so the section stays off.
  if (!app_services.is_subcircuit_instance) return false;
  for (Area* a = window ? window->children : nullptr; a; a = static_cast<Area*>(a->next))
    if (is_element(a) && app_services.is_subcircuit_instance(static_cast<Element*>(a))) return true;
  return false;
}

int setup_press(Ctrl*) {
  print_setup();
  return 0;  // the dialog stays
}

}  // namespace

int print_choices[PRINT_SECTION_COUNT] = {1};

int print_section_message(int section) {
  return section >= 0 && section < PRINT_SECTION_COUNT ? section_messages[section] : 0;
}

int instrument_print_section(int section) {
  if (section < FIRST_INSTRUMENT_SECTION || section >= PRINT_SECTION_COUNT) return -1;
  // PS_CONVERTER_FIRST is 13, for example, so index 13 - 7 = 6 gives instrument section 7; the
  // table skips number 6.
  return instrument_sections[section - FIRST_INSTRUMENT_SECTION];
}

void print_sections_enabled(Area* window, const char* description, int enabled[]) {
  bool elements = has_elements(window);
  bool lists = elements && !(restriction_flags & RESTRICT_PRINT_LISTS);
  enabled[PS_CIRCUIT] = elements;
  enabled[PS_DESCRIPTION] = description && description[0];
  enabled[PS_PARTS] = enabled[PS_LABELS] = enabled[PS_MODELS] = lists;
  enabled[PS_SUBCIRCUITS] =
      has_subcircuit(window) && !(restriction_flags & RESTRICT_PRINT_SUBCIRCUITS);
  enabled[PS_OPTIONS] = 1;
  for (int s = FIRST_INSTRUMENT_SECTION; s < PRINT_SECTION_COUNT; s++)
    enabled[s] = app_services.instrument_print &&
                 app_services.instrument_print(instrument_print_section(s), 0);
}

Dlog* make_print_dialog(const int enabled[]) {
  Dlog* d = dlog_create(text(MSG_TITLE), 1, nullptr);
  if (!d) return nullptr;
  Ctrl* group = clabel_add(d, MSG_CIRCUIT_GROUP, text(MSG_CIRCUIT_GROUP), 0);
  for (int s = 0; s < PRINT_SECTION_COUNT; s++) {
    if (s == FIRST_INSTRUMENT_SECTION) {
      // Eight controls form this column: the heading and the boxes of sections 0 to 6.
      dlg_column(group, FIRST_INSTRUMENT_SECTION + 1, 0);
      // Measured before the second heading is added, so the right edge is that of the first group
      // alone.
      DlgBounds first_column = dlg_bounds(d);
      Ctrl* instruments = clabel_add(d, MSG_INSTRUMENT_GROUP, text(MSG_INSTRUMENT_GROUP), 0);
      instruments->x = first_column.right + COLUMN_GAP + instruments->label;
      instruments->y = group->y;
      group = instruments;
    }
    // The message number doubles as the control's value, by which take_print_choices finds the box
    // again, so the numbers must stay distinct.
    CCheck* c =
        ccheck_add(d, section_messages[s], text(section_messages[s]), print_choices[s], nullptr, 0);
    ctrl_enable(c, enabled[s]);
  }
  dlg_column(group, PRINT_SECTION_COUNT - FIRST_INSTRUMENT_SECTION + 1, 0);
  return d;
}

int run_print_dialog(void* dialog) {
  auto* d = static_cast<Dlog*>(dialog);
  if (!d) return PRINT_DLG_CANCEL;
  // A Print button already present means an earlier run added the set, so running the same dialog
  // again does not double the buttons.
  if (!dlg_find(d, PRINT_DLG_PRINT)) {
    CButton* print =
        cbutton_add(d, PRINT_DLG_PRINT, text(MSG_PRINT_BUTTON), CF_DEFAULT, cbutton_end_with_value);
    cbutton_add(d, PRINT_DLG_CANCEL, tk_msg(0), CF_CANCEL, cbutton_end_with_value);
    cbutton_add(d, PRINT_DLG_SETUP, text(MSG_SETUP_BUTTON), 0, setup_press);
    dlg_button_column(print, 3);
  }
  int answer = dlog_run(d);
  return answer == PRINT_DLG_PRINT || answer == PRINT_DLG_PREVIEW ? answer : PRINT_DLG_CANCEL;
}

void take_print_choices(Dlog* d, const int enabled[], int chosen[]) {
  for (int s = 0; s < PRINT_SECTION_COUNT; s++) {
    Ctrl* c = dlg_find(d, section_messages[s]);
    // The tick is kept even for a disabled section: with parts ticked but enabled 0, chosen gets 0
    // while print_choices keeps 1 for a later circuit. A box that is not found leaves the old
    // choice.
    if (c && o_is_a(c, &CCheck_class)) print_choices[s] = static_cast<CCheck*>(c)->state;
    chosen[s] = print_choices[s] && enabled[s];
  }
}
