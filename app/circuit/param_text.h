// Parameter values as text: unit prefixes, the locale decimal separator,
// one value with its prefix and unit, and the polynomial form of a value text.
#pragma once

// Shown prefixes -4..4 stand for 1000^p: p, n, micro, m, none, k, M, G, T.
constexpr int PREFIX_LOWEST = -4;
constexpr int PREFIX_HIGHEST = 4;
// The micro sign of the program's character set.
constexpr char MICRO_SIGN = '\xB5';
// The prefix letter of a shown prefix (' ' for none); 0 outside -4..4.
char prefix_letter(int shown_prefix);
// 1000^p for p in -4..4 (1 outside).
double prefix_factor(int shown_prefix);

// Every '.' becomes the locale decimal separator (the first character of
// program message 152) and back; nothing when that character is missing.
void to_local_decimal(char* text);
void from_local_decimal(char* text);

// "%g" of the value, then the unit: nothing when unit_symbol is 0, the
// symbol alone without a prefix, message 828 and the symbol for micro, else
// the prefix letter and the symbol; through to_local_decimal. The text is
// cut to fit size bytes. Returns the length written.
int format_param_value(char* out, int size, double value, int shown_prefix, int unit_symbol);

// The reverse: a number (locale separator accepted), optional blanks, an
// optional prefix (a letter, the micro sign, 'u' or the text of message 828),
// then optionally the unit symbol's text. 1 with *value and *shown_prefix
// set; 0 when the text is not such a value (nothing is set).
int parse_param_value(const char* text, int unit_symbol, double* value, int* shown_prefix);

// The polynomial form of a value text of up to 11 numbers separated by "/"
// (constant, V1, V2, V3, V1^2, V1V2, V1V3, V2^2, V2V3, V3^2, V1V2V3), cut to
// fit size bytes.
void poly_value_text(const char* in, char* out, int size);
