// The caret: one per program, owned by a window, drawn inverted on the
// screen while shown and in its on phase of blinking.
#pragma once
#include "platform/user_types.h"

// bitmap NULL: a solid caret; (HBITMAP)1: a grey one (drawn solid here).
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* out);
BOOL SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();

// For the window manager: the caret is taken off the screen while its window
// paints or scrolls, and forgotten with its window.
void caret_paint_begin(HWND hwnd);
void caret_paint_end(HWND hwnd);
void caret_window_gone(HWND hwnd);
// Blinks the caret by the tick count (the message queue calls it).
void caret_blink_poll();
