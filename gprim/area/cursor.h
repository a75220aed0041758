// The mouse cursor by shape number. An area's class names the shape for the
// area under the pointer; drawing on the screen hides the cursor by pushing
// shape 0; long operations switch to a busy state in which every request
// shows the wait cursor.
//
// Shapes: 0 none (hidden), -1 arrow, -2 wait, -3 "SIGHTCUR", -4 text beam,
// 1 "MOVECUR", 2, 5 and 18 north-west/south-east sizing, 3 and 4
// north-east/south-west sizing, 13 "ARROWUPCUR", 14 "ARROWDNCUR",
// 15 "SCROLLVCUR", 16 "SCROLLHCUR", 17 "SCROLLHVCUR", 19 "CONNECTCUR";
// any other the system icon cursor. Named shapes are the program's cursor
// resources.
#pragma once

#include "platform/win_types.h"

constexpr int T_SHAPE_NONE = 0;
constexpr int T_SHAPE_ARROW = -1;
constexpr int T_SHAPE_WAIT = -2;
constexpr int T_SHAPE_SIGHT = -3;
constexpr int T_SHAPE_BEAM = -4;
constexpr int T_SHAPE_MOVE = 1;
constexpr int T_SHAPE_CONNECT = 19;
constexpr int T_SHAPE_STACK_SIZE = 32;

// Shows a shape (0 hides the cursor); nothing when it is the current shape.
// Returns the last nonzero shape shown before. While busy, every nonzero
// request shows the wait cursor.
int t_shape_set(int shape);
// Saves the current shape (a full stack of 32 is an internal error) and
// shows the new one; t_shape_pop shows the saved one again (an empty stack
// is an internal error).
void t_shape_push(int shape);
void t_shape_pop();
void t_shape_busy_on();
void t_shape_busy_off();
// The shape asked for last (0 when hidden), and whether busy.
int t_shape_current();
int t_shape_busy();
// The depth of the saved-shape stack.
int t_shape_depth();
// The platform cursor in use (set again on every mouse move); NULL while
// the cursor is hidden.
HCURSOR t_shape_cursor();
// The platform cursor of a shape: NULL for shape 0; the arrow when a named
// cursor resource is missing.
HCURSOR t_shape_handle(int shape);
// Back to the start state: arrow, empty stack, not busy (shutdown, tests).
void t_shape_reset();

// Resets the raw-input state of the main window's input translation and
// returns whether a mouse is present.
int mouse_check();
