// The cancel box of a print job: a small window over the main window that
// says what is being printed and has a Cancel button. While it is up the
// main window is disabled; the job's abort procedure pumps the messages
// that reach it. A click on Cancel, a key (Escape, Enter, Space) or any
// command cancels the job.
#include <cstring>

#include "gprim/core/messages.h"
#include "gprim/print/print.h"
#include "gprim/print/print_state.h"
#include "gprim/startup/startup.h"
#include "gprim/window/main_window.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/user_class.h"
#include "platform/user_cursor.h"
#include "platform/user_metrics.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {
constexpr const char* BOX_CLASS = "PrintDlgBox";
constexpr int BOX_W = 300, BOX_H = 130;
constexpr int BUTTON_W = 80, BUTTON_H = 24, BUTTON_BOTTOM = 10;
constexpr int TEXT_MARGIN = 10;
constexpr int MSG_CANCEL = 0;  // toolkit message: "Cancel"

std::string& box_text() {
  static std::string t;
  return t;
}

RECT button_rect(HWND hwnd) {
  RECT c{};
  GetClientRect(hwnd, &c);
  int left = (c.right - BUTTON_W) / 2;
  return RECT{left, c.bottom - BUTTON_BOTTOM - BUTTON_H, left + BUTTON_W, c.bottom - BUTTON_BOTTOM};
}

void cancel_job(HWND hwnd) {
  ps().cancelled = true;
  if (main_window()) EnableWindow(main_window(), TRUE);
  ShowWindow(hwnd, SW_HIDE);
}

void paint_box(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  if (!dc) return;
  RECT c{};
  GetClientRect(hwnd, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  RECT text{TEXT_MARGIN, TEXT_MARGIN, c.right - TEXT_MARGIN,
            c.bottom - BUTTON_H - 2 * BUTTON_BOTTOM};
  DrawTextA(dc, box_text().c_str(), -1, &text, DT_CENTER);
  RECT b = button_rect(hwnd);
  FillRect(dc, &b, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(dc, &b, GetSysColorBrush(COLOR_WINDOWFRAME));
  RECT label = b;
  label.top += (BUTTON_H - 14) / 2;
  const char* cancel = tk_msg(MSG_CANCEL);
  DrawTextA(dc, cancel && *cancel ? cancel : "Cancel", -1, &label, DT_CENTER);
  EndPaint(hwnd, &paint);
}
}  // namespace

LRESULT CALLBACK PrintDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: paint_box(hwnd); return 0;
    case WM_LBUTTONDOWN: {
      RECT b = button_rect(hwnd);
      int x = short(LOWORD(lp)), y = short(HIWORD(lp));
      if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) cancel_job(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE || wp == VK_RETURN || wp == VK_SPACE) cancel_job(hwnd);
      return 0;
    case WM_COMMAND: cancel_job(hwnd); return 0;
    case WM_CLOSE: return 0;  // the Close item is greyed: only Cancel ends it
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

namespace {
bool register_box_class() {
  static bool done = false;
  if (done) return true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = PrintDlgProc;
  wc.hInstance = g_instance();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = BOX_CLASS;
  done = RegisterClassA(&wc) != 0;
  return done;
}
}  // namespace

void print_box_open() {
  PrintState& s = ps();
  if (s.box || !register_box_class()) return;
  HWND owner = main_window();
  AppDesc* app = g_app();
  s.box = CreateWindowExA(0, BOX_CLASS, app && app->title ? app->title : "",
                          WS_POPUP | WS_CAPTION | WS_BORDER, 0, 0, BOX_W, BOX_H, owner, nullptr,
                          g_instance(), nullptr);
  if (!s.box) return;  // the job runs without it
  centre_window(s.box);
  print_status(s.title.c_str());
  ShowWindow(s.box, SW_SHOW);
  UpdateWindow(s.box);
  if (owner) EnableWindow(owner, FALSE);
}

void print_box_text(const char* text) {
  PrintState& s = ps();
  box_text() = text ? text : "";
  if (s.box) InvalidateRect(s.box, nullptr, TRUE);
}

void print_box_close() {
  PrintState& s = ps();
  if (main_window()) EnableWindow(main_window(), TRUE);
  if (s.box) DestroyWindow(s.box);
  s.box = nullptr;
}
