// Text windows: a toolkit window whose scroll pane holds one text pane. The
// pane's size changes move the scroll pane's content and keep the caret in
// view; a window with a sizing frame re-flows the text at its new width.
#pragma once

#include "gprim/text/xpane.h"
#include "gprim/window/window.h"

// The most a growing text pane may reach.
constexpr int XWIN_UNLIMITED = 0x7FFF;

// A window of the class with a scroll pane at rect (in parent's frame)
// around a pane of the class of rect's size holding text, titled title.
// WF_THICK: the text re-flows when the window is resized; WF_SYSBOX:
// closing destroys the window. NULL with nothing left behind when it
// cannot be made.
Window* xwin_create(AreaClass* window_class, XPaneClass* pane_class, Area* parent, const Rect* rect,
                    const char* text, const char* title, int flags);
// The text pane of the window (the content itself when it is no scroll pane).
XPane* xwin_pane(Window* win);
// The pane's size-change fn inside a text window.
int xwin_text_resized(XPane* pane, int width, int height);
// The window's resize callback of a re-flowing text window (content: its
// scroll pane; client: the new client rect).
void xwin_resized(Area* content, const Rect* client);
