// The main window procedure and the paint path of the root area.
#include "gprim/window/main_window.h"

#include <cstdio>
#include <strings.h>

#include "gprim/area/area.h"
#include "gprim/draw/bitmap.h"
#include "gprim/core/internal_error.h"
#include "gprim/draw/palette.h"
#include "gprim/draw/region.h"
#include "gprim/draw/region_platform.h"
#include "gprim/print/print.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/stop.h"
#include "gprim/window/window.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_region.h"
#include "platform/profile.h"
#include "gprim/menu/menu.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {

constexpr const char* MODULE = "_ip_even";

struct MainState {
  HWND hwnd = nullptr;
  AppDesc* desc = nullptr;
  // Cached by read_client when the window is created, moved or sized; the translation of input
  // positions relies on it.
  RECT client{};  // screen coordinates
  Rect root{0, 0, 0, 0};
  // Set when a system command is about to change the size, used in WM_NCCALCSIZE and cleared again
  // by WM_SIZE.
  bool hide_windows = false;
  UINT commdlg_help = 0;
};
MainState& ms() {
  static MainState s;
  return s;
}

void read_client() {
  RECT c{};
  GetClientRect(ms().hwnd, &c);
  POINT o{0, 0};
  ClientToScreen(ms().hwnd, &o);
  // A client rect starts at 0,0, so its right and bottom are the width and height to add to the
  // screen origin.
  ms().client = RECT{o.x, o.y, o.x + c.right, o.y + c.bottom};
}

// The visible part of the root in the root's frame (the areas' clip).
}  // namespace

Region* main_window_root_clip(Area* root) {
  // Without the main window the root's whole rect shows.
  if (!ms().hwnd) {
    Rect whole = {0, 0, root ? root->rect.w : 0, root ? root->rect.h : 0};
    return rgn_from_rect(&whole);
  }
  HRGN r = paint_region(ms().hwnd, 0);
  if (!r) return nullptr;
  // First from screen to client coordinates; after the conversion, the shift by the root's height
  // brings the region into the root's frame, whose y grows upward.
  OffsetRgn(r, -ms().client.left, -ms().client.top);
  Region* out = rgn_from_platform(r);
  DeleteObject(r);
  if (out) rgn_offset(out, 0, ms().root.h);
  return out;
}

namespace {

// Sends WM_NCACTIVATE to every toolkit window of the tree (not descending into one).
void activate_windows(Area* a, WPARAM on) {
  for (Area* c = a ? a->children : nullptr; c; c = static_cast<Area*>(c->next)) {
    if (win_is_a(c)) {
      HWND h = static_cast<HostArea*>(c)->hwnd;
      if (h) SendMessageA(h, WM_NCACTIVATE, on, 0);
    } else {
      activate_windows(c, on);
    }
  }
}

void hide_all_windows(Area* a) {
  for (Area* c = a ? a->children : nullptr; c; c = static_cast<Area*>(c->next)) {
    if (win_is_a(c)) {
      HWND h = static_cast<HostArea*>(c)->hwnd;
      if (h) ShowWindow(h, SW_HIDE);
    } else {
      hide_all_windows(c);
    }
  }
}

void realise_palette(HWND hwnd) {
  if (!gb_palette) return;
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  HPALETTE old = SelectPalette(dc, gb_palette, FALSE);
  UINT changed = RealizePalette(dc);
  // The previous palette goes back in before the DC is released.
  if (old) SelectPalette(dc, old, FALSE);
  ReleaseDC(hwnd, dc);
  // A repaint is needed only when realising changed how palette entries map to the system's
  // colours.
  if (changed) InvalidateRect(hwnd, nullptr, FALSE);
}

void paint(HWND hwnd) {
  // Must be read before BeginPaint, which validates the window and so empties its update region.
  // The BeginPaint and EndPaint pair draws nothing; the areas are repainted through the damage
  // that is flushed at the end.
  HRGN rgn = paint_region(hwnd, 1);
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  if (!rgn) {
    // Without a region the whole root is repainted.
    if (Area* root = a_root_area()) a_damage_all(root);
    a_flush_damage();
    return;
  }
  OffsetRgn(rgn, -ms().client.left, -ms().client.top);
  Region* r = rgn_from_platform(rgn);
  DeleteObject(rgn);
  // If the region cannot be converted, the whole root is damaged, so nothing is left unpainted.
  if (r) {
    rgn_offset(r, 0, ms().root.h);
    a_damage_region(r);
    rgn_free(r);
  } else if (Area* root = a_root_area()) {
    a_damage_all(root);
  }
  a_flush_damage();
}

}  // namespace

HWND main_window() { return ms().hwnd; }
RECT main_client_screen_rect() { return ms().client; }
Rect main_root_rect() { return ms().root; }

// Builds the visible part of the client area in screen coordinates: the client rect less the
// windows in front and the child windows, cut to the update region on request. The caller owns the
// result and must delete it. Null means that there is no window or no region could be made, and
// callers need a fallback for that.
HRGN paint_region(HWND hwnd, int with_update) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  RECT c{};
  GetClientRect(hwnd, &c);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  int w = c.right, h = c.bottom;
  if (hwnd == ms().hwnd) {
    // The main window's part is never larger than the root area, even when the client rect already
    // is.
    if (ms().root.w < w) w = ms().root.w;
    if (ms().root.h < h) h = ms().root.h;
  }
  HRGN rgn = CreateRectRgn(o.x, o.y, o.x + w, o.y + h);
  if (!rgn) return nullptr;
  HRGN piece = CreateRectRgn(0, 0, 0, 0);
  if (!piece) {
    DeleteObject(rgn);
    return nullptr;
  }
  // Visible top-level windows in front of this one.
  HWND top = GetAncestor(hwnd, GA_ROOT);
  HWND active = GetActiveWindow();
  // The walk goes from the front of the z-order to this window's own top-level window, so it meets
  // only the windows that can cover it.
  for (HWND t = GetTopWindow(nullptr); t && t != top; t = GetWindow(t, GW_HWNDNEXT)) {
    if (!IsWindowVisible(t)) continue;
    if (IsIconic(t) && t == active) continue;
    RECT r;
    GetWindowRect(t, &r);
    SetRectRgn(piece, r.left, r.top, r.right, r.bottom);
    CombineRgn(rgn, rgn, piece, RGN_DIFF);
  }
  // The window's own child windows.
  for (HWND ch = GetWindow(hwnd, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT)) {
    if (!IsWindowVisible(ch)) continue;
    RECT r;
    GetWindowRect(ch, &r);
    SetRectRgn(piece, r.left, r.top, r.right, r.bottom);
    CombineRgn(rgn, rgn, piece, RGN_DIFF);
  }
  if (with_update) {
    SetRectRgn(piece, 0, 0, 0, 0);
    // The update region arrives in client coordinates and has to be moved to the screen before it
    // can be combined with the rest.
    GetUpdateRgn(hwnd, piece, FALSE);
    OffsetRgn(piece, o.x, o.y);
    CombineRgn(rgn, rgn, piece, RGN_AND);
  }
  DeleteObject(piece);
  return rgn;
}

void main_window_write_settings() {
  HWND h = ms().hwnd;
  if (!h || !IsWindow(h)) return;
  WINDOWPLACEMENT wp{};
  // GetWindowPlacement needs the length filled in beforehand.
  wp.length = sizeof wp;
  if (!GetWindowPlacement(h, &wp)) return;
  char text[64];
  std::snprintf(text, sizeof text, "%i", IsZoomed(h) ? 1 : 0);
  WritePrivateProfileStringA("Window", "Maximized", text, g_ini_file());
  // This is the restored rect even while the window is maximized, so both settings can be kept
  // side by side.
  const RECT& r = wp.rcNormalPosition;
  std::snprintf(text, sizeof text, "%i,%i,%i,%i", (int)r.left, (int)r.top, (int)r.right,
                (int)r.bottom);
  WritePrivateProfileStringA("Window", "Position", text, g_ini_file());
}

void main_window_destroy() {
  if (Area* root = a_root_area()) {
    a_forget_current(root);
    // The root is unhooked before it is freed, so a_root_area gives no half-destroyed area in the
    // meantime.
    a_set_root_area(nullptr);
    o_free(root);
  }
  HWND h = ms().hwnd;
  if (h && IsWindow(h)) DestroyWindow(h);
  // Reset only after DestroyWindow, because the window procedure still uses this state during the
  // destruction.
  ms() = MainState{};
  gb_palette_window = nullptr;
  // The quit message the destruction posted belongs to no later loop.
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
}

LRESULT CALLBACK GPrimWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  MainState& s = ms();
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      // Stored first, because read_client takes the handle from the state, and the root's size in
      // turn comes from the client rect it reads.
      s.hwnd = hwnd;
      s.desc = static_cast<AppDesc*>(cs->lpCreateParams);
      s.commdlg_help = RegisterWindowMessageA("commdlg_help");
      read_client();
      s.root = Rect{0, 0, s.client.right - s.client.left, s.client.bottom - s.client.top};
      Area* root = a_create(&HostArea_class, nullptr, &s.root);
      if (!root) internal_error("", MODULE, __LINE__);
      static_cast<HostArea*>(root)->hwnd = hwnd;
      a_set_root_area(root);
      gb_set_screen_size(s.root.w, s.root.h);
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_MOVE: read_client(); return 0;
    case WM_SIZE: {
      // A minimized window keeps the old root size, so the areas are not laid out for an empty
      // client.
      if (wp == SIZE_MINIMIZED) return 0;
      read_client();
      // The callback gets both sizes. The root area has its new rect by then, and the toolkit
      // windows are repositioned only afterwards.
      Rect old = s.root;
      s.root = Rect{0, 0, s.client.right - s.client.left, s.client.bottom - s.client.top};
      gb_set_screen_size(s.root.w, s.root.h);
      if (Area* root = a_root_area()) root->rect = s.root;
      s.hide_windows = false;
      if (s.desc && s.desc->on_size) s.desc->on_size(&old, &s.root);
      if (Area* root = a_root_area()) win_reposition_all(root);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_PAINT: paint(hwnd); return 0;
    case WM_CLOSE:
      if (s.desc && s.desc->on_close) s.desc->on_close();
      else g_quit();
      // The default handling is skipped, so the window closes only if the callback or g_quit
      // brings that about.
      return 0;
    case WM_QUERYENDSESSION: {
      if (!s.desc || !s.desc->query_end_session) return 1;
      int allow = s.desc->query_end_session();
      // The settings are saved only when the callback agrees to the end of the session; without a
      // callback it is allowed and nothing is written.
      if (allow) main_window_write_settings();
      return allow;
    }
    case WM_SYSCOLORCHANGE: gb_palette_syscolour(); return 0;
    case WM_WININICHANGE:
      // lParam names the changed section; only the printers matter here.
      if (lp && strcasecmp(reinterpret_cast<const char*>(lp), "devices") == 0) print_refresh();
      return 0;
    case WM_DEVMODECHANGE: print_refresh(); return 0;
    case WM_ACTIVATEAPP: activate_windows(a_root_area(), wp ? 1 : 0); return 0;
    case WM_GETMINMAXINFO: {
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
      // The defaults are filled in first, and then only the minimum sizes the application sets
      // replace them.
      DefWindowProcA(hwnd, msg, wp, lp);
      if (s.desc && s.desc->min_width > 0) mmi->ptMinTrackSize.x = s.desc->min_width;
      if (s.desc && s.desc->min_height > 0) mmi->ptMinTrackSize.y = s.desc->min_height;
      return 0;
    }
    case WM_SYSCOMMAND: {
      // The system uses the low four bits itself: 0xF002, sizing by the right edge, becomes
      // SC_SIZE (0xF000).
      UINT cmd = (UINT)(wp & 0xFFF0);
      if ((cmd == SC_MAXIMIZE || cmd == SC_RESTORE || cmd == SC_SIZE) &&
          !(s.desc && s.desc->on_size))
        s.hide_windows = true;
      return DefWindowProcA(hwnd, msg, wp, lp);
    }
    case WM_NCCALCSIZE: {
      LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
      if (s.hide_windows && lp) {
        RECT* c = reinterpret_cast<RECT*>(lp);
        // After the default handling this is the new client rect. An unchanged height cancels the
        // hiding; otherwise the toolkit windows are hidden before the new size takes effect.
        if (c->bottom - c->top == s.root.h) s.hide_windows = false;
        else hide_all_windows(a_root_area());
      }
      return r;
    }
    case WM_INITMENUPOPUP:
      menu_note_popup((HMENU)wp);
      menu_init_popup((HMENU)wp);
      return 0;
    case WM_MENUSELECT:
      // The report of the menu closing keeps the popup last opened.
      if (!(HIWORD(wp) == 0xFFFF && lp == 0)) menu_note_popup((HMENU)lp);
      return 0;
    case WM_COMMAND:
      if (menu_command(menu_noted_popup(), LOWORD(wp))) {
        // Damage caused by the command is drawn at once instead of waiting for the next paint
        // message.
        a_flush_damage();
        return 0;
      }
      return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_QUERYNEWPALETTE: realise_palette(hwnd); return 1;
    case WM_PALETTECHANGED:
      // The window's own change is ignored, or realising the palette would keep triggering this
      // message.
      if ((HWND)wp != hwnd) realise_palette(hwnd);
      return 0;
    default:
      // Registration can fail and leave 0, which would otherwise match WM_NULL.
      if (s.commdlg_help && msg == s.commdlg_help) return 0;
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}
