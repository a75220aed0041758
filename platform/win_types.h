// Basic types of the Win32-shaped platform layer: integer widths, geometry
// records and opaque handles, shaped the way the toolkit expects them.
#pragma once
#include <cstdint>
#include <cstddef>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef char CHAR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uint32_t COLORREF;
typedef uint16_t ATOM;
typedef void* LPVOID;
typedef const char* LPCSTR;
typedef char* LPSTR;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct POINT {
  LONG x, y;
};
struct SIZE {
  LONG cx, cy;
};
// Device coordinates: y grows downward, right and bottom are exclusive.
struct RECT {
  LONG left, top, right, bottom;
};

// Opaque handles. Each kind is its own type so that a window cannot be passed
// where a device context is expected.
#define VYR_DECLARE_HANDLE(name) \
  struct name##__;               \
  typedef struct name##__* name
VYR_DECLARE_HANDLE(HWND);
VYR_DECLARE_HANDLE(HDC);
VYR_DECLARE_HANDLE(HINSTANCE);
VYR_DECLARE_HANDLE(HMENU);
VYR_DECLARE_HANDLE(HCURSOR);
VYR_DECLARE_HANDLE(HICON);
VYR_DECLARE_HANDLE(HHOOK);
#undef VYR_DECLARE_HANDLE
typedef HINSTANCE HMODULE;
typedef void* HGLOBAL;

// GDI objects share one handle type family; SelectObject and DeleteObject
// take any of them.
struct GdiObject;
typedef GdiObject* HGDIOBJ;
typedef HGDIOBJ HPEN;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HRGN;
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HPALETTE;

#define RGB(r, g, b) \
  ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define LOWORD(l) ((WORD)((uintptr_t)(l)&0xffff))
#define HIWORD(l) ((WORD)(((uintptr_t)(l) >> 16) & 0xffff))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
