// Library windows: the columns of sample elements that the parts bins show.
// Elements stand one under the other from the top of the column (y grows
// upward), centred, with gaps of 3 units. The bins are linked in a list
// whose head, the first library, holds the circuit's subcircuit instances.
#pragma once
#include <cstdint>

#include "app/workspace/workspace.h"

struct Element;

constexpr int LIBRARY_GAP = 3;

struct Library : VyrWnd {
  int32_t next_y;  // the y below the lowest element
  Library* next_bin;  // the following bin of the list
  Area* button;  // the bin's button, or NULL
};
extern FocusClass Library_class;
void library_class_init(ClassRec* rec);
int is_library(Object* obj);

// The head of the list of bins (NULL before the bins exist).
Library* get_first_library();
void set_first_library(Library* library);
// Appends a library at the end of the list; 0 when there is no head.
int append_library(Library* library);
// n steps from the head (0 the head itself); NULL past the end.
Library* bin_by_number(int n);
// The bin of a component kind's parts-bin group (groups 1..6 are bins
// 2..7); the first library for other kinds or bins that do not exist.
Library* bin_of_kind(int kind);

// A column's share of an element's height: a component's height less 4,
// any other element's full height.
int library_element_height(Element* element);

// After a change: the column takes its window's height with its top at the
// pane's top, and the children move so that the gap above the first is 3;
// the first library is also widened to its window and its children centred.
void relayout_library(Library* library);
// Stacks every child afresh from the top, then relayout_library.
void restack_library(Library* library);
// Puts the element (from anywhere) into the column below the last element,
// or directly below `after` (those under it move down): hidden, unwired,
// switch states back to 1, deselected, centred, then shown.
void add_to_library(Library* library, Element* element, Element* after);
// Takes the element out (those below move up) and destroys it.
// Moves an element into a library column behind `after` (frontmost when
// NULL), keeping its place on the screen when both are in one tree.
void library_move(Area* e, Area* lib, Area* after);
void remove_from_library(Library* library, Element* element);
// Destroys every element of the column; next free y back to its height.
void empty_library(Library* library);
// A copy of a component; NULL for other elements and without memory.
Element* copy_if_component(Element* element);
