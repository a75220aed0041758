// Drawing objects: pens, brushes, bitmaps, palettes and fonts behind one
// handle family, stock objects, and their descriptions.
#pragma once
#include "platform/gdi_types.h"

HPEN CreatePen(int style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* lp);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
// A brush repeating an 8x8 (or larger) bitmap; a 1-bit bitmap paints its 0
// bits in the text colour and its 1 bits in the background colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
// Bitmaps: 1 bit per pixel (monochrome), or the screen's depth (4 bits,
// palette indices); 8 bits per pixel for 256-index bitmaps. `bits` are
// rows of the given depth, top row first, each padded to 2 bytes.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
HPALETTE CreatePalette(const LOGPALETTE* lp);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in);
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF colour);
// The screen's colours.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* out);

HGDIOBJ GetStockObject(int which);
// Stock objects and objects selected into a context are not deleted
// (FALSE); NULL and unknown handles give FALSE.
BOOL DeleteObject(HGDIOBJ obj);
int GetObjectA(HGDIOBJ obj, int size, void* out);
#define GetObject GetObjectA
DWORD GetObjectType(HGDIOBJ obj);
// Bitmap size (GetBitmapDimensionEx is about physical size; this is pixels).
BOOL gdi_bitmap_size(HBITMAP bitmap, SIZE* out);
// Number of live objects that are not stock objects (tests use it to find
// leaks).
int gdi_live_object_count();
