// String functions for double-byte character sets: a byte of 0x80 or above
// is the lead byte of a two-byte character, and every function here steps
// over such a pair as one character. Callers use these instead of the
// single-byte functions when the system runs with a double-byte set.
//
// A lead byte directly before the terminator (a cut string) counts as a
// character of one byte, so that no function here steps past the end.
#pragma once

// The next character: p + 2 at a lead byte, else p + 1.
const char* dbcs_next(const char* p);
inline char* dbcs_next(char* p) {
  return const_cast<char*>(dbcs_next(static_cast<const char*>(p)));
}

// The start of the last character that begins before end, walking from
// start; start itself when start >= end.
const char* dbcs_prev(const char* start, const char* end);
inline char* dbcs_prev(char* start, char* end) {
  return const_cast<char*>(
      dbcs_prev(static_cast<const char*>(start), static_cast<const char*>(end)));
}

// First (last) single-byte character equal to c; bytes of two-byte
// characters never match. NULL when none. c of 0 finds the terminator.
const char* dbcs_strchr(const char* s, int c);
inline char* dbcs_strchr(char* s, int c) {
  return const_cast<char*>(dbcs_strchr(static_cast<const char*>(s), c));
}
const char* dbcs_strrchr(const char* s, int c);
inline char* dbcs_strrchr(char* s, int c) {
  return const_cast<char*>(dbcs_strrchr(static_cast<const char*>(s), c));
}

// Lower-cases single-byte characters (ASCII), leaves two-byte characters
// unchanged; returns s.
char* dbcs_lower(char* s);

// Removes leading and trailing spaces; a two-byte character is never a
// blank, whatever its trail byte. Returns s.
char* dbcs_trim(char* s);

// Length in bytes of the leading (trailing) run of single-byte characters
// that occur in set.
int dbcs_span(const char* s, const char* set);
int dbcs_span_end(const char* s, const char* set);
