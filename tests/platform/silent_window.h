// A window procedure for test windows whose client area the toolkit paints:
// it erases nothing and validates what it is asked to paint.
#pragma once
#include <set>
#include <string>

#include "platform/user_class.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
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

// A visible popup of w x h at the screen's origin, of a class named
// class_name with the procedure above (registered at its first use).
inline HWND create_silent_popup(const char* class_name, int w, int h) {
  static std::set<std::string> registered;
  if (registered.insert(class_name).second) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = silent_wnd_proc;
    wc.lpszClassName = class_name;
    RegisterClassA(&wc);
  }
  return CreateWindowExA(0, class_name, "root", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                         nullptr, nullptr);
}
