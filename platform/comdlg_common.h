// What the common dialogs share: the hook procedure's type, the Help
// button and its registered message, the dialog procedure that gives every
// message to the caller's hook first, and the answer hook that lets tests
// answer a common dialog instead of showing it.
#pragma once
#include <functional>
#include <string>
#include "platform/user_dialog.h"

typedef UINT_PTR (*LPCDHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// Control ids the dialogs' hook procedures may look for.
enum : WORD {
  pshHelp = 0x040E,
  stc1 = 0x0440,
  stc2 = 0x0441,
  stc3 = 0x0442,
  stc4 = 0x0443,
  lst1 = 0x0460,
  lst2 = 0x0461,
  cmb1 = 0x0470,
  cmb4 = 0x0473,
  edt1 = 0x0480
};

// The message a common dialog sends when its Help button is pressed
// (registered as "commdlg_help"): wParam the dialog, lParam the caller's
// structure.
UINT comdlg_help_message();

// One running common dialog. `handle` is the dialog's own procedure (the
// hook has had the message first and left it); it gets WM_INITDIALOG
// before the hook does, so that the hook sees the filled dialog.
struct ComdlgRun {
  LPCDHOOKPROC hook = nullptr;  // NULL: none
  LPARAM data = 0;  // the caller's structure, for the hook and the help message
  HWND owner = nullptr;
  std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handle;
};
// Runs a dialog made from template bytes modally with `run`; Cancel (and
// the close box, Esc) ends it. True when `handle` ended it with IDOK; false
// when cancelled, or when the dialog could not be made (then
// CommDlgExtendedError says CDERR_DIALOGFAILURE).
bool comdlg_run(const std::vector<uint8_t>& tpl, ComdlgRun& run);

// --- Answers instead of dialogs (test harness) --------------------------
enum class ComdlgKind { Open, Save, Colour, PrintSetup };
struct ComdlgAnswer {
  bool answered = false;  // false: show the dialog as usual
  bool ok = false;  // false: as if Cancel was pressed
  std::string text;  // Open/Save: the name as typed; print set-up: the printer
  std::string output;  // print set-up: the output file ("" keeps the default)
  COLORREF colour = 0;  // colour
};
using ComdlgAnswerHook = std::function<ComdlgAnswer(ComdlgKind kind, const char* title)>;
// An empty function removes it.
void comdlg_set_answer_hook(ComdlgAnswerHook hook);
// For the dialogs: the hook's answer, or one that is not answered.
ComdlgAnswer comdlg_answer(ComdlgKind kind, const char* title);
