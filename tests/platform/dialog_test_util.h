// Helpers of the dialog tests: templates (the harness's), a dialog
// procedure that tests give as a lambda, and clicks on controls.
#pragma once
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "platform/harness/harness_dialog_template.h"
#include "tests/platform/user_test_util.h"

using TestDlgProc = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;
inline TestDlgProc& test_dlg_proc() {
  static TestDlgProc p;
  return p;
}
inline INT_PTR CALLBACK test_dlg_trampoline(HWND h, UINT m, WPARAM w, LPARAM l) {
  return test_dlg_proc() ? test_dlg_proc()(h, m, w, l) : 0;
}

// The centre of a window on the screen.
inline POINT centre_of(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
inline void click_on(HWND h) {
  POINT p = centre_of(h);
  harness_click(p.x, p.y);
}

// A visible owner window for the dialogs, and the template blocks a test
// made, freed at its end.
class DialogFixture : public UserTest {
 protected:
  HWND owner = nullptr;
  std::vector<HGLOBAL> blocks;
  void SetUp() override {
    UserTest::SetUp();
    owner = make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480);
    harness_pump();
  }
  void TearDown() override {
    test_dlg_proc() = nullptr;
    for (HGLOBAL b : blocks) GlobalFree(b);
    UserTest::TearDown();
  }
  const DLGTEMPLATE* keep(HGLOBAL h) {
    blocks.push_back(h);
    return (const DLGTEMPLATE*)GlobalLock(h);
  }
  static HWND dialog() { return harness_find_window("#32770"); }
};

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
