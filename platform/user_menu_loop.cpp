// The menu loop: the layer's own modal loop that runs a window's menu bar,
// its system menu and TrackPopupMenu. Pop-ups are top-most windows of the
// layer composed into the screen like any other; the loop holds the capture,
// takes the mouse and the keys (every message passes the message-filter
// hooks with MSGF_MENU first) and tells the owner what happens: WM_INITMENU,
// WM_INITMENUPOPUP before each pop-up opens, WM_MENUSELECT on each move and
// its closing form at the end, WM_ENTERIDLE while nothing waits, then the
// choice as WM_COMMAND or WM_SYSCOMMAND.
#include "platform/user_menu_internal.h"
#include "platform/gdi_dc.h"
#include "platform/screen.h"
#include "platform/user_class.h"
#include "platform/user_cursor.h"
#include "platform/user_focus.h"
#include "platform/user_introspect.h"
#include "platform/user_keyboard.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "platform/user_wnd.h"
#include <algorithm>
#include <cctype>

namespace {

// Runs one menu session at a time as a stack of levels: level 0 is the bar or the first pop-up,
// and each further level is the cascade of the row selected before it. The entry points build a
// Loop on their own stack, notify the owner, open the first level and call run(), which feeds
// messages through take() to the mouse and key handlers. Those only change levels, selection and
// the done and chosen flags; the command is posted after the loop has closed. Any message sent to
// the owner may destroy windows or menus, so levels and records are checked again after each send.
constexpr const char* kPopupClass = "#Menu";

// The layout is a snapshot shared by painting and hit testing, refreshed by revalidate. A sel of
// -1 means no row is highlighted.
struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;  // the pop-up's window; NULL for the bar
  MenuLayout layout;  // pop-ups
  int sel = -1;
};

// done ends the loop, and chosen tells a pick from a cancel. The levels vector may move its
// elements when a pop-up opens, so don't keep a Level reference across open_sub or show_popup.
struct Loop {
  HWND owner = nullptr;
  bool has_bar = false;  // level 0 is the owner's menu bar
  bool system = false;  // the system menu: WM_SYSCOMMAND and MF_SYSMENU
  bool notify = true;  // TPM_NONOTIFY clears it
  // Whether releasing the right button picks an item, as the left one does.
  bool right_button = false;
  std::vector<Level> levels;
  bool button_down = false;
  bool done = false;
  bool chosen = false;
  UINT_PTR choice = 0;
  // Travels only in the lParam of WM_SYSCOMMAND.
  POINT choice_pt{0, 0};
};

// Points to the caller's Loop from the start of run() until its pop-ups are closed. It lets
// popup_proc and menu_bar_selection reach the levels, and it bars a second loop.
Loop* g_loop = nullptr;

// Looked up at each use, since a handler may have destroyed the window.
Wnd* owner_wnd(Loop& L) { return user_wnd(L.owner); }

// ---- geometry ---------------------------------------------------------------------

// A window's menu band in screen coordinates (empty without a bar).
RECT band_of(Wnd* w, MenuRec* m) {
  if (!w || !m) return RECT{0, 0, 0, 0};
  RECT wr = user_window_screen_rect(w);
  RECT cr = user_client_screen_rect(w);
  int f = user_frame_width(w->style, w->ex_style);
  // The band sits directly above the client area, so its top is the client top less the laid-out
  // height. A window from x = 100 to 500 with a frame of 4 has a band from 104 to 496, 392 wide.
  int h = 0;
  menu_layout_bar(*m, (wr.right - wr.left) - 2 * f, &h);
  return RECT{wr.left + f, cr.top - h, wr.right - f, cr.top};
}

std::vector<RECT> bar_items_of(Wnd* w, MenuRec* m) {
  RECT band = band_of(w, m);
  if (!m) return {};
  int h = 0;
  std::vector<RECT> items = menu_layout_bar(*m, band.right - band.left, &h);
  for (RECT& r : items) OffsetRect(&r, band.left, band.top);
  return items;
}

RECT bar_band(Loop& L) {
  MenuRec* m = L.has_bar && !L.levels.empty() ? menu_rec(L.levels[0].menu) : nullptr;
  return band_of(owner_wnd(L), m);
}

// Needs at least one level, and level 0 must be the bar.
std::vector<RECT> bar_items_screen(Loop& L) {
  return bar_items_of(owner_wnd(L), menu_rec(L.levels[0].menu));
}

RECT popup_screen_rect(const Level& l) {
  RECT r{0, 0, 0, 0};
  GetWindowRect(l.wnd, &r);
  return r;
}

// The level and row under a screen point: false when outside every menu.
bool hit(Loop& L, POINT pt, size_t* level, int* index) {
  // Deepest level first, because a cascade overlaps the edge of its parent and lies on top. An
  // index of -1 means on the menu but on no row, such as its border.
  for (size_t i = L.levels.size(); i-- > 0;) {
    Level& l = L.levels[i];
    if (l.wnd) {
      RECT wr = popup_screen_rect(l);
      if (!PtInRect(&wr, pt)) continue;
      *level = i;
      *index = -1;
      POINT c{pt.x - wr.left, pt.y - wr.top};
      for (size_t r = 0; r < l.layout.rows.size(); r++)
        if (PtInRect(&l.layout.rows[r], c)) *index = (int)r;
      return true;
    }
    // Only the bar has no window, so this is level 0 of a bar loop.
    RECT band = bar_band(L);
    if (!PtInRect(&band, pt)) continue;
    *level = i;
    *index = -1;
    std::vector<RECT> items = bar_items_screen(L);
    for (size_t r = 0; r < items.size(); r++)
      if (PtInRect(&items[r], pt)) *index = (int)r;
    return true;
  }
  return false;
}

// ---- drawing --------------------------------------------------------------------

void repaint_bar(Loop& L) {
  if (!L.has_bar) return;
  if (Wnd* w = owner_wnd(L); w && user_is_visible(w)) user_nc_paint(w);
}

void repaint(Loop& L, size_t level) {
  if (level >= L.levels.size()) return;
  Level& l = L.levels[level];
  if (!l.wnd) {
    repaint_bar(L);
    return;
  }
  InvalidateRect(l.wnd, nullptr, FALSE);
  // Paints at once instead of waiting for the queue to run empty, so the highlight keeps up with
  // the pointer.
  UpdateWindow(l.wnd);
}

LRESULT CALLBACK popup_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      // BeginPaint and EndPaint run even when no level matches; otherwise the area would stay
      // invalid and WM_PAINT would keep coming.
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc && g_loop)
        for (Level& l : g_loop->levels)
          if (l.wnd == hwnd)
            if (MenuRec* m = menu_rec(l.menu)) menu_paint_popup(dc, *m, l.layout, l.sel);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // menu_paint_popup fills the whole background itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    // A click in a pop-up must leave the owner's window active.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

void register_popup_class() {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc{};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = popup_proc;
  wc.lpszClassName = kPopupClass;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Stays false after a failed registration, so the next pop-up tries again.
  done = RegisterClassA(&wc) != 0;
}

// ---- the owner's messages ----------------------------------------------------------

void send_owner(Loop& L, UINT msg, WPARAM wp, LPARAM lp) {
  // Runs the owner's code, which may change or destroy anything the loop refers to. Callers
  // revalidate or check the owner afterwards.
  if (L.notify) SendMessageA(L.owner, msg, wp, lp);
}

void close_levels_from(Loop& L, size_t level);

// After any handler ran: menus that were destroyed close, selections stay
// inside their menus and pop-ups take the size of their items as they are now.
void revalidate(Loop& L) {
  for (size_t i = 0; i < L.levels.size(); i++) {
    MenuRec* m = menu_rec(L.levels[i].menu);
    if (!m) {
      // A dead menu takes the deeper levels with it, since they hang from it. If it is the top
      // one, nothing is left to run.
      close_levels_from(L, i);
      if (i == 0) L.done = true;
      return;
    }
    Level& l = L.levels[i];
    if (l.sel >= (int)m->items.size()) l.sel = -1;
    if (!l.wnd) continue;
    MenuLayout n = menu_layout_popup(*m);
    // A layout of equal size and row count is kept, which saves a resize after each message. The
    // pop-up grows or shrinks in place without moving.
    if (n.width != l.layout.width || n.height != l.layout.height ||
        n.rows.size() != l.layout.rows.size()) {
      l.layout = std::move(n);
      SetWindowPos(l.wnd, nullptr, 0, 0, l.layout.width, l.layout.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void menu_select(Loop& L, size_t level, bool by_mouse) {
  Level& l = L.levels[level];
  MenuRec* m = menu_rec(l.menu);
  if (!m || l.sel < 0) return;
  const MenuEntry& e = m->items[(size_t)l.sel];
  UINT flags =
      (e.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR)) | MF_HILITE;
  if (by_mouse) flags |= MF_MOUSESELECT;
  if (L.system) flags |= MF_SYSMENU;
  // A pop-up is reported by its position, because its id is a handle. A checked command 100
  // selected by key sends flags 0x88 and so a wParam of 0x00880064.
  WORD item = (e.flags & MF_POPUP) ? (WORD)l.sel : (WORD)e.id;
  send_owner(L, WM_MENUSELECT, MAKEWPARAM(item, (WORD)flags), (LPARAM)l.menu);
  // The references l and e may dangle after the send, so nothing below reads them.
  revalidate(L);
}

// ---- opening and closing pop-ups -------------------------------------------------------

void close_levels_from(Loop& L, size_t level) {
  while (L.levels.size() > level) {
    HWND w = L.levels.back().wnd;
    // The level is taken off before its window is destroyed, so messages sent during destruction
    // no longer find it.
    L.levels.pop_back();
    if (w && IsWindow(w)) DestroyWindow(w);
  }
}

// Tries each item once from `from` in the direction of `step`, wrapping at both ends: with 4
// items, -1 becomes 3 and 4 becomes 0. Grey items count as selectable; -1 means there are none but
// separators, or no items.
int first_selectable(const MenuRec& m, int from, int step) {
  int n = (int)m.items.size();
  for (int k = 0; k < n; k++) {
    int i = ((from + step * k) % n + n) % n;
    if (menu_entry_selectable(m.items[(size_t)i])) return i;
  }
  return -1;
}

// Shows a pop-up at (x, y) (or, for a cascade, beside `beside`), kept on the screen.
bool show_popup(Loop& L, HMENU menu, POINT at, const RECT* beside, UINT align) {
  MenuRec* m = menu_rec(menu);
  if (!m) return false;
  register_popup_class();
  Level l;
  l.menu = menu;
  l.layout = menu_layout_popup(*m);
  int w = l.layout.width, h = l.layout.height;
  int sw = screen_width(), sh = screen_height();
  int x = at.x, y = at.y;
  if (align & TPM_CENTERALIGN) x -= w / 2;
  else if (align & TPM_RIGHTALIGN) x -= w;
  if (align & TPM_VCENTERALIGN) y -= h / 2;
  else if (align & TPM_BOTTOMALIGN) y -= h;
  // A cascade that doesn't fit flips to the left of its parent: on a screen 800 wide, a pop-up of
  // 200 at x = 700 beside a parent starting at 500 goes to 300. Without a parent it slides back to
  // 600.
  if (x + w > sw) x = beside ? beside->left - w : sw - w;
  if (y + h > sh) y = sh - h;
  // Clamped last, so a menu larger than the screen still shows its top left corner.
  x = std::max(0, x);
  y = std::max(0, y);
  l.wnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, x, y, w, h,
                          nullptr, nullptr, nullptr, nullptr);
  if (!l.wnd) return false;
  // Pushed before the window is shown, so that during a running loop popup_proc finds the level
  // when UpdateWindow paints it.
  L.levels.push_back(l);
  SetWindowPos(l.wnd, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(l.wnd);
  return true;
}

// Opens the pop-up of the selected item of `level`. The owner hears
// WM_INITMENUPOPUP first and may rebuild the pop-up: it is read afterwards.
bool open_sub(Loop& L, size_t level, bool select_first) {
  if (level >= L.levels.size()) return false;  // a handler closed it meanwhile
  close_levels_from(L, level + 1);
  Level& l = L.levels[level];
  MenuRec* m = menu_rec(l.menu);
  if (!m || l.sel < 0) return false;
  const MenuEntry& e = m->items[(size_t)l.sel];
  if (!(e.flags & MF_POPUP) || menu_entry_disabled(e)) return false;
  int pos = l.sel;
  // Sent before the pop-up is measured. A grey pop-up has already been turned away, so its owner
  // hears nothing.
  send_owner(L, WM_INITMENUPOPUP, (WPARAM)e.id, MAKELPARAM((WORD)pos, L.system ? 1 : 0));
  revalidate(L);
  if (L.done || level >= L.levels.size() || !IsWindow(L.owner)) return false;
  // The handler may have closed levels or moved the selection, so both are fetched anew; a changed
  // selection means this pop-up is no longer wanted.
  Level& again = L.levels[level];
  m = menu_rec(again.menu);
  if (!m || again.sel != pos) return false;
  // Read again because the handler may have put another pop-up at this position.
  const MenuEntry& now = m->items[(size_t)pos];
  if (!(now.flags & MF_POPUP)) return false;
  POINT at;
  RECT beside{};
  const RECT* side = nullptr;
  if (again.wnd) {
    RECT wr = popup_screen_rect(again);
    const RECT& row = again.layout.rows[(size_t)pos];
    // Overlaps the parent by 3 pixels. The 2 taken off the top match the border above a pop-up's
    // first row: with the parent at 100 and the row at 22, the cascade starts at 120 and its first
    // row at 122, level with the parent's.
    at = {wr.right - 3, wr.top + row.top - 2};
    beside = wr;
    side = &beside;
  } else {
    RECT item = bar_items_screen(L)[(size_t)pos];
    // Below the whole band, so a bar of several lines is not covered.
    at = {item.left, bar_band(L).bottom};
  }
  if (!show_popup(L, (HMENU)now.id, at, side, 0)) return false;
  // Opening by key highlights the first row at once; opening by mouse leaves that to the pointer.
  if (select_first) {
    Level& sub = L.levels.back();
    if (MenuRec* sm = menu_rec(sub.menu)) {
      sub.sel = first_selectable(*sm, 0, 1);
      repaint(L, L.levels.size() - 1);
      menu_select(L, L.levels.size() - 1, false);
    }
  }
  return true;
}

// Highlights a row of a level (closing what hangs below the level).
void select(Loop& L, size_t level, int index, bool by_mouse) {
  if (level >= L.levels.size()) return;
  // Selecting the same row again sends no message and leaves its open cascade alone.
  if (L.levels[level].sel == index) return;
  close_levels_from(L, level + 1);
  L.levels[level].sel = index;
  repaint(L, level);
  // Clearing the highlight with -1 is not reported to the owner.
  if (index >= 0) menu_select(L, level, by_mouse);
}

void choose(Loop& L, size_t level, int index, POINT pt) {
  if (level >= L.levels.size()) return;
  MenuRec* m = menu_rec(L.levels[level].menu);
  if (!m || index < 0 || index >= (int)m->items.size()) return;
  const MenuEntry& e = m->items[(size_t)index];
  // Picking a grey item, a separator or a pop-up does nothing, and the menu stays open.
  if ((e.flags & (MF_POPUP | MF_SEPARATOR)) || menu_entry_disabled(e)) return;
  // Only recorded here; run() cleans up first and its caller then posts or returns the choice.
  L.chosen = true;
  L.choice = e.id;
  L.choice_pt = pt;
  L.done = true;
}

// ---- input ---------------------------------------------------------------------------

void mouse_move(Loop& L, POINT pt) {
  size_t lv;
  int idx;
  if (L.levels.empty()) return;
  if (!hit(L, pt, &lv, &idx)) {
    // Off the menus: the deepest pop-up loses its highlight.
    Level& d = L.levels.back();
    // The bar has no window and keeps its highlight when the pointer leaves it.
    if (d.wnd && d.sel >= 0) {
      d.sel = -1;
      repaint(L, L.levels.size() - 1);
    }
    return;
  }
  Level& l = L.levels[lv];
  if (!l.wnd) {
    // Over the bar: follows the pointer only while a pop-up is open or the button is held.
    if (idx >= 0 && idx != l.sel && (L.levels.size() > 1 || L.button_down)) {
      // An item without a pop-up is merely highlighted, as open_sub returns false for it.
      select(L, lv, idx, true);
      open_sub(L, lv, false);
    }
    return;
  }
  MenuRec* m = menu_rec(l.menu);
  // Crossing a separator or the border keeps the highlight and any open cascade.
  if (!m || idx < 0 || !menu_entry_selectable(m->items[(size_t)idx])) return;
  if (idx != l.sel) {
    select(L, lv, idx, true);
    open_sub(L, lv, false);
  } else if (L.levels.size() > lv + 2) {
    // With levels 0, 1 and 2 open and the pointer back on the selected row of level 0, level 2
    // closes and level 1, that row's own cascade, stays.
    close_levels_from(L, lv + 2);  // back from a deeper cascade
  }
}

void mouse_down(Loop& L, POINT pt) {
  size_t lv;
  int idx;
  L.button_down = true;
  if (!hit(L, pt, &lv, &idx)) {
    L.done = true;  // a press outside every menu ends the loop
    return;
  }
  Level& l = L.levels[lv];
  if (!l.wnd) {
    if (idx < 0) return;
    if (idx == l.sel && L.levels.size() > 1) {
      close_levels_from(L, 1);  // the open item pressed again closes its pop-up
      return;
    }
    select(L, lv, idx, true);
    open_sub(L, lv, false);
    return;
  }
  // A press on a pop-up just moves the highlight; the choice is made on release.
  mouse_move(L, pt);
}

void mouse_up(Loop& L, POINT pt) {
  L.button_down = false;
  size_t lv;
  int idx;
  // A release off every row changes nothing, so a click can open a menu and leave it open for a
  // second click.
  if (!hit(L, pt, &lv, &idx) || idx < 0) return;
  if (!L.levels[lv].wnd) {
    // A bar item that is a command (no pop-up) runs on release.
    MenuRec* m = menu_rec(L.levels[lv].menu);
    if (m && !(m->items[(size_t)idx].flags & MF_POPUP)) choose(L, lv, idx, pt);
    return;
  }
  choose(L, lv, idx, pt);
}

POINT message_point() {
  DWORD p = GetMessagePos();
  // The casts to short keep the sign: 0xFFF6 becomes -10, a point left of or above the origin.
  return {(short)LOWORD(p), (short)HIWORD(p)};
}

void move_in_bar(Loop& L, int step) {
  MenuRec* bar = menu_rec(L.levels[0].menu);
  if (!bar || bar->items.empty()) return;
  // Read before select(), which closes the open pop-up. If one was open, the neighbour's opens in
  // its place.
  bool was_open = L.levels.size() > 1;
  int next = first_selectable(*bar, L.levels[0].sel + step, step);
  if (next < 0) return;
  select(L, 0, next, false);
  if (was_open) open_sub(L, 0, true);
}

void key_down(Loop& L, UINT vk) {
  if (L.levels.empty()) return;
  size_t deepest = L.levels.size() - 1;
  Level& d = L.levels[deepest];
  MenuRec* m = menu_rec(d.menu);
  if (!m) return;
  // True when the bar has the keys but no pop-up is open yet; the arrow keys then act on the bar.
  bool bar_only = L.has_bar && L.levels.size() == 1;
  switch (vk) {
    case VK_ESCAPE:
      // Escape goes back one level at a time, from a drop-down to the bar, and ends the loop at
      // the last one.
      if (L.levels.size() == 1) L.done = true;
      else close_levels_from(L, deepest);
      return;
    case VK_MENU:
    case VK_F10: L.done = true; return;
    case VK_UP:
    case VK_DOWN:
      if (bar_only) {
        open_sub(L, 0, true);
      } else if (!m->items.empty()) {
        int step = vk == VK_DOWN ? 1 : -1;
        // Without a highlight, Down starts at the first item and Up at the last. From the last of
        // 5 items Down asks for 5, which first_selectable wraps to 0.
        int from = d.sel < 0 ? (step > 0 ? 0 : (int)m->items.size() - 1) : d.sel + step;
        select(L, deepest, first_selectable(*m, from, step), false);
      }
      return;
    case VK_RIGHT:
      // Right opens a cascade if the row has one and otherwise moves on to the next bar item.
      if (!bar_only && d.sel >= 0 && (m->items[(size_t)d.sel].flags & MF_POPUP)) {
        open_sub(L, deepest, true);
      } else if (L.has_bar) {
        move_in_bar(L, 1);
      }
      return;
    case VK_LEFT:
      // In a bar loop the first drop-down is level 1, so Left closes only levels deeper than that
      // and otherwise moves along the bar. Without a bar, any cascade closes.
      if (!bar_only && L.levels.size() > (L.has_bar ? 2u : 1u)) close_levels_from(L, deepest);
      else if (L.has_bar) move_in_bar(L, -1);
      return;
    case VK_RETURN:
      if (d.sel < 0) return;
      if (m->items[(size_t)d.sel].flags & MF_POPUP) open_sub(L, deepest, true);
      else choose(L, deepest, d.sel, message_point());
      return;
    default: return;
  }
}

void mnemonic(Loop& L, char c) {
  if (L.levels.empty()) return;
  size_t deepest = L.levels.size() - 1;
  Level& d = L.levels[deepest];
  MenuRec* m = menu_rec(d.menu);
  if (!m) return;
  char up = (char)toupper((unsigned char)c);
  std::vector<int> hits;
  // Only the deepest menu is searched. Grey items match too; they take the highlight, but choose()
  // and open_sub() refuse them.
  for (size_t i = 0; i < m->items.size(); i++)
    if (menu_entry_selectable(m->items[i]) && menu_mnemonic(m->items[i].text) == up)
      hits.push_back((int)i);
  if (hits.empty()) {
    MessageBeep(0);
    return;
  }
  if (hits.size() > 1) {
    // Several items share the letter: each press moves to the next of them.
    auto it = std::upper_bound(hits.begin(), hits.end(), d.sel);
    // With matches at 1 and 4, a highlight on 1 moves to 4, and one on 4 wraps to 1. Nothing is
    // run, so Enter has to confirm.
    select(L, deepest, it == hits.end() ? hits.front() : *it, false);
    return;
  }
  int i = hits.front();
  select(L, deepest, i, false);
  // The owner's WM_MENUSELECT may have changed the menu: look again.
  if (L.done || deepest >= L.levels.size()) return;
  MenuRec* now = menu_rec(L.levels[deepest].menu);
  if (!now || (size_t)i >= now->items.size()) return;
  if (now->items[(size_t)i].flags & MF_POPUP) open_sub(L, deepest, true);
  else choose(L, deepest, i, message_point());
}

// True means the loop has consumed the message.
bool take(MSG& msg, void* ctx) {
  Loop& L = *static_cast<Loop*>(ctx);
  switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: mouse_move(L, msg.pt); return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK: mouse_down(L, msg.pt); return true;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: mouse_up(L, msg.pt); return true;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
      // Without TPM_RIGHTBUTTON a right release picks nothing, but it still ends the held state
      // that mouse_move looks at.
      if (L.right_button) mouse_up(L, msg.pt);
      else L.button_down = false;
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Produces the WM_CHAR or WM_SYSCHAR through which letters reach mnemonic(); key_down
      // handles just the navigation keys.
      TranslateMessage(&msg);
      key_down(L, (UINT)msg.wParam);
      return true;
    case WM_CHAR:
    case WM_SYSCHAR:
      // Leaves out the space and the control characters, such as those of Enter and Escape, whose
      // keys key_down has already handled.
      if (msg.wParam > ' ' && msg.wParam < 0x100) mnemonic(L, (char)msg.wParam);
      return true;
    default:
      // The other mouse and key messages belong to the loop too.
      return (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
             (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK) ||
             (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST);
  }
}

// ---- running a loop ---------------------------------------------------------------------

// Runs the loop until a choice or a cancel; returns whether a choice was made.
bool run(Loop& L) {
  if (g_loop) return false;  // one menu loop at a time
  HWND prev = GetCapture();
  // Lets the window holding the capture give up its drag or other mode. Its handler may destroy
  // the owner, hence the check that follows.
  if (prev) SendMessageA(prev, WM_CANCELMODE, 0, 0);
  if (!IsWindow(L.owner)) return false;
  g_loop = &L;
  SetCapture(L.owner);
  HWND prev_loop = user_modal_loop_window();
  user_set_modal_loop_window(L.owner);
  while (!L.done && !L.levels.empty()) {
    // Losing the capture or the owner ends the loop as a cancel.
    if (!IsWindow(L.owner) || GetCapture() != L.owner) break;
    MSG peek;
    // The message is only looked at and stays queued for user_modal_step; the owner hears
    // WM_ENTERIDLE when nothing waits.
    if (!PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      HWND menu_wnd = L.levels.back().wnd ? L.levels.back().wnd : L.owner;
      send_owner(L, WM_ENTERIDLE, MSGF_MENU, (LPARAM)menu_wnd);
      if (L.done) break;
    }
    if (!user_modal_step(MSGF_MENU, take, &L)) break;
  }
  close_levels_from(L, 0);
  // Cleared before the bar is repainted, so menu_bar_selection returns -1 and the highlight
  // disappears.
  g_loop = nullptr;
  user_set_modal_loop_window(prev_loop);
  // Released only if the owner still has it, so a capture taken by another window meanwhile is
  // left alone.
  if (IsWindow(L.owner) && GetCapture() == L.owner) ReleaseCapture();
  if (!IsWindow(L.owner)) return false;
  repaint_bar(L);
  // Flags of 0xFFFF with no menu are the closing form of WM_MENUSELECT.
  send_owner(L, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  if (IsWindow(L.owner)) send_owner(L, WM_EXITMENULOOP, L.has_bar ? 0 : 1, 0);
  return L.chosen && IsWindow(L.owner);
}

// Posted rather than sent, so the owner handles the command after the loop has unwound. WM_COMMAND
// carries the low 16 bits of the id, with a high word of 0 marking a menu.
void post_choice(Loop& L) {
  if (L.system)
    PostMessageA(L.owner, WM_SYSCOMMAND, L.choice,
                 MAKELPARAM((WORD)L.choice_pt.x, (WORD)L.choice_pt.y));
  else PostMessageA(L.owner, WM_COMMAND, MAKEWPARAM((WORD)L.choice, 0), 0);
}

// Call this before the first level opens, so the owner can still update the menu. run() sends the
// matching WM_EXITMENULOOP.
void start(Loop& L, HMENU top) {
  send_owner(L, WM_ENTERMENULOOP, L.has_bar ? 0 : 1, 0);
  send_owner(L, WM_INITMENU, (WPARAM)top, 0);
}

// The bar of a top-level window, opened by a press on it or from the keyboard.
void run_bar(HWND hwnd, POINT* press, char key) {
  Wnd* w = user_wnd(hwnd);
  HMENU bar = w ? user_window_menu(hwnd) : nullptr;
  if (!menu_rec(bar) || g_loop) return;
  Loop L;
  L.owner = hwnd;
  L.has_bar = true;
  L.levels.push_back(Level{bar, nullptr, {}, -1});
  // The letter is checked before anything is sent, so a key that fits no bar item beeps without
  // the owner hearing of a menu loop.
  if (key) {
    MenuRec* m = menu_rec(bar);
    bool found = false;
    for (const MenuEntry& e : m->items)
      found = found || menu_mnemonic(e.text) == toupper((unsigned char)key);
    if (!found) {
      MessageBeep(0);
      return;
    }
  }
  start(L, bar);
  // The owner may have destroyed the bar in its handler; this sets done in that case.
  revalidate(L);
  if (L.done || !IsWindow(hwnd)) return;
  if (press) {
    mouse_down(L, *press);
  } else if (key) {
    mnemonic(L, key);
  } else if (MenuRec* m = menu_rec(L.levels[0].menu)) {
    select(L, 0, first_selectable(*m, 0, 1), false);
  }
  // If the press or key has already made a choice, run() skips its loop but still cleans up and
  // sends the closing messages.
  if (run(L)) post_choice(L);
}

// The system menu of a window, below its system box.
void run_system(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  if (!w || !(w->style & WS_SYSMENU) || g_loop) return;
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  // The position is taken before the first message, because w must not be used once a handler may
  // have destroyed the window.
  RECT wr = user_window_screen_rect(w);
  int f = user_frame_width(w->style, w->ex_style);
  Loop L;
  L.owner = hwnd;
  L.system = true;
  start(L, sys);
  // Sent by hand, since this pop-up has no parent item for open_sub to work from. The high word 1
  // marks the system menu.
  send_owner(L, WM_INITMENUPOPUP, (WPARAM)sys, MAKELPARAM(0, 1));
  if (!IsWindow(hwnd) || !menu_rec(sys)) return;
  POINT at{wr.left + f, wr.top + f + GetSystemMetrics(SM_CYCAPTION)};
  if (!show_popup(L, sys, at, nullptr, 0)) return;
  if (run(L)) post_choice(L);
}

void on_click(HWND hwnd, HMENU, POINT screen) { run_bar(hwnd, &screen, 0); }

void on_system(HWND hwnd, WPARAM cmd, LPARAM lp) {
  // The low four bits of a system command are used by the system itself and are masked off before
  // comparing.
  if ((cmd & 0xFFF0) == SC_MOUSEMENU) {
    run_system(hwnd);
    return;
  }
  // SC_KEYMENU: lp is the character typed with Alt (0 for Alt or F10 alone).
  char key = (char)(lp & 0xFF);
  // Alt+Space opens the system menu even when the window has a bar; other keys do nothing without
  // one.
  if (key == ' ' || !user_window_menu(hwnd)) {
    if (key == ' ') run_system(hwnd);
    return;
  }
  run_bar(hwnd, nullptr, key);
}

int bar_height(HWND, HMENU menu, int width) {
  MenuRec* m = menu_rec(menu);
  // A height of 0 leaves no band when the handle is no live menu.
  if (!m) return 0;
  int h = 0;
  menu_layout_bar(*m, width, &h);
  return h;
}

void bar_paint(HWND hwnd, HMENU menu, HDC dc, const RECT& band) {
  if (MenuRec* m = menu_rec(menu)) menu_paint_bar(dc, *m, band, menu_bar_selection(hwnd));
}

}  // namespace

int menu_bar_selection(HWND hwnd) {
  // Other windows get -1 even while a loop runs, so only the owner's bar shows a highlight.
  if (!g_loop || !g_loop->has_bar || g_loop->owner != hwnd || g_loop->levels.empty()) return -1;
  return g_loop->levels[0].sel;
}

void user_menu_install() {
  static bool done = false;
  // Called for each new menu, so repeats return early and the hooks are set once.
  if (done) return;
  done = true;
  UserMenuBarHooks h;
  h.height = bar_height;
  h.paint = bar_paint;
  h.click = on_click;
  h.system_menu = on_system;
  user_set_menu_bar_hooks(std::move(h));
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!menu_rec(menu) || !IsWindow(owner) || g_loop) return FALSE;
  Loop L;
  L.owner = owner;
  L.notify = !(flags & TPM_NONOTIFY);
  L.right_button = flags & TPM_RIGHTBUTTON;
  // A button held when the pop-up opens is the one that opened it.
  L.button_down = (GetKeyState(VK_LBUTTON) & 0x8000) || (GetKeyState(VK_RBUTTON) & 0x8000);
  start(L, menu);
  send_owner(L, WM_INITMENUPOPUP, (WPARAM)menu, MAKELPARAM(0, 0));
  if (!IsWindow(owner) || !menu_rec(menu)) return FALSE;
  // Only the alignment bits of the flags matter to show_popup.
  if (!show_popup(L, menu, POINT{x, y}, nullptr, flags)) return FALSE;
  bool chosen = run(L);
  // Nothing is posted in this mode. A result of 0 means a cancel or a chosen item whose id is 0.
  if (flags & TPM_RETURNCMD) return chosen ? (BOOL)L.choice : 0;
  if (chosen) post_choice(L);
  // TRUE means the menu was shown and run, even if it was cancelled.
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* out) {
  if (!out || !menu_rec(menu)) return FALSE;
  // An open pop-up is looked for first and needs no hwnd. Otherwise the menu must be the bar of
  // that window.
  if (g_loop)
    for (Level& l : g_loop->levels)
      if (l.menu == menu && l.wnd) {
        if (item >= l.layout.rows.size()) return FALSE;
        RECT wr = popup_screen_rect(l);
        *out = l.layout.rows[item];
        OffsetRect(out, wr.left, wr.top);
        return TRUE;
      }
  Wnd* w = user_wnd(hwnd);
  if (!w || user_window_menu(hwnd) != menu) return FALSE;
  std::vector<RECT> items = bar_items_of(w, menu_rec(menu));
  if (item >= items.size()) return FALSE;
  *out = items[item];
  return TRUE;
}
