// What the menu bar's modules share.
#pragma once
#include "gprim/menu/menu.h"

// The longest window manager label formed.
constexpr int MENU_LABEL_SIZE = 256;
// A list function that never ends its rows gets no more than this.
constexpr int MENU_MAX_LIST_ROWS = 1024;

// Frees an item tree (siblings and children), releasing its ids.
void menu_free_tree(MenuItem* item);
// Builds the MenuName's popup and item tree from its table; 0 on failure.
int menu_build_popup(MenuName* m);
// Fills copy with the generated row of a kind-6 row; returns the next cookie.
int32_t menu_list_row(MenuSpec* row, void* context, int32_t cookie, int mode, MenuSpec* copy);
