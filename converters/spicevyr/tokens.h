// Splitting SPICE statements into tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace spice {

using Tokens = std::vector<std::string>;

// Element lines and most statements.
inline constexpr std::string_view kSeparators = " ;,=()\n\t";
// .PLOT, .PROBE and .PRINT: a probe such as V(1,2) stays one token.
inline constexpr std::string_view kProbeSeparators = " ;=\n\t";

// Tokens of text split at any of separators; a token that begins with "{"
// runs to a "}" followed by a separator or the end (an expression).
Tokens tokenize(std::string_view text, std::string_view separators = kSeparators);

}  // namespace spice
