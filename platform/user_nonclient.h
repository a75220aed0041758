// The non-client area drawn by the layer: border, dialog frame, thick frame,
// caption with system box and buttons, the window's standard scroll bars and
// a band for the menu bar; their hit codes and the move, size and scroll-bar
// tracking loops.
#pragma once
#include "platform/user_types.h"
#include <functional>

struct Wnd;

// The window rect for a client rect (scroll bars are not counted).
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style);

// Standard scroll bars (SB_HORZ, SB_VERT) and the state of scroll-bar
// controls (SB_CTL, drawn by the control itself). An empty range leaves the
// bar shown without a thumb. The position is kept inside the range.
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

// The scroll-bar control's look and its tracking loop (arrows with repeat,
// page areas, the thumb), shared with the windows' own bars: it fills the
// control's client area, and WM_VSCROLL / WM_HSCROLL go to its parent with
// the control as lParam.
void user_scroll_ctl_paint(HWND ctl, bool vertical);
void user_scroll_ctl_track(HWND ctl, bool vertical, POINT screen);

// The menu bar of top-level windows is drawn and run by the menu module
// through these; without them a window has no menu band.
struct UserMenuBarHooks {
  std::function<int(HWND hwnd, HMENU menu, int width)> height;  // band height for a width
  std::function<void(HWND hwnd, HMENU menu, HDC window_dc, const RECT& band)> paint;
  std::function<void(HWND hwnd, HMENU menu, POINT screen)> click;  // press on the band
  // SC_KEYMENU / SC_MOUSEMENU and presses on the system box.
  std::function<void(HWND hwnd, WPARAM command, LPARAM lp)> system_menu;
};
void user_set_menu_bar_hooks(UserMenuBarHooks hooks);
HMENU user_window_menu(HWND hwnd);
// Height of the window's menu band at its present width (0 without a menu).
int user_menu_band_height(const Wnd* w);
// Sets the menu of a top-level window and recomputes its frame.
BOOL user_set_window_menu(HWND hwnd, HMENU menu);
