// Parameter values as text.
#include "app/circuit/param_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/circuit/display_settings.h"
#include "messages/wvyr_msg.h"

namespace {

// Turns parameter values into text and back, and writes polynomial coefficients as a formula. A
// prefix is a number from -4 to 4 that indexes both tables after adding 4, so letters and factors
// must keep the same order. Formatting and parsing never scale: "4.7k" is the value 4.7 with
// prefix 1, and applying prefix_factor is left to the caller. Units, the micro sign and the
// decimal separator come from program messages.
constexpr char PREFIX_LETTERS[] = {'p', 'n', MICRO_SIGN, 'm', ' ', 'k', 'M', 'G', 'T'};
constexpr double PREFIX_FACTORS[] = {1e-12, 1e-9, 1e-6, 1e-3, 1, 1e3, 1e6, 1e9, 1e12};

char local_separator() {
  const char* t = program_text(MSG_DECIMAL_POINT);
  // Only the first character counts; 0 means no separator is known, and both converters then leave
  // the text alone.
  return t ? t[0] : 0;
}

// Appends text to out (size bytes), never past its end.
void append(char* out, int size, int* len, const char* text) {
  while (*text && *len < size - 1) out[(*len)++] = *text++;
  out[*len] = 0;
}

}  // namespace

char prefix_letter(int p) {
  if (p < PREFIX_LOWEST || p > PREFIX_HIGHEST) return 0;
  return PREFIX_LETTERS[p + 4];
}

double prefix_factor(int p) {
  if (p < PREFIX_LOWEST || p > PREFIX_HIGHEST) return 1;
  return PREFIX_FACTORS[p + 4];
}

void to_local_decimal(char* text) {
  char sep = local_separator();
  if (!sep || !text) return;
  for (char* p = text; *p; p++)
    if (*p == '.') *p = sep;
}

void from_local_decimal(char* text) {
  char sep = local_separator();
  if (!sep || !text) return;
  for (char* p = text; *p; p++)
    if (*p == sep) *p = '.';
}

int format_param_value(char* out, int size, double value, int shown_prefix, int unit_symbol) {
  if (size <= 0) return 0;
  out[0] = 0;
  int len = 0;
  char number[40];
  std::snprintf(number, sizeof number, "%g", value);
  append(out, size, &len, number);
  if (unit_symbol) {
    const char* unit = program_text(unit_symbol);
    if (!unit) unit = "";
    // Prefix 0 has a blank in the letter table, so it is caught here to keep a space from
    // appearing before the unit.
    if (shown_prefix == 0 || !prefix_letter(shown_prefix)) {
      append(out, size, &len, unit);
    } else if (shown_prefix == -2) {
      const char* micro = program_text(MSG_MICRO);
      char sign[2] = {MICRO_SIGN, 0};
      append(out, size, &len, micro ? micro : sign);
      append(out, size, &len, unit);
    } else {
      char letter[2] = {prefix_letter(shown_prefix), 0};
      append(out, size, &len, letter);
      append(out, size, &len, unit);
    }
  }
  // Swaps characters one for one, so len stays right; a point inside the unit text is changed as
  // well.
  to_local_decimal(out);
  return len;
}

int parse_param_value(const char* text, int unit_symbol, double* value, int* shown_prefix) {
  if (!text) return 0;
  char buf[64];
  if (std::strlen(text) >= sizeof buf) return 0;
  std::strcpy(buf, text);
  from_local_decimal(buf);
  char* p = buf;
  while (*p == ' ') p++;
  char* end = nullptr;
  double v = std::strtod(p, &end);
  // strtod also accepts "inf" and "nan", which are refused here. On failure the outputs are left
  // untouched.
  if (end == p || !std::isfinite(v)) return 0;
  p = end;
  while (*p == ' ') p++;
  int prefix = 0;
  const char* micro = program_text(MSG_MICRO);
  if (micro && *micro && std::strncmp(p, micro, std::strlen(micro)) == 0) {
    prefix = -2;
    p += std::strlen(micro);
  } else if (*p == MICRO_SIGN || *p == 'u') {
    prefix = -2;
    p++;
  } else if (*p && *p != ' ') {
    const char* unit = unit_symbol ? program_text(unit_symbol) : nullptr;
    // A unit symbol that starts with a prefix letter (such as "m" for
    // metres) is the unit, not a prefix.
    bool is_unit = unit && *unit && std::strcmp(p, unit) == 0;
    // With unit "m", "5m" keeps prefix 0 while "5mm" gives -1, the second m being the unit.
    if (!is_unit) {
      for (int i = 0; i < 9; i++) {
        // Index 4 is the blank that stands for no prefix.
        if (i != 4 && *p == PREFIX_LETTERS[i]) {
          prefix = i - 4;
          p++;
          break;
        }
      }
    }
  }
  // What remains must be exactly the unit; a text without a unit, such as "5k", is accepted.
  if (*p) {
    const char* unit = unit_symbol ? program_text(unit_symbol) : nullptr;
    if (!unit || std::strcmp(p, unit) != 0) return 0;
  }
  *value = v;
  *shown_prefix = prefix;
  return 1;
}

void poly_value_text(const char* in, char* out, int size) {
  static const char* const TERMS[11] = {"",     "V1",   "V2",   "V3",   "V1^2",  "V1V2",
                                        "V1V3", "V2^2", "V2V3", "V3^2", "V1V2V3"};
  if (size <= 0) return;
  out[0] = 0;
  double coef[11];
  int n = 0;
  const char* p = in ? in : "";
  while (n < 11 && *p) {
    char* end = nullptr;
    double v = std::strtod(p, &end);
    // Reading ends at the first piece that isn't a number, keeping the coefficients before it.
    if (end == p) break;
    coef[n++] = v;
    p = end;
    if (*p != '/') break;
    p++;
  }
  int len = 0;
  bool first = true;
  // Highest term first, zeros left out: "0/2/-1" gives "-V2+2*V1".
  for (int k = n - 1; k >= 0; k--) {
    double c = coef[k];
    if (c == 0) continue;
    const char* sign = c < 0 ? "-" : first ? "" : "+";
    char piece[80];
    // A factor of 1 is dropped, except for the constant term, which would otherwise vanish.
    if (c == 1 || c == -1) {
      std::snprintf(piece, sizeof piece, "%s%s", sign, k == 0 ? "1" : TERMS[k]);
    } else {
      double a = std::fabs(c);
      // Whole numbers print without decimals, others with two, so 2.5 on V1 reads "2.50*V1".
      const char* fmt = a == std::floor(a) ? "%s%.0lf%s%s" : "%s%.2lf%s%s";
      std::snprintf(piece, sizeof piece, fmt, sign, a, k == 0 ? "" : "*", TERMS[k]);
    }
    append(out, size, &len, piece);
    first = false;
  }
}
