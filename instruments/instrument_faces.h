// The faces of the seven instruments (and the oscilloscope's expanded
// face): each built from its face bitmap and its face description, with
// the buttons and spin fields bound to the instrument's settings and the
// paint hooks that draw the readout, the screen and the plot.
#pragma once
#include <string>

struct Area;
struct InstFace;

// Reads "wvyra.ica" and "wvyra.ia", gives the instruments their icons and
// terminals, and builds the faces (hidden) under parent. "" on success,
// else the message naming the file that is missing or damaged; start-up
// cannot go on without them.
std::string load_instrument_files(Area* parent);
// The face of an index (the oscilloscope's in use); null before loading.
InstFace* instrument_face(int index);
// The oscilloscope's expanded face.
InstFace* expanded_scope_face();
// Shows the oscilloscope's normal (0) or expanded (1) face in place of the other.
void scope_show_face(int expanded);
// Frees the faces and the files' pictures (tests, the end).
void free_instrument_faces();
