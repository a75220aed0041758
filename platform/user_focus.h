// Keyboard focus, mouse capture and window activation.
#pragma once
#include "platform/user_types.h"

// WM_KILLFOCUS to the old window, WM_SETFOCUS to the new; activates the new
// window's top-level window first. Returns the old focus window.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// The capture gets every mouse message as a client message. The window that
// loses it gets WM_CAPTURECHANGED (lParam: the new capture or NULL).
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
// The active top-level window: WM_NCACTIVATE and WM_ACTIVATE to the old one and
// the new one, WM_ACTIVATEAPP when the application gains or loses activation.
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
// The window or its most recently active visible, enabled owned window.
HWND GetLastActivePopup(HWND hwnd);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
