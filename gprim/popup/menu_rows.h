// The menu rows the popups show: MenuSpec tables and MenuItem areas as the
// menu module defines them. Until that module is part of the build, the
// same declarations stand here, so the popups build on their own.
#pragma once

#if __has_include("gprim/menu/menu.h")
#include "gprim/menu/menu.h"
#else
#include <cstdint>

#include "gprim/area/area.h"
#include "platform/user_types.h"

struct MenuItem;
struct MenuSpec;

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
constexpr uint16_t MF_ROW_CHECKED = 0x10;
constexpr uint16_t MF_ROW_DISABLED = 0x20;
constexpr uint16_t MF_ROW_HIDDEN = 0x40;
constexpr uint16_t MF_ROW_MARK2 = 0x80;
constexpr uint16_t MF_ROW_MARK3 = 0x100;
constexpr uint16_t MF_ROW_STATIC = 0x1000;
constexpr uint16_t MF_ROW_KEEP_OPEN = 0x2000;
constexpr uint16_t MF_ROW_STATE_CLEAR = 0xFE0F;

typedef void (*MenuRowFn)(MenuSpec* row, void* context, MenuItem* item);
typedef int32_t (*MenuListFn)(MenuSpec* copy, void* context, int32_t cookie, int mode);

struct MenuSpec {
  uint16_t flags;
  const char* text;
  int16_t msg;
  int16_t key;
  MenuRowFn update;
  MenuRowFn command;
  union {
    MenuSpec* table;
    MenuListFn list;
  } sub;
  void* context;
};

inline int menu_kind(const MenuSpec* row) { return row->flags & MK_KIND; }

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
#endif
