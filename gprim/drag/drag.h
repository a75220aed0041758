// Mouse-tracking loops: a feedback function follows the pointer until the
// button is released (dragging areas and outlines, stretching rubber-band
// rectangles and lines), and the move and zoom animations.
#pragma once

#include "gprim/area/area.h"

struct Event;

// Shows (draw 1) or removes (draw 0) the state after the pointer moved by
// (dx, dy) in the area's frame.
typedef int (*DragFeedback)(Area* area, void* state, int dx, int dy, int draw);
// 2 ends the loop; the event is in the area's frame.
typedef int (*DragStop)(Area* area, void* state, Event* ev);

// Drag flags.
constexpr int DRAG_INSIDE = 1;  // keep inside the parent
constexpr int DRAG_OUTLINE = 2;  // drag an outline, move the area at the end

// Set while a tracking loop runs (toolkit windows take clicks then).
int drag_running();
void drag_set_running(int on);

// The tracking loop: ends on an event of end_type or when stop answers 2;
// returns the last feedback's result. When the area lies in the scroll pane
// of a toolkit window, the pane scrolls while the pointer is outside it.
int drag_run(Area* area, void* state, DragStop stop, DragFeedback feedback, int end_type);

void drag_area(Area* area, Event* press, int end_type, int flags, int pen);
int stretch_rect(Area* area, int anchor_x, int anchor_y, int corner_x, int corner_y, Rect* result,
                 int end_type, int pen);
int stretch_from_point(Area* area, Rect* rect, int ignored, int end_type);
int stretch_line(Area* area, int x, int y, int* end_point, int end_type, int pen);

void animate_move(Area* area, int x, int y);
void animate_zoom(Area* area, const Rect* from, const Rect* to);
void zoom(Area* from, Area* to);
