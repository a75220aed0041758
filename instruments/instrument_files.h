// The instruments' start-up files: the icon archive "wvyra.ica" (the power
// switch, two stored pictures, 13 groups of four live-state pictures, the
// converter's picture) and the instrument icon file "wvyra.ia" (per
// instrument in table order: icon, highlight, face bitmap, a terminal count
// byte and count x {x, y, side}). Both are bitmaps in the file form, read
// through the resource archives or the disk.
#pragma once
#include <cstdio>
#include <string>

#include "app/circuit/part_kinds.h"

struct Bitmap;

constexpr char ICON_ARCHIVE_FILE[] = "wvyra.ica";
constexpr char INSTRUMENT_ICON_FILE[] = "wvyra.ia";
constexpr int STATE_PICTURE_GROUPS = 13;

// An instrument's pictures and terminals from "wvyra.ia".
struct InstrumentKind {
  Bitmap* icon = nullptr;
  Bitmap* highlight = nullptr;
  Bitmap* face = nullptr;  // handed to the face when it is made
  int terminal_count = 0;
  TermEntry terminals[10] = {};
  std::string title;  // the face window's title
};

// 1, or 0 with instrument_files_error() naming the file and the damage.
int load_icon_archive();
int read_icon_archive(FILE* stream);
// The terminal counts must be those of the instrument table.
int load_instrument_icons();
int read_instrument_icons(FILE* stream);
const std::string& instrument_files_error();
// Frees what both files gave (the faces keep the face bitmaps they took).
void free_instrument_files();

// The row of an index (null outside 0..6 or before the file was read).
InstrumentKind* instrument_kind(int index);
// A live-state picture: group 0..12, rotation 0..3 (null before loading).
Bitmap* state_picture(int group, int rotation);
// The converter's input-button picture.
Bitmap* converter_picture();
// Paints a part's live-state picture (app_services.state_picture).
struct Component;
void paint_state_picture(Component* component, int set);
