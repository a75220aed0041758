// The editor's growable text buffer: the text and its terminating zero in a
// block sized in steps of 32 bytes, always shorter than 0x8000 bytes.
#pragma once
#include <cstdint>

constexpr int XBLOCK_STEP = 32;
constexpr int XBLOCK_LIMIT = 0x8000;

struct XBlock {
  char* data;
  int16_t length;
};

// A pair of offsets, start <= end; start == end is a caret position.
struct XRange {
  int32_t start;
  int32_t end;
};

// The bytes a text of the length is kept in.
constexpr int xblock_capacity(int length) { return (length / XBLOCK_STEP + 1) * XBLOCK_STEP; }

// A buffer holding a copy of text (NULL is an internal error); NULL when
// memory runs out or the text is too long.
XBlock* xblock_create(const char* text);
void xblock_free(XBlock* block);
// {0, length}.
void xblock_whole(const XBlock* block, XRange* out);
// The characters from offset up to the next '\n' or the end.
int xblock_line_length(const XBlock* block, int offset);
// Replaces the range by text; 0 (the buffer as it was) when the result would
// need a block of 0x8000 bytes or memory runs out.
int xblock_replace(XBlock* block, XRange range, const char* text);
char xblock_char(const XBlock* block, int offset);
// Stops the program when end < start.
void xrange_check(XRange range);
