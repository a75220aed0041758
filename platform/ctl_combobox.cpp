// The "ComboBox" class as a drop-down list (CBS_DROPDOWNLIST): a field that
// shows the chosen item and a button; pressing either (or F4, Alt+Down)
// drops a list below it, a pop-up list box of the layer's that follows the
// pointer and closes with a choice (a release on a row, Enter) or without
// one (Esc, a press anywhere else). The height given to the control beyond
// its field is the height of the dropped list. CBN_SELCHANGE whenever the
// user changes the choice.
#include "platform/ctl_common.h"
#include "platform/ctl_items.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/screen.h"
#include "platform/user_focus.h"
#include "platform/user_keyboard.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include <algorithm>
#include <new>

namespace {

// The combo owns the items; the dropped list is a separate list box, filled with copies of the
// texts at each drop and destroyed at each close, from which only a row number comes back. A
// non-null `popup` means dropped. The combo keeps focus and capture all the while and passes input
// on by messages. Notifications and window calls can destroy the combo, so the record is fetched
// again after many of them.
struct Combo {
  CtlItems list;
  // An index into `list`, or -1 for no choice. Adding and deleting items shift it so that it stays
  // on the same item.
  int cur = -1;
  HFONT font = nullptr;
  // Must be remembered here, because the window itself is always cut down to the height of its
  // field.
  int list_height = 0;  // the dropped list's height
  bool focused = false;
  HWND popup = nullptr;  // the dropped list while it is shown
  int cur_before = -1;  // the choice when the list dropped
  bool button_down = false;
};

// The line height plus 4 of padding and both borders: a 16 pixel font with one pixel borders gives
// 16 + 4 + 2 = 22.
int field_height(HWND h, const Combo* c) {
  int border = (ctl_style(h) & WS_BORDER) ? 2 * GetSystemMetrics(SM_CYBORDER) : 0;
  return ctl_line_height(c->font) + 4 + border;
}

RECT button_rect(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  // As wide as a vertical scroll bar; the maximum keeps it inside a control narrower than that.
  return {std::max(c.left, c.right - GetSystemMetrics(SM_CXVSCROLL)), c.top, c.right, c.bottom};
}

void paint(HWND h, Combo* c) {
  CtlPaint p(h, c->font, COLOR_WINDOW);
  if (!p.dc) return;
  HDC dc = p.dc;
  RECT b = button_rect(h);
  RECT field{p.client.left, p.client.top, b.left, p.client.bottom};
  FillRect(dc, &field, p.background);
  ctl_button_face(dc, b, c->button_down);
  ctl_arrow(dc, b, 1, p.enabled);
  RECT inner = field;
  InflateRect(&inner, -1, -1);
  // The highlight shows only while the list is closed; once dropped, the list's own selection
  // takes that part.
  if (c->focused && !c->popup) ctl_fill(dc, inner, COLOR_HIGHLIGHT);
  if (c->list.valid(c->cur)) {
    ctl_text_colour(dc, p.enabled,
                    c->focused && !c->popup ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    RECT tr{inner.left + 2, inner.top, inner.right, inner.bottom};
    const std::string& t = c->list.items[(size_t)c->cur].text;
    DrawTextA(dc, t.c_str(), (int)t.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (c->focused && !c->popup) DrawFocusRect(dc, &inner);
}

// Does not check `i`, so callers pass a valid index or -1. CBN_SELCHANGE goes out only for a real
// change by the user and comes last, since the parent may destroy the combo while handling it.
void set_cur(HWND h, Combo* c, int i, bool by_user) {
  bool changed = i != c->cur;
  c->cur = i;
  InvalidateRect(h, nullptr, TRUE);
  if (changed && by_user) ctl_notify(h, CBN_SELCHANGE);
}

RECT popup_screen_rect(HWND popup) {
  RECT r;
  GetWindowRect(popup, &r);
  return r;
}

// Closes the dropped list; with `take` its row becomes the choice.
void close_list(HWND h, Combo* c, bool take) {
  if (!c->popup) return;
  HWND popup = c->popup;
  // Cleared before the calls below, which can send messages back to this window: a nested
  // close_list then returns at once instead of destroying the list twice.
  c->popup = nullptr;
  // Has to be read while the list box still exists.
  int chosen = (int)SendMessageA(popup, LB_GETCURSEL, 0, 0);
  DestroyWindow(popup);
  if (GetCapture() == h) ReleaseCapture();
  if (!(c = ctl_record<Combo>(h))) return;
  c->button_down = false;
  InvalidateRect(h, nullptr, TRUE);
  ctl_notify(h, CBN_CLOSEUP);
  if (!(c = ctl_record<Combo>(h))) return;
  // The row is checked again because the parent may have changed the items while handling
  // CBN_CLOSEUP. The parent thus hears of the closing before it hears of the new choice.
  if (take && c->list.valid(chosen)) set_cur(h, c, chosen, true);
}

void drop_list(HWND h, Combo* c) {
  if (c->popup || !IsWindowEnabled(h)) return;
  // Sent before the list is measured, so a parent that fills the combo at this moment gets a list
  // of the right size.
  ctl_notify(h, CBN_DROPDOWN);
  if (!(c = ctl_record<Combo>(h))) return;
  RECT r;
  GetWindowRect(h, &r);
  int row = ctl_line_height(c->font);
  int border = 2 * GetSystemMetrics(SM_CYBORDER);
  int want = std::max(row + border, c->list_height);
  int fits = c->list.count() * row + border;
  // The list shrinks to its items but keeps room for one row. With rows of 16, a border of 2 and a
  // list_height of 100, 3 items give 50, 20 items give 100 with a scroll bar, and none gives 18.
  int lh = std::max(row + border, std::min(want, fits));
  int y = r.bottom;
  // Moves above the field only when the list fits there; otherwise it stays below even if it runs
  // off the screen.
  if (y + lh > screen_height() && r.top - lh >= 0) y = r.top - lh;  // no room below: above
  HWND top = GetAncestor(h, GA_ROOT);
  // No sorting style is set, so row numbers in the list box equal the combo's own indices.
  DWORD style = WS_POPUP | WS_BORDER | (fits > want ? (DWORD)WS_VSCROLL : 0u);
  HWND popup = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "ListBox", "", style, r.left, y,
                               r.right - r.left, lh, top, nullptr, nullptr, nullptr);
  if (!popup || !(c = ctl_record<Combo>(h))) return;
  SendMessageA(popup, WM_SETFONT, (WPARAM)c->font, FALSE);
  // Redrawing is off while the rows are added, so the list is not repainted for each one.
  SendMessageA(popup, WM_SETREDRAW, FALSE, 0);
  for (const CtlItem& it : c->list.items)
    SendMessageA(popup, LB_ADDSTRING, 0, (LPARAM)it.text.c_str());
  SendMessageA(popup, LB_SETCURSEL, (WPARAM)(intptr_t)c->cur, 0);
  SendMessageA(popup, WM_SETREDRAW, TRUE, 0);
  c->popup = popup;
  c->cur_before = c->cur;
  // Shown without activation, so the focus stays on the combo; losing it would close the list
  // through WM_KILLFOCUS.
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  // Brings presses outside the combo here too, which is how a press elsewhere can close the list.
  SetCapture(h);
  InvalidateRect(h, nullptr, TRUE);
}

// The row of the dropped list under a point of the combo's client area,
// -1 outside its rows; *in_list tells whether the point is on the list.
int popup_row(HWND h, Combo* c, LPARAM lp, bool* in_list, bool* on_bar) {
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // The capture makes the point relative to the combo, so it goes through screen coordinates to
  // reach the list's.
  ClientToScreen(h, &p);
  RECT wr = popup_screen_rect(c->popup);
  *in_list = PtInRect(&wr, p);
  *on_bar = false;
  if (!*in_list) return -1;
  POINT q = p;
  ScreenToClient(c->popup, &q);
  RECT cr;
  GetClientRect(c->popup, &cr);
  // Inside the window but outside its client area is the border or the scroll bar; only what lies
  // right of the client area counts as the bar.
  if (!PtInRect(&cr, q)) {
    *on_bar = q.x >= cr.right;
    return -1;
  }
  int row = (int)SendMessageA(c->popup, LB_GETITEMHEIGHT, 0, 0);
  // With row 5 at the top and rows of 16, a point at y = 40 is row 5 + 2 = 7. The minimum of 1
  // guards the division.
  int i = (int)SendMessageA(c->popup, LB_GETTOPINDEX, 0, 0) + q.y / std::max(1, row);
  return i < c->list.count() ? i : -1;
}

bool on_self(HWND h, LPARAM lp) {
  RECT c;
  GetClientRect(h, &c);
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  return PtInRect(&c, p);
}

// Mouse input while the list is dropped (the combo holds the capture).
void dropped_mouse(HWND h, Combo* c, UINT msg, LPARAM lp) {
  bool in_list, on_bar;
  int i = popup_row(h, c, lp, &in_list, &on_bar);
  switch (msg) {
    case WM_MOUSEMOVE:
      // Off the rows the last selection stays. Only the list box's selection moves; `cur` waits
      // for the close.
      if (i >= 0) SendMessageA(c->popup, LB_SETCURSEL, (WPARAM)i, 0);
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (on_bar) {
        // The list's own scroll bar tracks the press; the capture comes back after.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(h, &p);
        HWND popup = c->popup;
        ReleaseCapture();
        SendMessageA(popup, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(p.x, p.y));
        if ((c = ctl_record<Combo>(h)) && c->popup == popup && IsWindow(popup)) SetCapture(h);
        return;
      }
      // A press on a row does nothing yet, as the choice is made on release.
      if (in_list) return;
      close_list(h, c, false);  // a press anywhere else closes the list; the press is spent
      return;
    case WM_LBUTTONUP:
      c->button_down = false;
      InvalidateRect(h, nullptr, TRUE);
      // Both ways of choosing end here: press the field, drag and release on a row, or click once
      // to open and once to choose. A release on the field itself leaves the list open.
      if (i >= 0) {
        SendMessageA(c->popup, LB_SETCURSEL, (WPARAM)i, 0);
        close_list(h, c, true);
      }
      return;
    default: return;
  }
}

bool dropped_key(HWND h, Combo* c, WPARAM vk) {
  int i = (int)SendMessageA(c->popup, LB_GETCURSEL, 0, 0);
  switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    // The list box moves its own selection, so Esc can still drop the change.
    case VK_END: SendMessageA(c->popup, WM_KEYDOWN, vk, 0); return true;
    case VK_RETURN:
    case VK_F4: close_list(h, c, true); return true;
    case VK_ESCAPE: close_list(h, c, false); return true;
    default: (void)i; return false;
  }
}

void closed_key(HWND h, Combo* c, WPARAM vk) {
  bool alt = GetKeyState(VK_MENU) & 0x8000;
  int n = c->list.count();
  // Tested before the check for an empty list, so a combo without items can still drop.
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    drop_list(h, c);
    return;
  }
  if (!n) return;
  int i = c->cur;
  switch (vk) {
    case VK_UP:
    case VK_LEFT:
    // With no choice yet, Up picks the first item. A page is 8 items, so Page Up from 5 stops at
    // 0.
    case VK_PRIOR: i = i < 0 ? 0 : std::max(0, i - (vk == VK_PRIOR ? 8 : 1)); break;
    case VK_DOWN:
    case VK_RIGHT:
    // From no choice, -1 + 1 gives the first item. At the last item the index stays the same, and
    // set_cur() then sends no notification.
    case VK_NEXT: i = std::min(n - 1, i + (vk == VK_NEXT ? 8 : 1)); break;
    case VK_HOME: i = 0; break;
    case VK_END: i = n - 1; break;
    default: return;
  }
  set_cur(h, c, i, true);
}

LRESULT CALLBACK combo_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The dropped list is a pop-up, not a child, so it does not go away with the combo. This runs
  // before ctl_lifecycle, while the record can still be read.
  if (msg == WM_NCDESTROY)
    if (Combo* gone = ctl_record<Combo>(h); gone && gone->popup && IsWindow(gone->popup))
      DestroyWindow(gone->popup);
  LRESULT done = 0;
  Combo* c = ctl_lifecycle<Combo>(h, msg, wp, lp, &done);
  if (!c) return done;
  switch (msg) {
    case WM_CREATE: {
      // What lies below the field is the list's height.
      RECT r;
      GetWindowRect(h, &r);
      // Sets the size the window already has, just to send it through WM_WINDOWPOSCHANGING, which
      // splits it: 122 high with a field of 22 leaves a list_height of 100.
      SetWindowPos(h, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = (WINDOWPOS*)lp;
      if (pos && !(pos->flags & SWP_NOSIZE)) {
        int fh = field_height(h, c);
        // A height equal to the field's carries no news about the list, so the remembered height
        // survives such a resize. Anything shorter gives 0.
        if (pos->cy != fh) c->list_height = std::max(0, pos->cy - fh);
        pos->cy = fh;
      }
      return 0;
    }
    case WM_PAINT: paint(h, c); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT: {
      c->font = (HFONT)wp;
      RECT r;
      GetWindowRect(h, &r);
      // The new font is stored first because field_height() reads it. Adding list_height lets
      // WM_WINDOWPOSCHANGING take the same value off again, so only the field changes.
      SetWindowPos(h, nullptr, 0, 0, r.right - r.left, field_height(h, c) + c->list_height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: return (LRESULT)c->font;
    case WM_ENABLE:
      if (!wp) close_list(h, c, false);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const MSG* m = (const MSG*)lp;
      // While dropped, Enter and Esc belong to the list, not to the dialog.
      if (c->popup && m && m->message == WM_KEYDOWN &&
          (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETFOCUS:
      c->focused = true;
      InvalidateRect(h, nullptr, TRUE);
      ctl_notify(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      c->focused = false;
      close_list(h, c, false);
      if ((c = ctl_record<Combo>(h))) InvalidateRect(h, nullptr, TRUE);
      ctl_notify(h, CBN_KILLFOCUS);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse, so the list closes without a choice. The release done by
      // close_list() itself is ignored here, since `popup` is already null.
      if ((HWND)lp != h && c->popup) close_list(h, c, false);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (c->popup) {
        if (on_self(h, lp)) close_list(h, c, false);  // a second press on the field closes it
        else dropped_mouse(h, c, msg, lp);
        return 0;
      }
      // Taking the focus runs other windows' handlers, so it comes before the drop and the record
      // is fetched again.
      if (GetFocus() != h) SetFocus(h);
      if (!(c = ctl_record<Combo>(h))) return 0;
      c->button_down = true;
      drop_list(h, c);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (c->popup) dropped_mouse(h, c, msg, lp);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // While dropped, dropped_key() decides whether the key is used up. While closed,
      // closed_key() runs first and a plain key ends here, but a system key still goes on to
      // DefWindowProcA.
      if (c->popup ? dropped_key(h, c, wp) : (closed_key(h, c, wp), msg == WM_KEYDOWN)) return 0;
      return DefWindowProcA(h, msg, wp, lp);
    case WM_CHAR: {
      // Enter, Esc, Tab and other control characters are no search text.
      if (wp < 32) return 0;
      char prefix[2] = {(char)wp, 0};
      int i = c->list.find(c->cur, prefix, false);
      if (i < 0) return 0;
      // While dropped, typing moves only the list's selection and `cur` follows at the close;
      // while closed it counts as a change by the user.
      if (c->popup) SendMessageA(c->popup, LB_SETCURSEL, (WPARAM)i, 0);
      else set_cur(h, c, i, true);
      return 0;
    }
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      int i = msg == CB_ADDSTRING ? c->list.add((const char*)lp, ctl_style(h) & CBS_SORT)
                                  : c->list.insert((int)(intptr_t)wp, (const char*)lp);
      if (i == CB_ERRSPACE) ctl_notify(h, CBN_ERRSPACE);
      // An item put at or before the choice pushes it down: with cur 2, inserting at 1 makes it 3.
      // With no choice, -1 is below any index and stays.
      if (i >= 0 && c->cur >= i) c->cur++;
      return i;
    }
    case CB_DELETESTRING: {
      int i = (int)(intptr_t)wp;
      if (!c->list.erase(i)) return CB_ERR;
      // Deleting the chosen item leaves no choice; deleting item 2 with cur 4 makes it 3. The
      // parent is not notified.
      if (c->cur == i) c->cur = -1;
      else if (c->cur > i) c->cur--;
      InvalidateRect(h, nullptr, TRUE);
      return c->list.count();
    }
    case CB_RESETCONTENT:
      close_list(h, c, false);
      c->list.items.clear();
      c->cur = -1;
      InvalidateRect(h, nullptr, TRUE);
      return CB_OKAY;
    case CB_SETCURSEL: {
      int i = (int)(intptr_t)wp;
      // An invalid index, -1 included, clears the choice and answers CB_ERR. The parent is not
      // notified, as the program made the change itself.
      set_cur(h, c, c->list.valid(i) ? i : -1, false);
      if (c->popup) SendMessageA(c->popup, LB_SETCURSEL, (WPARAM)(intptr_t)c->cur, 0);
      return c->list.valid(i) ? i : CB_ERR;
    }
    case CB_GETCURSEL: return c->cur;
    case CB_GETLBTEXT: return ctl_item_text(c->list, (int)(intptr_t)wp, lp);
    case CB_GETLBTEXTLEN:
      // The index is checked as a signed int first, so -1 does not reach the array as a huge
      // number.
      return c->list.valid((int)(intptr_t)wp) ? (LRESULT)c->list.items[wp].text.size() : CB_ERR;
    case CB_GETCOUNT: return c->list.count();
    case CB_SHOWDROPDOWN:
      if (wp) drop_list(h, c);
      else close_list(h, c, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return c->popup != nullptr;
    case CB_GETITEMDATA: return c->list.valid((int)(intptr_t)wp) ? c->list.items[wp].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!c->list.valid((int)(intptr_t)wp)) return CB_ERR;
      c->list.items[wp].data = lp;
      return CB_OKAY;
    case CB_FINDSTRINGEXACT: return c->list.find((int)(intptr_t)wp, (const char*)lp, true);
    case WM_GETTEXT:
      // The window text is the chosen item's text, or empty without a choice; DefWindowProcA is
      // not asked.
      return ctl_copy_text(
          c->list.valid(c->cur) ? c->list.items[(size_t)c->cur].text : std::string(), wp, lp);
    case WM_GETTEXTLENGTH:
      return c->list.valid(c->cur) ? (LRESULT)c->list.items[(size_t)c->cur].text.size() : 0;
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void ctl_register_combobox() { ctl_register_class("ComboBox", combo_proc, CS_DBLCLKS, IDC_ARROW); }
