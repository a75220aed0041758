// The "ASpin" window: an edit child and a column of two arrows that step
// the value, with the repeat of a held arrow on the platform timer.
#include <cstdio>
#include <cstring>
#include <new>

#include "gprim/dialog/control_class.h"
#include "gprim/core/internal_error.h"
#include "gprim/dialog/spin.h"
#include "platform/ctl_types.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/kernel_misc.h"
#include "platform/user_caret.h"
#include "platform/user_class.h"
#include "platform/user_cursor.h"
#include "platform/user_focus.h"
#include "platform/user_keyboard.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {
// Implements a numeric field made of an edit child and two painted arrows. Mouse, timer and key
// input all lead to step, which picks up any typed text, computes the new value and shows it
// through show_value; that in turn notifies the parent. Typing goes through scEditProc, which
// replaces the edit's procedure, and comes back as edit notifications that edit_command checks.
// The SpinRec in the window's extra bytes ties these together, and its S_EDITED bit says that the
// text may be newer than the stored value.
constexpr const char* MODULE = "wspin";
// State bits.
constexpr int S_DISABLED = 1, S_EDITED = 2, S_PRESSED = 4, S_UP = 8, S_DOWN = 0x10;
// The bits of the spin's style that the edit child does not take.
constexpr DWORD EDIT_DROPPED = 0xF3E7;

struct SpinRec {
  // Can be null; focus then goes straight to the edit window.
  Ctrl* control;
  HWND edit;
  DWORD style;
  // The range, value and step in force until the SPM_ messages set others.
  int minimum = 1, maximum = 10;
  int value = 1;
  int step = 1;
  int decimals = 0;
  short arrow_x = 0, arrow_w = 0, height = 0;
  // S_UP or S_DOWN names the arrow being held until the release. S_PRESSED says the pointer is
  // over that arrow, and comes and goes during the hold.
  short state = 0;
  DWORD press_tick = 0;
  WNDPROC edit_proc = nullptr;
  // The selection just before the last typed character, packed as EM_GETSEL returns it, for
  // restoring after a refused one.
  LRESULT saved_selection = 0;
};

// Null before WM_NCCREATE has stored the record and after WM_NCDESTROY has cleared it, so callers
// must check.
SpinRec* rec_of(HWND hwnd) { return reinterpret_cast<SpinRec*>(GetWindowLongPtrA(hwnd, 0)); }

void notify(HWND hwnd, int code) {
  HWND parent = GetParent(hwnd);
  if (parent)
    SendMessageA(parent, WM_COMMAND, (WPARAM)(DWORD)MAKELONG(GetDlgCtrlID(hwnd), code),
                 (LPARAM)hwnd);
}

bool owner_formats(const SpinRec* r) { return (r->style & SPS_OWNER) != 0; }

// Stores the value, gets its text from the parent or from spin_value_text, and puts it into the
// edit. The range is not checked here; callers pass values already within it.
void show_value(HWND hwnd, SpinRec* r, int value) {
  r->value = value;
  char text[64];
  const char* shown = text;
  if (owner_formats(r)) {
    HWND parent = GetParent(hwnd);
    auto answer =
        parent ? SendMessageA(parent, WM_SPIN_FORMAT, (WPARAM)GetDlgCtrlID(hwnd), value) : 0;
    // The parent's answer is a pointer to its own text, which is read before this function returns
    // and not freed.
    shown = answer ? reinterpret_cast<const char*>(answer) : "";
  } else {
    spin_value_text(text, sizeof text, value, r->decimals, spin_decimal_separator());
  }
  if (r->style & SPS_READONLY) {
    char padded[64];
    // Pads to 44 characters and cuts at 60, which fits the buffer. The selection below covers the
    // shown text without the padding.
    std::snprintf(padded, sizeof padded, "%-44.60s", shown);
    SetWindowTextA(r->edit, padded);
    SendMessageA(r->edit, EM_SETSEL, 0, (LPARAM)std::strlen(shown));
  } else {
    SetWindowTextA(r->edit, shown);
  }
  // Must follow SetWindowTextA: setting the text makes the edit send change notifications, and
  // edit_command answers those by setting S_EDITED.
  r->state &= ~S_EDITED;
  notify(hwnd, SPN_CHANGE);
}

// The value of the text as it stands: 1 when valid (in range).
int read_text(HWND hwnd, SpinRec* r, int* value) {
  char text[256];
  GetWindowTextA(r->edit, text, sizeof text);
  if (owner_formats(r)) {
    HWND parent = GetParent(hwnd);
    LRESULT answer =
        parent ? SendMessageA(parent, WM_SPIN_VALUE, (WPARAM)GetDlgCtrlID(hwnd), (LPARAM)text) : 0;
    // The bit above the low word tells a found value from none, so that 0 can be a value: 0x10000
    // is 0 and 0x10005 is 5.
    if (!(answer & 0x10000)) return 0;
    *value = (short)LOWORD(answer);
    return 1;
  }
  int v = 0;
  if (!spin_text_value(text, r->decimals, spin_decimal_separator(), r->minimum, &v)) return 0;
  if (v < r->minimum || v > r->maximum) return 0;
  *value = v;
  return 1;
}

// Steps from what the user sees, not from a stale value: typed text is read first, and if it is
// not valid the last stored value is the base.
void step(HWND hwnd, SpinRec* r, int up) {
  bool edited = (r->state & S_EDITED) != 0;
  if (edited || owner_formats(r)) {
    int v;
    if (read_text(hwnd, r, &v)) r->value = v;
  }
  // With swapped arrows, up lowers the value; this holds for the keys too, as they also come
  // through here.
  if (r->style & SPS_SWAPPED) up = !up;
  int v =
      spin_step_value(r->value, up, r->step, r->minimum, r->maximum, (r->style & SPS_WRAP) != 0);
  // Edited text is rewritten even when the value stays the same, so that an unfinished entry such
  // as "-" turns into a proper number.
  if (v != r->value || edited) show_value(hwnd, r, v);
}

// The halves share the middle row: at height 21 up covers rows 0 to 10 and down rows 10 to 20.
RECT arrow_rect(const SpinRec* r, int up) {
  if (up) return RECT{r->arrow_x, 0, r->arrow_x + r->arrow_w, r->height / 2 + 1};
  return RECT{r->arrow_x, r->height / 2, r->arrow_x + r->arrow_w, r->height};
}

// Gives the arrows a column two average characters wide at the right and the edit the rest. With
// an average of 7 and a client width of 100, the column starts at 86. The stored numbers are what
// painting and hit tests use, so this must run after a change of size or font.
void layout(HWND hwnd, SpinRec* r) {
  RECT c{};
  GetClientRect(hwnd, &c);
  HFONT font = (HFONT)SendMessageA(r->edit, WM_GETFONT, 0, 0);
  // Used when no DC or metrics can be had.
  int avg = 6;
  if (HDC dc = GetDC(hwnd)) {
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm) && tm.tmAveCharWidth > 0) avg = tm.tmAveCharWidth;
    if (old) SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
  }
  r->arrow_w = (short)(2 * avg);
  r->arrow_x = (short)(c.right - r->arrow_w);
  r->height = (short)c.bottom;
  // With a border, the edit's own border lies on the window's.
  int b = (r->style & WS_BORDER) ? GetSystemMetrics(SM_CXBORDER) : 0;
  MoveWindow(r->edit, -b, -b, r->arrow_x + b, c.bottom + 2 * b, TRUE);
}

void paint_arrow(HDC dc, const SpinRec* r, int up) {
  RECT a = arrow_rect(r, up);
  // An arrow looks pressed just while it is the held one and the pointer is over it.
  bool pressed = (r->state & S_PRESSED) && (r->state & (up ? S_UP : S_DOWN));
  HBRUSH light = GetSysColorBrush(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  HBRUSH dark = GetSysColorBrush(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
  // The left side starts one pixel in, next to the line that paint draws along the column's edge.
  RECT top{a.left + 1, a.top, a.right, a.top + 1}, left{a.left + 1, a.top, a.left + 2, a.bottom};
  RECT bottom{a.left + 1, a.bottom - 1, a.right, a.bottom},
      right{a.right - 1, a.top, a.right, a.bottom};
  FillRect(dc, &top, light);
  FillRect(dc, &left, light);
  FillRect(dc, &bottom, dark);
  FillRect(dc, &right, dark);
  int tri = r->arrow_w > 10 ? 3 : 2;
  int cx = (a.left + a.right) / 2 + (pressed ? 1 : 0);
  int cy = (a.top + a.bottom) / 2 + (pressed ? 1 : 0);
  int colour = (r->state & S_DISABLED) ? COLOR_BTNSHADOW : COLOR_BTNTEXT;
  HBRUSH fill = GetSysColorBrush(colour);
  // Builds the triangle from rows 1, 3 and, in a wide column, 5 pixels wide, starting at the tip:
  // downward for up, upward for down.
  for (int i = 0; i < tri; ++i) {
    int row = up ? cy - tri / 2 + i : cy + tri / 2 - i;
    RECT line{cx - i, row, cx + i + 1, row + 1};
    FillRect(dc, &line, fill);
  }
}

void paint(HWND hwnd, SpinRec* r) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT column{r->arrow_x, 0, r->arrow_x + r->arrow_w, r->height};
  FillRect(dc, &column, GetSysColorBrush(COLOR_BTNFACE));
  HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
  RECT split{r->arrow_x, r->height / 2, r->arrow_x + r->arrow_w, r->height / 2 + 1};
  RECT edge{r->arrow_x, 0, r->arrow_x + 1, r->height};
  FillRect(dc, &split, frame);
  FillRect(dc, &edge, frame);
  paint_arrow(dc, r, 1);
  paint_arrow(dc, r, 0);
  EndPaint(hwnd, &ps);
}

void end_press(HWND hwnd, SpinRec* r) {
  // Makes a release without a press, or a second end of the same press, do nothing.
  if (!(r->state & (S_UP | S_DOWN))) return;
  KillTimer(hwnd, SPIN_TIMER_ID);
  // Matches the HideCaret of the press; hides add up, so each needs its own show.
  ShowCaret(r->edit);
  ReleaseCapture();
  // Cleared before SPN_ENDSPIN is sent, so the parent's handler finds the press over.
  r->state &= ~(S_PRESSED | S_UP | S_DOWN);
  InvalidateRect(hwnd, nullptr, FALSE);
  notify(hwnd, SPN_ENDSPIN);
}

void edit_command(HWND hwnd, SpinRec* r, int code) {
  switch (code) {
    case EN_SETFOCUS: notify(hwnd, SPN_SETFOCUS); break;
    case EN_KILLFOCUS: {
      int v;
      // The empty text is tested separately because read_text takes it as the minimum; without
      // this the field would stay blank.
      if (!owner_formats(r) && (GetWindowTextLengthA(r->edit) == 0 || !read_text(hwnd, r, &v)))
        show_value(hwnd, r, r->minimum);
      notify(hwnd, SPN_KILLFOCUS);
      break;
    }
    case EN_CHANGE: r->state |= S_EDITED; break;
    case EN_UPDATE: {
      if (owner_formats(r)) break;
      int v;
      char text[256];
      GetWindowTextA(r->edit, text, sizeof text);
      // A text on its way to a number (empty, a sign) stands; anything else
      // that is no number in range is undone at once.
      bool partial = !text[0] || !std::strcmp(text, "-");
      if (partial || read_text(hwnd, r, &v)) {
        r->state |= S_EDITED;
      } else {
        if (SendMessageA(r->edit, EM_CANUNDO, 0, 0)) SendMessageA(r->edit, EM_UNDO, 0, 0);
        // Puts the caret back where scEditProc saved it before the character went in.
        SendMessageA(r->edit, EM_SETSEL, LOWORD(r->saved_selection), HIWORD(r->saved_selection));
        SendMessageA(r->edit, EM_SCROLLCARET, 0, 0);
      }
      // Makes the text as it now stands the new base, so that the next undo takes back one change
      // and not several.
      SendMessageA(r->edit, EM_EMPTYUNDOBUFFER, 0, 0);
      notify(hwnd, SPN_CHANGE);
      break;
    }
    case EN_ERRSPACE: notify(hwnd, SPN_ERRSPACE); break;
    case EN_MAXTEXT: notify(hwnd, SPN_MAXTEXT); break;
    default: break;
  }
}

bool is_routed_key(WPARAM vk) {
  return vk == VK_TAB || vk == VK_RETURN || vk == VK_UP || vk == VK_DOWN;
}

// Sees the edit's messages first and passes on to the old procedure those it does not answer
// itself.
LRESULT CALLBACK scEditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
  HWND spin = GetParent(edit);
  SpinRec* r = spin ? rec_of(spin) : nullptr;
  // Covers the time before edit_proc is stored, when there is no old procedure to call.
  if (!r || !r->edit_proc) return DefWindowProcA(edit, msg, wp, lp);
  bool read_only = (r->style & SPS_READONLY) != 0;
  switch (msg) {
    case WM_SETFOCUS: {
      // The edit's own handling must come first: it makes the caret that HideCaret then hides.
      LRESULT res = CallWindowProcA(r->edit_proc, edit, msg, wp, lp);
      if (r->control) focus_set(r->control);
      SendMessageA(edit, EM_SETSEL, 0, -1);
      if (read_only) HideCaret(edit);
      return res;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (is_routed_key(wp)) {
        // Handed to the spin window, which does the stepping and the Tab notifications; the edit
        // does not see these keys and so does not move its caret on an arrow key.
        PostMessageA(spin, msg, wp, lp);
        return 0;
      }
      break;
    case WM_CHAR: {
      if (wp <= 7 || (wp >= 9 && wp <= 27) || (wp >= 112 && wp <= 135)) return 0;
      // Taken before the edit handles the character, since afterwards the selection is gone.
      r->saved_selection = SendMessageA(edit, EM_GETSEL, 0, 0);
      break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      if (read_only) return 0;
      break;
    case WM_LBUTTONDOWN:
      // A click in a read-only field gives it the focus but starts no selection and places no
      // caret.
      if (read_only) {
        SetFocus(edit);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (read_only) {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return 1;
      }
      break;
    default: break;
  }
  return CallWindowProcA(r->edit_proc, edit, msg, wp, lp);
}

// A control in the running dialog is found by its window id, which hMenu carries for a child
// window. Otherwise the creation parameter names it, and that may be null.
Ctrl* find_control(CREATESTRUCTA* cs) {
  if (Dlog* d = dlog_running())
    if (Ctrl* c = dlg_find_id(d, (int)(uintptr_t)cs->hMenu)) return c;
  return static_cast<Ctrl*>(cs->lpCreateParams);
}

LRESULT range_message(SpinRec* r, LPARAM lp) {
  // Both ends are signed 16-bit numbers, so a range lies within -32768 to 32767. The stored value
  // is not moved into a new range.
  int lo = (short)LOWORD(lp), hi = (short)HIWORD(lp);
  if (hi < lo) return 0;
  r->minimum = lo;
  r->maximum = hi;
  return 1;
}
}  // namespace

LRESULT CALLBACK SpinWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    // Made at WM_NCCREATE so that it exists for WM_CREATE and the messages that follow; returning
    // FALSE stops the window's creation.
    auto* r = new (std::nothrow) SpinRec{};
    if (!r) return FALSE;
    r->control = find_control(cs);
    r->style = (DWORD)cs->style;
    // Texts supplied by the owner are picked with the arrows, not typed.
    if (r->style & SPS_OWNER) r->style |= SPS_READONLY;
    SetWindowLongPtrA(hwnd, 0, (LONG_PTR)r);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  SpinRec* r = rec_of(hwnd);
  if (!r) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NCDESTROY:
      // Cleared before the delete, so that a later message finds no record instead of a freed one.
      SetWindowLongPtrA(hwnd, 0, 0);
      delete r;
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_CREATE: {
      char text[16];
      std::snprintf(text, sizeof text, "%d", r->value);
      // The remaining style bits pass to the edit, so the creator can choose such things as a
      // border for it.
      DWORD style = (r->style & ~EDIT_DROPPED) | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
      r->edit = CreateWindowExA(0, "Edit", text, style, 0, 0, 0, 0, hwnd,
                                (HMENU)(uintptr_t)SPIN_EDIT_ID, nullptr, nullptr);
      // Returning -1 destroys the window, and WM_NCDESTROY then frees the record.
      if (!r->edit) return -1;
      r->edit_proc = (WNDPROC)SetWindowLongPtrA(r->edit, GWLP_WNDPROC, (LONG_PTR)scEditProc);
      layout(hwnd, r);
      return 0;
    }
    case WM_SIZE: layout(hwnd, r); return 0;
    case WM_SETFONT:
      SendMessageA(r->edit, WM_SETFONT, wp, lp);
      // The arrow column's width depends on the font.
      layout(hwnd, r);
      return 0;
    case WM_GETFONT: return SendMessageA(r->edit, WM_GETFONT, 0, 0);
    case WM_PAINT: paint(hwnd, r); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
      // The field's object holds the focus; its own window is the edit.
      if (r->control) focus_set(r->control);
      else SetFocus(r->edit);
      return 0;
    case WM_ENABLE:
      if (wp) r->state &= ~S_DISABLED;
      else r->state |= S_DISABLED;
      EnableWindow(r->edit, (BOOL)wp);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(r->edit);
      // The shared middle row counts as up.
      int up = (short)HIWORD(lp) <= r->height / 2;
      r->state |= S_PRESSED | (up ? S_UP : S_DOWN);
      InvalidateRect(hwnd, nullptr, FALSE);
      // The first step comes at once, with the press; the timer brings the later ones.
      step(hwnd, r, up);
      SetCapture(hwnd);
      HideCaret(r->edit);
      // Ticks begin right away, but WM_TIMER ignores them until SPIN_DELAY_MS has passed since
      // press_tick. A held arrow thus steps at 0 ms, then from about 400 ms on every 50 ms or so.
      SetTimer(hwnd, SPIN_TIMER_ID, SPIN_REPEAT_MS, nullptr);
      r->press_tick = GetTickCount();
      return 0;
    }
    case WM_TIMER:
      // The unsigned difference stays right when the tick count wraps around to zero.
      if (wp == SPIN_TIMER_ID && (r->state & S_PRESSED) &&
          GetTickCount() - r->press_tick >= SPIN_DELAY_MS)
        step(hwnd, r, (r->state & S_UP) != 0);
      return 0;
    case WM_MOUSEMOVE:
      if (r->state & (S_UP | S_DOWN)) {
        RECT a = arrow_rect(r, (r->state & S_UP) != 0);
        POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
        bool inside = p.x >= a.left && p.x < a.right && p.y >= a.top && p.y < a.bottom;
        // Leaving the held arrow pauses the repeat and coming back resumes it without a new delay,
        // as press_tick is not changed.
        if (inside != ((r->state & S_PRESSED) != 0)) {
          r->state ^= S_PRESSED;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE: end_press(hwnd, r); return 0;
    // These keys are posted here by scEditProc. Return is taken from the edit too but has no
    // action here.
    case WM_KEYDOWN:
      if (wp == VK_TAB) notify(hwnd, GetKeyState(VK_SHIFT) < 0 ? SPN_BACKTAB : SPN_TAB);
      else if (wp == VK_UP) step(hwnd, r, 1);
      else if (wp == VK_DOWN) step(hwnd, r, 0);
      return 0;
    // Ends a run of key steps for the parent as a mouse release does; Tab and Return also send it.
    case WM_KEYUP: notify(hwnd, SPN_ENDSPIN); return 0;
    case WM_COMMAND:
      if ((HWND)lp == r->edit) edit_command(hwnd, r, HIWORD(wp));
      return 0;
    // Asks the dialog manager to leave the arrow keys to the field, so they step the value instead
    // of moving the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_HASSETSEL;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case EM_GETSEL:
    case EM_SETSEL:
    case EM_LINELENGTH:
    case EM_GETLINE:
    case EM_LIMITTEXT:
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_EMPTYUNDOBUFFER:
    case EM_SETREADONLY:
    case EM_REPLACESEL:
    // Lets callers treat the spin window as if it were its edit.
    case EM_SCROLLCARET: return SendMessageA(r->edit, msg, wp, lp);
    case 0x5F4: {
      // The help request, as everywhere: for the container to answer.
      HWND parent = GetParent(hwnd);
      return parent ? SendMessageA(parent, msg, wp, lp) : 0;
    }
    case SPM_SETRANGE: return range_message(r, lp);
    case SPM_GETSTEP: return r->step;
    case SPM_SETSTEP:
      // A step of 0 is accepted and leaves the value where it is.
      if ((int)wp < 0) return 0;
      r->step = (int)wp;
      return 1;
    case SPM_GETDECIMALS: return r->decimals;
    case SPM_SETDECIMALS:
      if ((int)wp < 0 || (int)wp > 4) return 0;
      r->decimals = (int)wp;
      return 1;
    case SPM_GETVALUE: {
      int valid = 1;
      // Text that was not edited matches the stored value and need not be read again.
      if (r->state & S_EDITED) {
        int v;
        valid = read_text(hwnd, r, &v);
        if (valid) r->value = v;
      }
      // When the text is not valid, the low word still holds the last good value and the high word
      // is 0.
      return MAKELONG((WORD)r->value, valid ? 1 : 0);
    }
    case SPM_SETVALUE: {
      int v = (int)wp;
      // A value out of range is refused, not moved to the nearest end. An accepted one notifies
      // the parent just as a step does.
      if (v < r->minimum || v > r->maximum) return 0;
      show_value(hwnd, r, v);
      return 1;
    }
    case SPM_GETARROWS: return MAKELONG((WORD)r->arrow_w, (WORD)r->height);
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

int spin_register_class(HINSTANCE instance) {
  // The redraw styles repaint the whole window on a change of size, since the arrows move with its
  // right edge.
  return register_control_class(instance, SPIN_CLASS, SpinWndProc, CS_HREDRAW | CS_VREDRAW);
}
