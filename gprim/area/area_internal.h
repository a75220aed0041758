// Helpers shared by the area modules (not for other callers).
#pragma once

#include "gprim/area/area.h"

// Opaque for clipping and repaints: the opaque bit without see-through.
inline int area_opaque(const Area* a) {
  return (a->flags & A_OPAQUE) && !(a->flags & A_SEE_THROUGH);
}
inline int area_hidden(const Area* a) { return (a->flags & A_HIDDEN) != 0; }

// The area's origin in its root's frame (the sum of the rect origins below
// the root).
void area_origin(const Area* area, int* x, int* y);
// 1 when neither the area nor an ancestor is hidden (wherever its top is).
int area_shown_chain(const Area* area);
// Checks that the argument is an area (internal error otherwise).
void area_check_arg(Area* area, const char* module, int line);

// Damages the area's rect in its parent's frame (the whole root for a root).
void area_damage_rect_in_parent(Area* area, const Rect* rect_in_parent);

// A port for drawing the area: target, origin, the colours of its chain and
// a clip of its visible region; NULL when it cannot be made. Not locked and
// not begun.
GPort* area_make_port(Area* area);
// The same; without root_clip the root's region is not cut to what shows of
// the main window (g_draw of the root cuts it itself, sparing the toolkit
// windows, which draw through their own windows).
GPort* area_make_port_clipped(Area* area, int root_clip);
// The visible region of the area in the root's frame (without colours).
Region* area_visible(Area* area);

// 1 while g_draw paints the area through the port it gave it: drawing into
// it then reaches the screen even though damage has become pending (the
// paint's own drawing must not turn into damage for the next flush).
int area_being_painted(const Area* area);

// Runs the highlight or draw slot when the class has one of its own.
int area_has_own_draw(const Area* a);
int area_has_own_highlight(const Area* a);

// The running areas of nested modal loops: each e_run links a frame on its
// own stack; destroying an area clears it in every frame, so neither the
// innermost nor an enclosing loop goes on with a destroyed area.
struct RunFrame {
  Area* area;
  RunFrame* outer;
};
void area_push_running(RunFrame* frame, Area* area);
void area_pop_running(RunFrame* frame);
// The innermost frame (NULL when no loop runs).
RunFrame* area_run_frames();

// The last event read, kept by the reader, and the button state.
void event_set_last(const Event* ev);
// Keeps the left and right buttons' up/down state from a raw event.
void event_note_buttons(const Event* ev);
