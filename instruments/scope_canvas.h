// The areas of the oscilloscope's expanded screen: the canvas inside a
// scroll pane (whole screens wide, at most 50, replaying the visible part
// of the recorded run), its horizontal bar, and the two crosshairs, each a
// handle in a strip above the screen and a one-pixel bar across it.
#pragma once

#include "gprim/scroll/scroll_pane.h"
#include "instruments/oscilloscope.h"

struct InstFace;

// Builds the areas on the face for the screen and the scroll bar displays;
// trace_colour gives a channel's pen colour. A null face forgets them.
void scope_canvas_attach(InstFace* face, const Rect& screen, const Rect& bar,
                         int (*trace_colour)(int channel));

ScrollPane* scope_canvas_pane();
Area* scope_canvas();
Area* scope_crosshair_handle(int which);
Area* scope_crosshair_bar(int which);

// The canvas becomes this many screens wide (1..50), its right end shown.
void scope_canvas_set_screens(int screens);
// The screens an automatic sweep needs that ran up to largest (the canvas
// spans origin to edge now in `screens` screens).
int scope_canvas_screens_for(double largest, double origin, double edge, int screens);
// The oscilloscope's growth hook: the new screen width in pixels.
int scope_canvas_grow(double largest, double origin, double edge);
// The bar's scroll codes (0 line left ... 7 end; pos for 4 and 5).
void scope_canvas_scroll(int code, int pos);
// Crosshair `which` moves by dx pixels (a drag step); the readouts follow.
void scope_crosshair_move(int which, int dx);
// A trace batch of the running sweep in canvas pixels.
void scope_canvas_trace(const ScopePoint* points, int count, int pen);
// The screen was cleared: the canvas is drawn again (a new run starts on
// one screen).
void scope_canvas_cleared();
// The columns are recorded again and the readouts redrawn.
void scope_canvas_refresh_readouts();
