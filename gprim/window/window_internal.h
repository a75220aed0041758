// Shared inside the toolkit-window modules: coordinate conversions, styles
// and the re-reading of a window's rect.
#pragma once

#include "gprim/window/window.h"

// Toolkit rect of the root's frame <-> main-window client RECT (y down).
RECT win_rect_to_client(const Rect& r);
Rect win_client_to_rect(const RECT& r);
RECT win_screen_to_client(RECT r);
// The platform style of window flags (the flags adjusted as the style rules say).
DWORD win_style(int* flags);
// The outer rect of a client rect (main-window client coordinates).
RECT win_outer_client_rect(RECT client, DWORD style, int flags);
// The platform window's client area in the window area's own frame.
Rect win_client_in_window(Window* win);
// The toolkit services' window_offset: a window's own device context starts
// at its client area, not at the area's origin (frame, caption and bars lie
// between).
void win_content_offset(Area* area, int* dx, int* dy);
// Re-reads the window's rect from its platform window.
void win_reread(Window* win);
// a_shape of a window.
void win_shape_hook(Area* window, const Rect* r);
// Closing (WM_CLOSE).
void win_close(Window* win);
// WM_VSCROLL / WM_HSCROLL of a window's own bars.
void win_scroll_message(Window* win, int vertical, int code, int thumb);
