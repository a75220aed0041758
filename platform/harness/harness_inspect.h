// Looking at the window manager's state from tests: windows by class and
// text, their rectangles, z-order and visibility, focus, capture, caret,
// and a readable dump of the window tree for failure messages.
#pragma once
#include <string>
#include <vector>
#include "platform/user_introspect.h"

// The first window (pre-order, front to back) of this class and, when text
// is given, this text; class names compare without regard to case. NULL
// when none.
HWND harness_find_window(const char* class_name, const char* text = nullptr);
// Rectangles in screen coordinates; empty rects for no window.
RECT harness_window_rect(HWND hwnd);
RECT harness_client_rect(HWND hwnd);
bool harness_is_visible(HWND hwnd);
// Children of `parent` (top-level windows for NULL), front to back.
std::vector<HWND> harness_z_order(HWND parent = nullptr);
// Whether a is in front of b; both must be siblings (false otherwise).
bool harness_is_above(HWND a, HWND b);
HWND harness_focus();
HWND harness_capture();
HWND harness_active();
UserCaretInfo harness_caret();
// The caret's rectangle in screen coordinates (empty when there is none).
RECT harness_caret_screen_rect();
// One line per window: indentation by depth, handle, class, text, window
// rect, and v/h (visible/hidden), plus focus, capture and active marks.
std::string harness_dump_windows();
