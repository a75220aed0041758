// The texts of the SPICE export: numbers with engineering suffixes, names
// cleaned for a netlist, and element lines wrapped at 75 columns.
#pragma once

#include <string>
#include <string_view>

namespace vyrspice {

// A text holds at most this many characters; what would go beyond is cut.
constexpr size_t kTextMax = 4095;

// 1500 -> "1.5K", 4.7e-9 -> "4.7n"; outside femto..tera "%.14le".
std::string format_value(double v);

// Every character outside letters, digits, "$" and "_" becomes "_".
std::string clean_name(std::string_view text);

// The text with indent blanks before every line; a line reaching 75
// columns breaks at its last blank and goes on after "+" (";" inside a
// comment).
std::string wrap(std::string_view text, int indent);

// Appends what fits below kTextMax.
void append_capped(std::string* out, std::string_view text);

}  // namespace vyrspice
