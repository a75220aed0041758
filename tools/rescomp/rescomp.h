// Compiler of the program's resource file (platform/user_resource_format.h)
// from its readable source.
//
// Source: one statement a line; '#' outside a string begins a comment.
// Names are bare words or numbers (decimal or 0x hexadecimal); strings are
// in double quotes with the escapes \n \t \" \\ and \xHH.
//
//   STRING id "text"
//   MENU name                       a menu: its items up to END
//     POPUP "label" [GRAYED]        a pop-up: its items up to END
//     ITEM "label" id [GRAYED] [CHECKED]
//     SEPARATOR
//   END
//   DIALOG name x y cx cy           a dialog in dialog units, up to END
//     STYLE flags                   flags: names (WS_POPUP, DS_MODALFRAME,
//     EXSTYLE flags                 SS_CENTER ...) and numbers joined by '|'
//     CAPTION "title"
//     FONT points "face"            (gives DS_SETFONT)
//     CONTROL class id "text" x y cx cy flags
//                                   class: BUTTON EDIT STATIC LISTBOX
//                                   SCROLLBAR COMBOBOX or a quoted class name;
//                                   WS_CHILD | WS_VISIBLE are always added
//   END
//   BITMAP name width height        then `height` rows of `width` hexadecimal
//   END                             digits: the palette index of each pixel
//   ICON name width height          rows as for BITMAP, '.' transparent
//   END
//   CURSOR name width height hot_x hot_y
//                                   rows: '.' transparent, '#' black,
//   END                             'o' white, 'x' inverted
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Compiles a source text; false and "line N: why" on a fault.
bool rescomp_compile(std::string_view source, std::vector<uint8_t>* out, std::string* error);
// Reads the source file and writes the compiled file; false and a message
// naming the file on a fault (nothing is left at `output` then).
bool rescomp_compile_file(const char* source, const char* output, std::string* error);
