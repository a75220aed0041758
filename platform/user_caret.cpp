// The caret: one for the program, drawn by inverting its rectangle on the
// screen while shown and in the on phase of its blink.
#include "platform/user_caret.h"
#include "platform/gdi_blit.h"
#include "platform/kernel_misc.h"
#include "platform/user_introspect.h"
#include "platform/user_wm.h"
#include "platform/user_wnd.h"

namespace {

// Keeps the single caret and decides when its rectangle is inverted on the screen. Inverting twice
// restores the pixels, so drawn has to match what is on the screen at all times. Most changes
// alter the state and then call caret_sync, which inverts only if should_draw and drawn disagree;
// a change of position or window must first erase the caret where it stands.
struct Caret {
  HWND hwnd = nullptr;
  POINT pos{0, 0};
  SIZE size{0, 0};
  int hide = 1;  // created hidden: shown when ShowCaret brings this to 0
  bool drawn = false;  // inverted on the screen now
  bool phase_on = true;  // blink phase
  int suspended = 0;  // paint or scroll of its window in progress
  DWORD phase_time = 0;
  UINT blink_ms = 530;
};

Caret& ct() {
  static Caret c;
  return c;
}

void invert() {
  Caret& c = ct();
  if (!user_wnd(c.hwnd)) return;
  if (HDC dc = GetDC(c.hwnd)) {
    PatBlt(dc, c.pos.x, c.pos.y, c.size.cx, c.size.cy, DSTINVERT);
    ReleaseDC(c.hwnd, dc);
  }
  c.drawn = !c.drawn;
}

bool should_draw() {
  Caret& c = ct();
  return c.hwnd && c.hide == 0 && c.phase_on && c.suspended == 0;
}

void caret_sync() {
  if (should_draw() != ct().drawn) invert();
}

bool owns(HWND hwnd) {
  Caret& c = ct();
  if (!c.hwnd) return false;
  // A null hwnd matches whichever window has the caret. An ancestor matches as well, so painting a
  // parent also suspends a caret in its child.
  if (!hwnd || hwnd == c.hwnd) return true;
  Wnd* w = user_wnd(c.hwnd);
  Wnd* p = user_wnd(hwnd);
  return w && p && user_is_descendant(w, p);
}

}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!user_wnd(hwnd)) return FALSE;
  // The old caret is erased here while its window, position and size are still known; the lines
  // below overwrite them.
  DestroyCaret();
  Caret& c = ct();
  c.hwnd = hwnd;
  c.size = {width > 0 ? width : 1, height > 0 ? height : 1};
  c.pos = {0, 0};
  c.hide = 1;
  c.drawn = false;
  c.phase_on = true;
  c.phase_time = GetTickCount();
  return TRUE;
}

BOOL DestroyCaret() {
  Caret& c = ct();
  if (!c.hwnd) return FALSE;
  // Must come before hwnd is cleared, because invert needs the window to reach the pixels.
  if (c.drawn) invert();
  c.hwnd = nullptr;
  c.drawn = false;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  Caret& c = ct();
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
  // Hides add up: a caret shown once and hidden twice has hide = 2 and needs two ShowCaret calls
  // to return. Extra shows stop at 0 and are not saved up.
  if (c.hide > 0) c.hide--;
  if (c.hide == 0) {
    c.phase_on = true;
    c.phase_time = GetTickCount();
  }
  caret_sync();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Caret& c = ct();
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
  c.hide++;
  caret_sync();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret& c = ct();
  if (!c.hwnd) return FALSE;
  // Erases at the old position; if pos changed first, the old inversion would stay behind and the
  // next one would hit the wrong pixels.
  if (c.drawn) invert();
  c.pos = {x, y};
  // Restarting the phase keeps the caret visible for a full interval after each move, so it does
  // not vanish during typing.
  c.phase_on = true;
  c.phase_time = GetTickCount();
  caret_sync();
  return TRUE;
}

BOOL GetCaretPos(POINT* out) {
  if (!out || !ct().hwnd) return FALSE;
  *out = ct().pos;
  return TRUE;
}

BOOL SetCaretBlinkTime(UINT ms) {
  ct().blink_ms = ms ? ms : 530;
  return TRUE;
}

UINT GetCaretBlinkTime() { return ct().blink_ms; }

void caret_paint_begin(HWND hwnd) {
  if (!owns(hwnd)) return;
  // A counter, not a flag, so nested paints keep the caret off until the outermost one ends.
  ct().suspended++;
  caret_sync();
}

void caret_paint_end(HWND hwnd) {
  Caret& c = ct();
  if (!owns(hwnd) || c.suspended == 0) return;
  c.suspended--;
  caret_sync();
}

void caret_window_gone(HWND hwnd) {
  if (owns(hwnd)) {
    ct().drawn = false;  // the window's pixels go with it
    ct().hwnd = nullptr;
  }
}

void caret_blink_poll() {
  Caret& c = ct();
  if (!c.hwnd || c.hide != 0) return;
  DWORD now = GetTickCount();
  // Unsigned subtraction survives the tick counter's wrap: now = 5 and phase_time = 0xFFFFFFFB
  // give 10. A late poll flips the phase once, however many intervals have passed.
  if (now - c.phase_time >= c.blink_ms) {
    c.phase_on = !c.phase_on;
    c.phase_time = now;
    caret_sync();
  }
}

UserCaretInfo user_caret_info() {
  Caret& c = ct();
  UserCaretInfo info{};
  if (!user_wnd(c.hwnd)) return info;
  info.hwnd = c.hwnd;
  info.pos = c.pos;
  info.size = c.size;
  info.shown = c.hide == 0;
  return info;
}
