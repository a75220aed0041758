// Instrument faces: the area that shows an instrument's face bitmap and its
// displays inside a floating toolkit window, the bevelled buttons and their
// panels, and the text lines of faces.
#pragma once
#include <cstdint>

#include "gprim/button/button.h"
#include "gprim/xline/xline.h"

struct Bitmap;
struct Font;
struct Instrument;
struct Window;

struct InstFace : Area {
  Instrument* instrument;
  Bitmap* bitmap;  // the face picture (owned)
  void (*paint)(InstFace* face);  // after the bitmap; null: nothing more
};
extern AreaClass InstFace_class;

// While 1 (its start) a face copies its bitmap before its paint hook; the
// oscilloscope clears it around its own screen updates.
extern int show_face_bitmaps;

// The colours of faces: lines and labels, text fields, button fill and the
// two bevel colours (palette indexes).
struct FaceColours {
  int line = 0;
  int text_field = 15;
  int button = 8;
  int light = 15;
  int dark = 7;
};
extern FaceColours face_colours;

// The fonts of face labels, of face spins and of readouts (the program's
// own font, with the ohm sign); each falls back to the one before.
Font* face_font();
Font* face_spin_font();
Font* readout_font();
// Gives the fonts back (with the faces).
void release_face_fonts();

// A face of the bitmap's size under parent (hidden) in a floating window
// with a Close box and a caption titled title; the face takes the bitmap.
// Null (the bitmap freed) when either cannot be made.
InstFace* create_face(Area* parent, Bitmap* bitmap, const char* title);
// The window around a face (null when it has none).
Window* face_window(InstFace* face);
// Damages the whole face and lets every spin re-read its variable.
void RedrawFace(InstFace* face);
// Whether an area is an instrument face, or a window around one.
int is_instrument_face(Area* area);
// Hides the face (its window) and returns 1 when area is one; else 0.
int hide_instrument_face(Area* area);

// A face button: filled with the button colour, a one-pixel bevel (light
// top and left, dark bottom and right, exchanged while on; a second ring
// when both colours are the same, as on a two-colour display).
struct InstButton : Button {};
extern AreaClass InstButton_class;
// The draw function face tables give their buttons.
void inst_button_draw(Button* button);
// Its on look: the button is drawn again in its new state.
void inst_button_on_look(Button* button);

// A panel whose draw turns on the button whose value is the panel's
// selection and turns the others off.
struct InstButtonPanel : ButtonPanel {};
extern AreaClass InstButtonPanel_class;

// A text line on a face (a one-line field): its text on the text-field
// colour in its font, the cursor drawn while it is lit. The logic
// analyzer's pattern line is one; the word generator's word lines derive
// from it. Subclasses take their class from inst_xline_class_init.
struct InstXline : Xline {};
extern XlineClass InstXline_class;
void inst_xline_class_init(ClassRec* rec);
// The line's draw slot: the fill, the text, then the lit cursor.
void inst_xline_draw(Area* area, int mode);
