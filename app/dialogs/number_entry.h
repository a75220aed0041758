// Number entry of the property dialogs: the numbers users type (the
// locale's decimal separator accepted), the nine unit prefixes by index and
// the split of a value into a mantissa and a prefix.
#pragma once

// Prefix indexes 0..8: p, n, micro, m, none, k, M, G, T (1e-12 .. 1e12).
constexpr int PREFIX_INDEX_COUNT = 9;
constexpr int PREFIX_INDEX_NONE = 4;

// The scale of a prefix index (1 outside 0..8).
double prefix_index_scale(int index);

// 1 with *value when the whole text, leading blanks skipped and the local
// decimal separator read as ".", is one finite decimal number (an optional
// sign, digits with an optional fraction, an optional exponent); else 0 and
// *value is untouched.
int parse_number(const char* text, double* value);

// The value as "%g" with the local decimal separator, cut to size bytes.
void format_number(char* out, int size, double value);

// The mantissa and prefix index of a value: the largest prefix whose scale
// is not above the value's magnitude; the smallest for smaller values (0
// too).
void split_prefixed(double value, double* mantissa, int* index);

// The text of a prefix spinner: the prefix letter and the unit symbol
// (program message unit_symbol); the micro prefix shows program message
// 828 in place of its letter, no prefix the symbol alone.
void prefix_unit_text(char* out, int size, int index, int unit_symbol);
