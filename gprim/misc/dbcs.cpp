#include "gprim/misc/dbcs.h"

#include <string.h>

#include "gprim/core/internal_error.h"

static bool is_lead(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// A single-byte character of s that occurs in set; the terminator of set is
// not part of it.
static bool in_set(char c, const char* set) {
  for (const char* q = set; *q; ++q) {
    if (*q == c) return true;
  }
  return false;
}

const char* dbcs_next(const char* p) {
  if (!p) internal_error("", "string", __LINE__);
  if (is_lead(p[0]) && p[1] != '\0') return p + 2;
  return p + 1;
}

const char* dbcs_prev(const char* start, const char* end) {
  if (!start || !end) internal_error("", "string", __LINE__);
  if (start >= end) return start;
  const char* p = start;
  for (;;) {
    // Stop at the terminator as well: the caller's end may lie beyond it.
    if (*p == '\0') return p;
    const char* q = dbcs_next(p);
    if (q >= end) return p;
    p = q;
  }
}

const char* dbcs_strchr(const char* s, int c) {
  if (!s) internal_error("", "string", __LINE__);
  const char* p = s;
  for (; *p; p = dbcs_next(p)) {
    if (!is_lead(*p) && static_cast<unsigned char>(*p) == c) return p;
  }
  return c == 0 ? p : nullptr;
}

const char* dbcs_strrchr(const char* s, int c) {
  if (!s) internal_error("", "string", __LINE__);
  const char* found = nullptr;
  const char* p = s;
  for (; *p; p = dbcs_next(p)) {
    if (!is_lead(*p) && static_cast<unsigned char>(*p) == c) found = p;
  }
  return c == 0 ? p : found;
}

char* dbcs_lower(char* s) {
  if (!s) internal_error("", "string", __LINE__);
  for (char* p = s; *p; p = dbcs_next(p)) {
    if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
  }
  return s;
}

int dbcs_span(const char* s, const char* set) {
  if (!s || !set) internal_error("", "string", __LINE__);
  const char* p = s;
  while (*p && !is_lead(*p) && in_set(*p, set)) ++p;
  return int(p - s);
}

int dbcs_span_end(const char* s, const char* set) {
  if (!s || !set) internal_error("", "string", __LINE__);
  // Character boundaries are only known walking forward: remember where the
  // current run of matching single-byte characters began.
  const char* run = s;
  const char* p = s;
  while (*p) {
    const char* q = dbcs_next(p);
    if (is_lead(*p) || !in_set(*p, set)) run = q;
    p = q;
  }
  return int(p - run);
}

char* dbcs_trim(char* s) {
  if (!s) internal_error("", "string", __LINE__);
  size_t lead = size_t(dbcs_span(s, " "));
  size_t len = strlen(s + lead);
  size_t tail = size_t(dbcs_span_end(s + lead, " "));
  len -= tail;
  memmove(s, s + lead, len);
  s[len] = '\0';
  return s;
}
