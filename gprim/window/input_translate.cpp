// The toolkit's pump and the translation of messages into events.
#include "gprim/window/input_translate.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "gprim/area/area.h"
#include "gprim/area/cursor.h"
#include "gprim/files/filespec.h"
#include "gprim/window/main_window.h"
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/kernel_misc.h"
#include "platform/user_class.h"
#include "platform/user_cursor.h"
#include "platform/user_focus.h"
#include "platform/user_keyboard.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "gprim/core/toolkit_services.h"

namespace {

// The last unpaired press or release of one kind. While valid is false, the next one starts a new
// pair.
struct Press {
  bool valid = false;
  int32_t time = 0;
  int32_t x = 0, y = 0;
};

struct InputState {
  // Until a position is known, a motion event reports no movement instead of a jump from 0,0.
  bool have_prev_pos = false;
  int prev_x = 0, prev_y = 0;  // client pixels (y down)
  int prev_type = 0;  // of the previous raw event
  DWORD prev_time = 0;  // its message time (ms)
  Press presses[4];  // left down, left up, right down, right up
  bool skip_trail = false;  // DBCS: the next character is a trail byte
  int grab = 0;
  RECT band{};  // screen rect of the rubber band
  POINT grab_start{};
  HHOOK hook = nullptr;
};
InputState& in() {
  static InputState s;
  return s;
}

// The high bit means that the key is down. GetKeyState follows the messages taken from the queue,
// so the answer fits the message being translated.
bool key_held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Reports a single modifier: Shift wins over Alt, and Alt over Ctrl, so Shift+Ctrl gives
// MOD_SHIFT.
int32_t current_modifiers() {
  if (key_held(VK_SHIFT)) return MOD_SHIFT;
  if (key_held(VK_MENU)) return MOD_ALT;
  if (key_held(VK_CONTROL)) return MOD_CTRL;
  return 0;
}

bool is_edit_control(HWND hwnd) {
  char name[64] = "";
  if (!hwnd || !GetClassNameA(hwnd, name, sizeof name)) return false;
  return strcasecmp(name, "Edit") == 0 || strcasecmp(name, "ASpin") == 0 ||
         strcasecmp(name, "Combobox") == 0 || strcasecmp(name, "ListBox") == 0;
}

bool is_dbcs_lead(unsigned char c) { return c >= 0x80; }

void client_of_screen(int sx, int sy, int* cx, int* cy) {
  RECT c = main_client_screen_rect();
  *cx = sx - c.left;
  *cy = sy - c.top;
}

// Gives the key code of a key-down, or -1 when the message should go on to its window instead.
int key_detail(MSG* msg, bool ctrl, bool alt, bool edit) {
  UINT vk = (UINT)msg->wParam;
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_CAPITAL || vk == VK_NUMLOCK ||
      vk == VK_SCROLL || vk == VK_LSHIFT || vk == VK_RSHIFT || vk == VK_LCONTROL ||
      vk == VK_RCONTROL || vk == VK_LMENU || vk == VK_RMENU)
    return -1;
  bool letter = vk >= 'A' && vk <= 'Z';
  // With Ctrl held in an edit control only the letters are taken; keys such as Ctrl+Left remain
  // the control's own.
  if (ctrl && edit && !letter) return -1;
  // ToAscii is shown only Shift and Caps Lock. If it saw Ctrl, Ctrl+A would come out as control
  // character 1 instead of a letter.
  BYTE state[256] = {};
  bool shift = key_held(VK_SHIFT);
  bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  if (shift) state[VK_SHIFT] = 0x80;
  if (caps) state[VK_CAPITAL] = 0x01;
  WORD ch = 0;
  UINT scan = (UINT)((msg->lParam >> 16) & 0xFF);
  int code;
  if (ToAscii(vk, scan, state, &ch, 0) == 1) {
    code = ch & 0xFF;
    // Ctrl+A without Shift first gives 'a' (97) and becomes 'A' (65), so a shortcut has one code
    // whatever the state of Caps Lock.
    if ((ctrl || alt || caps) && code >= 'a' && code <= 'z') code -= 'a' - 'A';
  } else {
    // Keys without a single character are coded by virtual key: F1 (0x70) gives 0x170, or 0x370
    // with Shift.
    code = (shift ? 0x300 : 0x100) + (int)vk;
  }
  if (ctrl) code += KEY_CTRL;
  return code;
}

// The rubber band of the grab, drawn by inverting (drawing twice erases).
void invert_band(const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HDC dc = GetDC(nullptr);
  if (!dc) return;
  int w = r.right - r.left, h = r.bottom - r.top;
  PatBlt(dc, r.left, r.top, w, 1, DSTINVERT);
  if (h > 1) PatBlt(dc, r.left, r.bottom - 1, w, 1, DSTINVERT);
  if (h > 2) {
    // The sides leave out the rows already drawn, because inverting a corner pixel twice in one
    // pass would erase it.
    PatBlt(dc, r.left, r.top + 1, 1, h - 2, DSTINVERT);
    if (w > 1) PatBlt(dc, r.right - 1, r.top + 1, 1, h - 2, DSTINVERT);
  }
  ReleaseDC(nullptr, dc);
}

RECT band_of(POINT a, POINT b) {
  // The right and bottom edges are exclusive: corners 10,10 and 14,12 give 10,10,15,13, and a
  // click without a drag gives a band of one pixel.
  RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
  return r;
}

void copy_grab(const RECT& r) {
  // One less than the band in each direction, so a click without movement comes to 0 by 0 and
  // copies nothing.
  int w = r.right - r.left - 1, h = r.bottom - r.top - 1;
  if (w <= 0 || h <= 0 || !tk_services.grab_sink) return;
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  HDC screen = GetDC(nullptr);
  HDC mem = screen ? CreateCompatibleDC(screen) : nullptr;
  HBITMAP bm = screen ? CreateCompatibleBitmap(screen, w, h) : nullptr;
  if (mem && bm) {
    HGDIOBJ old = SelectObject(mem, bm);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // The bitmap must be out of the memory DC before the sink can select it or pass it on.
    SelectObject(mem, old);
    tk_services.grab_sink(bm, w, h);
    // The sink has taken the bitmap over; clearing the handle keeps the cleanup below from
    // deleting it.
    bm = nullptr;
  }
  if (bm) DeleteObject(bm);
  if (mem) DeleteDC(mem);
  if (screen) ReleaseDC(nullptr, screen);
}

void grab_message(MSG* msg) {
  InputState& s = in();
  POINT p = msg->pt;
  switch (msg->message) {
    case WM_LBUTTONDOWN:
      // The capture keeps the moves and the release coming when the drag leaves the window.
      SetCapture(main_window());
      s.grab = 2;
      s.grab_start = p;
      s.band = band_of(p, p);
      invert_band(s.band);
      break;
    case WM_MOUSEMOVE:
      SetCursor(LoadCursorA(nullptr, IDC_CROSS));
      if (s.grab == 2) {
        // The old band is inverted a second time to erase it before the new one is drawn.
        invert_band(s.band);
        s.band = band_of(s.grab_start, p);
        invert_band(s.band);
      }
      break;
    case WM_LBUTTONUP:
      if (s.grab == 2) {
        // Erased before the copy, or the inverted outline would end up in the picture.
        invert_band(s.band);
        copy_grab(s.band);
        SetCursor(t_shape_handle(T_SHAPE_ARROW));
        ReleaseCapture();
        s.grab = 0;
      }
      break;
    default:
      // Everything else keeps working while the grab waits (painting, timers).
      if (msg->message < WM_KEYFIRST || msg->message > WM_MOUSELAST) DispatchMessageA(msg);
      break;
  }
}

}  // namespace

void ip_screen_to_root(int sx, int sy, int* x, int* y) {
  int cx, cy;
  client_of_screen(sx, sy, &cx, &cy);
  *x = cx;
  *y = main_root_rect().h - cy - 1;
}

// Fills out and returns 1 when the message becomes an event; on 0 the pump dispatches the message
// to its window. Some fields of out are already filled when 0 is returned, so only the result
// tells whether it is an event.
int message_to_event(MSG* msg, Event* out) {
  HWND main = main_window();
  *out = Event{};
  ip_screen_to_root(msg->pt.x, msg->pt.y, &out->root_x, &out->root_y);
  out->x = out->root_x;
  out->y = out->root_y;
  out->time = (int32_t)((msg->time + 500) / 10);
  out->modifiers = current_modifiers();
  bool ctrl = key_held(VK_CONTROL), alt = key_held(VK_MENU);
  UINT m = msg->message;
  bool keydown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool own = msg->hwnd && main && (msg->hwnd == main || GetParent(msg->hwnd) == main);
  // The main window and its direct children pass in full. From other windows only characters are
  // looked at further, and key-downs with Ctrl or Alt held in a deeper descendant.
  if (!own && m != WM_QUIT) {
    bool descendant = msg->hwnd && main && IsChild(main, msg->hwnd);
    if (!(m == WM_CHAR || (keydown && (alt || ctrl) && descendant))) return 0;
  }
  bool edit = false;
  if (m == WM_CHAR || (keydown && ctrl)) edit = is_edit_control(msg->hwnd);

  switch (m) {
    case WM_QUIT: out->type = E_QUIT; return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      int code = key_detail(msg, ctrl, alt, edit);
      if (code < 0) return 0;
      out->type = E_KEY;
      out->detail = (int16_t)code;
      return 1;
    }
    case WM_CHAR: {
      unsigned char c = (unsigned char)msg->wParam;
      if (fs_dbcs_system) {
        // The second byte of a double-byte character is swallowed as an event, even when its value
        // is that of a plain character.
        if (in().skip_trail) {
          in().skip_trail = false;
          return 0;
        }
        if (is_dbcs_lead(c)) {
          // An edit control gets both bytes by itself, so the skip is armed only for other
          // windows.
          if (!edit) in().skip_trail = true;
          return 0;
        }
      }
      // Bits 29 to 31 of lParam: Alt held, key was down before, key being released. The value 6 is
      // a character made by a release without Alt, as when a code is typed on the numeric keypad.
      // Ordinary characters are left out because their key-down has already made the event.
      unsigned top = ((unsigned)msg->lParam >> 29) & 7;
      UINT scan = (UINT)((msg->lParam >> 16) & 0xFF);
      bool take = (ctrl && edit && c >= 1 && c <= 26) ||
                  (!edit && (top == 6 || (fs_dbcs_system && scan == 0)));
      if (!take) return 0;
      out->type = E_KEY;
      out->detail = (int16_t)c;
      return 1;
    }
    case WM_MOUSEMOVE: {
      SetCursor(t_shape_cursor());
      int cx, cy;
      client_of_screen(msg->pt.x, msg->pt.y, &cx, &cy);
      InputState& s = in();
      if (s.have_prev_pos) {
        // Client y grows downward and event y upward: moving from client y 50 to 40 gives dy 10.
        out->dx = cx - s.prev_x;
        out->dy = s.prev_y - cy;
      }
      s.prev_x = cx;
      s.prev_y = cy;
      s.have_prev_pos = true;
      out->type = E_MOTION;
      return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      bool down = m != WM_LBUTTONUP && m != WM_RBUTTONUP && m != WM_MBUTTONUP;
      if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) out->type = E_LEFT_DOWN;
      else if (m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK) out->type = E_RIGHT_DOWN;
      else if (m == WM_MBUTTONDOWN || m == WM_MBUTTONDBLCLK) out->type = E_MIDDLE_DOWN;
      else if (m == WM_LBUTTONUP) out->type = E_LEFT_UP;
      else if (m == WM_RBUTTONUP) out->type = E_RIGHT_UP;
      else out->type = E_MIDDLE_UP;
      // For the left and right buttons ip_mark_double later replaces this with its own count, so
      // through ip_event only the middle button keeps it.
      if (m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK) out->detail = 1;
      if (down) SetCapture(main);
      else ReleaseCapture();
      // The next motion is measured from the point of the left press or release.
      if (out->type == E_LEFT_DOWN || out->type == E_LEFT_UP) {
        InputState& s = in();
        client_of_screen(msg->pt.x, msg->pt.y, &s.prev_x, &s.prev_y);
        s.have_prev_pos = true;
      }
      // A message turned into an event is not dispatched, so the window under the press has to be
      // given the focus here.
      if (down && msg->hwnd) SetFocus(msg->hwnd);
      return 1;
    }
    default: return 0;
  }
}

void pump_messages(Event* out, int flags) {
  InputState& s = in();
  for (;;) {
    MSG msg{};
    DWORD time;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Runs before the message is turned into an event, so the characters of a key-down are
      // queued even when the key-down itself is never dispatched.
      TranslateMessage(&msg);
      time = msg.time;
      if (s.grab) {
        // A grab takes the message before it can become an event, and the loop then goes on to the
        // null event below.
        grab_message(&msg);
      } else if (message_to_event(&msg, out)) {
        s.prev_type = out->type;
        s.prev_time = msg.time;
        return;
      } else {
        DispatchMessageA(&msg);
      }
    } else {
      time = GetTickCount();
    }
    // An idle caller gets null events no closer than the interval, unless
    // an area wants ticks. A caller that may wait sleeps until input comes
    // or the next null event is due instead of spinning; with ticks wanted
    // it gets them at most once per clock unit.
    DWORD since = (DWORD)(time - s.prev_time);
    // Only a null event that follows another null event is held back, so the first one after real
    // input comes at once. Without I_WAIT the loop keeps polling.
    if ((flags & I_IDLE) && s.prev_type == E_NULL && a_tick_count() == 0 &&
        since < IP_NULL_INTERVAL_MS) {
      if (flags & I_WAIT)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, IP_NULL_INTERVAL_MS - since, QS_ALLINPUT);
      continue;
    }
    if ((flags & I_WAIT) && s.prev_type == E_NULL && a_tick_count() > 0 && since < IP_TICK_MS) {
      // With no handles to wait for, WAIT_OBJECT_0 means that input has arrived, so the queue is
      // read again. A timeout means that the tick is due.
      if (MsgWaitForMultipleObjects(0, nullptr, FALSE, IP_TICK_MS - since, QS_ALLINPUT) ==
          WAIT_OBJECT_0)
        continue;
      time = GetTickCount();
    }
    DWORD pos = GetMessagePos();
    *out = Event{};
    // The casts keep the sign, because screen coordinates are negative on a monitor to the left of
    // or above the primary one.
    ip_screen_to_root((short)LOWORD(pos), (short)HIWORD(pos), &out->root_x, &out->root_y);
    out->x = out->root_x;
    out->y = out->root_y;
    out->type = E_NULL;
    out->modifiers = current_modifiers();
    out->time = (int32_t)((time + 500) / 10);
    s.prev_type = E_NULL;
    s.prev_time = time;
    return;
  }
}

// Compares the event with the last one of the same kind. Presses 30 centiseconds and 2 pixels
// apart make a pair, while an interval of exactly 50 no longer does. Since a pair empties its
// slot, a third quick press counts as a first one again.
void ip_mark_double(Event* ev) {
  int slot;
  switch (ev->type) {
    case E_LEFT_DOWN: slot = 0; break;
    case E_LEFT_UP: slot = 1; break;
    case E_RIGHT_DOWN: slot = 2; break;
    case E_RIGHT_UP: slot = 3; break;
    default: return;
  }
  Press& p = in().presses[slot];
  if (p.valid && ev->time - p.time < IP_DOUBLE_CS &&
      std::abs(ev->root_x - p.x) <= IP_DOUBLE_PIXELS &&
      std::abs(ev->root_y - p.y) <= IP_DOUBLE_PIXELS) {
    ev->detail = 1;
    p.valid = false;  // the next press starts afresh
    return;
  }
  ev->detail = 0;
  p.valid = true;
  p.time = ev->time;
  p.x = ev->root_x;
  p.y = ev->root_y;
}

// Returns 0 for a null event, but out is filled even then, with the position, modifiers and time.
int ip_event(Event* out, int flags) {
  pump_messages(out, flags);
  ip_mark_double(out);
  return out->type != E_NULL;
}

void ip_reset_state() {
  InputState& s = in();
  // The hook and a grab in progress survive the reset; the positions, presses and times start
  // afresh.
  HHOOK hook = s.hook;
  int grab = s.grab;
  s = InputState{};
  s.hook = hook;
  s.grab = grab;
}

void ip_start_grab() {
  in().grab = 1;
  SetCursor(LoadCursorA(nullptr, IDC_CROSS));
}

int ip_grab_state() { return in().grab; }

void ip_set_filter_hook(HHOOK hook) { in().hook = hook; }

LRESULT CALLBACK MsgFilterHook(int code, WPARAM wp, LPARAM lp) {
  MSG* msg = reinterpret_cast<MSG*>(lp);
  // A negative code must be passed on untouched, as the hook protocol demands. F1 is caught here
  // because dialogs and menus run message loops of their own, which the toolkit's pump does not
  // see.
  if (code >= 0 && msg && (code == MSGF_DIALOGBOX || code == MSGF_MENU) &&
      msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
    HWND w = msg->hwnd;
    while (w && !(GetWindowLongA(w, GWL_STYLE) & WS_CAPTION)) w = GetParent(w);
    if (w && w != main_window()) {
      SendMessageA(w, WM_TOOLKIT_HELP, (WPARAM)msg->hwnd, 0);
      // A nonzero result swallows the key, so the dialog or menu does not handle it as well.
      return 1;
    }
  }
  return CallNextHookEx(in().hook, code, wp, lp);
}
