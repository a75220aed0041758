// One-line entry fields of character cells in a fixed-width font, and the
// text cursor they share. A field (Xline) lives in a scroll pane inside its
// frame (XlineMargin); the field's width follows its text and it is shifted
// in the pane to keep the cursor in view. At most one cursor is current,
// and a cursor stands in at most one field. Tab, Shift-Tab, Up and Down go
// to the neighbouring fields: the XlineMargin siblings in creation order.
//
// Subclasses (the instrument faces' word lines, pattern lines, truth table)
// derive their class from XlineClass with xline_class_init and may
// overwrite the draw and colours slots; the draw slot of a subclass should
// call xline_draw_text to keep the cursor's exclusive-or picture right.
#pragma once

#include <cstdint>

#include "gprim/focus/focus.h"

struct Font;
struct ScrollPane;
struct Xcursor;
struct Xline;

// Area flags of fields and frames.
constexpr int32_t XL_INSERT = 0x100;  // typing inserts (set at creation), else overwrites
constexpr int32_t XL_FRAMED = 0x200;  // XlineMargin: draws a focus frame

// The cursor blinks while its field holds the focus: its picture turns
// over once this many centiseconds have passed since the last change.
constexpr int XLINE_BLINK_CS = 50;

// Draws (and, drawn again, erases) the cursor in its field.
typedef void (*XcursorDrawFn)(Xcursor* cursor);

struct Xcursor {  // tag "Xcursor"
  Xline* line;  // the field it stands in, or NULL
  Area* box;  // an area of its own (made by create_xcursor), or NULL
  ScrollPane* pane;  // the pane scrolled to show it, or NULL: the field's own
  int32_t shown;  // standing shown (keys reach its field only then)
  int32_t lit;  // its picture is on the screen now (blinking turns it over)
  Rect rect;  // x, y in the field (whole cells), width and height of the cell
  XcursorDrawFn draw;
};

struct Xline : Focus {
  char* text;  // max length + 2 bytes, tag "xline_current"
  int32_t max_length;
  char* allowed;  // NULL: the characters 32..127
  uint8_t fill;  // enters at the end when a character is removed; 0 none
  Xcursor* cursor;
  Font* font;  // fixed-width: cell width font->width, cell height font->height
};

struct XlineMargin : Area {};

typedef FocusClass XlineClass;

extern XlineClass Xline_class;
extern AreaClass XlineMargin_class;
void xline_class_init(ClassRec* rec);
void xline_destroy(Object* obj);
int xline_event(Area* area, Event* ev);
// Clears the field, draws the text at (0, 0), then the cursor when it
// stands here and is shown.
void xline_draw(Area* area, int mode);
void xline_draw_text(Xline* line, int pen);

// A field of the class (Xline or a subclass) in parent: the frame at rect
// grown by the margins on each side (framed: flag XL_FRAMED), a scroll
// pane in it at the margins of rect's size, the field in the pane, all
// shown. cursor NULL: the shared default cursor (one cell wide, the font's
// height plus margin_y high; made on first use). NULL with nothing left
// behind when memory runs out. A parent that is no area or a class that is
// no Xline class is an internal error (module "xline").
Xline* create_xline(XlineClass* cls, Area* parent, const Rect* rect, int margin_x, int margin_y,
                    int max_length, Xcursor* cursor, int framed, Font* font);
// The frame of a field (the area to move or destroy it by).
XlineMargin* xline_margin(Xline* line);
const char* get_xline_text(Xline* line);
// Copies at most max length characters, repaints and sets the width from
// the new length; the cursor's column stays.
void set_xline_text(Xline* line, const char* text);
// The characters typing may enter (copied; NULL: 32..127); 0 without memory.
int set_xline_allowed(Xline* line, const char* allowed);
void xline_cursor_home(Xline* line);
// With a column (>= 0) the field takes the focus and the cursor moves
// there; with a length (>= 0) the width becomes length x cell width. When
// the field is shown and holds the cursor it is shifted in its pane to
// keep the cursor column in view.
void xline_set(Xline* line, int length, int column);
// The cursor's column in the field (-1 when the cursor is elsewhere).
int xline_cursor_column(Xline* line);
// The cell size of the field's font (8 x 12 without a font).
int xline_cell_width(const Xline* line);
int xline_cell_height(const Xline* line);
// The neighbouring field: the next (step 1) or previous (-1) XlineMargin
// sibling holding a field, in creation order; wrap: once round. NULL when
// there is none.
Xline* xline_neighbour(Xline* line, int step, int wrap);

// ---- Cursors -----------------------------------------------------------------
// x is taken down to whole cells and at most the text's end (and the last
// column), y to whole cell rows. The previous cursor is hidden; the same
// place again only shows it; the pane is scrolled to show it.
void set_xcursor(Xcursor* cursor, Xline* line, int x, int y);
// Hides the current cursor (nothing when none).
void hide_xcursor();
int xcursor_in(Xcursor* cursor, Xline* line);
void xcursor_on(Xcursor* cursor);
void xcursor_off(Xcursor* cursor);
void toggle_xcursor_in(Xcursor* cursor, Xline* line);
// A tick of the field holding the focus: a shown cursor standing in it
// blinks (its picture turns over) once XLINE_BLINK_CS have passed since
// it last changed.
void blink_xcursor(Xcursor* cursor, Xline* line, int32_t now);
// A cursor with the draw fn (NULL: inverting its cell) and the cell rect
// (its width and height); with pane_rect and parent it gets a scroll pane
// of its own there (freed with it), else pane (NULL allowed) is scrolled
// to show it. NULL when memory runs out.
Xcursor* create_xcursor(XcursorDrawFn draw, const Rect* rect, const Rect* pane_rect, Area* parent,
                        ScrollPane* pane);
// Leaves its field, frees its own pane; the default cursor is never freed
// by the fields.
void free_xcursor(Xcursor* cursor);
Xcursor* current_xcursor();
Xcursor* default_xcursor();
// The default cursor freed (toolkit shutdown, tests).
void free_default_xcursor();
