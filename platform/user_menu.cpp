// Menu records and their items: creation and destruction, appending,
// inserting, changing and removing items, item state and lookups, the
// window's menu bar and its system menu.
#include "platform/user_menu_internal.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "platform/user_wnd.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Keeps menus in one table keyed by handle and answers the Win32 menu calls from it. A caller
// makes a menu, fills it through make_entry, and hangs pop-ups in it by storing their handle as an
// item's id. Calls that name an item by command or position go through position_of, which also
// reports the menu that really holds it, so edits land in nested pop-ups too. Edits to a menu made
// as a bar repaint the frames of the windows showing it. Records belong to the table, and a
// pointer to one lasts until that menu is destroyed.
struct MenuStore {
  std::map<uintptr_t, std::unique_ptr<MenuRec>> menus;
  uintptr_t next = 0x5000;  // handles are never reused
  std::map<HWND, HMENU> system_menus;  // per window, made on demand
};

MenuStore& store() {
  static MenuStore s;
  return s;
}

// Handles go up in steps of 4: the first menu is 0x5000, the second 0x5004. The frame hooks are
// installed first, so that a window can measure and paint a bar as soon as one exists.
HMENU make_menu(bool bar) {
  user_menu_install();
  MenuStore& s = store();
  uintptr_t h = s.next;
  s.next += 4;
  auto rec = std::make_unique<MenuRec>();
  rec->bar = bar;
  s.menus[h] = std::move(rec);
  return (HMENU)h;
}

// Checks the flags and item of a new entry: a pop-up must be a live pop-up
// that hangs nowhere yet inside itself.
bool make_entry(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text, MenuEntry* out) {
  out->flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR |
                        MF_MENUBARBREAK | MF_MENUBREAK);
  out->id = item;
  out->text = (text && !(flags & MF_SEPARATOR)) ? text : "";
  if (flags & MF_POPUP) {
    HMENU sub = (HMENU)item;
    // For a pop-up the id is a menu handle, so it must name a live menu, and a menu cannot be its
    // own item.
    if (!menu_rec(sub) || sub == menu) return false;
  }
  return true;
}

// The position of an item in `menu` for a command id or position, or -1.
int position_of(HMENU menu, UINT item, UINT flags, HMENU* owner) {
  MenuRec* m = menu_rec(menu);
  if (!m) return -1;
  if (flags & MF_BYPOSITION) {
    *owner = menu;
    // The comparison is unsigned, so a position of (UINT)-1 counts as past the end and gives -1. A
    // lookup by position stays in this menu.
    return item < m->items.size() ? (int)item : -1;
  }
  // By command, this menu's own items are tried before its pop-ups, so an id present in both is
  // found here. Separators and pop-ups are passed over, because a pop-up's id is a handle that
  // could equal a command.
  for (size_t i = 0; i < m->items.size(); i++) {
    const MenuEntry& e = m->items[i];
    if (!(e.flags & MF_POPUP) && !(e.flags & MF_SEPARATOR) && e.id == item) {
      *owner = menu;
      return (int)i;
    }
  }
  for (const MenuEntry& e : m->items)
    if (e.flags & MF_POPUP) {
      int p = position_of((HMENU)e.id, item, flags, owner);
      if (p >= 0) return p;
    }
  return -1;
}

// The frame of every window that shows `menu` as its bar is redrawn.
void bar_changed(HMENU menu) {
  // For a window that is no child, w->id holds the menu handle; in a child it is the control id,
  // hence the filter. This repaints the frame but does not move the client area when the bar gains
  // or loses a line: DrawMenuBar does that.
  for (Wnd* w : user_all_windows())
    if (!user_is_child(w) && (HMENU)w->id == menu && user_is_visible(w)) user_nc_paint(w);
}

// Removes `sub` from every menu that holds it (before it is destroyed).
void unhook_popup(HMENU sub) {
  for (auto& [h, m] : store().menus)
    m->items.erase(std::remove_if(m->items.begin(), m->items.end(),
                                  [sub](const MenuEntry& e) {
                                    return (e.flags & MF_POPUP) && (HMENU)e.id == sub;
                                  }),
                   m->items.end());
}

// The record is moved out and its table entry erased before the recursion. The items can then be
// walked while the table changes, and a pop-up that leads back to this menu finds nothing and
// stops.
void destroy_tree(HMENU menu, int depth) {
  MenuStore& s = store();
  auto it = s.menus.find((uintptr_t)menu);
  if (it == s.menus.end() || depth > 64) return;
  std::unique_ptr<MenuRec> rec = std::move(it->second);
  s.menus.erase(it);
  for (const MenuEntry& e : rec->items)
    if (e.flags & MF_POPUP) destroy_tree((HMENU)e.id, depth + 1);
}

}  // namespace

// The record stays at its address while other menus come and go. Message handlers may destroy the
// menu, so look it up again after sending anything.
MenuRec* menu_rec(HMENU menu) {
  auto& m = store().menus;
  auto it = m.find((uintptr_t)menu);
  return it == m.end() ? nullptr : it->second.get();
}

// The result points into the owner's item vector, so inserting or removing items there invalidates
// it. *owner is written only when an item is found.
MenuEntry* menu_find_item(HMENU menu, UINT item, UINT flags, HMENU* owner) {
  HMENU o = nullptr;
  int p = position_of(menu, item, flags, &o);
  if (p < 0) return nullptr;
  if (owner) *owner = o;
  return &menu_rec(o)->items[(size_t)p];
}

bool menu_entry_disabled(const MenuEntry& e) { return e.flags & (MF_GRAYED | MF_DISABLED); }
bool menu_entry_selectable(const MenuEntry& e) { return !(e.flags & MF_SEPARATOR); }

// "&&" is a literal ampersand and is skipped as a pair, and the search ends at the tab. "Save &&
// E&xit\tAlt+X" gives 'X'. An "&" at the very end marks nothing.
char menu_mnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); i++) {
    if (text[i] == '\t') break;
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      i++;
      continue;
    }
    return (char)toupper((unsigned char)text[i + 1]);
  }
  return 0;
}

HMENU CreateMenu() { return make_menu(true); }
HMENU CreatePopupMenu() { return make_menu(false); }
BOOL IsMenu(HMENU menu) { return menu_rec(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu) {
  if (!menu_rec(menu)) return FALSE;
  // References from other menus, windows and the system menu table are cleared before the record
  // goes, because destroy_tree clears none of them.
  unhook_popup(menu);
  for (Wnd* w : user_all_windows())
    if (!user_is_child(w) && (HMENU)w->id == menu) w->id = 0;
  // Without this, GetSystemMenu would hand out the dead handle; now it builds a new menu at the
  // next call.
  for (auto it = store().system_menus.begin(); it != store().system_menus.end();)
    it = it->second == menu ? store().system_menus.erase(it) : std::next(it);
  destroy_tree(menu, 0);
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text) {
  MenuRec* m = menu_rec(menu);
  MenuEntry e;
  if (!m || !make_entry(menu, flags, item, text, &e)) return FALSE;
  m->items.push_back(std::move(e));
  if (m->bar) bar_changed(menu);
  return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
  MenuRec* m = menu_rec(menu);
  MenuEntry e;
  if (!m || !make_entry(menu, flags, item, text, &e)) return FALSE;
  HMENU owner = menu;
  // A position of (UINT)-1 with MF_BYPOSITION acts as an append. By command, the new item goes
  // into whichever menu holds the found one, possibly a nested pop-up, so owner and not menu
  // decides about the repaint.
  size_t at;
  if (flags & MF_BYPOSITION) {
    at = std::min<size_t>(position, m->items.size());  // a position past the end appends
  } else {
    int p = position_of(menu, position, flags, &owner);
    if (p < 0) return FALSE;  // no item with that command
    at = (size_t)p;
  }
  MenuRec* target = menu_rec(owner);
  target->items.insert(target->items.begin() + (ptrdiff_t)at, std::move(e));
  if (target->bar) bar_changed(owner);
  return TRUE;
}

// The flags serve twice: MF_BYPOSITION picks the lookup and the other bits become the item's new
// state. The whole entry is replaced, so a check mark or grey state is lost unless given again.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
  HMENU owner = nullptr;
  MenuEntry* e = menu_find_item(menu, position, flags, &owner);
  MenuEntry n;
  if (!e || !make_entry(owner, flags, item, text, &n)) return FALSE;
  // A pop-up replaced by something else is destroyed with it.
  if ((e->flags & MF_POPUP) && (!(n.flags & MF_POPUP) || n.id != e->id)) {
    // The handle is saved before the entry is overwritten. Giving the same pop-up again takes the
    // other branch, which keeps it alive and changes just the label and flags.
    HMENU old = (HMENU)e->id;
    *e = std::move(n);
    destroy_tree(old, 0);
  } else {
    *e = std::move(n);
  }
  if (menu_rec(owner)->bar) bar_changed(owner);
  return TRUE;
}

// Takes an item out of its menu; its pop-up is destroyed when asked.
BOOL take_item(HMENU menu, UINT position, UINT flags, bool destroy_popup) {
  HMENU owner = nullptr;
  int p = position_of(menu, position, flags, &owner);
  if (p < 0) return FALSE;
  MenuRec* m = menu_rec(owner);
  // A copy, because the flags and the pop-up handle are still needed after the erase.
  MenuEntry e = m->items[(size_t)p];
  m->items.erase(m->items.begin() + p);
  if (destroy_popup && (e.flags & MF_POPUP)) destroy_tree((HMENU)e.id, 0);
  // Looked up again, since destroying the pop-up may have removed the owner too.
  if (menu_rec(owner) && menu_rec(owner)->bar) bar_changed(owner);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  return take_item(menu, position, flags, false);
}
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  return take_item(menu, position, flags, true);
}

// MF_ENABLED is 0, so passing it clears both bits; a grey item then returns 1. The bar is
// repainted only when the bits really changed.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  HMENU owner = nullptr;
  MenuEntry* e = menu_find_item(menu, item, flags, &owner);
  if (!e) return (UINT)-1;
  UINT old = e->flags & (MF_GRAYED | MF_DISABLED);
  e->flags = (e->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  if (menu_rec(owner)->bar && old != (e->flags & (MF_GRAYED | MF_DISABLED))) bar_changed(owner);
  return old;
}

// Nothing is repainted: check marks are drawn in pop-ups, not in the bar.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuEntry* e = menu_find_item(menu, item, flags, nullptr);
  if (!e) return (DWORD)-1;
  DWORD old = e->flags & MF_CHECKED;
  e->flags = (e->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

HMENU GetSubMenu(HMENU menu, int position) {
  MenuRec* m = menu_rec(menu);
  if (!m || position < 0 || (size_t)position >= m->items.size()) return nullptr;
  const MenuEntry& e = m->items[(size_t)position];
  return (e.flags & MF_POPUP) ? (HMENU)e.id : nullptr;
}

int GetMenuItemCount(HMENU menu) {
  MenuRec* m = menu_rec(menu);
  return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuRec* m = menu_rec(menu);
  if (!m || position < 0 || (size_t)position >= m->items.size()) return (UINT)-1;
  const MenuEntry& e = m->items[(size_t)position];
  if (e.flags & MF_POPUP) return (UINT)-1;
  // A separator reports 0 even if it was added with an id.
  return (e.flags & MF_SEPARATOR) ? 0 : (UINT)e.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuEntry* e = menu_find_item(menu, item, flags, nullptr);
  if (!e) return (UINT)-1;
  // MF_SEPARATOR is 0x0800, above the low byte, and is put back separately.
  UINT state = e->flags & 0xFF & ~MF_POPUP;
  state |= e->flags & MF_SEPARATOR;
  if (e->flags & MF_POPUP) {
    int n = GetMenuItemCount((HMENU)e->id);
    // The separator bit is dropped here so that it cannot mix with the count. A checked pop-up of
    // 3 items gives 0x08 | 0x10 | 0x300 = 0x318; a dead one counts as 0.
    state = (state & 0xFF) | MF_POPUP | ((UINT)std::clamp(n, 0, 255) << 8);
  }
  return state;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  MenuEntry* e = menu_find_item(menu, item, flags, nullptr);
  if (!e) return 0;
  // Without a usable buffer the full length is returned, so a caller can size one.
  if (!buffer || size <= 0) return (int)e->text.size();
  // One byte is kept for the terminator: "Options" with size 5 copies "Opti" and returns 4.
  size_t n = std::min(e->text.size(), (size_t)size - 1);
  memcpy(buffer, e->text.data(), n);
  buffer[n] = 0;
  return (int)n;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  if (menu && !menu_rec(menu)) return FALSE;
  return user_set_window_menu(hwnd, menu);
}

HMENU GetMenu(HWND hwnd) { return user_window_menu(hwnd); }

BOOL DrawMenuBar(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  if (!w || user_is_child(w)) return FALSE;
  // Only a band whose height changed moves the client area (and repaints
  // it); otherwise the frame alone is drawn again.
  RECT r = w->rect;
  user_nc_calc(w, &r);
  // Brings the calculated client rect into window coordinates, as w->client is compared in those.
  OffsetRect(&r, -w->rect.left, -w->rect.top);
  if (!EqualRect(&r, &w->client)) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The position change runs window procedures that may destroy the window, so the record is
    // fetched again.
    if (!(w = user_wnd(hwnd))) return TRUE;
  }
  if (user_is_visible(w)) user_nc_paint(w);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return nullptr;
  MenuStore& s = store();
  // Menus of windows that are gone are dropped here.
  for (auto it = s.system_menus.begin(); it != s.system_menus.end();) {
    if (!IsWindow(it->first)) {
      destroy_tree(it->second, 0);
      it = s.system_menus.erase(it);
    } else {
      ++it;
    }
  }
  auto it = s.system_menus.find(hwnd);
  if (it != s.system_menus.end()) {
    if (!revert) return it->second;
    destroy_tree(it->second, 0);
    s.system_menus.erase(it);
  }
  HMENU m = CreatePopupMenu();
  // The grey bits are taken from the style at this moment and kept with the stored menu until it
  // is reverted. A normal window gets Restore grey with Move and Size enabled; a maximized one
  // gets the reverse.
  DWORD st = w->style;
  UINT grey_restore = (st & (WS_MAXIMIZE | WS_MINIMIZE)) ? 0u : (UINT)MF_GRAYED;
  UINT grey_max = (st & WS_MAXIMIZE) ? (UINT)MF_GRAYED : 0u;
  if (st & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) AppendMenuA(m, grey_restore, SC_RESTORE, "&Restore");
  AppendMenuA(m, grey_max, SC_MOVE, "&Move");
  if (st & WS_THICKFRAME) AppendMenuA(m, grey_max, SC_SIZE, "&Size");
  if (st & WS_MINIMIZEBOX) AppendMenuA(m, 0, SC_MINIMIZE, "Mi&nimize");
  if (st & WS_MAXIMIZEBOX) AppendMenuA(m, 0, SC_MAXIMIZE, "Ma&ximize");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, 0, SC_CLOSE, "&Close\tAlt+F4");
  s.system_menus[hwnd] = m;
  return m;
}
