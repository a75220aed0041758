/*
 * Copies the bounded tail into out and returns a pointer inside it, past blanks.
 */
#include "instruments/record_tail.h"

#include <cstring>

const char* record_tail(const char* text, int used, char out[82]) {
  out[0] = '\0';
  std::strncat(out, text + used, 81);
  const char* p = out;
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}
