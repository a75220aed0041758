/*
 * Compares, searches and converts text character by character through upper(), which changes only
 * a to z, so results do not depend on the locale and other bytes must match exactly.
 */
#include "converters/spicevyr/spice_text.h"

namespace spice {

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

bool istarts(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequal(s.substr(0, prefix.size()), prefix);
}

// An empty needle is found at from itself, as long as from is not past the end.
size_t ifind(std::string_view s, std::string_view needle, size_t from) {
  if (needle.size() > s.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= s.size(); i++)
    if (iequal(s.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

std::string to_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

std::string_view skip_blanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && is_blank(s[i])) i++;
  // The result is a view into the caller's text, empty when s holds only blanks.
  return s.substr(i);
}

}  // namespace spice
