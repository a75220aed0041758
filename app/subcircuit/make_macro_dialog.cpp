// The Create-subcircuit command: the name and the way (copy, move or
// replace) asked in a dialog, then the subcircuit made from the selection.
#include <string>

#include "app/circuit/display_settings.h"
#include "app/circuit/terminal.h"
#include "app/editing/selection.h"
#include "app/files/app_message.h"
#include "app/subcircuit/macro.h"
#include "gprim/core/messages.h"
#include "gprim/core/no_memory.h"
#include "gprim/dialog/dialog.h"
#include "gprim/focus/focus.h"
#include "messages/wvyr_msg.h"

namespace {

// Runs the dialog that asks for a subcircuit's name and the way to make it, then passes both to
// make_macro. The name field's callback enables the three ways only while text is present, and
// cancelling or running out of memory makes nothing. Separately, it tells whether a contact is
// wired in some instance of its definition, and asks before such a contact is removed.
constexpr int TK_MSG_CANCEL = 0;

// A missing text becomes an empty string, so the dialog calls never receive NULL.
const char* text_of(int number) {
  const char* t = program_text(number);
  return t ? t : "";
}

// The three ways to make it are offered only while there is a name.
void name_changed(Ctrl* field) {
  Dlog* d = ctrl_dialog(field);
  // Blanks count as text here, so a name of blanks enables the buttons; make_macro then cleans it
  // to nothing and returns NULL.
  const bool named = ctext_length(static_cast<CText*>(field)) > 0;
  for (int value : {MAKE_MACRO_COPY, MAKE_MACRO_MOVE, MAKE_MACRO_REPLACE})
    if (Ctrl* b = dlg_find(d, value)) ctrl_enable(b, named);
}

// The way chosen (a MakeMacroDialogValue of a way, 0 cancelled) and the name.
int ask_macro_name(std::string* name) {
  Area* held = focus_save();
  // Declared outside the try block so that a partly built dialog is still freed after NoMemory.
  Dlog* d = nullptr;
  int chosen = 0;
  try {
    d = dlog_create(text_of(MSG_SUBCKT_TITLE), 1, nullptr);
    CText* field = ctext_add(d, MAKE_MACRO_NAME, text_of(MSG_SUBCKT_NAME_LABEL), MACRO_NAME_MAX, "",
                             name_changed);
    cbutton_add(d, MAKE_MACRO_COPY, text_of(MSG_SUBCKT_COPY), CF_DEFAULT, cbutton_end_with_value);
    cbutton_add(d, MAKE_MACRO_MOVE, text_of(MSG_SUBCKT_MOVE), 0, cbutton_end_with_value);
    cbutton_add(d, MAKE_MACRO_REPLACE, text_of(MSG_SUBCKT_REPLACE), 0, cbutton_end_with_value);
    cbutton_add(d, MAKE_MACRO_CANCEL, tk_msg(TK_MSG_CANCEL), CF_CANCEL, cbutton_end_with_value);
    // Starts at the control after the field and covers four buttons, so it depends on the order in
    // which they were added.
    dlg_button_column(static_cast<Ctrl*>(field->next), 4);
    // Called once by hand because the field starts empty; the buttons must already exist to be
    // found.
    name_changed(field);
    ctrl_focus(field);
    chosen = dlog_run(d);
    // The name is read while the dialog still exists. For other results it is left untouched.
    if (chosen == MAKE_MACRO_COPY || chosen == MAKE_MACRO_MOVE || chosen == MAKE_MACRO_REPLACE)
      *name = ctext_get(field);
    else chosen = 0;
  } catch (const NoMemory&) {
    chosen = 0;
  }
  if (d) o_free(d);
  focus_restore(held);
  return chosen;
}

}  // namespace

// The selection is tested before the dialog opens, so nobody types a name in vain.
void make_macro_dialog(Area* window) {
  if (!is_workspace(window) || count_selected(window) == 0) {
    app_message(MSGT_PROGRAM, MSG_SUBCKT_NOTHING_SELECTED, MSGS_INFO);
    return;
  }
  std::string name;
  switch (ask_macro_name(&name)) {
    case MAKE_MACRO_COPY: make_macro(window, name.c_str(), MACRO_COPY, 1); break;
    case MAKE_MACRO_MOVE: make_macro(window, name.c_str(), MACRO_MOVE, 1); break;
    case MAKE_MACRO_REPLACE: make_macro(window, name.c_str(), MACRO_REPLACE, 1); break;
    default: break;
  }
}

// An instance's terminal has its contact's index as id, so a contact with index 2 is looked up as
// terminal 2 in each instance until a wired one is found.
int contact_wired_in_instance(Element* contact) {
  if (!is_macro_contact_element(contact)) return 0;
  auto* c = static_cast<MacroContact*>(contact);
  if (!c->face) return 0;
  for (MacroIcon* icon = c->face->first_instance; icon; icon = icon->next_instance) {
    Terminal* t = find_terminal(icon, c->index);
    if (t && t->wire) return 1;
  }
  return 0;
}

// Returns 1 without asking when no instance has a wire there.
int confirm_contact_removal(Element* contact) {
  if (!contact_wired_in_instance(contact)) return 1;
  // Asked through the program's questions (Yes goes on).
  return app_message(MSGT_PROGRAM, MSG_SUBCKT_CONTACT_WIRED, MSGS_YES_NO) == MSG_ANSWER_YES;
}
