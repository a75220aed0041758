/*
 * Shapes text for the netlist: values become short numbers with SPICE suffixes, names lose
 * characters a netlist cannot hold, and long lines are folded into continuation lines. wrap builds
 * its result through append_capped, so it obeys the same length limit as the other texts.
 */
#include "converters/vyrspice/spice_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace vyrspice {

// Scales by thousands until the value lies from 1 up to 1000, then picks the suffix for the
// exponent: 0.0022 becomes 2.2 with e = -3, so "2.2m". NaN is written as "0".
std::string format_value(double v) {
  if (v == 0 || std::isnan(v)) return "0";
  std::string out;
  if (v < 0) {
    out = "-";
    v = -v;
  }
  double m = v;
  int e = 0;
  if (std::isfinite(m)) {
    while (m >= 1000 && e <= 15) {
      m /= 1000;
      e += 3;
    }
    // The loop may run past femto; such an exponent has no suffix and the unscaled value is
    // printed instead.
    while (m < 1 && e >= -18) {
      m *= 1000;
      e -= 3;
    }
  } else {
    e = 99;
  }
  const char* suffix = nullptr;
  switch (e) {
    case -15: suffix = "f"; break;
    case -12: suffix = "p"; break;
    case -9: suffix = "n"; break;
    case -6: suffix = "u"; break;
    case -3: suffix = "m"; break;
    case 0: suffix = ""; break;
    case 3: suffix = "K"; break;
    // SPICE ignores case and reads M as milli, so mega has to be MEG.
    case 6: suffix = "MEG"; break;
    case 9: suffix = "G"; break;
    case 12: suffix = "T"; break;
    default: break;
  }
  char buf[64];
  if (suffix) std::snprintf(buf, sizeof buf, "%.14lg%s", m, suffix);
  else std::snprintf(buf, sizeof buf, "%.14le", v);
  return out + buf;
}

std::string clean_name(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '$' && c != '_') c = '_';
  return out;
}

void append_capped(std::string* out, std::string_view text) {
  // Also keeps the subtraction below from wrapping round when the text is already over the limit.
  if (out->size() >= kTextMax) return;
  out->append(text.substr(0, kTextMax - out->size()));
}

std::string wrap(std::string_view text, int indent) {
  constexpr size_t kWidth = 75;
  const std::string lead(size_t(indent > 0 ? indent : 0), ' ');
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool has_feed = end != std::string_view::npos;
    if (!has_feed) end = text.size();
    std::string_view line = text.substr(start, end - start);
    std::string cur = lead;
    size_t fixed = cur.size();  // the part a break may not fall into
    bool comment = false;
    for (char c : line) {
      cur.push_back(c);
      if (c == ';') comment = true;
      if (cur.size() < kWidth) continue;
      size_t blank = cur.find_last_of(" \t");
      // A blank inside the indent or just before the marker is no place to break, so a long word
      // runs on until a later blank.
      if (blank == std::string::npos || blank < fixed) continue;  // one long word
      append_capped(&out, std::string_view(cur).substr(0, blank));
      append_capped(&out, "\n");
      std::string rest = cur.substr(blank + 1);
      cur = lead + (comment ? ";" : "+");
      fixed = cur.size();
      cur += rest;
    }
    append_capped(&out, cur);
    if (has_feed) append_capped(&out, "\n");
    start = end + 1;
  }
  return out;
}

}  // namespace vyrspice
