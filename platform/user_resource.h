// The program's resources (strings, menus, dialogs, bitmaps, icons and
// cursors) from its one resource file (platform/user_resource_format.h).
// The instance handle of the calls is not looked at: the program has one
// resource file.
#pragma once
#include "platform/user_types.h"
#include <cstddef>
#include <cstdint>
#include <string>

// Opens the resource file (replacing one opened before). Returns "" when it
// was read, else a message naming the file ("...: cannot be read", "...: is
// no resource file", "...: is damaged ..."); nothing is opened then.
std::string user_resource_open(const char* path);
void user_resource_close();

// The bytes of a resource of a type ("STRING", "MENU", "DIALOG", "BITMAP",
// "ICON", "CURSOR") by name or by number (MAKEINTRESOURCE); names compare
// without regard to case. NULL when there is none. The bytes stay valid
// until the file is closed or another is opened.
const uint8_t* user_find_resource(const char* type, LPCSTR name, size_t* size);

// Copies a string resource (cut to size - 1 characters, always ended);
// returns its length, 0 when there is none.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
// A menu bar made from a menu resource; NULL when none or damaged.
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// Draws an icon with its top-left corner at (x, y); its transparent pixels
// leave what is there.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);
// The size of an icon (for the dialog code); false for no icon.
bool user_icon_size(HICON icon, SIZE* out);

// A cursor resource registered with the cursor module by its name; NULL
// when the file has none (LoadCursorA asks this for names it does not know).
HCURSOR user_load_cursor_resource(HINSTANCE instance, LPCSTR name);

inline int LoadString(HINSTANCE i, UINT id, LPSTR b, int n) { return LoadStringA(i, id, b, n); }
inline HMENU LoadMenu(HINSTANCE i, LPCSTR n) { return LoadMenuA(i, n); }
inline HBITMAP LoadBitmap(HINSTANCE i, LPCSTR n) { return LoadBitmapA(i, n); }
inline HICON LoadIcon(HINSTANCE i, LPCSTR n) { return LoadIconA(i, n); }
