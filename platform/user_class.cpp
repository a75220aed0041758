// Window classes: a process-wide table of registered classes, found by name
// (without regard to case) or by atom.
#include "platform/ctl_common.h"
#include "platform/extra_bytes.h"
#include "platform/user_class.h"
#include "platform/user_wnd.h"
#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Stores the registered classes and serves lookups, class information and class words from them.
// Both registration calls feed register_class, which checks the request and appends a record;
// user_find_class is the shared way back to it by name or atom. The class-word functions start
// from a window instead and follow its cls pointer. Records are held by unique_ptr so that those
// raw pointers stay valid when the table grows.
std::vector<std::unique_ptr<UserClass>>& classes() {
  static std::vector<std::unique_ptr<UserClass>> table;
  return table;
}
ATOM next_atom = 0xC000;

// A name may be an atom packed into the pointer value, so it must not be read as a string until
// IS_INTRESOURCE has ruled that out. Atom 0 is refused along with null.
bool valid_name(LPCSTR name) {
  return name && (!IS_INTRESOURCE(name) || LOWORD((uintptr_t)name) != 0);
}

ATOM register_class(UINT style, WNDPROC proc, int cls_extra, int wnd_extra, HINSTANCE instance,
                    HICON icon, HICON icon_small, HCURSOR cursor, HBRUSH background, LPCSTR menu,
                    LPCSTR name) {
  // A new class needs a real string as its name, not an atom. Each kind of extra bytes may be 0 to
  // 40960.
  if (!proc || !valid_name(name) || IS_INTRESOURCE(name) || cls_extra < 0 || wnd_extra < 0 ||
      cls_extra > 40 * 1024 || wnd_extra > 40 * 1024)
    return 0;
  // The lookup ignores case, so "MyWnd" blocks a later "MYWND".
  if (user_find_class(name)) return 0;  // already registered
  auto c = std::make_unique<UserClass>();
  c->atom = next_atom++;
  c->name = name;
  c->style = style;
  c->proc = proc;
  c->cls_extra = cls_extra;
  c->wnd_extra = wnd_extra;
  c->instance = instance;
  c->icon = icon;
  c->icon_small = icon_small;
  c->cursor = cursor;
  c->background = background;
  if (menu && !IS_INTRESOURCE(menu)) c->menu_name = menu;
  c->extra.assign((size_t)cls_extra, 0);
  // Read before the move, which leaves c null.
  ATOM atom = c->atom;
  classes().push_back(std::move(c));
  return atom;
}

UserClass* class_of(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  return w ? w->cls : nullptr;
}

}  // namespace

UserClass* user_find_class(LPCSTR name) {
  ctl_register_classes();  // the standard controls exist from the first lookup on
  if (!valid_name(name)) return nullptr;
  for (auto& c : classes()) {
    // The atom case has to be separated first: strcasecmp would treat the small integer as an
    // address.
    if (IS_INTRESOURCE(name)) {
      if (c->atom == LOWORD((uintptr_t)name)) return c.get();
    } else if (strcasecmp(c->name.c_str(), name) == 0) {
      return c.get();
    }
  }
  return nullptr;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return 0;
  return register_class(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                        wc->hIcon, nullptr, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                        wc->lpszClassName);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) return 0;
  return register_class(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                        wc->hIcon, wc->hIconSm, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                        wc->lpszClassName);
}

BOOL UnregisterClassA(LPCSTR name, HINSTANCE) {
  UserClass* c = user_find_class(name);
  // Windows point straight at the record and erasing destroys it, so it must stay while the count
  // is above zero.
  if (!c || c->windows > 0) return FALSE;
  auto& t = classes();
  for (auto it = t.begin(); it != t.end(); ++it)
    if (it->get() == c) {
      t.erase(it);
      return TRUE;
    }
  return FALSE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR name, WNDCLASSA* out) {
  UserClass* c = user_find_class(name);
  if (!c || !out) return FALSE;
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->cls_extra;
  out->cbWndExtra = c->wnd_extra;
  out->hInstance = c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  // Both strings point into the class record and are not copies, so they must not be used after
  // the class is unregistered.
  out->lpszMenuName = c->menu_name.empty() ? nullptr : c->menu_name.c_str();
  out->lpszClassName = c->name.c_str();
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  UserClass* c = class_of(hwnd);
  if (!c || !buffer || size <= 0) return 0;
  // One place is kept for the NUL: "Button" with size 4 gives "But" and returns 3.
  size_t n = std::min(c->name.size(), (size_t)size - 1);
  memcpy(buffer, c->name.data(), n);
  buffer[n] = 0;
  return (int)n;
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  UserClass* c = class_of(hwnd);
  if (!c) return 0;
  // Indexes from 0 up are byte offsets into the class's extra bytes; negative ones select the
  // named fields below.
  if (index >= 0) return (ULONG_PTR)extra_get<LONG_PTR>(c->extra, index);
  switch (index) {
    case GCL_HBRBACKGROUND: return (ULONG_PTR)c->background;
    case GCL_HCURSOR: return (ULONG_PTR)c->cursor;
    case GCL_HICON: return (ULONG_PTR)c->icon;
    case GCL_CBWNDEXTRA: return (ULONG_PTR)c->wnd_extra;
    case GCL_CBCLSEXTRA: return (ULONG_PTR)c->cls_extra;
    case GCL_WNDPROC: return (ULONG_PTR)c->proc;
    case GCL_STYLE: return c->style;
    default: return 0;
  }
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  UserClass* c = class_of(hwnd);
  if (!c) return 0;
  // Taken before the switch overwrites the field, since the caller is given the previous value.
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  if (index >= 0) return (ULONG_PTR)extra_swap<LONG_PTR>(c->extra, index, value);
  switch (index) {
    case GCL_HBRBACKGROUND: c->background = (HBRUSH)value; break;
    case GCL_HCURSOR: c->cursor = (HCURSOR)value; break;
    case GCL_HICON: c->icon = (HICON)value; break;
    case GCL_WNDPROC:
      // A null procedure is ignored, so the class keeps a callable one; the current procedure is
      // still returned.
      if (value) c->proc = (WNDPROC)value;
      break;
    case GCL_STYLE: c->style = (UINT)value; break;
    // The two extra-byte sizes can be read but not set, and end up here with 0: the class bytes
    // were allocated to their size at registration.
    default: return 0;
  }
  return old;
}

// The 32-bit forms read and write 4-byte class words at byte offsets.
DWORD GetClassLongA(HWND hwnd, int index) {
  UserClass* c = class_of(hwnd);
  if (!c) return 0;
  if (index >= 0) return extra_get<DWORD>(c->extra, index);
  // Where pointers have 64 bits this keeps only the low half of handles and procedures; use
  // GetClassLongPtrA for those.
  return (DWORD)GetClassLongPtrA(hwnd, index);
}

DWORD SetClassLongA(HWND hwnd, int index, LONG value) {
  UserClass* c = class_of(hwnd);
  if (!c) return 0;
  if (index >= 0) return extra_swap<DWORD>(c->extra, index, (DWORD)value);
  return (DWORD)SetClassLongPtrA(hwnd, index, value);
}
