/*
 * Keeps a text and its zero in one heap block whose size follows from the length alone, so no
 * capacity is stored. Creation and replacement use the same rounding and the same size limit; a
 * replacement grows the block before moving text and shrinks it afterwards. Bad arguments end in
 * internal_error, while lack of memory or too long a text is reported to the caller.
 */
#include "gprim/text/xblock.h"

#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"

namespace {
constexpr const char* MODULE = "xblock";

void check(const XBlock* block) {
  if (!block || !block->data) internal_error("", MODULE, __LINE__);
}

// The text and its zero must fit a block below 0x8000 bytes.
bool too_long(int length) { return xblock_capacity(length) >= XBLOCK_LIMIT; }
}  // namespace

void xrange_check(XRange range) {
  if (range.end < range.start) internal_error("", "xrange", __LINE__);
}

XBlock* xblock_create(const char* text) {
  if (!text) internal_error("", MODULE, __LINE__);
  size_t length = strlen(text);
  // The size_t comparison comes first, so the cast to int cannot overflow. The longest accepted
  // text has 32735 characters, which also fits the int16_t length.
  if (length >= static_cast<size_t>(XBLOCK_LIMIT) || too_long(static_cast<int>(length)))
    return nullptr;
  auto* block = static_cast<XBlock*>(mem_alloc(sizeof(XBlock), "XBlock"));
  if (!block) return nullptr;
  block->data = static_cast<char*>(mem_alloc(xblock_capacity(static_cast<int>(length)), "XText"));
  if (!block->data) {
    mem_free(block);
    return nullptr;
  }
  memcpy(block->data, text, length + 1);
  block->length = static_cast<int16_t>(length);
  return block;
}

void xblock_free(XBlock* block) {
  if (!block) return;
  mem_free(block->data);
  mem_free(block);
}

void xblock_whole(const XBlock* block, XRange* out) {
  check(block);
  *out = {0, block->length};
}

int xblock_line_length(const XBlock* block, int offset) {
  check(block);
  if (offset < 0 || offset > block->length) internal_error("", MODULE, __LINE__);
  const char* start = block->data + offset;
  const char* nl = static_cast<const char*>(memchr(start, '\n', block->length - offset));
  return nl ? static_cast<int>(nl - start) : block->length - offset;
}

// The text must not lie inside this block, since the block may move and its contents shift before
// text is copied.
int xblock_replace(XBlock* block, XRange range, const char* text) {
  check(block);
  xrange_check(range);
  if (!text || range.start < 0 || range.end > block->length) internal_error("", MODULE, __LINE__);
  // Counting stops at the limit; an inserted length of 0x8000 already makes the result too long.
  const int inserted = static_cast<int>(strnlen(text, XBLOCK_LIMIT));
  const int length = block->length - (range.end - range.start) + inserted;
  if (too_long(length)) return 0;
  const int tail = block->length - range.end + 1;  // with the zero
  const int old_capacity = xblock_capacity(block->length);
  const int new_capacity = xblock_capacity(length);
  if (new_capacity > old_capacity) {
    char* grown = static_cast<char*>(Realloc(block->data, new_capacity));
    if (!grown) return 0;
    block->data = grown;
  }
  // The tail moves first, or the new text could overwrite it. Replacing 2..4 of "abcdef" by three
  // characters moves "ef" and the zero, 3 bytes, from offset 4 to 5.
  memmove(block->data + range.start + inserted, block->data + range.end, tail);
  memcpy(block->data + range.start, text, inserted);
  block->length = static_cast<int16_t>(length);
  if (new_capacity < old_capacity) {
    // Shrinking cannot lose the text; keep the larger block when it fails.
    if (char* shrunk = static_cast<char*>(Realloc(block->data, new_capacity))) block->data = shrunk;
  }
  return 1;
}

char xblock_char(const XBlock* block, int offset) {
  check(block);
  if (offset < 0 || offset > block->length) internal_error("", MODULE, __LINE__);
  return block->data[offset];
}
