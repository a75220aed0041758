// The O records: where each instrument face stands and whether it is
// hidden, "O" + the instrument's letter (M F S A W L T) + " x y hidden" and
// CR LF, written for the face windows from the backmost to the frontmost.
// Without faces (the driver, the tools) the positions read are kept and
// written back.
#pragma once
#include <cstdio>
#include <string>

struct Area;

// The record's fields from the text after "O"; 0 when the letter names no
// instrument or fewer than three numbers follow.
int parse_face_record(const char* text, int* index, int* x, int* y, int* hidden);
// The records of the faces (or of the positions kept).
std::string format_face_records();
// Moves the face of index to (x, y) inside its parent, restacks it and
// shows it unless hidden; without faces the position is kept.
void apply_face_record(int index, int x, int y, int hidden);
// Forgets the kept positions (a new circuit).
void clear_face_records();

int read_face_record(Area* window, FILE* stream, int letter, int second, int form);
int write_face_records(Area* window, FILE* stream);
