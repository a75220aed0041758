// The default window procedure.
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "platform/user_wnd.h"
#include <algorithm>
#include <cstring>

namespace {

// Gives window messages their standard behaviour when a window procedure passes them on. Frame
// messages go to the non-client helpers, text and activation state are kept in the Wnd itself, and
// some messages are turned into others: a position change into WM_MOVE and WM_SIZE, Alt keys into
// WM_SYSCOMMAND. Mouse activation and wheel messages climb from a child to its parent. Sending a
// message can run program code that destroys the window, so a Wnd pointer must be looked up again
// before it is used after a send.
HBRUSH class_brush(const Wnd* w) {
  if (!w->cls || !w->cls->background) return nullptr;
  uintptr_t v = (uintptr_t)w->cls->background;
  // COLOR_x + 1 stands for the system colour's brush.
  if (v <= (uintptr_t)COLOR_COUNT) return GetSysColorBrush((int)v - 1);
  return w->cls->background;
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Wnd* w = user_wnd(hwnd);
  // A dead handle and the desktop get 0 for every message.
  if (!w || w == user_desktop()) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = (CREATESTRUCTA*)lp;
      if (cs && cs->lpszName) w->text = cs->lpszName;
      if (w->style & WS_VSCROLL) w->vbar = {0, 100, 0, 0, 0, false};
      if (w->style & WS_HSCROLL) w->hbar = {0, 100, 0, 0, 0, false};
      // Zero here would make window creation fail.
      return TRUE;
    }
    case WM_NCCALCSIZE:
      // Serves both forms of the message, since NCCALCSIZE_PARAMS begins with the window
      // rectangle.
      if (lp) user_nc_calc(w, (RECT*)lp);
      return 0;
    // The casts to short keep negative screen coordinates: 0xFFF6 is -10, not 65526.
    case WM_NCHITTEST: return user_nc_hittest(w, POINT{(short)LOWORD(lp), (short)HIWORD(lp)});
    case WM_NCPAINT: user_nc_paint(w); return 0;
    case WM_NCACTIVATE:
      // Recorded for hidden windows too, so that their frame has the right state when it is
      // painted later.
      w->nc_active = wp != 0;
      if (user_is_visible(w)) user_nc_paint(w);
      return TRUE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return user_nc_button(w, msg, wp, lp);
    case WM_SYSCOMMAND: return user_syscommand(w, wp, lp);
    case WM_SETCURSOR: return user_nc_setcursor(w, wp, lp);
    case WM_MOUSEACTIVATE:
      if (user_is_child(w)) {
        // The parent decides first; a zero answer from it falls back to MA_ACTIVATE.
        LRESULT r = user_send(w->parent, WM_MOUSEACTIVATE, wp, lp);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // A nonzero high word means the window is minimized, and then the focus is left alone.
      if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) {
        // The focus goes back where it was inside the window, else to the window.
        Wnd* f = user_wnd(GetFocus());
        if (!f || !user_is_descendant(f, w)) {
          Wnd* last = user_is_child(w) ? nullptr : user_wnd(w->last_focus);
          bool usable = last && user_is_descendant(last, w) && user_is_visible(last) &&
                        !(last->style & WS_DISABLED);
          SetFocus(usable ? last->hwnd : hwnd);
        }
      }
      return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair validates the update region even though nothing is drawn; without it WM_PAINT
      // would keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH b = class_brush(w);
      // Zero tells the sender that the background has not been erased.
      if (!b || !wp) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect((HDC)wp, &r, b);
      return 1;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = (WINDOWPOS*)lp;
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOMOVE)) {
        // The client rectangle is relative to the window's corner: left 100 with a client offset
        // of 4 reports 104.
        POINT co{w->rect.left + w->client.left, w->rect.top + w->client.top};
        user_send(w, WM_MOVE, 0, MAKELPARAM((WORD)(short)co.x, (WORD)(short)co.y));
        // The WM_MOVE handler may have destroyed the window, and the size part below reads w.
        if (!(w = user_wnd(hwnd))) return 0;
      }
      if (!(pos->flags & SWP_NOSIZE)) {
        // Minimized is tested first, because a window can carry both style bits.
        WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                      : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                 : SIZE_RESTORED;
        user_send(w, WM_SIZE, kind,
                  MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
      }
      return 0;
    }
    case WM_SETTEXT:
      w->text = lp ? (const char*)lp : "";
      if (user_has_caption(w->style) && user_is_visible(w)) user_nc_paint(w);
      return TRUE;
    case WM_GETTEXT: {
      if (!wp || !lp) return 0;
      // The buffer size counts the terminator: with wp = 5, "Window" is cut to "Wind" and 4 is
      // returned. The zero test above keeps wp - 1 from wrapping.
      size_t n = std::min(w->text.size(), (size_t)wp - 1);
      memcpy((char*)lp, w->text.data(), n);
      ((char*)lp)[n] = 0;
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 is set while Alt is held; the close command goes to the top-level window, even when
      // a child has the focus.
      if (wp == VK_F4 && (lp & (1 << 29))) {
        Wnd* top = user_top_level(w);
        if (top) SendMessageA(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wp == VK_F10) {
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSKEYUP:
      if (wp == VK_MENU) {
        Wnd* top = user_top_level(w);
        if (top) SendMessageA(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      if (wp != VK_SPACE && (lp & (1 << 29))) {
        Wnd* top = user_top_level(w);
        // The typed character travels in lParam, so that the menu code can match it to a menu.
        if (top) SendMessageA(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)wp);
      }
      return 0;
    case WM_MOUSEWHEEL:
      if (user_is_child(w)) return user_send(w->parent, msg, wp, lp);
      return 0;
    case WM_GETMINMAXINFO:
    default: return 0;
  }
}
