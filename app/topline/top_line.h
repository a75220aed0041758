// The top line: the band 51 units high across the top of the main window
// that holds the instrument shelf, the row of parts-bin buttons, the power
// switch and the status display.
#pragma once
#include <cstdint>

#include "gprim/focus/focus.h"

struct Font;

constexpr int TOP_LINE_HEIGHT = 51;
constexpr int TOP_LINE_SLOTS = 7;  // the seven instruments of the shelf
constexpr int BIN_ROW_HEIGHT = 22;

struct TopLine : Focus {
  Font* part_font;  // the font of part texts
  Area* instruments[TOP_LINE_SLOTS];  // by instrument index
};
extern FocusClass TopLine_class;
void top_line_class_init(ClassRec* rec);

// Colours of the top line (-1: the default pen; C_LightWin -1: the
// background as the window's).
extern int32_t C_TopLine;
extern int32_t C_LightWin;

// The top line at {0, rootH - 51, rootW, 51} of root inside a plain window
// of its own, registered, with the instruments on its shelf, the place of
// the bin buttons, the power switch and the status display; then shown.
// NULL, with nothing left behind, when a part cannot be made. A class that
// is not a TopLine class or a root that is no area is an internal error.
TopLine* create_top_line(FocusClass* cls, Area* root, Font* part_font);
// The start-up's top line, with the instrument displays cleared.
TopLine* build_top_line(Area* root, Font* part_font);

// After the main window changed size (the size callback's form): the top
// line is moved to {0, rootH - 51, rootW, 51}, the bin row takes the new
// width and the two right-hand children (the status display and the
// power switch) move by the change in width.
void top_line_resized(Rect* old_root, Rect* new_root);

TopLine* get_top_line();
void set_top_line(TopLine* top_line);
int is_top_line(Object* obj);
// The place of the parts-bin buttons (a plain area as wide as the root and
// 22 units high; the bins fill it).
Area* get_bin_row();
