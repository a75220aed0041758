/*
 * Scans the text once from left to right, skipping runs of separators so that no token is ever
 * empty, and copies each token out as its own string.
 */
#include "converters/spicevyr/tokens.h"

namespace spice {

Tokens tokenize(std::string_view text, std::string_view separators) {
  Tokens out;
  auto is_sep = [&](char c) { return separators.find(c) != std::string_view::npos; };
  size_t i = 0;
  while (true) {
    while (i < text.size() && is_sep(text[i])) i++;
    if (i >= text.size()) return out;
    size_t start = i;
    if (text[i] == '{') {
      // To the first "}" that a separator or the end follows.
      size_t j = i + 1;
      while (j < text.size() && !(text[j] == '}' && (j + 1 == text.size() || is_sep(text[j + 1]))))
        j++;
      // With no closing brace the token takes the rest of the text.
      i = j < text.size() ? j + 1 : j;
    } else {
      while (i < text.size() && !is_sep(text[i])) i++;
    }
    out.emplace_back(text.substr(start, i - start));
  }
}

}  // namespace spice
