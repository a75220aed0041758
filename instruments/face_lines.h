// The typed lines of the faces: the word generator's sixteen word lines
// and the logic analyzer's pattern line. A key a line takes is stored at
// once into the instrument's settings (the words, the pattern), and a line
// drawn again shows what the settings hold, so loads and clears show too.
#pragma once

struct InstFace;
struct Rect;
struct Xline;

// The word lines on the word generator's face; 0 when memory ran out
// (nothing is left behind).
int create_word_lines(InstFace* face);
// The pattern line centred in rect (the face's pattern display) on the
// logic analyzer's face; 0 when memory ran out.
int create_pattern_line(InstFace* face, const Rect& rect);
// The lines go with their faces; this frees the cursor they share (after
// the faces).
void free_face_lines();

// The line of word index (0..15) and the pattern line; null before they
// are made.
Xline* word_line(int index);
Xline* pattern_line();
