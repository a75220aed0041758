// The menu bar at work: refreshing a popup as it opens, carrying out a
// command chosen in it, and key shortcuts. Menus act only while the bar (or
// the menu's owner) lies inside the running modal area, and commands only
// while the outermost modal loop reads events.
#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/dialog/col_dlg.h"
#include "gprim/drag/drag.h"
#include "gprim/focus/focus.h"
#include "gprim/menu/menu_internal.h"
#include "platform/user_menu.h"

namespace {

HMENU noted_popup = nullptr;

bool inside_running(Area* area) {
  Area* running = a_running_area();
  return area && running && a_is_child(area, running);
}

bool may_act(MenuBar* bar, MenuName* m) { return inside_running(bar) || inside_running(m->owner); }

bool outermost_reads() { return (i_last_read_flags() & I_OUTERMOST) != 0; }

MenuName* as_name(Area* a) {
  if (!o_is_a(a, &MenuName_class)) internal_error("", "menubar", __LINE__);
  return static_cast<MenuName*>(a);
}

// The row an item shows: for a dynamic row the generated row of its cookie.
MenuSpec* shown_row(MenuItem* item, MenuSpec* copy) {
  if (menu_kind(item->spec) != MK_LIST) return item->spec;
  menu_list_row(item->spec, nullptr, item->cookie, 0, copy);
  return copy;
}

void refresh(HMENU popup, MenuItem* item, void* owner) {
  for (; item; item = item->next_item) {
    if (!o_is_a(item, &MenuItem_class)) internal_error("", "winmenu", __LINE__);
    MenuSpec copy;
    MenuSpec* row = shown_row(item, &copy);
    int kind = menu_kind(row);
    if (kind == MK_END || kind == MK_SEPARATOR || (kind & 8)) continue;
    menu_row_update(row, owner, item);
    // The update states the bits afresh; a row without command stays grey.
    if (!row->command && !item->popup) row->flags |= MF_ROW_DISABLED;
    item->shown_flags = (int16_t)row->flags;
    char label[MENU_LABEL_SIZE];
    menu_label(row, label, sizeof label);
    UINT flags = MF_BYPOSITION | MF_STRING;
    if (row->flags & MF_ROW_CHECKED) flags |= MF_CHECKED;
    if (row->flags & (MF_ROW_DISABLED | MF_ROW_HIDDEN)) flags |= MF_GRAYED;
    if (item->popup) {
      ModifyMenuA(popup, (UINT)item->index, flags | MF_POPUP, (UINT_PTR)item->popup, label);
      refresh(item->popup, item->first_child, owner);
    } else {
      ModifyMenuA(popup, (UINT)item->index, flags, (UINT_PTR)(uint16_t)item->id, label);
    }
  }
}

MenuItem* find_id(MenuItem* item, int id) {
  for (; item; item = item->next_item) {
    if (item->id != 0 && item->id == id) return item;
    if (MenuItem* found = find_id(item->first_child, id)) return found;
  }
  return nullptr;
}

MenuItem* find_popup(MenuItem* item, HMENU popup) {
  for (; item; item = item->next_item) {
    if (item->popup == popup) return item;
    if (MenuItem* found = find_popup(item->first_child, popup)) return found;
  }
  return nullptr;
}

bool run_row(MenuSpec* row, void* owner, MenuItem* item) {
  if (!row->command) return false;
  // Colour rows ask for their colour first; a cancelled choice runs no
  // command. A shortcut has no item: it starts at colour 0 and keeps none.
  if (menu_kind(row) == MK_COLOUR) {
    int colour = colour_choose(item ? item->index : 0);
    if (colour < 0) return true;
    if (item) item->index = (int16_t)colour;
  }
  row->command(row, owner, item);
  return true;
}

// Tries the rows of a table for the key, depth first; true when one ran.
bool try_key(MenuSpec* table, void* owner, KeyCode key) {
  for (MenuSpec* row = table; row && menu_kind(row) != MK_END; ++row) {
    int kind = menu_kind(row);
    if ((kind & 8) || kind == MK_SEPARATOR) continue;
    if (kind == MK_INCLUDE || kind == MK_SUBMENU) {
      menu_row_update(row, owner, nullptr);
      if (row->flags & (MF_ROW_DISABLED | MF_ROW_HIDDEN)) continue;
      if (try_key(row->sub.table, owner, key)) return true;
      continue;
    }
    if (kind == MK_LIST) {
      int32_t cookie = 0;
      for (int n = 0; n < MENU_MAX_LIST_ROWS; ++n) {
        MenuSpec copy;
        int32_t next = menu_list_row(row, nullptr, cookie, 1, &copy);
        if (menu_kind(&copy) != MK_SEPARATOR && copy.key == key) {
          menu_row_update(&copy, owner, nullptr);
          if (!(copy.flags & (MF_ROW_DISABLED | MF_ROW_HIDDEN)) && run_row(&copy, owner, nullptr))
            return true;
        }
        if (next == 0) break;
        cookie = next;
      }
      continue;
    }
    if (row->key != key) continue;
    menu_row_update(row, owner, nullptr);
    if (row->flags & (MF_ROW_DISABLED | MF_ROW_HIDDEN)) continue;
    if (run_row(row, owner, nullptr)) return true;
  }
  return false;
}

}  // namespace

void menu_note_popup(HMENU hmenu) { noted_popup = hmenu; }
HMENU menu_noted_popup() { return noted_popup; }

void menu_init_popup(HMENU hmenu) {
  MenuBar* bar = focus_menubar();
  if (!bar || !hmenu) return;
  for (Area* c = bar->children; c; c = static_cast<Area*>(c->next)) {
    MenuName* m = as_name(c);
    if (m->popup != hmenu || !may_act(bar, m)) continue;
    if (!IsMenu(hmenu)) internal_error("", "winmenu", __LINE__);
    menu_free_tree(m->tree);
    m->tree = nullptr;
    while (GetMenuItemCount(hmenu) > 0) DeleteMenu(hmenu, 0, MF_BYPOSITION);
    // What could not be built stays out of the menu; the rest still works.
    menu_build_popup(m);
    refresh(hmenu, m->tree, m->owner);
    return;
  }
}

int menu_command(HMENU hmenu, int id) {
  MenuBar* bar = focus_menubar();
  if (!bar || !outermost_reads() || id == 0) return 0;
  for (Area* c = bar->children; c; c = static_cast<Area*>(c->next)) {
    MenuName* m = as_name(c);
    if (!may_act(bar, m)) continue;
    MenuItem* start = m->tree;
    if (m->popup != hmenu) {
      MenuItem* sub = find_popup(m->tree, hmenu);
      if (!sub) continue;
      start = sub->first_child;
    }
    MenuItem* item = find_id(start, id);
    if (!item) continue;
    MenuSpec copy;
    MenuSpec* row = shown_row(item, &copy);
    return run_row(row, m->owner, item) ? 1 : 0;
  }
  return 0;
}

int menu_shortcut(KeyCode key) {
  MenuBar* bar = focus_menubar();
  if (!bar || !outermost_reads()) return 0;
  // Bar order: by position, whatever the order of the children.
  int count = GetMenuItemCount(bar->hmenu);
  for (int pos = 0; pos < count; ++pos) {
    for (Area* c = bar->children; c; c = static_cast<Area*>(c->next)) {
      MenuName* m = as_name(c);
      if (m->position != pos || !may_act(bar, m)) continue;
      if (try_key(m->items, m->owner, key)) return 1;
    }
  }
  return 0;
}

int menu_commands_allowed() {
  MenuBar* bar = focus_menubar();
  return bar && inside_running(bar) && outermost_reads();
}

int menu_clicks_allowed() { return menu_commands_allowed() || drag_running(); }
