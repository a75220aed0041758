// The menu bar of the main window: its top-level menus (MenuName), their
// window manager popups and the item trees (MenuItem) that tie each item
// back to its row.
#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/port.h"
#include "gprim/focus/focus.h"
#include "gprim/menu/menu_internal.h"
#include "gprim/startup/startup.h"
#include "gprim/window/main_window.h"
#include "platform/user_menu.h"
#include "platform/user_resource.h"

namespace {

// Builds native menus from MenuSpec tables and keeps a parallel tree of toolkit objects for them.
// mbarinit creates the bar, makes it the current one and adds both groups through menubar_add,
// which fills a popup with build and then inserts it. build and build_list append the native
// entries and link a MenuItem for each one except separators. The position kept in a MenuName must
// match the native bar, so inserting and destroying a menu both renumber its siblings.
const Rect empty_rect{0, 0, 0, 0};

// The order matters: dropping the bar first lets the focus code take its per-focus menus off while
// everything still exists. The native handle is kept in a local and destroyed last, because
// name_destroy still calls RemoveMenu on it for a menu that dies with the bar.
void bar_destroy(Object* obj) {
  auto* bar = static_cast<MenuBar*>(obj);
  focus_menubar_drop(bar);
  HMENU hmenu = bar->hmenu;
  if (HWND main = main_window(); main && GetMenu(main) == hmenu) SetMenu(main, nullptr);
  area_destroy(obj);
  if (hmenu) DestroyMenu(hmenu);
}

void bar_colours(Area* area, GPort* port) {
  auto* bar = static_cast<MenuBar*>(area);
  if (bar->colour >= 0) port->background = (uint16_t)bar->colour;
  // Foreground and background both 0 would draw in one colour, so the background is replaced.
  if (port->foreground == 0 && port->background == 0)
    port->background = (uint16_t)b_colours(gb_screen_bitmap());
}

void bar_class_init(ClassRec* rec) {
  // Runs first, since it would otherwise overwrite the slots set below.
  area_class_init(rec);
  rec->destroy = bar_destroy;
  rec->clone = method_no_clone;
  static_cast<AreaClass*>(rec)->colours = bar_colours;
}

void name_destroy(Object* obj) {
  auto* m = static_cast<MenuName*>(obj);
  auto* bar = static_cast<MenuBar*>(m->parent);
  // A menu that menubar_add gave up on still has position -1 and was never in the bar. RemoveMenu
  // only detaches the popup, which is why it is destroyed separately below. The bar's left and
  // right counts are not touched here; swap_menus lowers right_count itself.
  if (m->position >= 0 && bar && bar->hmenu) {
    RemoveMenu(bar->hmenu, (UINT)m->position, MF_BYPOSITION);
    // The menus behind it move up one place.
    for (Area* c = bar->children; c; c = static_cast<Area*>(c->next)) {
      auto* other = static_cast<MenuName*>(c);
      if (other != m && other->position > m->position) other->position--;
    }
  }
  menu_free_tree(m->tree);
  m->tree = nullptr;
  if (m->popup) DestroyMenu(m->popup);
  m->popup = nullptr;
  mem_free(m->title);
  m->title = nullptr;
  area_destroy(obj);
}

void name_class_init(ClassRec* rec) {
  area_class_init(rec);
  rec->destroy = name_destroy;
  rec->clone = method_no_clone;
  auto* c = static_cast<AreaClass*>(rec);
  // The window manager draws and tracks these menus, so the inherited handlers are switched off.
  c->event = nullptr;
  c->draw = nullptr;
}

// Items have no destroy of their own: freeing one directly would neither release its identifier
// nor free its children. menu_free_tree does both.
void item_class_init(ClassRec* rec) {
  area_class_init(rec);
  rec->clone = method_no_clone;
}

// A new item of the tree, linked behind *tail.
MenuItem* new_item(MenuSpec* row, MenuItem*** tail, MenuSpec* parent_row, int index) {
  // Without a parent, the item is reachable only through its tree links.
  auto* item = static_cast<MenuItem*>(a_create(&MenuItem_class, nullptr, &empty_rect));
  if (!item) return nullptr;
  item->spec = row;
  item->parent_row = parent_row;
  item->index = (int16_t)index;
  item->id = (int16_t)menu_id_alloc();
  **tail = item;
  *tail = &item->next_item;
  return item;
}

bool build(HMENU popup, MenuSpec* table, void* context, MenuItem** first, MenuSpec* parent_row);

// Expands one list row into as many entries as its callback yields, at most MENU_MAX_LIST_ROWS,
// separators included. A callback that returns 5 and then 0 gives two entries, with cookies 0 and
// 5.
bool build_list(HMENU popup, MenuSpec* row, void* context, MenuItem*** tail, MenuSpec* parent_row) {
  if (!row->sub.list) internal_error("", "winmenu", __LINE__);
  int32_t cookie = 0;
  for (int n = 0; n < MENU_MAX_LIST_ROWS; ++n) {
    MenuSpec copy;
    int32_t next = menu_list_row(row, context, cookie, 1, &copy);
    int position = GetMenuItemCount(popup);
    if (menu_kind(&copy) == MK_SEPARATOR) {
      if (!AppendMenuA(popup, MF_SEPARATOR, 0, nullptr)) return false;
    } else {
      // The item points at the table's row, because copy is gone after this pass. The cookie that
      // produced the entry is stored with it, so menu_list_row can look it up again.
      MenuItem* item = new_item(row, tail, parent_row, position);
      if (!item) return false;
      item->cookie = cookie;
      char label[MENU_LABEL_SIZE];
      menu_label(&copy, label, sizeof label);
      if (!AppendMenuA(popup, MF_STRING, (UINT_PTR)(uint16_t)item->id, label)) return false;
    }
    if (next == 0) break;
    cookie = next;
  }
  return true;
}

// Appends the table's rows to popup and their items to the end of the list at first. False leaves
// a partial popup and tree for the caller to free.
bool build(HMENU popup, MenuSpec* table, void* context, MenuItem** first, MenuSpec* parent_row) {
  MenuItem** tail = first;
  while (*tail) tail = &(*tail)->next_item;
  for (MenuSpec* row = table; row && menu_kind(row) != MK_END; ++row) {
    int kind = menu_kind(row);
    // Bit 8 marks the scroll kinds 8 and 9, which get no entry in a native menu; kind 7 lacks it
    // and takes the default case.
    if (kind & 8) continue;
    char label[MENU_LABEL_SIZE];
    int position = GetMenuItemCount(popup);
    switch (kind) {
      // The nested call extends the same list through first, so tail must then move to the new
      // end, or the next item would overwrite the link to the included ones.
      case MK_INCLUDE:
        // The included rows stand in this place, at this level.
        if (!build(popup, row->sub.table, row->context, first, parent_row)) return false;
        while (*tail) tail = &(*tail)->next_item;
        break;
      case MK_SUBMENU: {
        HMENU sub = CreatePopupMenu();
        if (!sub) return false;
        MenuItem* item = new_item(row, &tail, parent_row, position);
        if (!item) {
          DestroyMenu(sub);
          return false;
        }
        item->popup = sub;
        // The submenu's rows get the row's own context, not the one passed in, and record this row
        // as their parent.
        if (!build(sub, row->sub.table, row->context, &item->first_child, row)) return false;
        menu_label(row, label, sizeof label);
        if (!AppendMenuA(popup, MF_POPUP, (UINT_PTR)sub, label)) return false;
        break;
      }
      case MK_SEPARATOR:
        if (!AppendMenuA(popup, MF_SEPARATOR, 0, nullptr)) return false;
        break;
      case MK_LIST:
        if (!build_list(popup, row, context, &tail, parent_row)) return false;
        break;
      default: {
        // Written into the shared table row itself, so it lasts until the state bits are cleared.
        if (!row->command) row->flags |= MF_ROW_DISABLED;
        MenuItem* item = new_item(row, &tail, parent_row, position);
        if (!item) return false;
        menu_label(row, label, sizeof label);
        if (!AppendMenuA(popup, MF_STRING, (UINT_PTR)(uint16_t)item->id, label)) return false;
        break;
      }
    }
  }
  return true;
}

}  // namespace

AreaClass MenuBar_class = {{&Area_class, bar_class_init, sizeof(MenuBar), "MenuBar", nullptr,
                            nullptr, nullptr, nullptr, 0},
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr};
AreaClass MenuName_class = {{&Area_class, name_class_init, sizeof(MenuName), "MenuName", nullptr,
                             nullptr, nullptr, nullptr, 0},
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};
AreaClass MenuItem_class = {{&Area_class, item_class_init, sizeof(MenuItem), "MenuItem", nullptr,
                             nullptr, nullptr, nullptr, 0},
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};

// Recurses into children but loops over siblings, reading the next link before the item is freed.
// Native popups are left to the DestroyMenu of the menu that holds them.
void menu_free_tree(MenuItem* item) {
  while (item) {
    if (!o_is_a(item, &MenuItem_class)) internal_error("", "winmenu", __LINE__);
    MenuItem* next = item->next_item;
    menu_free_tree(item->first_child);
    menu_id_release(item->id);
    o_free(item);
    item = next;
  }
}

// The callback edits a copy, so the static table row stays unchanged; whatever it leaves alone,
// such as the flags, comes from the row.
int32_t menu_list_row(MenuSpec* row, void* context, int32_t cookie, int mode, MenuSpec* copy) {
  if (!row->sub.list) internal_error("", "menu", __LINE__);
  *copy = *row;
  copy->text = "";
  copy->key = 0;
  copy->sub.list = nullptr;
  return row->sub.list(copy, context, cookie, mode);
}

int menu_build_popup(MenuName* m) {
  // The owner becomes the context of the top-level rows. Items already in m->tree would be kept
  // and added to, so the tree must be empty for a fresh popup.
  return build(m->popup, m->items, m->owner, &m->tree, nullptr) ? 1 : 0;
}

MenuName* menubar_add(const char* title, MenuSpec* table, Area* owner, int left) {
  MenuBar* bar = focus_menubar();
  if (!bar) return nullptr;
  if (owner && !o_is_a(owner, &Area_class)) internal_error("", "menubar", __LINE__);
  auto* m = static_cast<MenuName*>(a_create(&MenuName_class, bar, &empty_rect));
  if (!m) return nullptr;
  m->items = table;
  m->owner = owner;
  m->row = -1;
  // Set before the first step that can fail, because name_destroy reads it when o_free undoes a
  // half-made menu.
  m->position = -1;
  size_t len = std::strlen(title ? title : "");
  m->title = static_cast<char*>(mem_alloc(len + 1, "MenuName"));
  m->popup = CreatePopupMenu();
  if (!m->title || !m->popup || !menu_build_popup(m)) {
    o_free(m);
    return nullptr;
  }
  std::memcpy(m->title, title ? title : "", len + 1);
  // With 2 left and 1 right menus counted, a left one goes in at 2 and a right one at 3.
  int position = left ? bar->left_count : bar->left_count + bar->right_count;
  if (!InsertMenuA(bar->hmenu, (UINT)position, MF_BYPOSITION | MF_POPUP, (UINT_PTR)m->popup,
                   m->title)) {
    o_free(m);
    return nullptr;
  }
  // Menus at or behind the new place were pushed along by the insertion. After mbarinit with 2
  // left and 1 right menus, a per-focus menu takes position 2 and the right one moves from 2 to 3.
  for (Area* c = bar->children; c; c = static_cast<Area*>(c->next)) {
    auto* other = static_cast<MenuName*>(c);
    if (other != m && other->position >= position) other->position++;
  }
  m->position = (int16_t)position;
  if (left) bar->left_count++;
  else bar->right_count++;
  return m;
}

int mbarinit(const MenuGroup* left, const MenuGroup* right) {
  Area* root = a_root_area();
  if (!root) internal_error("", "mbarinit", 31);
  Rect r{0, root->rect.h - 16, root->rect.w, 16};
  auto* bar = static_cast<MenuBar*>(a_create(&MenuBar_class, root, &r));
  if (!bar) internal_error("", "mbarinit", 31);
  bar->colour = -1;
  bar->hmenu = CreateMenu();
  if (!bar->hmenu) {
    o_free(bar);
    internal_error("", "mbarinit", 31);
  }
  // Must come before the loops, since menubar_add finds its bar through focus_menubar and returns
  // NULL when there is none.
  focus_menubar_set(bar);
  for (const MenuGroup* g = left; g && g->title; ++g) menubar_add(g->title, g->items, nullptr, 1);
  for (const MenuGroup* g = right; g && g->title; ++g) menubar_add(g->title, g->items, nullptr, 0);
  // Menus added later with left = 0 go between the two groups.
  bar->right_count = 0;
  focus_menubar_redraw(bar);
  return 1;
}

HMENU menu_caption_menu() {
  static HMENU loaded = nullptr;
  // Loaded once and reused; IsMenu catches a handle that has been destroyed since, and the
  // resource is then loaded again. The submenu returned belongs to this cached menu, so callers
  // must not destroy it.
  if (!loaded || !IsMenu(loaded)) loaded = LoadMenuA(g_instance(), "CAPMENU");
  return loaded ? GetSubMenu(loaded, 0) : nullptr;
}
