// The picture button's window procedure.
#include "gprim/dialog/control_class.h"
#include "gprim/dialog/picture_window.h"

#include "platform/ctl_common.h"
#include "platform/ctl_types.h"
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/user_class.h"
#include "platform/user_cursor.h"
#include "platform/user_focus.h"
#include "platform/user_input.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {

// Zero-filled when made (the record's life is the window's).
struct PictureRec {
  HBITMAP picture = nullptr;
  // Flips as soon as the button goes down, before the parent hears of it; reported holds the old
  // state until the release.
  int selected = 0;
  int reported = 0;  // the selected state last told to the parent
  int inside = 0;  // the pointer is inside (while captured)
  // Taken once at WM_CREATE, so later changes of the window's style bits have no effect here.
  DWORD style = 0;
  int focused = 0;
};

bool display_only(const PictureRec* r) { return (r->style & PIS_DISPLAY) != 0; }

// The message is sent, not posted, so the parent's handler runs before this returns; callers
// update the record first.
void notify(HWND hwnd, int code) {
  HWND parent = GetParent(hwnd);
  if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), (LPARAM)hwnd);
}

// The signed coordinate macros matter: during capture the pointer can be left of or above the
// window, which gives negative values.
bool point_inside(HWND hwnd, LPARAM lp) {
  RECT c{};
  GetClientRect(hwnd, &c);
  return PtInRect(&c, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) != 0;
}

// Frames of `width` one-pixel rectangles from r inward; r ends inside them.
void frame(HDC dc, RECT* r, int width, int colour) {
  // System colour brushes belong to the system and are not deleted.
  HBRUSH b = GetSysColorBrush(colour);
  for (int i = 0; i < width; ++i) {
    FrameRect(dc, r, b);
    InflateRect(r, -1, -1);
  }
}

// Draws from the outside in, shrinking c with each ring, and puts the picture at what is left. The
// ring widths must add up to the side computed in set_picture, or the picture sits off centre or
// is cut.
void paint(HWND hwnd, PictureRec* r) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (r->picture) {
    RECT c{};
    GetClientRect(hwnd, &c);
    int border = GetSystemMetrics(SM_CXBORDER);
    if (!display_only(r)) {
      // The focus rectangle is drawn by XOR, so its ring is first filled with a known colour; this
      // also removes an old one.
      FrameRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
      if (r->focused) DrawFocusRect(dc, &c);
      InflateRect(&c, -1, -1);
      frame(dc, &c, 1, COLOR_WINDOW);
      frame(dc, &c, border, r->selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    }
    if (r->style & PIS_FRAME)
      frame(dc, &c, border, r->selected && !display_only(r) ? COLOR_HIGHLIGHT : COLOR_WINDOWFRAME);
    BITMAP bm{};
    GetObjectA(r->picture, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(dc);
    if (mem) {
      HGDIOBJ old = SelectObject(mem, r->picture);
      BitBlt(dc, c.left, c.top, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      // The picture must be out of the memory DC before that is deleted, so that it can be
      // selected again at the next paint.
      SelectObject(mem, old);
      DeleteDC(mem);
    }
  }
  EndPaint(hwnd, &ps);
}

// Sizes the window to the picture plus its rings. A framed, selectable 16 by 16 picture with a
// border of 1 has a side of 1 + 3 = 4 and a window of 24 by 24. Without a picture the zeroed
// BITMAP leaves just the rings.
void set_picture(HWND hwnd, PictureRec* r, HBITMAP picture, bool redraw) {
  r->picture = picture;
  BITMAP bm{};
  if (picture) GetObjectA(picture, sizeof bm, &bm);
  int border = GetSystemMetrics(SM_CXBORDER);
  int side = ((r->style & PIS_FRAME) ? border : 0) + (display_only(r) ? 0 : border + 2);
  SetWindowPos(hwnd, nullptr, 0, 0, bm.bmWidth + 2 * side, bm.bmHeight + 2 * side,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
}

void repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// The end of a press: a release outside takes the toggle back; a changed
// state is reported.
void release(HWND hwnd, PictureRec* r, bool outside) {
  // A button release without a press that began here finds no capture and changes nothing.
  if (GetCapture() != hwnd) return;
  ReleaseCapture();
  // If a move already saw the pointer leave, inside is 0 and the toggle was taken back then;
  // undoing it again would select the wrong state.
  if (outside && r->inside) {
    r->selected = !r->selected;
    repaint(hwnd);
  }
  r->inside = 0;
  if (r->selected != r->reported) {
    // Stored before the notification, so a handler that comes back into this window finds the
    // report already made.
    r->reported = r->selected;
    notify(hwnd, PIN_CHANGED);
  }
}

}  // namespace

LRESULT CALLBACK PictureWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  // A null record means the message is already dealt with and its answer is in result.
  PictureRec* r = ctl_lifecycle<PictureRec>(hwnd, msg, wp, lp, &result);
  if (!r) return result;
  switch (msg) {
    case WM_CREATE: r->style = (DWORD) reinterpret_cast<CREATESTRUCTA*>(lp)->style; return 0;
    case WM_GETDLGCODE: return display_only(r) ? DLGC_STATIC : DLGC_BUTTON;
    case WM_NCHITTEST:
      // Lets the mouse message go on to a window of the same thread underneath.
      if (display_only(r)) return HTTRANSPARENT;
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      r->inside = 1;
      r->selected = !r->selected;
      repaint(hwnd);
      // Capture keeps the moves coming after the pointer leaves, so the toggle can follow it out
      // and back in.
      SetCapture(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd) {
        int now = point_inside(hwnd, lp) ? 1 : 0;
        if (now != r->inside) {
          r->inside = now;
          r->selected = !r->selected;
          repaint(hwnd);
        }
      }
      return 0;
    case WM_LBUTTONUP: release(hwnd, r, !point_inside(hwnd, lp)); return 0;
    // A cancelled press keeps the state it shows at that moment, and reports it if it changed.
    case WM_CANCELMODE: release(hwnd, r, false); return 0;
    case WM_LBUTTONDBLCLK: notify(hwnd, PIN_DOUBLE); return 0;
    case PIM_GETPICTURE: return (LRESULT)((UINT_PTR)r->picture & 0xFFFF);
    case PIM_SETPICTURE: set_picture(hwnd, r, (HBITMAP)wp, lp != 0); return 0;
    case PIM_GETSTATE: return r->selected;
    case PIM_SETSTATE:
      if (!display_only(r) && r->selected != (wp ? 1 : 0)) {
        r->selected = wp ? 1 : 0;
        repaint(hwnd);
      }
      return 0;
    case WM_SETFOCUS:
      if (display_only(r)) {
        SetFocus(nullptr);
        return 0;
      }
      r->focused = 1;
      repaint(hwnd);
      return 0;
    case WM_KILLFOCUS:
      r->focused = 0;
      repaint(hwnd);
      return 0;
    case WM_PAINT: paint(hwnd, r); return 0;
    case WM_ERASEBKGND: return 1;  // the picture covers the window
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

int picture_register_class(HINSTANCE instance) {
  // CS_DBLCLKS delivers the second press of a double click as its own message, so it sends
  // PIN_DOUBLE and does not toggle.
  return register_control_class(instance, PICTURE_CLASS, PictureWndProc,
                                CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
}
