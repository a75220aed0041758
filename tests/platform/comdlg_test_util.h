// A hook procedure for the common-dialog tests: it notes WM_INITDIALOG's
// parameter and the help requests it sees, and takes the help requests.
#pragma once
#include <vector>
#include "platform/comdlg_common.h"

struct HookSeen {
  LPARAM init_param = 0;
  std::vector<UINT> messages;  // WM_INITDIALOG and help requests, in order
};
inline HookSeen& hook_seen() {
  static HookSeen s;
  return s;
}
inline UINT_PTR test_hook(HWND, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) hook_seen().init_param = lp;
  if (msg == WM_INITDIALOG || msg == comdlg_help_message()) hook_seen().messages.push_back(msg);
  return msg == comdlg_help_message();
}
