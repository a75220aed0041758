// Menus: static tables of MenuSpec rows serve the window manager's menu bar
// of the main window, keyboard shortcuts and the toolkit's popup menus. A
// row keeps no state but its flag bits, which its update function states
// afresh before each use; a chosen row runs its command function. Command
// identifiers of the bar's items come from a pool of 512.
#pragma once

#include <cstdint>

#include "gprim/area/area.h"
#include "gprim/area/event.h"
#include "gprim/core/messages.h"
#include "platform/user_types.h"

struct MenuItem;
struct MenuSpec;

// Row kinds (bits 0-3 of flags).
constexpr uint16_t MK_END = 0;
constexpr uint16_t MK_COMMAND = 1;
constexpr uint16_t MK_INCLUDE = 2;
constexpr uint16_t MK_SUBMENU = 3;
constexpr uint16_t MK_SEPARATOR = 4;
constexpr uint16_t MK_COLOUR = 5;
constexpr uint16_t MK_LIST = 6;
constexpr uint16_t MK_STAY = 7;
constexpr uint16_t MK_SCROLL_UP = 8;
constexpr uint16_t MK_SCROLL_DOWN = 9;
constexpr uint16_t MK_KIND = 0x0F;
// Row bits.
constexpr uint16_t MF_ROW_CHECKED = 0x10;
constexpr uint16_t MF_ROW_DISABLED = 0x20;
constexpr uint16_t MF_ROW_HIDDEN = 0x40;
constexpr uint16_t MF_ROW_MARK2 = 0x80;
constexpr uint16_t MF_ROW_MARK3 = 0x100;
constexpr uint16_t MF_ROW_STATIC = 0x1000;
constexpr uint16_t MF_ROW_KEEP_OPEN = 0x2000;
// What every update call starts from.
constexpr uint16_t MF_ROW_STATE_CLEAR = 0xFE0F;

typedef void (*MenuRowFn)(MenuSpec* row, void* context, MenuItem* item);
// Turns copy into the row of cookie; returns the next cookie, 0 after the
// last. mode 1 enumerates, 0 looks one row up again.
typedef int32_t (*MenuListFn)(MenuSpec* copy, void* context, int32_t cookie, int mode);

struct MenuSpec {
  uint16_t flags;
  const char* text;  // NULL: filled by menu_localise; below 0x10000 a string resource number
  int16_t msg;  // label's message number; kind 6: most rows a popup shows
  int16_t key;  // shortcut KeyCode (a message number before menu_localise)
  MenuRowFn update;
  MenuRowFn command;  // NULL: shown disabled
  union {
    MenuSpec* table;  // kinds 2 and 3
    MenuListFn list;  // kind 6
  } sub;
  void* context;  // kinds 2 and 3: the context of the sub-table's rows
};

inline int menu_kind(const MenuSpec* row) { return row->flags & MK_KIND; }

// One {title, table} pair of mbarinit's groups; a NULL title ends them.
struct MenuGroup {
  const char* title;
  MenuSpec* items;
};

struct MenuName;

struct MenuBar : Area {
  int32_t zero;
  int16_t colour;  // -1 none
  int16_t left_count;
  int16_t right_count;
  HMENU hmenu;
};

struct MenuName : Area {
  char* title;
  MenuSpec* items;
  Area* owner;  // the Focus object of a per-focus menu, else NULL
  int16_t row;  // the row in the owner's FocusMenu table, else -1
  int16_t position;  // in the bar; -1 until inserted
  HMENU popup;
  MenuItem* tree;
};

struct MenuItem : Area {
  MenuSpec* spec;
  int16_t index;
  int32_t cookie;
  int16_t shown_flags;
  MenuSpec* parent_row;
  MenuItem* next_item;
  MenuItem* first_child;
  HMENU popup;
  int16_t id;
};

extern AreaClass MenuBar_class;
extern AreaClass MenuName_class;
extern AreaClass MenuItem_class;

// The program's own message table (NULL until the program loads one).
extern MsgTable program_msgs;

// ---- Command identifiers -------------------------------------------------------
constexpr int MENU_ID_FIRST = 1000;
constexpr int MENU_ID_COUNT = 512;
// The lowest free identifier, or 0 when all are taken.
int menu_id_alloc();
void menu_id_release(int id);
int menu_ids_in_use();

// ---- Rows --------------------------------------------------------------------------
void menu_localise(MenuSpec* table, int which);
MenuSpec* menu_item_enable(MenuSpec* row, int on);
// Clears the state bits and calls the row's update function.
void menu_row_update(MenuSpec* row, void* context, MenuItem* item);
// The label of a row in a window manager menu, cut to size.
void menu_label(const MenuSpec* row, char* out, int size);

// ---- The bar --------------------------------------------------------------------------
int mbarinit(const MenuGroup* left, const MenuGroup* right);
MenuName* menubar_add(const char* title, MenuSpec* table, Area* owner, int left);
void menu_init_popup(HMENU hmenu);
int menu_command(HMENU hmenu, int id);
// The popup last reported by WM_INITMENUPOPUP or WM_MENUSELECT.
void menu_note_popup(HMENU hmenu);
HMENU menu_noted_popup();
int menu_shortcut(KeyCode key);
int menu_commands_allowed();
// The click gate of toolkit windows: menu commands allowed or a drag running.
int menu_clicks_allowed();

// The small system menu of small-caption windows (the first submenu of the
// "CAPMENU" menu resource); NULL when the resource is missing.
HMENU menu_caption_menu();
