// The compiled resource file: the program's strings, menus, dialogs,
// bitmaps, icons and cursors in one file, written by tools/rescomp from the
// readable source data/resources/wvyr.rc and read by user_resource.cpp.
//
// Little-endian throughout:
//   8 bytes   magic "VYRRSC1\n"
//   uint32    entry count
//   entries:  uint16 type length, type (ASCII, upper case: "STRING", "MENU",
//             "DIALOG", "BITMAP", "ICON", "CURSOR")
//             uint16 name kind: 0 a number, then uint16 the number;
//                               1 a name, then uint16 length and the name
//             uint32 data size, then the data
//
// Data of each type:
//   STRING  the text in Windows-1252, without an end mark
//   MENU    items in order; each: uint16 MF_ flags (MF_POPUP, MF_GRAYED,
//           MF_CHECKED, MF_SEPARATOR; MF_END on the last of its level),
//           uint16 command id (not for MF_POPUP), the label in Windows-1252
//           ending in 0; a pop-up's items follow it
//   DIALOG  a DLGTEMPLATE with its DLGITEMTEMPLATEs as the dialog manager
//           reads them (DS_SETFONT, UTF-16 strings, 4-byte alignment)
//   BITMAP  a BITMAPINFOHEADER (4 bits per pixel), 16 RGBQUADs, the rows
//           bottom first, each padded to 4 bytes
//   ICON    uint16 width, height; the mask (1 = transparent), rows top first
//           of (width + 15) / 16 * 2 bytes, leftmost pixel in the highest
//           bit; then one palette index a pixel, rows top first
//   CURSOR  uint16 hot x, hot y, width, height; the AND mask and the XOR
//           mask as CreateCursor takes them
#pragma once
#include <cstdint>

constexpr char RESOURCE_FILE_MAGIC[8] = {'V', 'Y', 'R', 'R', 'S', 'C', '1', '\n'};
constexpr const char* RESOURCE_FILE_NAME = "wvyr.rsc";
// Sanity limits the reader holds every file to.
constexpr uint32_t RESOURCE_MAX_ENTRIES = 100000;
