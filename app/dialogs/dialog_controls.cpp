/*
 * Gives the property dialogs current control states, prefix texts, message tables and the selected
 * components. A control's state comes from its Windows control while that exists, else from the
 * value stored in its record.
 */
#include "app/dialogs/dialog_controls.h"

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/dialogs/number_entry.h"
#include "app/editing/selection.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/spin.h"
#include "platform/user_message.h"

int open_spin_value(Ctrl* c) {
  auto* s = static_cast<CSpin*>(c);
  if (HWND h = ctrl_hwnd(s)) {
    LRESULT r = SendMessageA(h, SPM_GETVALUE, 0, 0);
    // The low word counts only when the high word is 1, and is read as signed: 0xFFFF gives -1.
    // Otherwise the stored value is used.
    if (HIWORD(r) == 1) return (short)LOWORD(r);
  }
  return s->value;
}

bool open_checked(Ctrl* c) {
  if (HWND h = ctrl_hwnd(c)) return SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
  return static_cast<CCheck*>(c)->state != 0;
}

int open_popup_selection(Ctrl* c) {
  if (HWND h = ctrl_hwnd(c)) return (int)SendMessageA(h, CB_GETCURSEL, 0, 0);
  return static_cast<CPopup*>(c)->selection;
}

PrefixSpinTexts::PrefixSpinTexts(int unit_symbol) {
  for (int k = 0; k < PREFIX_INDEX_COUNT; ++k) {
    char t[40];
    prefix_unit_text(t, sizeof t, k, unit_symbol);
    texts_.push_back(t);
  }
  // Pointers are collected only after the last push_back, since a growing vector moves its strings
  // and would leave earlier pointers dangling.
  for (auto& t : texts_) pointers_.push_back(t.c_str());
}

MsgTable kind_message_table(int kind) {
  return kind >= KIND_EXT_FIRST && app_services.ext_kind_messages
             ? app_services.ext_kind_messages(kind)
             : nullptr;
}

std::vector<Component*> selected_components(Area* window) {
  std::vector<Component*> out;
  for (Area* a = window ? window->children : nullptr; a; a = static_cast<Area*>(a->next))
    if (is_component(a) && is_selected(static_cast<Element*>(a)))
      out.push_back(static_cast<Component*>(a));
  return out;
}
