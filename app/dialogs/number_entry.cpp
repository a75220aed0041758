/*
 * Converts between typed text and numbers, and between a value and a mantissa with one of nine
 * prefix indexes. Typed text is checked against a strict decimal form before strtod sees it, so an
 * accepted number is plain and finite.
 */
#include "app/dialogs/number_entry.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/circuit/display_settings.h"
#include "app/circuit/param_text.h"

namespace {

constexpr int kMicroText = 828;
constexpr int kNumberMax = 64;  // characters of a typed number

// Digits from p on; their count.
int digits(const char*& p) {
  int n = 0;
  while (std::isdigit((unsigned char)*p)) ++p, ++n;
  return n;
}

// The plain decimal form only: strtod alone would also take "inf", "nan"
// and hexadecimal numbers.
bool decimal_number(const char* p) {
  if (*p == '+' || *p == '-') ++p;
  int n = digits(p);
  if (*p == '.') {
    ++p;
    n += digits(p);
  }
  // The digits on both sides of the point are counted together, so "5." and ".5" pass but "." does
  // not.
  if (n == 0) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (digits(p) == 0) return false;
  }
  // Anything left over refuses the text, a trailing blank included.
  return *p == 0;
}

}  // namespace

double prefix_index_scale(int index) {
  // Index 5 gives prefix_factor(1), the factor of k.
  return index >= 0 && index < PREFIX_INDEX_COUNT ? prefix_factor(index - PREFIX_INDEX_NONE) : 1.0;
}

int parse_number(const char* text, double* value) {
  if (!text) return 0;
  while (*text == ' ') ++text;
  char buffer[kNumberMax + 1];
  // Tested before the copy, since buffer holds only kNumberMax characters and the ending zero.
  if (std::strlen(text) > (size_t)kNumberMax) return 0;
  std::strcpy(buffer, text);
  from_local_decimal(buffer);
  if (!decimal_number(buffer)) return 0;
  double v = std::strtod(buffer, nullptr);
  // An exponent too large, as in 1e999, makes strtod return infinity.
  if (!std::isfinite(v)) return 0;
  *value = v;
  return 1;
}

void format_number(char* out, int size, double value) {
  if (size <= 0) return;
  // Keeps six significant digits: 1234567 is shown as 1.23457e+06.
  std::snprintf(out, (size_t)size, "%g", value);
  to_local_decimal(out);
}

// Walks down from the largest prefix: 4700 stops at index 5 and gives 4.7. The sign stays with the
// mantissa, so -0.02 gives -20 at index 3.
void split_prefixed(double value, double* mantissa, int* index) {
  double magnitude = std::fabs(value);
  int i = PREFIX_INDEX_COUNT - 1;
  while (i > 0 && prefix_index_scale(i) > magnitude) --i;
  *index = i;
  *mantissa = value / prefix_index_scale(i);
}

void prefix_unit_text(char* out, int size, int index, int unit_symbol) {
  if (size <= 0) return;
  const char* unit = program_string(unit_symbol);
  int shown = index - PREFIX_INDEX_NONE;
  // Indexes outside the range are caught here, before prefix_letter is asked about them.
  if (shown == 0 || index < 0 || index >= PREFIX_INDEX_COUNT)
    std::snprintf(out, (size_t)size, "%s", unit);
  else if (prefix_letter(shown) == MICRO_SIGN && program_text(kMicroText))
    std::snprintf(out, (size_t)size, "%s%s", program_string(kMicroText), unit);
  else std::snprintf(out, (size_t)size, "%c%s", prefix_letter(shown), unit);
}
