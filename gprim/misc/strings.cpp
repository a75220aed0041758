#include "gprim/misc/strings.h"

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"

char* string_lower(char* s) {
  if (!s) internal_error("", "string", __LINE__);
  for (char* p = s; *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
  }
  return s;
}

char* strtrim(char* s) {
  if (!s) internal_error("", "string", __LINE__);
  size_t lead = 0;
  while (s[lead] == ' ') ++lead;
  size_t len = strlen(s + lead);
  while (len > 0 && s[lead + len - 1] == ' ') --len;
  memmove(s, s + lead, len);
  s[len] = '\0';
  return s;
}

char* gprim_strdup(const char* s) {
  if (!s) internal_error("", "string", __LINE__);
  size_t len = strlen(s);
  // The heap cannot give blocks this large; refuse before the size wraps.
  if (len >= 0x7fffffffu) return nullptr;
  char* copy = static_cast<char*>(mem_alloc(unsigned(len + 1), "strdup"));
  if (!copy) return nullptr;
  memcpy(copy, s, len + 1);
  return copy;
}

char* gprim_strndup(const char* s, int n) {
  if (!s || n < 0) internal_error("", "string", __LINE__);
  char* copy = static_cast<char*>(mem_alloc(unsigned(n) + 1, "strndup"));
  if (!copy) return nullptr;
  // strnlen: s need not be terminated within n bytes, nor be n bytes long.
  size_t len = strnlen(s, size_t(n));
  memcpy(copy, s, len);
  copy[len] = '\0';
  return copy;
}
