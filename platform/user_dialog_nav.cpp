// The keyboard interface of dialogs: Tab and Shift+Tab over the tab stops,
// the arrow keys within a group, Enter for the default button (IDOK when
// there is none), Escape for IDCANCEL; and the order of tab stops and groups.
#include "platform/ctl_common.h"
#include "platform/user_dialog_internal.h"
#include "platform/user_focus.h"
#include "platform/user_keyboard.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include <algorithm>

namespace {

// Turns keyboard messages for a dialog into focus moves and WM_COMMANDs, and passes the rest on to
// the window procedures. dlg_handle_message is the entry: it hands WM_KEYDOWN to key_down, which
// first asks the target window by WM_GETDLGCODE which keys it wants for itself. Tab and the arrows
// then go through step, the first over the dialog's direct children, the second over
// dlg_group_members. Nothing is stored between calls; order and styles are read afresh from the
// windows.
std::vector<HWND> children_of(HWND parent) {
  std::vector<HWND> v;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) v.push_back(c);
  return v;
}

DWORD style(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }
// By the control's own bits: a dialog not yet shown still has its order.
bool usable(HWND h) { return (style(h) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// The next usable window of `list` after (or before) `from`, wrapping; NULL
// when no other one qualifies.
HWND step(const std::vector<HWND>& list, HWND from, bool previous, bool (*ok)(HWND)) {
  int n = (int)list.size();
  if (!n) return nullptr;
  auto it = std::find(list.begin(), list.end(), from);
  // A start outside the list sits just past one end, so forward begins at 0 and backward at n - 1.
  int i = it == list.end() ? (previous ? n : -1) : (int)(it - list.begin());
  for (int k = 1; k <= n; k++) {
    // The added n keeps the index from going negative: with n = 4, backward from 0 gives (-1 % 4 +
    // 4) % 4 = 3, and forward from 3 gives 0.
    int j = ((i + (previous ? -k : k)) % n + n) % n;
    if (list[(size_t)j] != from && ok(list[(size_t)j])) return list[(size_t)j];
  }
  return nullptr;
}

// The message goes along so that a control can answer for that one key; NULL asks about the
// control in general.
LRESULT dlg_code_of(HWND h, MSG* m) {
  return h ? SendMessageA(h, WM_GETDLGCODE, m ? m->wParam : 0, (LPARAM)m) : 0;
}

void press_default(HWND dlg) {
  HWND focus = GetFocus();
  HWND ctl = focus && IsChild(dlg, focus) ? dlg_direct_child(dlg, focus) : nullptr;
  int id;
  // A focused push button is pressed itself; the dialog's default counts only otherwise.
  if (ctl && (dlg_code_of(ctl, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    id = GetDlgCtrlID(ctl);
  } else {
    LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
    id = HIWORD(def) == DC_HASDEFID ? (int)LOWORD(def) : (int)IDOK;
    ctl = GetDlgItem(dlg, id);
    if (ctl && !IsWindowEnabled(ctl)) {
      MessageBeep(0);
      return;
    }
  }
  // ctl is NULL when the dialog has no control with this id; the command is sent all the same.
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM((WORD)id, BN_CLICKED), (LPARAM)ctl);
}

bool key_down(HWND dlg, MSG* m) {
  HWND focus = GetFocus();
  LRESULT code = dlg_code_of(m->hwnd, m);
  // False leaves the key to the normal translate and dispatch, so the control gets it.
  if (code & DLGC_WANTMESSAGE) return false;
  bool shift = GetKeyState(VK_SHIFT) & 0x8000;
  HWND current = focus && IsChild(dlg, focus) ? dlg_direct_child(dlg, focus) : nullptr;
  switch (m->wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return false;
      HWND next = GetNextDlgTabItem(dlg, current, shift);
      if (next) dlg_focus_control(next);
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return false;
      if (!current) return true;
      bool back = m->wParam == VK_LEFT || m->wParam == VK_UP;
      HWND next = GetNextDlgGroupItem(dlg, current, back);
      if (next && next != current) {
        dlg_focus_control(next);
        // Moving onto an automatic radio button chooses it.
        if (ctl_is_radio(next) && (style(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          SendMessageA(next, BM_CLICK, 0, 0);
      }
      return true;
    }
    case VK_RETURN: press_default(dlg); return true;
    case VK_ESCAPE:
      SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   (LPARAM)GetDlgItem(dlg, IDCANCEL));
      return true;
    default: return false;
  }
}

}  // namespace

HWND dlg_direct_child(HWND dlg, HWND hwnd) {
  HWND h = hwnd;
  while (h && GetParent(h) != dlg) {
    // GetParent of a window without WS_CHILD gives its owner, so climbing on would leave the tree
    // of child windows.
    if (!(style(h) & WS_CHILD)) return nullptr;
    h = GetParent(h);
  }
  return h;
}

void dlg_focus_control(HWND ctl) {
  SetFocus(ctl);
  // The focus is looked up again because a handler of the focus messages may have moved it on.
  if (GetFocus() == ctl && (dlg_code_of(ctl, nullptr) & DLGC_HASSETSEL))
    SendMessageA(ctl, EM_SETSEL, 0, -1);
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  if (!IsWindow(dlg)) return nullptr;
  HWND from = ctl ? dlg_direct_child(dlg, ctl) : nullptr;
  HWND next = step(children_of(dlg), from, previous,
                   [](HWND h) { return usable(h) && (style(h) & WS_TABSTOP) != 0; });
  // With no other tab stop the answer is the starting control, or NULL when there was none.
  return next ? next : from;
}

std::vector<HWND> dlg_group_members(HWND ctl) {
  HWND parent = GetParent(ctl);
  if (!parent) return {ctl};
  std::vector<HWND> sib = children_of(parent);
  auto it = std::find(sib.begin(), sib.end(), ctl);
  if (it == sib.end()) return {ctl};
  int i = (int)(it - sib.begin()), n = (int)sib.size();
  bool radio = ctl_is_radio(ctl);
  auto joins = [&](int j) { return !radio || ctl_is_radio(sib[(size_t)j]); };
  // For siblings A (WS_GROUP), B, C (WS_GROUP), D and ctl B, the start moves back to A and stops
  // there, while the end stays at B because C opens a new group. From a radio button, a sibling of
  // another kind ends the run as well.
  int first = i, last = i;
  while (first > 0 && !(style(sib[(size_t)first]) & WS_GROUP) && joins(first - 1)) first--;
  while (last + 1 < n && !(style(sib[(size_t)last + 1]) & WS_GROUP) && joins(last + 1)) last++;
  return std::vector<HWND>(sib.begin() + first, sib.begin() + last + 1);
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  HWND from = ctl ? dlg_direct_child(dlg, ctl) : nullptr;
  if (!from) return nullptr;
  HWND next = step(dlg_group_members(from), from, previous, usable);
  return next ? next : from;
}

BOOL dlg_handle_message(HWND dlg, MSG* m, bool run_filter) {
  if (!m || !IsWindow(dlg)) return FALSE;
  if (m->hwnd != dlg && !IsChild(dlg, m->hwnd)) return FALSE;
  if (run_filter && CallMsgFilterA(m, MSGF_DIALOGBOX)) return TRUE;
  // A key taken here skips TranslateMessage, so it makes no WM_CHAR.
  if (m->message == WM_KEYDOWN && key_down(dlg, m)) return TRUE;
  if (m->message == WM_CHAR && (m->wParam == '\t' || m->wParam == 0x1B)) {
    // The keys the dialog took leave no characters behind them.
    if (!(dlg_code_of(m->hwnd, m) & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))) return TRUE;
  }
  TranslateMessage(m);
  DispatchMessageA(m);
  return TRUE;
}

BOOL IsDialogMessageA(HWND dlg, MSG* msg) { return dlg_handle_message(dlg, msg, true); }
