// The face description files "<name>.ctr": the buttons, displays, labels
// and spin fields of an instrument face. Lines of at most 128 characters;
// the first character says what the line is (b button, d display, l label,
// s spin; '$' ends the file; other lines are skipped):
//   b group button x y w h   a run of one group ends with the button "~",
//                            whose numbers give the panel (x - 2, y - 2, w, h);
//                            a button name beginning with '_' gets a frame
//   d name x y w h           the display's rect (x - 1, y - 1, w, h)
//   l x y "text"             drawn into the face bitmap at (x + 2, y + 1)
//   s[e] name x y w h        a spin field at (x - 1, y - 1, w, h + 1); 'e'
//                            in the first word makes it editable
// The face's tables name what each line may make; a line naming nothing in
// them is skipped.
#pragma once
#include <string>

#include "gprim/button/button.h"
#include "gprim/dialog/spin.h"

struct InstFace;

constexpr int FACE_LINE_MAX = 128;
constexpr int FACE_GROUP_MAX = 16;

struct FaceButton {
  char name[4];
  ButtonFn press;
  int data;
  ButtonFn draw;
};
struct FaceButtonGroup {  // a row with count 0 ends a table
  char name[4];
  const FaceButton* buttons;
  int count;
  int initial;
  int* selection;
};
struct FaceDisplay {  // a row with an empty name ends a table
  char name[4];
  Rect rect;
};
struct FaceSpin {  // a row with an empty name ends a table
  char name[4];
  int minimum, maximum, step, decimals;
  SpinFormatFn format;
  int* bound;
};

// Builds the face from "<name>.ctr" (through the resource archives or the
// disk). 1, or 0 with face_file_error() saying why and naming the file: it
// is missing, a group holds more than 16 buttons or another count than its
// table, a panel, field or the label port cannot be made. Any table may be
// null.
int ReadFaceFile(InstFace* face, const FaceSpin* spins, const FaceButtonGroup* groups,
                 FaceDisplay* displays, SpinChangeFn change, const char* name);
const std::string& face_file_error();
// The display of that name in a table (null when it has none).
const FaceDisplay* face_display(const FaceDisplay* table, const char* name);
