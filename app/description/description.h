// The circuit description: a free text kept with the circuit (lines
// separated by CR LF), edited in its own text window and stored as L
// records in the circuit file.
#pragma once

#include <cstdio>

struct AppServices;
struct Rect;
struct Window;

// The longest line an L record holds; a longer line is written as several
// records, and one read longer is split likewise.
constexpr int DESCRIPTION_LINE_MAX = 3071;

// Brings the window to the front, or makes and shows it: 1, 0 when no
// window could be made.
int show_description();
// The window's text replaces the description and its rectangle is
// remembered; a changed text or rectangle marks the circuit modified.
void take_description(Window* window);
// Marks the circuit modified when the shown window differs from what was taken.
void check_description_changed();
// Destroys the window, frees the text, forgets the rectangle.
void clear_description();
// 1 when there is no text (the shown window's non-empty text is taken first).
int description_is_empty();
// The text (CR LF line ends), NULL when there is none.
const char* description_text();
// Replaces the text (NULL: none); 0 without memory (the old text stays).
int set_description_text(const char* text);
int description_line_count();
// Line i without its CR LF, cut to size - 1; 0 when there is no such line.
int description_line(char* buffer, int size, int i);
// The window's rectangle (the remembered one when it has none) and whether
// it is shown; setting shows the window at the rect or hides it.
void description_window_state(Rect* rect, int* shown);
void set_description_window_state(const Rect* rect, int shown);
// The window (NULL when none was made).
Window* description_window();

// L records: one per line. Reading: the letter already read; 1, 0 when
// the line index is missing.
int write_description_records(FILE* stream);
int read_description_record(FILE* stream);
// Makes this module the owner of the circuit's L records.
void install_description_records();

// Fills the description entries of the services record and takes the L
// records of the circuit file.
void description_fill_services(AppServices* services);
