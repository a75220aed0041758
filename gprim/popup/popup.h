// Toolkit popup menus: a MenuSpec table shown as a popup that the toolkit
// lays out, draws and tracks itself — a framed, draggable Menu area with a
// shadow, one MenuItem area per row, cascading submenus, colour swatches
// and scroll marks around long dynamic lists — until the user chooses a
// row.
#pragma once

#include <cstdint>

#include "gprim/popup/menu_rows.h"

struct Font;

// Placements of the popup against its point.
constexpr int MENU_AT_POINT = 0;
constexpr int MENU_CENTRED = 1;
constexpr int MENU_HANG_RIGHT = 2;
constexpr int MENU_HANG_LEFT = 3;
constexpr int MENU_STAND_LEFT = 5;

// Flag bit of menu_popup: no left margin for marks.
constexpr int32_t MENU_NO_MARKS = 1;

// Glyphs of the program font in popups.
constexpr int MENU_GLYPH_CHECK = 2;
constexpr int MENU_GLYPH_MARK2 = 3;
constexpr int MENU_GLYPH_MARK3 = 4;
constexpr int MENU_GLYPH_ARROW = 5;
constexpr int MENU_GLYPH_UP = 7;
constexpr int MENU_GLYPH_DOWN = 8;

struct Menu : Area {
  int32_t tag;  // placement tag, inherited by submenus
  Font* font;
  void* context;  // passed to update and command functions
  Menu* parent_menu;  // NULL for the top popup
  Menu* submenu;  // the open submenu
  MenuItem* highlighted;
  int16_t right_width;  // widest right-hand text
  MenuSpec* owned;  // a table made by an update function, freed with the menu
  int32_t mflags;
  // A long dynamic list: its rows in order, how many show, the first shown.
  MenuItem** list;
  int32_t list_count, list_shown, list_top;
  MenuItem *up_mark, *down_mark;
  MenuSpec* rows;  // the rows of dynamic lists (copies), owned
  int32_t row_count;
};
extern AreaClass Menu_class;
extern AreaClass MenuPopupItem_class;

// Lays out the popup under parent at (x, y), shows it and tracks the mouse
// until a choice: the chosen row (for a dynamic row a copy of it, valid
// until the next popup) or NULL.
MenuSpec* menu_popup(Area* parent, int x, int y, int placement, MenuSpec* table, void* context,
                     int32_t tag, Font* font, int32_t flags, int min_width);
// The popups' background colour index (-1: none, the default), and the
// colour of disabled text (-1: disabled rows are struck through).
void menu_set_background(int colour);
void menu_set_disabled_colour(int colour);

// ---- Parts of the tracking (popup_layout.cpp) --------------------------------
// A laid-out, shown popup; NULL when it cannot be made.
Menu* menu_layout(Area* parent, int x, int y, int placement, MenuSpec* table, void* context,
                  int32_t tag, Font* font, int32_t flags, int min_width, int disabled);
// Scrolls the popup's long list one line (dir -1: towards its first rows);
// 0 when it is already at that end.
int menu_scroll(Menu* menu, int dir);
// Updates every row of the popup again; redraws those whose bits changed.
void menu_refresh(Menu* menu);
// The row of an item (a dynamic row looked up again by its cookie).
MenuSpec* menu_item_row(MenuItem* item);
