// The text pane: a Focus area showing an XBlock as word-wrapped lines, with
// a blinking caret, a selection, typing, cursor keys, mouse selection, the
// clipboard commands and undo of a cut. Subclasses overwrite the changed,
// replace and tab slots; the size-change function lets a container follow
// the pane's preferred size.
#pragma once

#include <cstdint>

#include "gprim/focus/focus.h"
#include "gprim/text/xblock.h"

struct Font;
struct MenuSpec;
struct XLayout;
struct XPane;

// The character to insert for a key, '\n', or 0 when the key is refused.
typedef int (*XPaneFilter)(XPane* pane, int key);
// The pane asks for a new size; the default resizes it (keeping its top).
typedef int (*XPaneSizeFn)(XPane* pane, int width, int height);

// Area flags of panes.
constexpr int32_t XP_CHANGED = 0x100;  // set after a replacement when no changed slot
constexpr int32_t XP_RULED = 0x800;  // a rule under every line ended by a line feed

// Caret blinking, in centiseconds, and the tick asked for while active.
constexpr int XPANE_BLINK_CS = 50;
constexpr int XPANE_TICK_CS = 10;
// The most typed characters handed to replace at once.
constexpr int XPANE_BURST = 64;

struct XPane : Focus {
  XBlock* text;
  XRange sel;
  int32_t active;  // the pane has the caret and the selection
  Font* font;
  XPaneFilter filter;
  int32_t min_w, max_w, min_h, max_h;  // preferred-size limits
  int32_t margin;  // left and right
  int32_t top_margin;
  uint8_t caret_shown;
  uint8_t indent;
  int16_t sel_colour;  // -1: the shared default
  uint8_t spacing;
  uint8_t alignment;  // 0 left, 1 right, 2 centre
  XLayout* layout;  // the line table; NULL only while the pane is made
  XPaneSizeFn size_fn;
  int32_t anchor;  // the end of the selection that stays while it is extended
};

struct XPaneClass : FocusClass {
  void (*changed)(XPane* pane);  // NULL: flag XP_CHANGED is set instead
  int (*replace)(XPane* pane, const char* text);  // replaces the selection
  // Tab (9), Shift-Tab (0x209), Home (0x124), End (0x123): nonzero with
  // *next set moves the focus there.
  int (*tab)(XPane* pane, XPane** next, int key);
};

extern XPaneClass XPane_class;
void xpane_class_init(ClassRec* rec);
void xpane_destroy(Object* obj);
// The editor's own replacement (the default of the replace slot): 1, or 0
// when the buffer refused it (text and selection stay).
int xpane_default_replace(XPane* pane, const char* text);
int xpane_default_filter(XPane* pane, int key);
int xpane_default_size(XPane* pane, int width, int height);

// The selection colour option (C_XSel; -1 unset: inversion).
extern int16_t xpane_sel_option;

// A pane of the class (XPane or a subclass) with a copy of text; NULL when
// memory runs out or the text is too long.
XPane* xpane_create(XPaneClass* cls, Area* parent, const Rect* rect, const char* text);
void xpane_set_limits(XPane* pane, int min_w, int max_w, int min_h, int max_h);
// Rebuilds the line table; calls the size-change fn when the preferred size
// differs from the pane's and returns its result (0: size unchanged).
int xpane_layout(XPane* pane);
// Rebuilds the line table only (a size-change fn that placed the pane).
void xpane_relines(XPane* pane);
// The preferred size for the current line table.
void xpane_preferred_size(XPane* pane, int* width, int* height);
const char* xpane_get_text(XPane* pane);
// 1, or 0 when the text is too long or memory runs out (the pane as it was).
int xpane_set_text(XPane* pane, const char* text);
// Takes the focus, then selects the range.
void xpane_select(XPane* pane, XRange range);
void xpane_select_all(XPane* pane);
// Replaces the selection through the class's replace slot.
int xpane_replace(XPane* pane, const char* text);
// A copy of the range's text (tag "xrange"; mem_free it); NULL without memory.
char* xpane_copy_range(XPane* pane, XRange range);
int xpane_count_lines(XPane* pane);
// The line height: font height + leading + spacing.
int xpane_line_height(XPane* pane);
// The text offset at a point of the pane's frame.
int xpane_offset_at(XPane* pane, int x, int y);
// The caret's place: the x of the offset and the bottom of its line's cell
// (pane frame).
void xpane_point_of(XPane* pane, int offset, int* x, int* y);
// Sets the selection without taking the focus, repainting the difference.
void xpane_set_selection(XPane* pane, XRange range);

// ---- Edit commands (only with a clipboard area; else they do nothing) ------
void xpane_cut(XPane* pane);
void xpane_copy(XPane* pane);
void xpane_paste(XPane* pane);
void xpane_clear(XPane* pane);

// Edit-command entry points for the toolkit's command dispatch: they act on
// the focused pane (nothing when the focus is no active pane).
enum XEditCommand { XEDIT_CUT, XEDIT_COPY, XEDIT_PASTE, XEDIT_CLEAR, XEDIT_SELECT_ALL };
// The focus when it is an XPane, else NULL.
XPane* xpane_focused();
void xpane_edit_cut();
void xpane_edit_copy();
void xpane_edit_paste();
void xpane_edit_clear();
void xpane_edit_select_all();
// 1 when the command can run on the focused pane now.
int xpane_edit_enabled(XEditCommand command);
// The toolkit's edit-command service (tk_services.text_edit_command): -1
// when the area is no text pane; a command (XEditCommand) on the focused
// pane answers 1; 0x10 + a command asks whether it can run now.
int xpane_edit_command(Area* area, int command);
// The text edit menu: five command rows (cut, copy, paste, clear, select
// all) with toolkit messages 91-95 and accelerators 149-153.
MenuSpec* xpane_edit_menu();

// ---- Used by the event module ----------------------------------------------
// Shows or hides the caret (exclusive-or) and notes the time of the change.
void xpane_show_caret(XPane* pane, int on);
// The caret is made visible and the blink count restarted.
void xpane_touch(XPane* pane);
// When the pane lies in a scroll pane and is active, scrolls the caret's
// place into view; 1 when it did.
int xscroll(XPane* pane);
