// Small text helpers of the SPICE import: comparisons without regard to
// case, as every SPICE name and keyword compares.
#pragma once

#include <string>
#include <string_view>

namespace spice {

inline char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }
inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool iequal(std::string_view a, std::string_view b);
// s begins with prefix, without regard to case.
bool istarts(std::string_view s, std::string_view prefix);
// The first position of needle in s without regard to case, or npos.
size_t ifind(std::string_view s, std::string_view needle, size_t from = 0);
std::string to_upper(std::string_view s);
// s without leading blanks and tabs.
std::string_view skip_blanks(std::string_view s);
// At most n characters of s.
inline std::string cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

}  // namespace spice
