// Constants and records of the drawing layer (device contexts, objects,
// bitmaps, regions, text), shaped as the toolkit expects them.
#pragma once
#include "platform/win_types.h"

// Colours: PALETTEINDEX(i) names palette index i directly; RGB colours map to
// the nearest palette colour.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
// All bits set, so it cannot collide with a palette reference, whose top byte is 01:
// PALETTEINDEX(5) is 0x01000005.
#define CLR_INVALID 0xFFFFFFFFu

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// Shares the index of NULL_BRUSH, so one switch cannot have a case for both.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Brush styles and hatches.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Binary raster operations (SetROP2).
#define R2_BLACK 1
// Each code is one more than its truth table, indexed by (pen << 1 | destination). R2_XORPEN is 7,
// and 7 - 1 = 0110 in binary, which sets the result where exactly one of the two bits is 1.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Ternary raster operations: bits 16..23 hold the truth table, indexed by
// (pattern << 2 | source << 1 | destination) of each pixel bit.
#define SRCCOPY 0x00CC0020u
// Worked example: 0xEE is 11101110, clear only at indexes 0 and 4, where source and destination
// are both 0; that is source OR destination, whatever the pattern.
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
// 0xE2 sets indexes 1, 5, 6 and 7: where the source bit is 1 the pattern shows, where it is 0 the
// destination stays. A monochrome source thus acts as a stencil for the brush.
#define DSPDXAX 0x00E20746u

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Mapping modes.
#define MM_TEXT 1
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_ANISOTROPIC 8

// Polygon fill modes.
#define ALTERNATE 1
#define WINDING 2

// StretchBlt modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3

// Region results and combine modes.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
// The combine modes reuse the numbers of the region results (RGN_AND and NULLREGION are both 1),
// so the compiler cannot catch one passed for the other.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Region data (GetRegionData): a header followed by nCount RECTs.
#define RDH_RECTANGLES 1
struct RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
// Buffer only marks where the rectangles start. Size an allocation from the header, not from
// sizeof(RGNDATA), which counts padding: three 16-byte RECTs take 32 + 48 = 80 bytes.
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};

// GetDeviceCaps indexes and bits.
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define RASTERCAPS 38
// Values reported for TECHNOLOGY, not DrawText formats in spite of the prefix; DT_CENTER and
// DT_RIGHT have the same numbers.
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 1
#define RC_BITMAP64 8
#define RC_DI_BITMAP 0x80
#define RC_PALETTE 0x100
#define RC_DIBTODEV 0x200
#define RC_STRETCHBLT 0x800
#define RC_STRETCHDIB 0x2000

// Palettes.
struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
// One entry is already counted in the struct, so n entries need sizeof(LOGPALETTE) + (n - 1) * 4
// bytes: 8 + 1020 = 1028 for 256 colours.
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

// Object descriptions (GetObject).
struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Pointer-sized because it holds an HS_ value for BS_HATCHED but a bitmap handle for BS_PATTERN,
  // which 32 bits could cut short.
  uintptr_t lbHatch;
};
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // Distance in bytes from one row to the next, padding included; step through rows with this
  // rather than with a size worked out from bmWidth.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// Device-independent bitmaps. Only uncompressed 1, 4 and 8 bits per pixel;
// a positive height means the bottom row comes first.
#define BI_RGB 0
#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit palette indexes instead of RGBQUADs, so 256 entries take 512
// bytes, not 1024.
#define DIB_PAL_COLORS 1
#define CBM_INIT 4
#pragma pack(push, 2)
// The fields fall on their natural offsets anyway; packing to 2 lowers the alignment the struct
// demands, so that a header at an even address that is no multiple of 4 can be read in place.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  // Rows are padded to 4 bytes: ((width * bits + 31) / 32) * 4, so 10 pixels at 4 bits take 8
  // bytes, not 5.
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // Zero stands for the full table of the bit depth, 256 entries at 8 bits, so it must not be read
  // as having no colours.
  DWORD biClrUsed;
  DWORD biClrImportant;
};
#pragma pack(pop)
// Blue comes first here but red first in PALETTEENTRY; copying entries byte for byte between the
// two swaps red and blue.
struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
// Stops the build if LONG or DWORD is not 4 bytes wide, as a plain 64-bit long would be, since the
// header must match stored bitmaps byte for byte.
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

// Fonts.
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family sits in the high four bits and the pitch in the low ones, so they combine with OR:
// FF_MODERN | FIXED_PITCH is 0x31.
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
// Set for a variable-pitch font, contrary to its name and to FIXED_PITCH, which has the same value
// in a LOGFONT.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

struct LOGFONTA {
  // Positive asks for a cell height, negative for a character height without internal leading, and
  // 0 for a default size.
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // The terminating NUL counts, which leaves 31 characters for the name.
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  // Lies inside tmHeight, while tmExternalLeading comes on top of it: lines are spaced tmHeight +
  // tmExternalLeading apart.
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRICA TEXTMETRIC;

// Text alignment (SetTextAlign).
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the TA_RIGHT bit, as TA_BASELINE contains TA_BOTTOM. Mask and compare, (align &
// TA_CENTER) == TA_CENTER, because align & TA_RIGHT is also nonzero for centred text.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// ExtTextOut options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText formats.
#define DT_TOP 0x0000
// Zero, like DT_TOP, so it cannot be tested with &; left alignment is the absence of DT_CENTER and
// DT_RIGHT.
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
#define DT_END_ELLIPSIS 0x8000
