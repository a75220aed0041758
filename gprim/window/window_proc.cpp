// The platform window procedures of toolkit windows: the common one and
// the one with its own small caption.
#include <climits>
#include <cstring>

#include "gprim/area/area.h"
#include "gprim/window/main_window.h"
#include "gprim/draw/region.h"
#include "gprim/draw/region_platform.h"
#include "gprim/startup/startup.h"
#include "gprim/window/window.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/spin.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/window/window_internal.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_region.h"
#include "platform/gdi_text.h"
#include "gprim/focus/focus.h"
#include "platform/user_focus.h"
#include "platform/user_menu.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "gprim/core/toolkit_services.h"

namespace {

// Answers the platform's messages for toolkit windows. Both window procedures end in common(),
// which finds the Window that WM_CREATE stored in the platform window and hands moves, closing,
// scrolling and control notifications on to the toolkit. CapWndProc comes first for windows with
// the small caption and keeps the messages about its own frame: size calculation, hit testing,
// painting and the system box. Messages that arrive before WM_CREATE find a null Window, so the
// cases that use it test for that.
constexpr UINT WM_TOOLKIT_HELP = 0x5F4;

// The pointer lives at offset 0 of the extra window bytes, so the window class must reserve room
// for it. The platform zeroes those bytes, hence null before WM_CREATE.
Window* window_of(HWND hwnd) { return reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, 0)); }

bool any_floating(Window* except) {
  for (HWND h = GetWindow(main_window(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    Window* w = win_from_hwnd(h);
    if (w && w != except && (w->wflags & WF_FLOAT)) return true;
  }
  return false;
}

// The outer size of a client size.
SIZE outer_size(Window* w, int cw, int ch) {
  // win_style may change the flags it is given, so it gets a copy. The adjusted copy, not
  // w->wflags, then goes into the outer size.
  int flags = w->wflags;
  DWORD style = win_style(&flags);
  RECT r = win_outer_client_rect(RECT{0, 0, cw, ch}, style, flags);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Two kinds of focus count: the toolkit's focus holder lying in this window, or the platform focus
// on the window or one of its descendants.
bool focus_inside(HWND hwnd) {
  if (Area* holder = focus_get()) {
    Window* w = win_of(holder);
    if (w && w->hwnd == hwnd) return true;
  }
  HWND f = GetFocus();
  return f && (f == hwnd || IsChild(hwnd, f));
}

void paint(HWND hwnd) {
  // The region has to be taken before BeginPaint, which validates the window and so empties its
  // update region.
  HRGN rgn = paint_region(hwnd, 1);
  PAINTSTRUCT ps;
  // Nothing is drawn between these two calls. They mark the window as painted, without which the
  // platform would keep sending WM_PAINT.
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  if (!rgn) return;
  RECT c = main_client_screen_rect();
  // From screen coordinates to those of the main window's client area.
  OffsetRgn(rgn, -c.left, -c.top);
  Region* r = rgn_from_platform(rgn);
  DeleteObject(rgn);
  if (!r) {
    // If the region could not be converted, the whole window is damaged instead, so no part stays
    // unpainted.
    if (Window* w = window_of(hwnd)) a_damage_all(w);
  } else {
    // Platform y runs down from the top and toolkit y runs up from the bottom, so the region is
    // moved by the root's height.
    rgn_offset(r, 0, main_root_rect().h);
    a_damage_region(r);
    rgn_free(r);
  }
  a_flush_damage();
}

LRESULT hit_test(HWND hwnd, Window* w, LRESULT hit) {
  if (hit == HTCLIENT) {
    // HTTRANSPARENT makes the platform offer the click to the windows underneath.
    if (tk_services.clicks_allowed && !tk_services.clicks_allowed()) return HTTRANSPARENT;
    return hit;
  }
  if (!w) return hit;
  // A maximum of 0 means no limit, so 0 and 0 is not a fixed size. With min_w = max_w = 200 the
  // left and right edges and all corners give HTERROR, while top and bottom still resize if the
  // height is free.
  bool fixed_w = w->max_w != 0 && w->max_w == w->min_w;
  bool fixed_h = w->max_h != 0 && w->max_h == w->min_h;
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return fixed_w ? (LRESULT)HTERROR : hit;
    case HTTOP:
    case HTBOTTOM: return fixed_h ? (LRESULT)HTERROR : hit;
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT: return (fixed_w || fixed_h) ? (LRESULT)HTERROR : hit;
    default: return hit;
  }
  (void)hwnd;
}

LRESULT common(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = window_of(hwnd);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      // The creator must pass the Window as the creation parameter. The link is made in both
      // directions before the message sent below, which already needs it.
      w = static_cast<Window*>(cs->lpCreateParams);
      SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(w));
      if (w) w->hwnd = hwnd;
      SendMessageA(hwnd, WM_NCACTIVATE, 1, 0);
      return 0;
    }
    case WM_MOVE:
    case WM_SIZE:
      // Skipped while minimised, when the platform rect is not the window's working one, and while
      // there is no content yet.
      if (w && !IsIconic(hwnd) && w->content) win_reread(w);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) return 0;
      [[fallthrough]];
    case WM_MOUSEACTIVATE:
    case WM_EXITSIZEMOVE:
      if (w) win_restack(w);
      return 0;
    case WM_PAINT: paint(hwnd); return 0;
    case WM_CLOSE:
      // win_close may free the Window, so w must not be used after it.
      if (w) win_close(w);
      else DestroyWindow(hwnd);
      return 0;
    case WM_SETCURSOR:
      // LOWORD yields 0xFFFE for HTERROR (-2), so it is cast to short before comparing. These are
      // the presses on edges that hit_test blocked; they still raise the window, and returning 1
      // skips the default beep.
      if ((short)LOWORD(lp) == HTERROR && HIWORD(lp) == WM_LBUTTONDOWN) {
        BringWindowToTop(hwnd);
        if (w) win_restack(w);
        HWND popup = GetLastActivePopup(GetAncestor(hwnd, GA_ROOT));
        if (popup) SetActiveWindow(popup);
        return 1;
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_CHILDACTIVATE:
      // A window whose pane holds a focus object gives it the focus.
      if (w && w->pane && w->pane->children && focus_is_a(w->pane->children))
        focus_set(w->pane->children);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
      // The default handling goes first so that limits not set below keep the platform's values.
      DefWindowProcA(hwnd, msg, wp, lp);
      if (!w) return 0;
      SIZE min = outer_size(w, w->min_w, w->min_h);
      mmi->ptMinTrackSize.x = min.cx;
      mmi->ptMinTrackSize.y = min.cy;
      SIZE max = outer_size(w, w->max_w, w->max_h);
      // 0x7FFF stands for unlimited, and 0 leaves the platform's maximum. Other values are client
      // sizes, so 300 becomes 300 plus the frame.
      if (w->max_w == 0x7FFF) mmi->ptMaxTrackSize.x = INT_MAX;
      else if (w->max_w) mmi->ptMaxTrackSize.x = max.cx;
      if (w->max_h == 0x7FFF) mmi->ptMaxTrackSize.y = INT_MAX;
      else if (w->max_h) mmi->ptMaxTrackSize.y = max.cy;
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      // A window that does not float may not be raised to the top while another one floats. Only
      // the change of order is dropped; a move or resize in the same request goes through.
      if (w && pos && !(w->wflags & WF_FLOAT) && !(pos->flags & SWP_NOZORDER) &&
          pos->hwndInsertAfter == HWND_TOP && any_floating(w))
        pos->flags |= SWP_NOZORDER;
      return DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_NCHITTEST: return hit_test(hwnd, w, DefWindowProcA(hwnd, msg, wp, lp));
    case WM_NCACTIVATE:
      // A window is drawn active only with the focus inside it, whatever the platform asked for.
      if (wp && !focus_inside(hwnd)) wp = 0;
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if ((wp == HTVSCROLL && GetScrollPos(hwnd, SB_VERT) == -1) ||
          (wp == HTHSCROLL && GetScrollPos(hwnd, SB_HORZ) == -1)) {
        MessageBeep(0);
        return 0;
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    // The two calls take opposite flags: sbox_scroll_message gets 1 for horizontal,
    // win_scroll_message 1 for vertical.
    case WM_VSCROLL:
    case WM_HSCROLL:
      // lParam: the scroll box's bar, else the window's own bars.
      if (lp) sbox_scroll_message(hwnd, msg == WM_HSCROLL, LOWORD(wp), (short)HIWORD(wp), (HWND)lp);
      else if (w) win_scroll_message(w, msg == WM_VSCROLL, LOWORD(wp), (short)HIWORD(wp));
      return 0;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: return 0;
    case WM_TOOLKIT_HELP: return 0;
    case WM_SPIN_FORMAT:
    case WM_SPIN_VALUE: return ctrl_window_spin_request(hwnd, msg, wp, lp);
    case WM_COMMAND:
      // A notification of one of the window's controls goes to its object.
      if (lp && ctrl_window_command(hwnd, (HWND)lp, HIWORD(wp))) return 0;
      return DefWindowProcA(hwnd, msg, wp, lp);
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// ---- The own small caption --------------------------------------------------------
bool caption_active(HWND hwnd) {
  HWND a = GetActiveWindow();
  // Activation of the parent or root counts too, since a child window is not itself the active
  // one. Without any focus window, activation alone decides.
  return a && (a == hwnd || a == GetParent(hwnd) || a == GetAncestor(hwnd, GA_ROOT)) &&
         (focus_inside(hwnd) || GetFocus() == nullptr);
}

void fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  if (!b) return;
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void paint_caption(HWND hwnd, bool active) {
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  // Window coordinates start at the outer corner. With ch 15 and box 20, the system box covers
  // columns 1 to 20, the divider column 21, the strip starts at 22, all in rows 1 to 15, and the
  // line below is row 16. WM_NCCALCSIZE and WM_NCHITTEST in CapWndProc use the same layout and
  // must change with it.
  int ch = g_caption_height(), box = g_caption_box_width();
  // Outline, the system box and its bar.
  fill(dc, RECT{0, 0, w, 1}, RGB(0, 0, 0));
  fill(dc, RECT{0, h - 1, w, h}, RGB(0, 0, 0));
  fill(dc, RECT{0, 0, 1, h}, RGB(0, 0, 0));
  fill(dc, RECT{w - 1, 0, w, h}, RGB(0, 0, 0));
  fill(dc, RECT{1, 1, box + 1, ch + 1}, RGB(192, 192, 192));
  fill(dc, RECT{box + 1, 1, box + 2, ch + 1}, RGB(0, 0, 0));
  // A third of the caption height, at least one pixel, centred: ch 15 gives 5 rows starting at row
  // 6, with the shadow in row 11.
  int bar_h = ch / 3 > 0 ? ch / 3 : 1;
  int bar_top = 1 + (ch - bar_h) / 2;
  fill(dc, RECT{3, bar_top, box - 1, bar_top + bar_h}, RGB(255, 255, 255));
  fill(dc, RECT{3, bar_top + bar_h, box, bar_top + bar_h + 1}, RGB(128, 128, 128));
  fill(dc, RECT{box - 1, bar_top, box, bar_top + bar_h}, RGB(128, 128, 128));
  // The caption strip and its text.
  RECT strip{box + 2, 1, w - 1, ch + 1};
  fill(dc, strip, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  fill(dc, RECT{1, ch + 1, w - 1, ch + 2}, GetSysColor(COLOR_WINDOWFRAME));
  char text[256] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  HGDIOBJ old = g_caption_font() ? SelectObject(dc, g_caption_font()) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  // DT_NOPREFIX draws an ampersand in the title as it is.
  DrawTextA(dc, text, -1, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
}

}  // namespace

void win_close(Window* win) {
  if (win->close) {
    // While the close object is insensitive, the request is ignored and the window stays.
    if (!(win->close->flags & A_SENSITIVE)) return;
    if (win->close->close) {
      // The handler takes over completely: the window is not freed here, so whether it closes is
      // the handler's decision.
      win->close->close(win, nullptr);
      return;
    }
  }
  // Close buttons inside windows come with the buttons.
  o_free(win);
}

LRESULT CALLBACK WindowWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return common(hwnd, msg, wp, lp);
}

LRESULT CALLBACK CapWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  int ch = g_caption_height(), box = g_caption_box_width();
  switch (msg) {
    case WM_NCCALCSIZE: {
      // lParam points to a RECT or to NCCALCSIZE_PARAMS, which begins with one, so the cast fits
      // both forms. An outer size of 200 x 100 with ch 15 leaves a client area of 198 x 82. The
      // clamps below keep tiny windows from getting a negative size.
      RECT* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      r->left += 1;
      r->right -= 1;
      r->bottom -= 1;
      r->top += ch + 2;
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_NCHITTEST: {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      int x = GET_X_LPARAM(lp) - wr.left, y = GET_Y_LPARAM(lp) - wr.top;
      // The box is tested first because the caption test below covers its area as well.
      if (x >= 0 && x < box + 1 && y >= 0 && y < ch + 1) return HTSYSMENU;
      if (x >= 0 && x < wr.right - wr.left && y >= 0 && y < ch + 1) return HTCAPTION;
      return common(hwnd, msg, wp, lp);
    }
    case WM_NCPAINT: paint_caption(hwnd, caption_active(hwnd)); return 0;
    case WM_NCACTIVATE:
      paint_caption(hwnd, wp && focus_inside(hwnd));
      common(hwnd, msg, wp, lp);
      // Returning 1 lets the change of activation proceed; 0 would refuse a deactivation.
      return 1;
    case WM_NCLBUTTONDOWN:
      if (wp == HTSYSMENU) {
        // The small system menu opens below the box.
        if (HMENU menu = g_caption_menu()) {
          RECT wr;
          GetWindowRect(hwnd, &wr);
          // The choice comes back to this window as WM_COMMAND, where the move and close items are
          // turned into WM_SYSCOMMAND.
          TrackPopupMenu(menu, TPM_LEFTBUTTON, wr.left, wr.top + ch + 1, 0, hwnd, nullptr);
        }
        return 0;
      }
      return common(hwnd, msg, wp, lp);
    case WM_NCLBUTTONDBLCLK:
      if (wp == HTSYSMENU) {
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
      }
      return common(hwnd, msg, wp, lp);
    case WM_COMMAND:
      if (LOWORD(wp) == (SC_MOVE & 0xFFFF) || LOWORD(wp) == (SC_CLOSE & 0xFFFF))
        return SendMessageA(hwnd, WM_SYSCOMMAND, LOWORD(wp), lp);
      return common(hwnd, msg, wp, lp);
    default: return common(hwnd, msg, wp, lp);
  }
}
