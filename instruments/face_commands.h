// The buttons, paint hooks and file dialogs of the word generator's, the
// logic analyzer's and the oscilloscope's expanded faces; the face tables
// (instrument_faces.cpp) bind their groups to these.
#pragma once

struct Bitmap;
struct Button;
struct Ctrl;
struct DirSpec;
struct InstFace;
struct Rect;

// Word generator: a mode button ("s", "b", "c"), a word button, "clr",
// "ld", "sv", and the face's paint hook (the output bits and value; the
// word lines draw themselves and the row marker).
void wgen_mode_pressed(Button* b);
void wgen_word_pressed(Button* b);
void wgen_command_pressed(Button* b);
void wgen_paint(InstFace* face);

// Logic analyzer: "clr", a time-base change (the samples replayed), and
// the paint hook (levels and value). The traces go into the face bitmap at
// the screen; blank (a copy of the empty screen, the caller's) clears it.
void logic_clear_pressed(Button* b);
void logic_time_base_changed(Ctrl* c, int value);
void logic_paint(InstFace* face);
void logic_face_bind(InstFace* face, const Rect* pattern, Bitmap* blank);
const Rect& logic_screen_rect();

// The expanded scope's "rev" and "sv", and its paint hook (crosshairs and
// readouts at the readout displays, given as nine rects).
void scope2_reverse_pressed(Button* b);
void scope2_save_pressed(Button* b);
void scope2_paint(InstFace* face);
void scope2_face_bind(InstFace* face, const Rect* screen, const Rect* readouts);
// The readouts are to be drawn again (their values changed).
void scope2_damage_readouts();

// The directories the Open and Save dialogs start in (null: the current
// directory); the start-up sets them.
void set_instrument_file_dirs(const DirSpec* word_patterns, const DirSpec* scope_data);
