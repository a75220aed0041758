// A window procedure for test windows whose client area the toolkit paints:
// it erases nothing and validates what it is asked to paint.
#pragma once
#include "platform/user_message.h"
#include "platform/user_wm.h"

inline LRESULT CALLBACK silent_wnd_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}
