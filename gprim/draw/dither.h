// The dither table: up to 256 pairs of palette indices, read at start-up
// from the text file "dither" (lines "%02x %02x") and kept until shutdown.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int DITHER_MAX = 256;

struct DitherPair {
  uint8_t a, b;
};

// Reads the table through res_open("dither"); 1 on success. A missing file,
// an empty one, a malformed line or more than 256 lines give 0 and leave the
// table held before as it was.
int dither_load();
// Reads a table from a stream; the line number of the first bad line in
// *bad_line (0 when the fault is not a line).
int dither_read(FILE* stream, int* bad_line);
// The table and its length (NULL and 0 when none).
const DitherPair* dither_table();
int dither_count();
void dither_free();
