// Window classes: registration, lookup and the class words.
#pragma once
#include "platform/user_types.h"

// Declares the window-class calls under their A names, with inline forwarders under the plain
// names that add no behaviour. Registration returns the class atom, or 0 on failure, and the atom
// can stand in for the name in later lookups.
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
// Fails while windows of the class exist.
BOOL UnregisterClassA(LPCSTR name, HINSTANCE instance);
// The instance is not used in the search, so a class is found whoever registered it.
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR name, WNDCLASSA* out);
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);
// A return of 0 is ambiguous: the window may be unknown or the stored value may be 0.
DWORD GetClassLongA(HWND hwnd, int index);
DWORD SetClassLongA(HWND hwnd, int index, LONG value);
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);

inline ATOM RegisterClass(const WNDCLASSA* wc) { return RegisterClassA(wc); }
inline ATOM RegisterClassEx(const WNDCLASSEXA* wc) { return RegisterClassExA(wc); }
inline BOOL UnregisterClass(LPCSTR name, HINSTANCE instance) {
  return UnregisterClassA(name, instance);
}
inline int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  return GetClassNameA(hwnd, buffer, size);
}
inline DWORD GetClassLong(HWND hwnd, int index) { return GetClassLongA(hwnd, index); }
inline ULONG_PTR GetClassLongPtr(HWND hwnd, int index) { return GetClassLongPtrA(hwnd, index); }
inline ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR v) {
  return SetClassLongPtrA(hwnd, index, v);
}
