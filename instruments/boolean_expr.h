// The logic converter's Boolean expressions over the letters A to H: the
// text parsed into a postfix string (one character per item), and a
// postfix string evaluated for given letter values.
//
// Postfix items: a letter, '0' and '1', '&' (AND of the two top values),
// '+' or '|' (OR), '\'' (NOT of the top value) and '$' (NAND of the two top
// values). The parser emits letters, the constants, '&', '+', '\'' and,
// for an empty text, the single item '0'; '$' comes only from the NAND
// rewriting.
#pragma once
#include <optional>
#include <string>

// A syntax error: its message and the character range it concerns.
struct ExprError {
  std::string message;
  int start = 0, end = 0;
};

// 1 with the postfix string in *out; 0 on a syntax error (*error holds the
// message and the positions); -5 when nothing was emitted.
int parse_expression(const char* text, std::string* out, ExprError* error);
// The postfix string of a text, or nothing after a syntax error (*error
// filled when given).
std::optional<std::string> expression_to_postfix(const char* text, ExprError* error = nullptr);

constexpr int EVAL_STACK_SIZE = 60;
// 0 or 1, or -1 (stack overflow), -2 (stack underflow), -3 (a letter not
// among the count given letters).
int evaluate_postfix(const char* postfix, const char* letters, const int* values, int count);
