// "APicture": a button that shows a bitmap, selected with the mouse and
// reported to its parent; the colour choice's swatches and the dialogs'
// picture controls are of this class.
#pragma once
#include "platform/user_types.h"

constexpr const char* PICTURE_CLASS = "APicture";

// Window styles.
constexpr DWORD PIS_FRAME = 1;  // a selection frame around the picture
constexpr DWORD PIS_DISPLAY = 2;  // display only: transparent to the mouse, never focused

// Messages.
constexpr UINT PIM_GETPICTURE = 0x400;  // -> the bitmap (low 16 bits)
constexpr UINT PIM_SETPICTURE = 0x401;  // wParam bitmap, lParam redraw; sizes the window
constexpr UINT PIM_GETSTATE = 0x402;  // -> selected
constexpr UINT PIM_SETSTATE = 0x403;  // wParam selected

// Notifications (WM_COMMAND, code in the high word).
constexpr int PIN_CHANGED = 1, PIN_DOUBLE = 2;

// Registers the window class (start-up); 0 on failure.
int picture_register_class(HINSTANCE instance);
LRESULT CALLBACK PictureWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
