// The part terminal file "wvyra.pa": for each built-in kind 0..38 in order,
// four pictures (one per rotation), four selection-mark pictures, a terminal
// count byte n and four terminal tables of n entries {x, y, side} (3 bytes;
// x and y stored minus 2). Pictures are in the bitmap file form; a missing
// rotation is a bitmap header with a zero size.
#pragma once
#include <cstdio>

#include "app/circuit/part_kinds.h"

constexpr char PART_TERMINAL_FILE[] = "wvyra.pa";
// Pictures larger than this on either side are taken as damage.
constexpr int PART_PICTURE_MAX = 256;

enum PartFileStatus {
  PA_OK,
  PA_NOT_FOUND,  // the file could not be opened
  PA_TRUNCATED,  // the file ends inside an entry
  PA_BAD_PICTURE,  // a picture header of an unknown kind, a required picture missing
  PA_PICTURE_TOO_LARGE,
  PA_BAD_SIDE,  // a terminal side that is not 0, 1, 2, 4 or 8
  PA_NO_MEMORY,
};

// Reads one entry into the kind (pictures, selection pictures, terminal count
// and tables; the kind's old ones are freed first). On failure the kind is
// left without pictures or terminals.
PartFileStatus read_part_icons(FILE* stream, PartKind* kind);
// Frees the kind's pictures and terminal tables.
void free_part_icons(PartKind* kind);

// Reads "wvyra.pa" (through the resource archives or the disk) into the 39
// built-in kinds and sets their names from messages 107 + kind. 1 on
// success; 0 with every kind left empty otherwise.
int load_part_terminals();
// The same from an open stream (not closed here).
int read_part_terminals(FILE* stream);
// Why the last load failed, and the kind whose entry failed (-1: none).
PartFileStatus part_terminals_status();
int part_terminals_failed_kind();
const char* part_file_status_text(PartFileStatus status);
