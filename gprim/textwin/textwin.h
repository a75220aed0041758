// Plain text windows: a toolkit window whose content holds one multi-line
// edit control of the window manager (id 100, the dialog font, no border).
#pragma once

#include "gprim/window/window.h"

// A window at rect (in parent's frame) showing text, titled title; with
// WF_SYSBOX closing destroys it. NULL with nothing left behind.
Window* textwin_create(void* unused, Area* parent, const Rect* rect, const char* text,
                       const char* title, int flags);
// The edit control's current text ("" when the window has none).
const char* textwin_text(Window* win);
// Makes the window exactly as high as the control's lines need and moves it.
void textwin_fit(Window* win);
