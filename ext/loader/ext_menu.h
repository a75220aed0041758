// Extension menu items: a text, the extension that serves it and what
// choosing it does. An item loads its extension on first use and then
// calls the library's menu command, or reports that it is not loaded.
#pragma once
#include <cstdint>

#include "ext/include/vyrext.h"
#include "gprim/files/filespec.h"

constexpr int EXT_MENU_TEXT_SIZE = 30;  // 29 characters kept

struct ExtMenuItem {  // empty tag
  char text[EXT_MENU_TEXT_SIZE];
  char path[FS_PATH_SIZE];  // absolute base name of the extension
  int32_t (*handler)(ExtMenuItem* item);
  ExtMenuEntryFn entry;  // NULL until the library gave one
  ExtMenuItem* next;
};

enum ExtMenuState {
  EXT_MENU_LOAD_ON_USE,  // not used yet
  EXT_MENU_CALLS_ENTRY,
  EXT_MENU_NOT_LOADED,  // the extension gave no entry
};

// Appends an item (configuration routine "VyrAddMenuExtension"). A relative
// base name is found as the extension search finds it.
void add_ext_menu_item(const char* text, const char* base);
// The first item whose path begins the library's path takes the entry.
void attach_ext_menu_entry(const char* dll, ExtMenuEntryFn entry);

// The items in order of creation, for the menu that lists them.
ExtMenuItem* ext_menu_first();
ExtMenuItem* ext_menu_next(const ExtMenuItem* item);
// What the menu's command calls for the chosen item.
int32_t ext_menu_run(ExtMenuItem* item);
ExtMenuState ext_menu_state(const ExtMenuItem* item);
// Frees every item (at stop, once the libraries are gone).
void ext_menu_forget_all();
