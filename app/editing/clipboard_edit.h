// Cut, copy, paste and delete of the selection through the toolkit's
// clipboard: the clipboard holds an off-screen program window whose
// children are copies of the copied elements with the wires between them.
#pragma once

struct Area;

// The off-screen window holding copies of the selection; NULL (message 45
// or 44 shown) when nothing or an instrument is selected, or without memory.
Area* copy_selection(Area* window);
// Puts the copy of the selection into the clipboard: 1 when it went there.
int clipboard_copy(Area* window);
// Deletes the selection (asking first when ask is set, copying it first
// when cut is set): the number deleted.
int delete_selection(Area* window, int ask, int cut);
// Pastes the clipboard's elements, selected, centred in the window.
void clipboard_paste(Area* window);
// Copies the elements of source (all, or the selected ones) into the
// destination shifted by (dx, dy); when pasting (all set) 8 units lower as
// long as one would land exactly on an element already there.
void paste_elements(Area* source, Area* destination, int dx, int dy, int all, int select);
// How far a paste moves down when it would land on an element.
constexpr int PASTE_STEP_DOWN = 8;
