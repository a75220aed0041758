// SPICE numbers with scale suffixes and the expressions in braces, with
// the parameters of .PARAM and the functions of .FUNC.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converters/spicevyr/message_log.h"

namespace spice {

constexpr int PARAM_NUMBER = 1;  // a plain number
constexpr int PARAM_EXPRESSION = 4;  // an expression in braces

struct Param {
  std::string name;
  int kind;
  std::string value;
};

struct Function {
  std::string name;
  std::vector<std::string> args;
  std::string body;  // the token in braces
};

struct Definitions {
  std::vector<Param> params;
  std::vector<Function> functions;
};

// The longest prefix that reads as a floating-point number, times the first
// scale suffix that follows it (F P N U K G T MEG MIL M, case ignored; what
// follows the suffix is ignored). No number: 0.
double read_number(std::string_view text);

// The value of the expression between braces (the text without them), or
// nothing when it is malformed, refers to what is not defined, or goes
// deeper than the limit.
std::optional<double> evaluate(std::string_view span, const Definitions& defs);

// A number, or from a leading "{" the expression up to the first "}": 0 and
// a message when that fails.
double read_value(std::string_view text, const Definitions& defs, MessageLog& log);

}  // namespace spice
