// The spin field's arithmetic: fixed-point texts and values, steps.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gprim/dialog/spin.h"
#include "platform/profile.h"

namespace {
// Converts between scaled integers and fixed-point text, and steps a value within its range. With
// 2 decimals 1250 is shown as "12.5", and "12.5" reads back as 1250. The functions keep no state;
// sums are done in 64 bits and brought back to int range.
constexpr int POWERS[] = {1, 10, 100, 1000, 10000};
// Keeps the index inside POWERS.
int clamp_decimals(int d) { return d < 0 ? 0 : d > 4 ? 4 : d; }
}  // namespace

char spin_decimal_separator() {
  char text[8] = {0};
  GetProfileStringA("Intl", "sDecimal", ".", text, sizeof text);
  // One character serves as separator, so a longer profile text is cut to its first.
  return text[0] ? text[0] : '.';
}

void spin_value_text(char* out, int size, int value, int decimals, char separator) {
  if (size <= 0) return;
  decimals = clamp_decimals(decimals);
  // Widened before negation, because the smallest int has no positive counterpart in 32 bits.
  long long magnitude = value < 0 ? -(long long)value : value;
  long long whole = magnitude / POWERS[decimals];
  long long fraction = magnitude % POWERS[decimals];
  char frac[24] = {0};
  if (decimals > 0 && fraction) {
    // The leading zeros count: 1005 with 3 decimals has the fraction 5, which must read "005" to
    // give "1.005".
    std::snprintf(frac, sizeof frac, "%0*lld", decimals, fraction);
    // Trailing zeros of the fraction are dropped.
    for (int i = (int)std::strlen(frac) - 1; i >= 0 && frac[i] == '0'; --i) frac[i] = 0;
  }
  if (frac[0])
    std::snprintf(out, (size_t)size, "%s%lld%c%s", value < 0 ? "-" : "", whole, separator, frac);
  else std::snprintf(out, (size_t)size, "%s%lld", value < 0 ? "-" : "", whole);
}

int spin_text_value(const char* text, int decimals, char separator, int minimum, int* value) {
  decimals = clamp_decimals(decimals);
  const char* p = text ? text : "";
  while (*p == ' ') ++p;
  if (!*p) {
    *value = minimum;
    return 1;
  }
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long digits = 0;
  int count = 0, behind = 0;
  bool seen_separator = false;
  for (; *p; ++p) {
    if (*p == separator && !seen_separator) {
      seen_separator = true;
      continue;
    }
    if (!std::isdigit((unsigned char)*p)) break;
    // Long texts stop growing the number; they are out of range anyway.
    if (digits < 1000000000000LL) digits = digits * 10 + (*p - '0');
    else return 0;
    ++count;
    if (seen_separator) ++behind;
  }
  while (*p == ' ') ++p;
  // Refuses leftover characters, such as a second separator, and texts without a digit, such as
  // "-".
  if (*p || count == 0) return 0;
  if (behind > 0 && decimals == 0) return 0;
  // Scales to the field's decimals: with 2, "1.5" is 15 and becomes 150, while "1.239" is 1239 and
  // is cut, not rounded, to 123.
  if (behind < decimals) digits *= POWERS[decimals - behind];
  else
    for (int i = decimals; i < behind; ++i) digits /= 10;
  if (negative) digits = -digits;
  if (digits < INT32_MIN || digits > INT32_MAX) return 0;
  *value = (int)digits;
  return 1;
}

// Wrapping happens just from the end itself: with maximum 10 and step 5, 9 goes to 10, and the
// next step up goes to the minimum.
int spin_step_value(int value, int up, int step, int minimum, int maximum, int wrap) {
  long long v = value;
  if (up) {
    if (v < maximum) v = v + step > maximum ? maximum : v + step;
    else if (wrap) v = minimum;
  } else {
    if (v > minimum) v = v - step < minimum ? minimum : v - step;
    else if (wrap) v = maximum;
  }
  return (int)v;
}
