// The dialog manager's record of each dialog window, shared by its modules.
#pragma once
#include "platform/user_dialog.h"

struct DialogRecord {
  HFONT font = nullptr;  // the template's font (NULL: the system font)
  bool owns_font = false;
  SIZE base{8, 16};  // average character width and height of the font
  int def_id = 0;  // DM_SETDEFID; 0 = none
  HWND last_focus = nullptr;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND disabled_owner = nullptr;  // the owner a modal dialog disabled
};

// NULL when hwnd is no dialog made by this layer.
DialogRecord* dlg_record(HWND hwnd);
// The dialog's direct child that holds `hwnd` (or is it).
HWND dlg_direct_child(HWND dlg, HWND hwnd);
// Moves the focus to a control the way the keyboard does: an edit control
// gets its whole text selected.
void dlg_focus_control(HWND ctl);
// IsDialogMessageA, with or without running the message-filter hook first
// (the modal loop has run it already).
BOOL dlg_handle_message(HWND dlg, MSG* msg, bool run_filter);
// The default look goes to the push button that holds the focus, else
// (button NULL) back to the dialog's default button.
void dlg_show_default(HWND dlg, HWND button);
