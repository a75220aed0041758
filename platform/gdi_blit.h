// Block transfers between contexts and from device-independent bitmaps.
// Raster operations (ROP3 codes) are evaluated from their truth table on
// pixel values. Between depths: a 1-bit source paints its 0 bits in the
// destination's text colour and its 1 bits in its background colour; a
// colour source gives 1 where it equals the source's background colour.
#pragma once
#include "platform/gdi_types.h"

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
// Nearest-pixel stretching; negative sizes mirror.
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
BOOL PatBlt(HDC dst, int x, int y, int w, int h, DWORD rop);

// DIBs: uncompressed, 1, 4 or 8 bits per pixel; colour tables of RGBQUADs
// (DIB_RGB_COLORS) or of 16-bit palette indices (DIB_PAL_COLORS). Source
// coordinates of bottom-up DIBs count from the bottom row. Return the number
// of scan lines used, 0 on failure.
int StretchDIBits(HDC dst, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dst, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
// With `bits` NULL, fills in the header (size, and the image size); else
// writes the scan lines and the colour table in the header's bit count.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);
