// What the drawing modules hand to a printer context instead of painting
// pixels (platform/gdi_* only). Coordinates are the caller's logical ones
// unless the name says device.
#pragma once
#include "platform/gdi_internal.h"

struct FontFace;

// The printer for CreateDCA's arguments, NULL when the layer has none of
// that name.
PrinterDc* gdi_printer_open(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
// Ends a running job as aborted and frees the printer.
void gdi_printer_close(PrinterDc* p);
int gdi_printer_caps(const PrinterDc* p, int index);

void gdi_printer_polyline(HDC__* d, const POINT* points, int count);
void gdi_printer_polygon(HDC__* d, const POINT* points, int count);
void gdi_printer_rectangle(HDC__* d, const RECT& r, bool ellipse);
void gdi_printer_fill_rect(HDC__* d, const RECT& r, HBRUSH brush);
// A run of text whose cell's top left is at device (x, top); `dx` are
// device advances or NULL; `cut` a device rect that limits it or NULL.
void gdi_printer_text(HDC__* d, FontFace* face, const LOGFONTA& lf, const char* text, int length,
                      const INT* dx, int x, int top, const RECT* cut, bool opaque);
// StretchDIBits on a printer: the number of scan lines, 0 on failure (also
// when the abort procedure cancelled the job).
int gdi_printer_stretch_dib(HDC__* d, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                            const void* bits, const BITMAPINFO* info, UINT usage);

// Decodes a rect of a DIB (top-down rows of the picture) into 0x00RRGGBB
// pixels; false for a DIB the layer does not read. Defined with the blits.
bool gdi_dib_to_rgb(const BITMAPINFO* info, const void* bits, UINT usage, const RECT& r,
                    std::vector<uint32_t>* out);
// The picture's width and height, and whether it is stored bottom-up.
bool gdi_dib_size(const BITMAPINFO* info, int* width, int* height, bool* bottom_up);
