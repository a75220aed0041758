// Regions: sets of pixels kept as y-x banded rectangle lists (bands top to
// bottom, rectangles left to right inside a band, no overlaps), in device
// coordinates (right and bottom edges exclusive).
#pragma once
#include "platform/gdi_types.h"

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
// A region of the rectangles given (any order, overlaps allowed).
HRGN gdi_create_region_from_rects(const RECT* rects, int count);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// dest = a op b (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF) or a copy of a
// (RGN_COPY); dest may be a or b. Returns the region kind or ERROR.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
// The bounding box; an empty region gives {0, 0, 0, 0} and NULLREGION.
int GetRgnBox(HRGN rgn, RECT* box);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* r);
BOOL EqualRgn(HRGN a, HRGN b);
// Fills `data` with a header and the banded rectangles; returns the bytes
// needed (size 0 or a too small buffer: only the size is returned, 0 when
// it is too small but not 0).
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data);
// The number of rectangles, and a view of them (valid until the region
// changes), for the layer's own use.
int gdi_region_rect_count(HRGN rgn);
const RECT* gdi_region_rects(HRGN rgn);
