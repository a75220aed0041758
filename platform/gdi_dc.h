// Device contexts: the screen, windows (made by the window manager) and
// memory contexts holding a bitmap; their origin, mapping, clip region and
// drawing attributes.
#pragma once
#include "platform/gdi_types.h"

// --- For the window manager -------------------------------------------------
// A context drawing on the screen for a window: `origin` is the screen
// position of the window's (client or whole-window) device (0, 0); `visible`
// is the part of the screen it may touch, in screen coordinates (copied; NULL
// means nothing is visible). Attributes start at their defaults.
HDC gdi_create_window_dc(POINT origin, HRGN visible);
// Moves a window context and gives it a new visible region (copied; NULL is
// nothing visible); the application's clip region stays (device coordinates).
BOOL gdi_set_window_dc(HDC dc, POINT origin, HRGN visible);
// Puts every attribute back to its default and drops the clip region and
// the SaveDC stack (a context handed out again by GetDC/BeginPaint).
BOOL gdi_reset_dc(HDC dc);
// The screen position of device (0, 0) of a context (0, 0 for memory ones).
POINT gdi_dc_origin(HDC dc);
// Frees a context made by gdi_create_window_dc (DeleteDC does the same).
BOOL gdi_delete_window_dc(HDC dc);

// --- Contexts ------------------------------------------------------------
// A context for the whole screen (CreateDC("DISPLAY") / GetDC(NULL)).
HDC gdi_create_screen_dc();
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);

// --- Attributes ----------------------------------------------------------
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
int SetPolyFillMode(HDC dc, int mode);
int SetStretchBltMode(HDC dc, int mode);
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* pos);

// --- Mapping: device = (logical - window origin) * viewport ext / window ext
//     + viewport origin. Extents may be negative (upward y). -------------
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* out);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* out);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// --- Clipping (regions in device coordinates of the context) -------------
int SelectClipRgn(HDC dc, HRGN rgn);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
// The bounding box of what can be drawn, in logical coordinates.
int GetClipBox(HDC dc, RECT* out);
// 1 and a copy of the application clip into `rgn`, 0 when there is none.
int GetClipRgn(HDC dc, HRGN rgn);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* r);

// --- Objects in a context -------------------------------------------------
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL background);
// Realises the selected palette: on a screen context its first 16 colours
// become the screen's colours. Returns the number of entries mapped.
UINT RealizePalette(HDC dc);

// --- Scrolling -----------------------------------------------------------
// Moves the pixels of `scroll` (or the whole clip box) by (dx, dy), only
// into `clip` (when given) and the context's visible clip. The area that
// needs repainting (inside the clip, not covered by moved visible pixels)
// goes to `update` (device coordinates of the context) and its box to
// `update_box` (logical coordinates); both are optional. Defined with the
// blits.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              RECT* update_box);
