// The program's one top-level frame window: its procedure, its client area
// (the root area) and the parts of it that show on the screen.
#pragma once

#include "gprim/draw/rect.h"
#include "platform/user_types.h"

struct Area;
struct Region;

struct AppDesc;

// The main window procedure (the window class of the application descriptor).
LRESULT CALLBACK GPrimWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The main window (NULL before its creation and after its destruction).
HWND main_window();
// Its client area in screen coordinates (kept up to date on moves and sizes).
RECT main_client_screen_rect();
// The root's rect {0, 0, client width, client height}.
Rect main_root_rect();

// What of the main window's client area (screen coordinates) really shows:
// cut to the root, less the visible top-level windows above it and the
// window's own child windows; with_update also cut to its update region.
// A new platform region; NULL when it cannot be made.
HRGN paint_region(HWND hwnd, int with_update);

// [Window] "Maximized" and "Position" (the normal rectangle) in the INI file.
void main_window_write_settings();
// Frees the area tree under the root and destroys the main window (shutdown).
void main_window_destroy();
// What shows of the root on the screen (the toolkit services' root clip):
// the whole root while there is no main window.
Region* main_window_root_clip(Area* root);
