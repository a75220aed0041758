// The selection of a window's elements (the selected flag of each), and
// what acts on the whole selection: dragging it as one picture, nudging it
// with the arrow keys and rotating it.
#pragma once

struct Area;
struct Element;
struct Component;
struct Rect;

// 0 for a subcircuit connector (never selectable), else 1; the mark is
// drawn or removed.
int select_element(Element* element, int on);
int is_selected(Element* element);
int count_selected(Area* window);
// Deselects every element of the window.
void deselect_all(Area* window);
// The number selected; they are deselected and marked (E_WORK_MARK).
int deselect_and_mark(Area* window);
// Selects the marked elements again and clears their marks.
void reselect_marked(Area* window);
// The union of the selected elements' bounds (texts and the wires between
// selected elements included): 1; 0 with message 45 when nothing is
// selected, or 0 with the refusal message when an instrument is selected
// (refusal 0: instruments are allowed).
int get_selection_bounds(Area* window, Rect* out, int refusal);

// Drags the selection until an event of end_type: 1 done, 0 nothing
// selected.
int drag_selection(Area* window, int end_type);
// Moves the selection by (dx, dy): 1.
int nudge_selection(Area* window, int dx, int dy);
// Turns every selected component once (message 45 when none is selected).
void rotate_selection(Area* window);
// Turns a component standing in a workspace to its next rotation.
void rotate_component(Component* component);
