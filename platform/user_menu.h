// Menus: menu bars and pop-up menus with their items, the window's menu bar
// and system menu, and TrackPopupMenu. The layer draws them in its one plain
// look and runs them in its own modal loop (user_menu_loop.cpp).
#pragma once
#include "platform/user_types.h"

// Item flags (AppendMenuA, InsertMenuA, ModifyMenuA, GetMenuState, WM_MENUSELECT).
enum : UINT {
  MF_STRING = 0x0000,
  MF_ENABLED = 0x0000,
  MF_UNCHECKED = 0x0000,
  MF_BYCOMMAND = 0x0000,
  MF_GRAYED = 0x0001,
  MF_DISABLED = 0x0002,
  MF_BITMAP = 0x0004,
  MF_CHECKED = 0x0008,
  MF_POPUP = 0x0010,
  MF_MENUBARBREAK = 0x0020,
  MF_MENUBREAK = 0x0040,
  MF_HILITE = 0x0080,
  MF_END = 0x0080,  // last item of a level in a menu resource
  MF_OWNERDRAW = 0x0100,
  MF_BYPOSITION = 0x0400,
  MF_SEPARATOR = 0x0800,
  MF_SYSMENU = 0x2000,
  MF_MOUSESELECT = 0x8000,
};
// TrackPopupMenu flags.
enum : UINT {
  TPM_LEFTBUTTON = 0x0000,
  TPM_RIGHTBUTTON = 0x0002,
  TPM_LEFTALIGN = 0x0000,
  TPM_CENTERALIGN = 0x0004,
  TPM_RIGHTALIGN = 0x0008,
  TPM_TOPALIGN = 0x0000,
  TPM_VCENTERALIGN = 0x0010,
  TPM_BOTTOMALIGN = 0x0020,
  TPM_NONOTIFY = 0x0080,
  TPM_RETURNCMD = 0x0100,
};

HMENU CreateMenu();  // a menu bar
HMENU CreatePopupMenu();  // a pop-up menu
// Destroys the menu and the pop-ups hanging in it.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// `item` is the command id, or the pop-up handle with MF_POPUP. A label may
// hold "&" before its mnemonic and "\t" before its key text.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text);
// Before the item at `position` (MF_BYPOSITION: past the end appends) or
// before the item with that command (none: FALSE).
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text);
// Takes an item out; a pop-up in it is kept (RemoveMenu) or destroyed (DeleteMenu).
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Return the former state (MF_GRAYED / MF_CHECKED bits), -1 / 0xFFFFFFFF for no item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);

HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);  // -1 for no menu
UINT GetMenuItemID(HMENU menu, int position);  // -1 for a pop-up or no item
// The flags of an item; for a pop-up the item count in the high byte.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);

BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
// The window's own system menu (Restore, Move, Size, Minimize, Maximize,
// Close as its style allows); `revert` makes it afresh.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Shows a pop-up at (x, y) of the screen and runs it. Without TPM_RETURNCMD
// the choice is posted to `owner` as WM_COMMAND and TRUE returned; with it,
// the chosen id (0 for none) is returned.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* unused);

// The screen rect of an item of a window's bar, or of an open pop-up (by position).
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* out);

inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR i, LPCSTR t) { return AppendMenuA(m, f, i, t); }
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR i, LPCSTR t) {
  return InsertMenuA(m, p, f, i, t);
}
inline BOOL ModifyMenu(HMENU m, UINT p, UINT f, UINT_PTR i, LPCSTR t) {
  return ModifyMenuA(m, p, f, i, t);
}
inline int GetMenuString(HMENU m, UINT i, LPSTR b, int n, UINT f) {
  return GetMenuStringA(m, i, b, n, f);
}

// Installs the menu module with the non-client area (menu band and system
// box); done when the first window is made.
void user_menu_install();
