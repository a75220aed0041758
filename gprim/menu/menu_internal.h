// What the menu bar's modules share.
#pragma once
#include "gprim/menu/menu.h"

// Frees an item tree (siblings and children), releasing its ids.
void menu_free_tree(MenuItem* item);
// Builds the MenuName's popup and item tree from its table; 0 on failure.
int menu_build_popup(MenuName* m);
// Fills copy with the generated row of a kind-6 row; returns the next cookie.
int32_t menu_list_row(MenuSpec* row, void* context, int32_t cookie, int mode, MenuSpec* copy);
