// Opening and painting a dialog of 40 controls (labels, edit fields, check
// boxes, radio buttons, a list, a drop-down list and buttons) from a template
// in global memory, on the headless screen: creation and the first full
// paint, then a repaint of the whole dialog alone.
#include <benchmark/benchmark.h>
#include <string>
#include "platform/harness/harness.h"
#include "platform/harness/harness_dialog_template.h"
#include "platform/user_dialog.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {

// Both benchmarks place the template from forty_controls in a global block and create a modeless
// dialog from it, with fill_proc filling the two lists before the create call returns.
// open_and_paint makes and destroys a dialog in every timed iteration, while repaint keeps one
// dialog and times the redraw alone. Each starts with harness_reset and frees the block after its
// last use.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;

HarnessTemplate forty_controls() {
  HarnessTemplate t(kStyle, "Forty controls", 300, 220);
  // Each row takes four ids from 100 + row * 4, so the last row uses 128 to 131 and the single
  // controls can start at 132. That row sits at y = 6 + 7 * 16 = 118, above the note at 140.
  for (int row = 0; row < 8; row++) {
    short y = (short)(6 + row * 16);
    WORD id = (WORD)(100 + row * 4);
    std::string label = "Value " + std::to_string(row + 1) + ":";
    t.add(0x82, SS_LEFT, 4, (short)(y + 2), 40, 8, id, label.c_str())
        .add(0x81, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 46, y, 60, 12, (WORD)(id + 1), "12.5")
        .add(0x80, WS_TABSTOP | BS_AUTOCHECKBOX, 112, y, 50, 10, (WORD)(id + 2), "Enabled")
        .add(0x80, WS_TABSTOP | BS_AUTORADIOBUTTON, 166, y, 40, 10, (WORD)(id + 3), "Left");
  }
  t.add(0x83, WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 214, 6, 80, 60, 132)
      .add(0x85, WS_TABSTOP | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, 214, 72, 80, 60, 133)
      .add(0x80, WS_TABSTOP | BS_GROUPBOX, 214, 90, 80, 40, 134, "Group")
      .add(0x82, SS_CENTER, 4, 140, 200, 20, 135, "A centred note below the rows of fields")
      .add(0x80, WS_TABSTOP | BS_DEFPUSHBUTTON, 180, 196, 50, 14, IDOK, "OK")
      .add(0x80, WS_TABSTOP | BS_PUSHBUTTON, 240, 196, 50, 14, IDCANCEL, "Cancel")
      .add(0x80, WS_TABSTOP | BS_PUSHBUTTON, 4, 196, 50, 14, 136, "Help")
      .add(0x82, SS_RIGHT, 60, 198, 110, 8, 137, "Ready");
  return t;
}

INT_PTR CALLBACK fill_proc(HWND h, UINT m, WPARAM, LPARAM) {
  if (m != WM_INITDIALOG) return FALSE;
  // Ids 132 and 133 must match those in forty_controls. The temporary string lives until the call
  // ends, which suffices because the message is sent, not posted.
  for (int i = 0; i < 30; i++)
    SendDlgItemMessageA(h, 132, LB_ADDSTRING, 0, (LPARAM)("Item " + std::to_string(i)).c_str());
  for (const char* s : {"Sine", "Square", "Triangle"})
    SendDlgItemMessageA(h, 133, CB_ADDSTRING, 0, (LPARAM)s);
  SendDlgItemMessageA(h, 133, CB_SETCURSEL, 0, 0);
  return TRUE;
}

void open_and_paint(benchmark::State& state) {
  harness_reset();
  HarnessTemplate t = forty_controls();
  HGLOBAL block = t.global();
  auto* tpl = (const DLGTEMPLATE*)GlobalLock(block);
  for (auto _ : state) {
    HWND d = CreateDialogIndirectParamA(nullptr, tpl, nullptr, fill_proc, 0);
    if (!d) {
      state.SkipWithError("the dialog was not made");
      break;
    }
    // kStyle lacks WS_VISIBLE, so the dialog stays hidden until here; UpdateWindow then paints it
    // without a message loop.
    ShowWindow(d, SW_SHOW);
    UpdateWindow(d);
    DestroyWindow(d);
  }
  GlobalFree(block);
  // Set by hand as 8 rows of 4 plus 8 single controls, so it must follow changes in
  // forty_controls.
  state.counters["controls"] = 40;
}
BENCHMARK(open_and_paint)->Unit(benchmark::kMicrosecond);

void repaint(benchmark::State& state) {
  harness_reset();
  HarnessTemplate t = forty_controls();
  HGLOBAL block = t.global();
  HWND d = CreateDialogIndirectParamA(nullptr, (const DLGTEMPLATE*)GlobalLock(block), nullptr,
                                      fill_proc, 0);
  // The first paint is done here so that the loop times repaints only.
  ShowWindow(d, SW_SHOW);
  UpdateWindow(d);
  for (auto _ : state) {
    RedrawWindow(d, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  DestroyWindow(d);
  GlobalFree(block);
}
BENCHMARK(repaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
