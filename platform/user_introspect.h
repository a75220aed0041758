// Read-only view of the window manager's state for the test harness and the
// display backends: windows with their rectangles and z-order, focus,
// capture, activation, caret and cursor.
#pragma once
#include "platform/user_types.h"
#include <string>
#include <vector>

struct UserWindowInfo {
  HWND hwnd;
  HWND parent;  // the parent of a child window; NULL for top-level windows
  HWND owner;  // the owner of a top-level window; NULL for none
  std::string class_name;
  std::string text;
  DWORD style, ex_style;
  RECT window_rect;  // screen coordinates
  RECT client_rect;  // screen coordinates
  bool visible;  // IsWindowVisible: WS_VISIBLE on it and all its ancestors
  bool enabled;
  int depth;  // 0 for top-level windows
  int z_index;  // place among its siblings, 0 = frontmost
};

// Every window in pre-order: top-level windows front to back, each followed by
// its children front to back.
std::vector<UserWindowInfo> user_enum_windows();
// One window; false when hwnd is no window.
bool user_window_info(HWND hwnd, UserWindowInfo* out);
// The deepest visible, enabled window at a screen point (no hit-test messages).
HWND user_window_at(POINT screen);

HWND user_focus_window();  // GetFocus
HWND user_capture_window();  // GetCapture
HWND user_active_window();  // GetActiveWindow
// The window whose modal tracking loop (move, size, message box) runs; NULL when none.
HWND user_modal_loop_window();

struct UserCaretInfo {
  HWND hwnd;  // NULL when no caret exists
  POINT pos;  // client coordinates of hwnd
  SIZE size;
  bool shown;  // ShowCaret count reached (drawn when the blink phase is on)
};
UserCaretInfo user_caret_info();
