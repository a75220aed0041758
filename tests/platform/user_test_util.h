// Shared helpers of the window-manager tests: a window class that records
// the messages it receives, and a fixture that leaves no window behind.
#pragma once
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <vector>
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/harness/harness.h"
#include "platform/screen.h"
#include "platform/user_class.h"
#include "platform/user_focus.h"
#include "platform/user_keyboard.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

// One received message. The paint rectangle stays empty except in entries written by the WM_PAINT
// branch of test_wnd_proc.
struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  RECT paint{};  // rcPaint of WM_PAINT
};

inline std::vector<Logged>& message_log() {
  static std::vector<Logged> log;
  return log;
}

// Optional per-window handlers: return true when the message was handled.
using TestHandler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
// The entry stays when its window dies. A handler that captures locals by reference must be
// erased, or its window destroyed, before they go out of scope, because TearDown destroys the
// remaining windows with handlers still installed.
inline std::map<HWND, TestHandler>& test_handlers() {
  static std::map<HWND, TestHandler> h;
  return h;
}
// Colour index each window paints its client area with (0 = DefWindowProc).
inline std::map<HWND, COLORREF>& paint_colours() {
  static std::map<HWND, COLORREF> c;
  return c;
}

// A window's own handler sees a message first, and its result is final when it returns true.
// Otherwise WM_PAINT is painted here and the rest goes to DefWindowProcA.
inline LRESULT CALLBACK test_wnd_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto h = test_handlers().find(hwnd);
  if (h != test_handlers().end()) {
    LRESULT r = 0;
    // The handler is copied because it may erase or replace its own map entry while it runs.
    TestHandler fn = h->second;
    message_log().push_back({hwnd, msg, wp, lp});
    if (fn(hwnd, msg, wp, lp, &r)) return r;
    message_log().pop_back();
  }
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // The entry is written after BeginPaint because rcPaint is not known before.
    message_log().push_back({hwnd, msg, wp, lp, ps.rcPaint});
    auto c = paint_colours().find(hwnd);
    if (c != paint_colours().end()) {
      HBRUSH b = CreateSolidBrush(c->second);
      RECT r;
      GetClientRect(hwnd, &r);
      // The whole client area is filled, but the paint DC clips to the update region, so pixels
      // that were not invalidated keep their old colour. Tests rely on this to see what was
      // repainted.
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  message_log().push_back({hwnd, msg, wp, lp});
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Both classes share one procedure and differ only in CS_DBLCLKS. They are registered on the first
// call in the process.
inline const char* test_class(bool dblclks = false) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = test_wnd_proc;
    wc.lpszClassName = "TestWnd";
    wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_WINDOW + 1);
    RegisterClassA(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "TestWndDbl";
    RegisterClassA(&wc);
    registered = true;
  }
  return dblclks ? "TestWndDbl" : "TestWnd";
}

// Messages of one kind that a window received, in order.
inline std::vector<Logged> logged(UINT msg, HWND hwnd = nullptr) {
  std::vector<Logged> out;
  for (const Logged& l : message_log())
    if (l.msg == msg && (!hwnd || l.hwnd == hwnd)) out.push_back(l);
  return out;
}

// Takes, translates and dispatches until the queue is empty.
inline void pump() { harness_pump(); }

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_reset();
    harness_clock_install(100000);
    screen_clear(0);
    message_log().clear();
  }
  void TearDown() override {
    // Destroying a window also takes the windows it owns, so the loop asks for the top window
    // again instead of keeping a next handle that may be dead.
    for (HWND h = GetTopWindow(nullptr); h; h = GetTopWindow(nullptr)) DestroyWindow(h);
    harness_pump();
    ReleaseCapture();
    user_input_reset_keys();
    user_input_set_caps_lock(false);
    test_handlers().clear();
    paint_colours().clear();
    message_log().clear();
    harness_reset();
  }
  HWND make(LPCSTR title, DWORD style, int x, int y, int w, int h, HWND parent = nullptr,
            bool dblclks = false, int id = 0) {
    // For a child window the menu argument carries the control id.
    return CreateWindowExA(0, test_class(dblclks), title, style, x, y, w, h, parent,
                           (HMENU)(uintptr_t)id, nullptr, nullptr);
  }
};
