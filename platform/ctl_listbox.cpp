// The "ListBox" class: a list of texts with one selected row, chosen by the
// mouse (a double click with LBN_DBLCLK) or the keyboard (arrows, pages,
// Home, End, a letter), scrolled by its vertical bar; LBN_SELCHANGE when
// the user changes the selection and the list has LBS_NOTIFY. Drawing can
// be held off with WM_SETREDRAW while the list is filled.
#include "platform/ctl_common.h"
#include "platform/ctl_items.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/user_focus.h"
#include "platform/user_keyboard.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Keeps one state record per list-box window and answers that window's messages from it.
// listbox_proc fetches the record through ctl_lifecycle, changes the items, the selection or the
// top row, then calls refresh, which brings the top row back into range, updates the scroll bar
// and asks for a repaint. Mouse and key input goes through choose, which may notify the parent;
// LB_SETCURSEL changes the selection without a notification. The row height must be measured
// before rows are counted, so WM_NCCREATE does that first.
struct ListBox {
  CtlItems list;
  // cur is -1 when nothing is selected; top is the index of the first row shown.
  int cur = -1, top = 0;
  HFONT font = nullptr;
  // Row height in pixels. It is a divisor in rows_visible and row_at, so it must not be 0.
  int row = 1;
  bool redraw = true, focused = false, tracking = false;
};

DWORD style_of(HWND h) { return ctl_style(h); }
bool notifies(HWND h) { return style_of(h) & LBS_NOTIFY; }

// Counts whole rows only, and at least 1 even in a tiny window: a height of 100 with rows of 16
// gives 6.
int rows_visible(HWND h, const ListBox* b) {
  RECT c;
  GetClientRect(h, &c);
  return std::max(1, (int)(c.bottom - c.top) / b->row);
}

// The largest top that still fills the window: 20 items with 6 visible give 14. A list that fits
// gives 0.
int last_top(HWND h, const ListBox* b) { return std::max(0, b->list.count() - rows_visible(h, b)); }

void refresh(HWND h, ListBox* b) {
  // The clamp runs even while drawing is held off, so callers may set top to any value and rely on
  // this call.
  b->top = std::clamp(b->top, 0, last_top(h, b));
  if (!b->redraw) return;
  if (style_of(h) & WS_VSCROLL) {
    // The range ends at count - 1 and the page is the visible rows, so the bar's last position
    // equals last_top: 19 - 6 + 1 = 14 for 20 items.
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, b->list.count() - 1),
                  (UINT)rows_visible(h, b),
                  b->top,
                  0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  }
  InvalidateRect(h, nullptr, TRUE);
}

// Moves top by the least amount that makes row i wholly visible. With top 0 and 5 visible rows,
// row 7 gives top 3, showing rows 3 to 7.
void show_row(HWND h, ListBox* b, int i) {
  if (i < 0) return;
  int vis = rows_visible(h, b);
  if (i < b->top) b->top = i;
  else if (i >= b->top + vis) b->top = i - vis + 1;
}

// The user chose a row: the selection moves and, with LBS_NOTIFY, the
// parent hears of it.
void choose(HWND h, ListBox* b, int i) {
  // Callers may pass an index out of range: it stops at the first or last item, and an empty list
  // gives -1.
  i = b->list.count() ? std::clamp(i, 0, b->list.count() - 1) : -1;
  show_row(h, b, i);
  bool changed = i != b->cur;
  b->cur = i;
  refresh(h, b);
  // Sent last, so a parent that asks for the selection while handling it gets the new row.
  // Choosing the current row again sends nothing.
  if (changed && notifies(h)) ctl_notify(h, LBN_SELCHANGE);
}

int row_at(HWND h, const ListBox* b, LPARAM lp) {
  int y = GET_Y_LPARAM(lp);
  // floor, not integer division, keeps points above the window negative: y = -5 with rows of 16
  // gives -1, where truncation would give 0. The result may lie outside the list, so callers check
  // it.
  int i = b->top + (int)std::floor((double)y / b->row);
  (void)h;
  return i;
}

void paint(HWND h, ListBox* b) {
  CtlPaint p(h, b->font, COLOR_WINDOW);
  if (!p.dc) return;
  HDC dc = p.dc;
  FillRect(dc, &p.client, p.background);
  // One row more than fits whole, so that a partly visible last row is drawn too.
  int vis = rows_visible(h, b) + 1;
  for (int i = b->top; i < b->list.count() && i < b->top + vis; i++) {
    RECT r{0, (i - b->top) * b->row, p.client.right, (i - b->top + 1) * b->row};
    bool sel = i == b->cur;
    if (sel) ctl_fill(dc, r, COLOR_HIGHLIGHT);
    ctl_text_colour(dc, p.enabled, sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    const std::string& t = b->list.items[(size_t)i].text;
    RECT tr{r.left + 2, r.top, r.right, r.bottom};
    DrawTextA(dc, t.c_str(), (int)t.size(), &tr, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    if (sel && b->focused) DrawFocusRect(dc, &r);
  }
}

void measure(ListBox* b) { b->row = ctl_line_height(b->font); }

LRESULT keys(HWND h, ListBox* b, WPARAM vk) {
  int vis = rows_visible(h, b);
  // With nothing selected, the first Up or Down picks the top visible row instead of moving past
  // it. Page keys move by one row less than a page.
  int at = b->cur < 0 ? b->top : b->cur;
  switch (vk) {
    case VK_UP: choose(h, b, b->cur < 0 ? at : at - 1); break;
    case VK_DOWN: choose(h, b, b->cur < 0 ? at : at + 1); break;
    case VK_PRIOR: choose(h, b, at - (vis - 1)); break;
    case VK_NEXT: choose(h, b, at + (vis - 1)); break;
    case VK_HOME: choose(h, b, 0); break;
    case VK_END: choose(h, b, b->list.count() - 1); break;
    default: break;
  }
  return 0;
}

void vscroll(HWND h, ListBox* b, WPARAM wp) {
  int top = ctl_scroll_target(wp, b->top, rows_visible(h, b), last_top(h, b));
  // A negative target means there is nothing to scroll to. The selection stays where it is, even
  // out of view.
  if (top < 0 || top == b->top) return;
  b->top = top;
  refresh(h, b);
}

LRESULT CALLBACK listbox_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT done = 0;
  ListBox* b = ctl_lifecycle<ListBox>(h, msg, wp, lp, &done);
  if (!b) return done;
  switch (msg) {
    case WM_NCCREATE: measure(b); return DefWindowProcA(h, msg, wp, lp);
    case WM_CREATE:
    case WM_SIZE: refresh(h, b); return 0;
    case WM_PAINT: paint(h, b); return 0;
    // Claims the background is erased, because paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      b->font = (HFONT)wp;
      measure(b);
      if (LOWORD(lp)) refresh(h, b);
      return 0;
    case WM_GETFONT: return (LRESULT)b->font;
    case WM_SETREDRAW:
      b->redraw = wp != 0;
      // Turning drawing back on catches up with the scroll bar and repaint that refresh skipped
      // meanwhile.
      if (b->redraw) refresh(h, b);
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      b->focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      if (notifies(h)) ctl_notify(h, b->focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != h) SetFocus(h);
      // SetFocus sends messages whose handlers may destroy this window, so the record is looked up
      // again before use.
      if (!(b = ctl_record<ListBox>(h))) return 0;
      int i = row_at(h, b, lp);
      // A click below the last item leaves the selection alone.
      if (!b->list.valid(i)) return 0;
      choose(h, b, i);
      if (msg == WM_LBUTTONDBLCLK) {
        if (notifies(h)) ctl_notify(h, LBN_DBLCLK);
        return 0;
      }
      b->tracking = true;
      SetCapture(h);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (b->tracking && GetCapture() == h) {
        int i = row_at(h, b, lp);
        if (i < 0) i = b->top - 1;  // above the list: scroll up one row at a time
        // A pointer below the window gives a row past the visible ones, and choose scrolls to it.
        choose(h, b, std::min(i, b->list.count() - 1));
      }
      return 0;
    case WM_LBUTTONUP:
      if (b->tracking) {
        b->tracking = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture, so the drag ends without a button-up.
      if ((HWND)lp != h) b->tracking = false;
      return 0;
    case WM_KEYDOWN: return keys(h, b, wp);
    case WM_CHAR: {
      if (wp < 32) return 0;
      char prefix[2] = {(char)wp, 0};
      // The search starts after the current row and wraps, so typing the same letter repeatedly
      // steps through the items that begin with it.
      int i = b->list.find(b->cur, prefix, false);
      if (i >= 0) choose(h, b, i);
      return 0;
    }
    case WM_VSCROLL: vscroll(h, b, wp); return 0;
    case WM_MOUSEWHEEL: {
      // The high word is signed: -240 gives -2 steps, which moves top down 6 rows. refresh limits
      // the result.
      int steps = (short)HIWORD(wp) / WHEEL_DELTA;
      b->top -= 3 * steps;
      refresh(h, b);
      return 0;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      int i = msg == LB_ADDSTRING ? b->list.add((const char*)lp, style_of(h) & LBS_SORT)
                                  : b->list.insert((int)(intptr_t)wp, (const char*)lp);
      if (i == LB_ERRSPACE && notifies(h)) ctl_notify(h, LBN_ERRSPACE);
      if (i >= 0) {
        // An item put at or before the selected row pushes it down, so the same text stays
        // selected: inserting at 2 with row 2 selected makes it 3.
        if (b->cur >= i) b->cur++;
        refresh(h, b);
      }
      return i;
    }
    case LB_DELETESTRING: {
      int i = (int)(intptr_t)wp;
      if (!b->list.erase(i)) return LB_ERR;
      // Deleting the selected item leaves no selection; deleting one above it shifts the index so
      // that it follows its item.
      if (b->cur == i) b->cur = -1;
      else if (b->cur > i) b->cur--;
      refresh(h, b);
      return b->list.count();
    }
    case LB_RESETCONTENT:
      b->list.items.clear();
      b->cur = -1;
      b->top = 0;
      refresh(h, b);
      return 0;
    case LB_SETCURSEL: {
      int i = (int)(intptr_t)wp;
      if (!b->list.valid(i)) {
        b->cur = -1;
        refresh(h, b);
        return LB_ERR;
      }
      b->cur = i;
      show_row(h, b, i);
      refresh(h, b);
      return i;
    }
    case LB_GETCURSEL: return b->cur;
    case LB_GETTEXT: return ctl_item_text(b->list, (int)(intptr_t)wp, lp);
    case LB_GETTEXTLEN:
      return b->list.valid((int)(intptr_t)wp) ? (LRESULT)b->list.items[wp].text.size() : LB_ERR;
    case LB_GETCOUNT: return b->list.count();
    case LB_SETTOPINDEX:
      // Index 0 is accepted even for an empty list. Near the end refresh lowers the value: 18
      // becomes 14 with 20 items and 6 visible rows.
      if (!b->list.valid((int)(intptr_t)wp) && wp != 0) return LB_ERR;
      b->top = (int)wp;
      refresh(h, b);
      return 0;
    case LB_GETTOPINDEX: return b->top;
    case LB_GETITEMDATA: return b->list.valid((int)(intptr_t)wp) ? b->list.items[wp].data : LB_ERR;
    case LB_SETITEMDATA:
      if (!b->list.valid((int)(intptr_t)wp)) return LB_ERR;
      b->list.items[wp].data = lp;
      return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return b->list.find((int)(intptr_t)wp, (const char*)lp, msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      int i = b->list.find((int)(intptr_t)wp, (const char*)lp, false);
      if (i >= 0) SendMessageA(h, LB_SETCURSEL, (WPARAM)i, 0);
      return i;
    }
    case LB_GETITEMHEIGHT: return b->row;
    case LB_GETITEMRECT: {
      int i = (int)(intptr_t)wp;
      if (!b->list.valid(i) || !lp) return LB_ERR;
      RECT c;
      GetClientRect(h, &c);
      *(RECT*)lp = {0, (i - b->top) * b->row, c.right, (i - b->top + 1) * b->row};
      return 0;
    }
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void ctl_register_listbox() { ctl_register_class("ListBox", listbox_proc, CS_DBLCLKS, IDC_ARROW); }
