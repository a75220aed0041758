// Keyboard focus, mouse capture and activation of top-level windows.
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_wm.h"
#include "platform/user_wnd.h"
#include <algorithm>

namespace {

// Keeps the one record of which window has the focus, the capture and the activation, and sends
// the messages that go with each change. SetFocus activates the window's top-level parent first,
// and user_activate in turn clears a focus left outside the new active window, so the two call
// each other. Windows are stored as handles, not pointers: a message handler may destroy windows
// or change this state again, so after a send the code looks the handle up anew and checks that
// its change still stands.
struct FocusState {
  HWND focus = nullptr;
  HWND capture = nullptr;
  HWND active = nullptr;
  bool app_active = false;
  UINT double_click_ms = 500;
  std::vector<HWND> activation_order;  // most recently active first
  HWND modal_loop = nullptr;
};

FocusState& fs() {
  static FocusState s;
  return s;
}

// Erasing first keeps each handle in the list once: with A, B, C, activating C gives C, A, B.
void note_activation(HWND h) {
  auto& v = fs().activation_order;
  v.erase(std::remove(v.begin(), v.end(), h), v.end());
  v.insert(v.begin(), h);
}

void send_activate_app(bool on) {
  // The handles are collected before sending, since a handler may create or destroy top-level
  // windows and so change the list being walked.
  std::vector<HWND> tops;
  for (Wnd* w : user_desktop()->children) tops.push_back(w->hwnd);
  for (HWND h : tops)
    if (Wnd* w = user_wnd(h)) user_send(w, WM_ACTIVATEAPP, on, 0);
}

}  // namespace

void user_activate(Wnd* top, int how) {
  FocusState& s = fs();
  Wnd* old = user_wnd(s.active);
  // With no window active and none wanted, the call still goes on while app_active is set. That is
  // the case after the active window was destroyed, and WM_ACTIVATEAPP FALSE is yet to be sent.
  if (old == top && (top || !s.app_active)) return;
  HWND new_h = top ? top->hwnd : nullptr;
  HWND old_h = old ? old->hwnd : nullptr;
  // Set before any message, so that handlers already see the new active window.
  s.active = new_h;
  if (old) {
    user_send(old, WM_NCACTIVATE, FALSE, 0);
    if ((old = user_wnd(old_h)))
      user_send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (old->style & WS_MINIMIZE) ? 1 : 0),
                (LPARAM)new_h);
  }
  if (top && !s.app_active) {
    s.app_active = true;
    send_activate_app(true);
  } else if (!top && s.app_active) {
    s.app_active = false;
    send_activate_app(false);
  }
  // Either the window is gone or a handler activated another one; that nested call did its own
  // work, so this one must not carry on.
  if (!(top = user_wnd(new_h)) || s.active != new_h) {
    if (!top && user_wnd(s.focus)) SetFocus(nullptr);
    return;
  }
  note_activation(new_h);
  // SWP_NOACTIVATE makes this only a raise to the top, without starting another activation.
  user_set_window_pos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!(top = user_wnd(new_h))) return;
  user_send(top, WM_NCACTIVATE, TRUE, 0);
  if (!(top = user_wnd(new_h))) return;
  user_send(top, WM_ACTIVATE, MAKEWPARAM(how, (top->style & WS_MINIMIZE) ? 1 : 0), (LPARAM)old_h);
  // The focus never stays in a window that is no longer active.
  Wnd* f = user_wnd(s.focus);
  if (f && s.active == new_h && !user_is_descendant(f, user_wnd(new_h))) SetFocus(nullptr);
}

// The successor is the owner if it is visible and enabled, else the most recently active such
// window, else the first in the desktop's child order. Windows owned by the leaving one are passed
// over in both searches.
void user_activate_other(Wnd* leaving) {
  HWND lh = leaving->hwnd;
  Wnd* next = nullptr;
  if (Wnd* o = user_wnd(leaving->owner))
    if (user_is_visible(o) && !(o->style & WS_DISABLED)) next = o;
  if (!next)
    for (HWND h : fs().activation_order) {
      Wnd* w = user_wnd(h);
      if (w && h != lh && w->owner != lh && user_is_visible(w) && !(w->style & WS_DISABLED)) {
        next = w;
        break;
      }
    }
  if (!next)
    for (Wnd* w : user_desktop()->children)
      if (w->hwnd != lh && w->owner != lh && user_is_visible(w) && !(w->style & WS_DISABLED)) {
        next = w;
        break;
      }
  if (next) {
    // Activation of the next window; the leaving one is told it lost it.
    user_activate(next, WA_ACTIVE);
  } else {
    user_activate(nullptr, WA_INACTIVE);
  }
}

void user_focus_window_gone(Wnd* w) {
  FocusState& s = fs();
  HWND h = w->hwnd;  // the messages sent here may destroy the window
  Wnd* f = user_wnd(s.focus);
  if (f && user_is_descendant(f, w)) {
    // Cleared before the send, so GetFocus gives NULL inside the handler. A window being destroyed
    // gets its state cleared without the message.
    s.focus = nullptr;
    if (!w->destroying) user_send(f, WM_KILLFOCUS, 0, 0);
  }
  Wnd* c = (w = user_wnd(h)) ? user_wnd(s.capture) : nullptr;
  if (c && user_is_descendant(c, w)) {
    s.capture = nullptr;
    if (!w->destroying) user_send(c, WM_CAPTURECHANGED, 0, 0);
  }
  // A window that is not being destroyed stays the active one here; only its place in the
  // activation order is dropped.
  if ((w = user_wnd(h)) && s.active == h && w->destroying) s.active = nullptr;
  auto& v = s.activation_order;
  v.erase(std::remove(v.begin(), v.end(), h), v.end());
  if (s.modal_loop == h) s.modal_loop = nullptr;
}

void user_set_modal_loop_window(HWND hwnd) { fs().modal_loop = hwnd; }
HWND user_modal_loop_window() { return user_wnd(fs().modal_loop) ? fs().modal_loop : nullptr; }

HWND SetFocus(HWND hwnd) {
  FocusState& s = fs();
  Wnd* w = nullptr;
  if (hwnd) {
    w = user_wnd(hwnd);
    if (!w || w == user_desktop()) return nullptr;
  }
  HWND old = user_wnd(s.focus) ? s.focus : nullptr;
  // Setting the focus where it already is sends no messages.
  if (hwnd == old) return old;
  if (w) {
    Wnd* top = user_top_level(w);
    if (top && top->hwnd != s.active) {
      user_activate(top, WA_ACTIVE);
      // Activation runs handlers: they may have destroyed the window, or given it the focus
      // already, which leaves nothing to do. Otherwise old is read again, because activation may
      // have taken the focus from the former window.
      if (!(w = user_wnd(hwnd))) return nullptr;
      if (s.focus == hwnd) return old;
      old = user_wnd(s.focus) ? s.focus : nullptr;
    }
  }
  s.focus = hwnd;
  if (w)
    if (Wnd* top = user_top_level(w)) top->last_focus = hwnd;
  if (Wnd* o = user_wnd(old)) user_send(o, WM_KILLFOCUS, (WPARAM)hwnd, 0);
  // Skipped when the WM_KILLFOCUS handler destroyed the window or moved the focus elsewhere.
  if (w && (w = user_wnd(hwnd)) && s.focus == hwnd) user_send(w, WM_SETFOCUS, (WPARAM)old, 0);
  return old;
}

HWND GetFocus() { return user_wnd(fs().focus) ? fs().focus : nullptr; }

HWND SetCapture(HWND hwnd) {
  FocusState& s = fs();
  if (hwnd && !user_wnd(hwnd)) return nullptr;
  HWND old = user_wnd(s.capture) ? s.capture : nullptr;
  s.capture = hwnd;
  // Capturing again for the same window sends nothing; NULL as the new window gives the capture
  // up.
  if (old && old != hwnd) user_send(user_wnd(old), WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
  return old;
}

BOOL ReleaseCapture() {
  FocusState& s = fs();
  HWND old = user_wnd(s.capture) ? s.capture : nullptr;
  s.capture = nullptr;
  if (old) user_send(user_wnd(old), WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return user_wnd(fs().capture) ? fs().capture : nullptr; }
HWND GetActiveWindow() { return user_wnd(fs().active) ? fs().active : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  HWND old = GetActiveWindow();
  if (!w || user_is_child(w)) return nullptr;
  user_activate(w, WA_ACTIVE);
  return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }
// SetActiveWindow returns the former window, which is NULL when none was active, so the second
// test is what shows success then.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || GetActiveWindow() == hwnd; }

HWND GetLastActivePopup(HWND hwnd) {
  if (!user_wnd(hwnd)) return nullptr;
  for (HWND h : fs().activation_order) {
    Wnd* w = user_wnd(h);
    if (w && w->owner == hwnd && user_is_visible(w) && !(w->style & WS_DISABLED)) return h;
  }
  return hwnd;
}

UINT GetDoubleClickTime() { return fs().double_click_ms; }
BOOL SetDoubleClickTime(UINT ms) {
  // Zero restores the default of 500 ms.
  fs().double_click_ms = ms ? ms : 500;
  return TRUE;
}

HWND user_focus_window() { return GetFocus(); }
HWND user_capture_window() { return GetCapture(); }
HWND user_active_window() { return GetActiveWindow(); }
