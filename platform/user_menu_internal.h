// Internal records of the menu modules (items, menus, their layout and
// drawing), shared by user_menu*.cpp and nobody else.
#pragma once
#include "platform/user_menu.h"
#include <string>
#include <vector>

struct MenuEntry {
  UINT flags = 0;  // MF_ bits as given (MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED ...)
  UINT_PTR id = 0;  // command id; the pop-up handle for MF_POPUP
  std::string text;  // label: "&" marks the mnemonic, "\t" starts the key text
};

struct MenuRec {
  bool bar = false;  // made by CreateMenu
  std::vector<MenuEntry> items;
};

// NULL when the handle is no live menu.
MenuRec* menu_rec(HMENU menu);
// The item `item` by command id (searched through the pop-ups too, *owner set
// to the menu that holds it) or by position.
MenuEntry* menu_find_item(HMENU menu, UINT item, UINT flags, HMENU* owner);

bool menu_entry_disabled(const MenuEntry& e);
bool menu_entry_selectable(const MenuEntry& e);  // not a separator
// The mnemonic of a label (upper case), 0 when none.
char menu_mnemonic(const std::string& text);

// ---- layout and drawing (user_menu_draw.cpp) ----------------------------------

// Rows of a pop-up, in client coordinates of its window.
struct MenuLayout {
  int width = 0, height = 0;
  std::vector<RECT> rows;
};
MenuLayout menu_layout_popup(const MenuRec& m);
// Items of a bar laid out in a band of this width, band coordinates; the
// height of the band (one or more lines).
std::vector<RECT> menu_layout_bar(const MenuRec& m, int width, int* height);
// Draws the pop-up's rows; `selected` is the highlighted row (-1 none).
void menu_paint_popup(HDC dc, const MenuRec& m, const MenuLayout& L, int selected);
// Draws a bar into the band (window-DC coordinates) with one item highlighted.
void menu_paint_bar(HDC dc, const MenuRec& m, const RECT& band, int selected);

// ---- the loop (user_menu_loop.cpp) ----------------------------------------------------

// The highlighted bar item of a window while its menu loop runs, else -1.
int menu_bar_selection(HWND hwnd);
