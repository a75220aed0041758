// Editing single elements: the element's event slot, dropping a copy of a
// bin part, moving an element (its wires detached or following as a rubber
// band), the overlap test and splicing a dropped part into a wire,
// removing and deleting elements.
#pragma once

struct Area;
struct Element;
struct Event;
struct Terminal;
struct Rect;

// The event slot of every element.
int element_event(Area* element, Event* ev);
// Drags a copy of a part from the window it stands in (a bin or the shelf)
// to where the left button goes up.
void drop_from_bin(Element* element, Area* from, Event* press);
// Moves the element with its wires detached (instruments, connectors of a
// subcircuit, Alt) or with its wires following.
void move_element(Element* element, Event* press);
void move_element_with_band(Element* element, Event* press);
// The element terminals at most in a band move.
constexpr int BAND_MOVE_MAX_TERMINALS = 128;

// Moves a placed element without touching its wires on the screen (they
// are drawn where they go by the caller); bounds recomputed.
void move_element_quietly(Element* element, int dx, int dy);

// The content of the first shown circuit or subcircuit window (front to
// back) whose pane, shrunk by 4, meets the rect (root frame); NULL when none.
Area* window_under_rect(const Rect* rect);
Area* window_under(Element* element);
// 1 when the element may leave its window for the destination (NULL: none).
int may_remove(Element* element, Area* destination);

// 1 overlaps an element, -1 overlaps only wires, 0 free.
int element_overlap(Element* element, Area* workspace);
// Joins a wire-free element into the wires that cross it: 1 spliced, 0 not.
int splice_into_wire(Element* element, Area* workspace);
// The most wires one splice may cut.
constexpr int SPLICE_MAX_WIRES = 16;

// Instruments lose their wires and go to the shelf; any other element is
// deleted after its wires are deleted with re-joining.
void discard_element(Element* element);
// Deletes its wires (re-joined when asked) and frees the element; during a
// run the run is told first and the element is freed once it has ended.
void delete_element(Element* element, int rejoin);
// Frees the elements deleted during a run once no run is in progress.
void free_elements_after_run();
int elements_waiting_for_run_end();

// A connector without a label whose wired sides are none, left-and-right
// or top-and-bottom is deleted (its two wires re-joined): 1 when deleted.
int remove_stray_connector(Element* connector);
