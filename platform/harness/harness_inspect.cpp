// Introspection helpers over the window manager's read-only view.
#include "platform/harness/harness_inspect.h"
#include <strings.h>
#include <cstdio>

// Answers questions about windows from information fetched anew at each call, so nothing here can
// go stale. Searches, z-order lists and the dump walk the full enumeration, while rectangles,
// visibility and sibling order ask about single windows. A window the manager gives no information
// for yields an empty rectangle or false.
HWND harness_find_window(const char* class_name, const char* text) {
  for (const UserWindowInfo& w : user_enum_windows()) {
    // A null class or text does not filter; with both null the first window listed is returned.
    if (class_name && strcasecmp(w.class_name.c_str(), class_name) != 0) continue;
    if (text && w.text != text) continue;
    return w.hwnd;
  }
  return nullptr;
}

RECT harness_window_rect(HWND hwnd) {
  UserWindowInfo info;
  return user_window_info(hwnd, &info) ? info.window_rect : RECT{0, 0, 0, 0};
}

RECT harness_client_rect(HWND hwnd) {
  UserWindowInfo info;
  return user_window_info(hwnd, &info) ? info.client_rect : RECT{0, 0, 0, 0};
}

bool harness_is_visible(HWND hwnd) {
  UserWindowInfo info;
  return user_window_info(hwnd, &info) && info.visible;
}

std::vector<HWND> harness_z_order(HWND parent) {
  std::vector<HWND> out;
  // A parent selects its direct children only, not deeper descendants; without one, depth 0
  // selects the top-level windows.
  for (const UserWindowInfo& w : user_enum_windows())
    if (parent ? w.parent == parent : w.depth == 0) out.push_back(w.hwnd);
  return out;  // pre-order lists siblings front to back
}

bool harness_is_above(HWND a, HWND b) {
  UserWindowInfo ia, ib;
  if (!user_window_info(a, &ia) || !user_window_info(b, &ib)) return false;
  // z_index is compared only between windows of the same parent and depth; the lower index is
  // nearer the front, and a window is not above itself.
  if (ia.parent != ib.parent || ia.depth != ib.depth) return false;
  return ia.z_index < ib.z_index;
}

HWND harness_focus() { return user_focus_window(); }
HWND harness_capture() { return user_capture_window(); }
HWND harness_active() { return user_active_window(); }
UserCaretInfo harness_caret() { return user_caret_info(); }

RECT harness_caret_screen_rect() {
  UserCaretInfo c = user_caret_info();
  UserWindowInfo info;
  if (!c.hwnd || !user_window_info(c.hwnd, &info)) return RECT{0, 0, 0, 0};
  // The caret position is relative to the client area, so the client origin is added: origin (100,
  // 50) and caret (8, 16) give (108, 66).
  LONG x = info.client_rect.left + c.pos.x, y = info.client_rect.top + c.pos.y;
  return RECT{x, y, x + c.size.cx, y + c.size.cy};
}

std::string harness_dump_windows() {
  std::string out;
  // Read once before the walk, so that every line is marked against the same state.
  HWND focus = user_focus_window(), capture = user_capture_window(), active = user_active_window();
  for (const UserWindowInfo& w : user_enum_windows()) {
    char line[512];
    // The indent comes from padding an empty string to two columns per level of depth. snprintf
    // cuts a line at 511 characters.
    snprintf(line, sizeof line, "%*s%p %s \"%s\" (%ld,%ld)-(%ld,%ld) %s%s%s%s\n", w.depth * 2, "",
             (void*)w.hwnd, w.class_name.c_str(), w.text.c_str(), (long)w.window_rect.left,
             (long)w.window_rect.top, (long)w.window_rect.right, (long)w.window_rect.bottom,
             w.visible ? "v" : "h", w.hwnd == focus ? " focus" : "",
             w.hwnd == capture ? " capture" : "", w.hwnd == active ? " active" : "");
    out += line;
  }
  return out;
}
