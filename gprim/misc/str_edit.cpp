#include "gprim/misc/str_edit.h"

#include <string.h>

#include "gprim/core/internal_error.h"

// pos must lie inside s (its terminator included) and len bytes must follow
// it; a position past the end would make the length test itself read beyond
// the string.
static void check_range(const char* s, int pos, int len, int line) {
  if (!s || pos < 0 || len < 0) internal_error("", "str_edit", line);
  size_t total = strlen(s);
  if (size_t(pos) > total) internal_error("", "str_edit", line);
  if (size_t(len) > total - size_t(pos)) internal_error("len <= strlen(dst)", "str_edit", line);
}

char* edit_delete(char* s, int pos, int len) {
  check_range(s, pos, len, __LINE__);
  if (len == 0) return s;
  char* dst = s + pos;
  memmove(dst, dst + len, strlen(dst + len) + 1);
  return s;
}

char* edit_insert(char* s, const char* text, int pos) {
  if (!text) internal_error("", "str_edit", __LINE__);
  check_range(s, pos, 0, __LINE__);
  size_t add = strlen(text);
  if (add == 0) return s;
  char* at = s + pos;
  memmove(at + add, at, strlen(at) + 1);
  memcpy(at, text, add);
  return s;
}

char* edit_replace(char* s, const char* text, int pos, int len) {
  if (!text) internal_error("", "str_edit", __LINE__);
  check_range(s, pos, len, __LINE__);
  if (strlen(text) == size_t(len)) {
    memcpy(s + pos, text, size_t(len));
    return s;
  }
  edit_delete(s, pos, len);
  return edit_insert(s, text, pos);
}
