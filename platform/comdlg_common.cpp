// The common dialogs' shared dialog procedure: the hook first, then the
// Help button, then the dialog's own handling.
#include "platform/comdlg_common.h"
#include "platform/comdlg_error.h"
#include "platform/user_message.h"
#include "platform/user_window.h"

namespace {

ComdlgAnswerHook& answer_hook() {
  static ComdlgAnswerHook h;
  return h;
}

ComdlgRun* run_of(HWND dlg) {
  return reinterpret_cast<ComdlgRun*>(GetWindowLongPtrA(dlg, DWLP_USER));
}

// The hook may act on the help request; else it goes to the owner.
void send_help(HWND dlg, ComdlgRun* run) {
  UINT msg = comdlg_help_message();
  if (run->hook && run->hook(dlg, msg, (WPARAM)dlg, run->data)) return;
  if (run->owner) SendMessageA(run->owner, msg, (WPARAM)dlg, run->data);
}

INT_PTR CALLBACK common_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* run = reinterpret_cast<ComdlgRun*>(lp);
    SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)run);
    INT_PTR focus = run->handle(dlg, msg, wp, lp);
    // The hook's answer decides the focus when there is a hook.
    if (run->hook) return run->hook(dlg, msg, wp, run->data) ? TRUE : FALSE;
    return focus;
  }
  ComdlgRun* run = run_of(dlg);
  if (!run) return FALSE;  // messages before WM_INITDIALOG
  if (run->hook && run->hook(dlg, msg, wp, lp)) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wp) == pshHelp) {
    send_help(dlg, run);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  return run->handle(dlg, msg, wp, lp);
}

}  // namespace

UINT comdlg_help_message() {
  static UINT msg = RegisterWindowMessageA("commdlg_help");
  return msg;
}

bool comdlg_run(const std::vector<uint8_t>& tpl, ComdlgRun& run) {
  INT_PTR r =
      user_dialog_box(nullptr, tpl.data(), tpl.size(), run.owner, common_proc, (LPARAM)&run);
  if (r == -1) comdlg_set_error(CDERR_DIALOGFAILURE);
  return r == IDOK;
}

void comdlg_set_answer_hook(ComdlgAnswerHook hook) { answer_hook() = std::move(hook); }

ComdlgAnswer comdlg_answer(ComdlgKind kind, const char* title) {
  if (!answer_hook()) return ComdlgAnswer{};
  return answer_hook()(kind, title ? title : "");
}
