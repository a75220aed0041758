// The window manager: z-order, showing, moving and sizing, update regions
// and painting, device contexts of windows and scrolling of window contents.
// Every window is composed into the one virtual screen: a window draws only
// on its visible region (cut by the windows in front of it and its ancestors,
// children always cut out).
#pragma once
#include "platform/user_types.h"

// Update regions. Invalidating cuts to the part of the client area that is
// visible now; what is hidden gets painted when it is uncovered.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);  // client coordinates
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN out, BOOL erase);
// Sends WM_PAINT now to the window and then its descendants that need it.
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
// WM_NCPAINT when the frame needs it, WM_ERASEBKGND when asked, a context
// clipped to the visible part of the update region; the region is validated.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// Contexts clipped to the visible client area (GetDC), the visible window
// (GetWindowDC), or either combined with a screen region (GetDCEx). GetDC(NULL)
// is the whole screen.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN screen_rgn, DWORD flags);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);

// Moves the visible pixels of the client area (or of `scroll`) by (dx, dy)
// inside `clip`; the uncovered part goes to `update` / `update_rect` (client
// coordinates) and, with SW_INVALIDATE, to the update region. SW_SCROLLCHILDREN
// moves the child windows too. Returns the region kind of the uncovered part.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* update_rect, UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// Position, size, z-order and visibility in one step: WM_WINDOWPOSCHANGING
// (the window may change the request), WM_NCCALCSIZE when the size changes,
// the repaint of what was uncovered and of the window, WM_WINDOWPOSCHANGED
// (whose default sends WM_MOVE and WM_SIZE), then activation.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP batch);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* out);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp);

// The window's client area (with its menu bar) is kept equal to the screen,
// its frame and caption just outside it (the main window in a display
// window of its own).
void user_set_fill_screen(HWND hwnd, bool on);
// After the screen changed size: windows that fill the screen and maximised
// top-level windows follow it, and everything is repainted.
void user_screen_changed();
