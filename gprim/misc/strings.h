// Byte-string helpers: case conversion, trimming and copies in the
// toolkit's tagged heap.
//
// strdup and strndup here allocate with mem_alloc (tags "strdup" and
// "strndup") and their copies are released with mem_free. The C library has
// functions of the same names that allocate with malloc, and a C++ function of
// the same signature cannot sit beside them, so the library's declarations are
// made first and the two names are then taken over for every file that
// includes this header. A file that wants the C library's versions must not
// include it.
#pragma once

#include <string.h>

// Every byte through ASCII lower-casing (bytes 0x80 and above are left as
// they are, as the C locale does); returns s.
char* string_lower(char* s);

// Removes leading and trailing space characters in place; returns s.
char* strtrim(char* s);

// A copy of s in a new block tagged "strdup"; NULL when memory runs out.
char* gprim_strdup(const char* s);

// A block of n + 1 bytes tagged "strndup" holding at most n bytes of s,
// always NUL-terminated; NULL when memory runs out.
char* gprim_strndup(const char* s, int n);

#undef strdup
#undef strndup
#define strdup gprim_strdup
#define strndup gprim_strndup
