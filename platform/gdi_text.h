// Text: logical fonts, drawing in the text colour (with the background
// colour behind the character cells when the background mode is OPAQUE),
// extents and metrics. The extent of a text is exactly the box it paints:
// glyph ink outside the character cells is cut off.
#pragma once
#include "platform/gdi_types.h"

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face);
HFONT CreateFontIndirectA(const LOGFONTA* lf);
#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
// ETO_OPAQUE fills `r` with the background colour; ETO_CLIPPED clips to it;
// `dx` (optional) gives each character's advance.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* r, LPCSTR text, UINT length,
                 const INT* dx);
// Lines broken at '\n' (and at spaces with DT_WORDBREAK), aligned in the
// rect; '&' underlines the next character unless DT_NOPREFIX ("&&" is '&').
// Returns the height of the text; DT_CALCRECT only measures, into `r`. A
// length of -1 means a NUL-terminated text.
int DrawTextA(HDC dc, LPCSTR text, int length, RECT* r, UINT format);
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define DrawText DrawTextA

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int length, SIZE* size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm);
// Widths of the characters first..last.
BOOL GetCharWidthA(HDC dc, UINT first, UINT last, INT* widths);
int GetTextFaceA(HDC dc, int size, LPSTR name);
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextMetrics GetTextMetricsA

// Font files of the program's own: the faces become available by name.
int AddFontResourceA(LPCSTR path);
BOOL RemoveFontResourceA(LPCSTR path);
// The installed family a font was matched to (for diagnostics and tests).
const char* gdi_font_family(HFONT font);
