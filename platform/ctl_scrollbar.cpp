// The "ScrollBar" class: a bar of its own (SBS_VERT or SBS_HORZ) whose
// range and position are SB_CTL; drawn and tracked by the same code as the
// windows' own scroll bars, telling its parent WM_VSCROLL / WM_HSCROLL.
#include "platform/ctl_common.h"
#include "platform/user_focus.h"
#include "platform/user_keyboard.h"
#include "platform/user_message.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "platform/user_wnd.h"

namespace {

// Turns clicks, keys and SBM_ messages on a scroll-bar control into calls on the shared scroll-bar
// code or messages to the parent. The style bit tested here picks the axis for painting, tracking
// and the parent's message. Keys only report a request: the position does not change until
// somebody sets it, for instance the parent with SBM_SETPOS.
bool vertical(HWND h) { return ctl_style(h) & SBS_VERT; }

// Sends the action and then SB_ENDSCROLL, as one complete scroll. The control's handle in lParam
// tells the parent which bar spoke.
void tell_parent(HWND h, int code) {
  HWND parent = GetParent(h);
  UINT msg = vertical(h) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageA(parent, msg, MAKEWPARAM((WORD)code, 0), (LPARAM)h);
  // The parent may destroy the control while handling the first message.
  if (IsWindow(h)) SendMessageA(parent, msg, MAKEWPARAM(SB_ENDSCROLL, 0), (LPARAM)h);
}

LRESULT CALLBACK scrollbar_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE:
      // Set for horizontal controls too: there is no test of the style here.
      if (Wnd* w = user_wnd(h)) w->vbar = {0, 100, 0, 0, 0, false};
      return DefWindowProcA(h, msg, wp, lp);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty BeginPaint and EndPaint pair marks the window as painted; without it WM_PAINT
      // would keep coming. The drawing follows separately.
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      user_scroll_ctl_paint(h, vertical(h));
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and must scroll like any other
    // press.
    case WM_LBUTTONDBLCLK: {
      if (ctl_style(h) & WS_TABSTOP) SetFocus(h);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // Mouse messages carry client coordinates, but the tracking code is given a screen point.
      ClientToScreen(h, &p);
      user_scroll_ctl_track(h, vertical(h), p);
      return 0;
    }
    case WM_KEYDOWN: {
      // Arrows across the bar's axis are ignored; the page, Home and End keys work for both
      // directions.
      bool v = vertical(h);
      switch (wp) {
        case VK_UP:
          if (v) tell_parent(h, SB_LINEUP);
          break;
        case VK_LEFT:
          if (!v) tell_parent(h, SB_LINELEFT);
          break;
        case VK_DOWN:
          if (v) tell_parent(h, SB_LINEDOWN);
          break;
        case VK_RIGHT:
          if (!v) tell_parent(h, SB_LINERIGHT);
          break;
        case VK_PRIOR: tell_parent(h, SB_PAGEUP); break;
        case VK_NEXT: tell_parent(h, SB_PAGEDOWN); break;
        case VK_HOME: tell_parent(h, SB_TOP); break;
        case VK_END: tell_parent(h, SB_BOTTOM); break;
        default: break;
      }
      return 0;
    }
    case SBM_SETPOS: return SetScrollPos(h, SB_CTL, (int)wp, (BOOL)lp);
    case SBM_GETPOS: return GetScrollPos(h, SB_CTL);
    case SBM_SETRANGE: {
      // Read before the range changes, since a narrower range can move the position.
      int old = GetScrollPos(h, SB_CTL);
      SetScrollRange(h, SB_CTL, (int)wp, (int)lp, TRUE);
      return old;
    }
    case SBM_GETRANGE: GetScrollRange(h, SB_CTL, (int*)wp, (int*)lp); return 0;
    // Here wParam is the redraw flag and lParam the structure, while SBM_SETPOS has its redraw
    // flag in lParam.
    case SBM_SETSCROLLINFO: return SetScrollInfo(h, SB_CTL, (const SCROLLINFO*)lp, (BOOL)wp);
    case SBM_GETSCROLLINFO: return GetScrollInfo(h, SB_CTL, (SCROLLINFO*)lp);
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void ctl_register_scrollbar() {
  ctl_register_class("ScrollBar", scrollbar_proc, CS_DBLCLKS, IDC_ARROW);
}
