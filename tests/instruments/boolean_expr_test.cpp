// The expression parser against a table of texts (precedence, negation,
// juxtaposition, the characters that end the input), its error messages
// and positions, and the postfix evaluator's stack limits.
#include "instruments/boolean_expr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs tables of texts through parse_expression and ready-made postfix strings through
// evaluate_postfix, so a fault in one cannot hide in the other. The parser answers 1 with postfix
// in the caller's string, or 0 with a message and a start and end position. The evaluator answers
// 0 or 1, or a negative code when it cannot finish. Cases share no state: each makes its own
// string and error.
struct ParseCase {
  const char* text;
  const char* postfix;
};

TEST(BooleanExpr, ParsesToPostfix) {
  // A written & groups to the left (A&B&C gives AB&C&), while juxtaposition groups to the right
  // and binds tighter: A&BC gives ABC&&, the BC joined first. A digit other than 0 or 1 ends the
  // input, so A&B2C stops after B.
  const ParseCase cases[] = {
      {"AB'+C", "AB'&C+"},  {"A''", "A"},        {"", "0"},
      {"   ", "0"},         {"A&B2C", "AB&"},    {"A B C", "ABC&&"},
      {"A&B&C", "AB&C&"},   {"A+B+C", "AB+C+"},  {"A+BC", "ABC&+"},
      {"A+B&C", "ABC&+"},   {"A&B+C", "AB&C+"},  {"(A+B)C", "AB+C&"},
      {"(A+B)'", "AB+'"},   {"a|b", "AB+"},      {"A'''", "A'"},
      {"AB&C", "AB&C&"},    {"A&BC", "ABC&&"},   {"((A))", "A"},
      {"A\tB\nC", "ABC&&"}, {"A'B'", "A'B'&"},   {"A+B'C+D", "AB'C&+D+"},
      {"AB+CD", "AB&CD&+"}, {"A(B+C)", "ABC+&"}, {"A9+B", "A"},
      {"1", "1"},           {"0+A1", "0A1&+"},
  };
  for (const ParseCase& c : cases) {
    std::string out;
    ExprError error;
    EXPECT_EQ(parse_expression(c.text, &out, &error), 1) << c.text << ": " << error.message;
    EXPECT_EQ(out, c.postfix) << c.text;
  }
}

struct ErrorCase {
  const char* text;
  const char* message;
  int start, end;
};

TEST(BooleanExpr, ReportsErrorsWithPositions) {
  // For a misplaced operator the span is that operator: in A&&B the second & stands at 2 and ends
  // at 3. For an unclosed bracket it runs from the bracket to the end of the text.
  const ErrorCase cases[] = {
      {"A+", "Expressions cannot begin with OR", 1, 2},
      {"A+)", "Expressions cannot begin with OR", 1, 2},
      {"(A", "Expecting ')'", 0, 2},
      {"()", "Expression missing between '(' and ')'", 0, 1},
      {"A)", "Syntax error", 1, 1},
      {"&A", "Expressions cannot begin with AND", 0, 1},
      {"+A", "Expressions cannot begin with OR", 0, 1},
      {"(", "Incomplete expression after '('", 0, 1},
      {"A&", "Expressions cannot begin with AND", 1, 2},
      {"(A+B", "Expecting ')'", 0, 4},
      {"'A", "Syntax error", 0, 0},
      {"A&&B", "Expressions cannot begin with AND", 2, 3},
  };
  for (const ErrorCase& c : cases) {
    // Starts non-empty so that the check below shows a failed parse clearing the string.
    std::string out = "x";
    ExprError error;
    EXPECT_EQ(parse_expression(c.text, &out, &error), 0) << c.text;
    EXPECT_EQ(error.message, c.message) << c.text;
    EXPECT_EQ(error.start, c.start) << c.text;
    EXPECT_EQ(error.end, c.end) << c.text;
    EXPECT_TRUE(out.empty()) << c.text;
    EXPECT_FALSE(expression_to_postfix(c.text).has_value()) << c.text;
  }
}

TEST(BooleanExpr, DeepNestingOverflowsTheParserStack) {
  const std::string deep(200, '(');
  ExprError error;
  EXPECT_FALSE(expression_to_postfix((deep + "A").c_str(), &error).has_value());
  EXPECT_EQ(error.message, "Parser stack overflow");
  // Within the stack it parses.
  const std::string fine = std::string(40, '(') + "A" + std::string(40, ')');
  EXPECT_EQ(expression_to_postfix(fine.c_str()).value_or("?"), "A");
}

TEST(BooleanExpr, EvaluatesPostfix) {
  // A letter's place here picks its entry in values. For AB'&C+ with 1, 0, 0, B' is 1, the AND
  // gives 1 and the result is 1. D has no place and gives -3; an operator short of operands gives
  // -2, as does empty postfix.
  const char letters[] = "ABC";
  struct Case {
    const char* postfix;
    int a, b, c, expected;
  } cases[] = {
      {"AB&", 1, 1, 0, 1}, {"AB&", 1, 0, 0, 0},    {"AB+", 0, 0, 0, 0},    {"AB|", 0, 1, 0, 1},
      {"A'", 1, 0, 0, 0},  {"AB$", 1, 1, 0, 0},    {"AB$", 0, 1, 0, 1},    {"0", 1, 1, 1, 0},
      {"1", 0, 0, 0, 1},   {"AB'&C+", 1, 1, 0, 0}, {"AB'&C+", 1, 0, 0, 1}, {"AB'&C+", 0, 0, 1, 1},
      {"D", 0, 0, 0, -3},  {"&", 0, 0, 0, -2},     {"'", 0, 0, 0, -2},     {"", 0, 0, 0, -2},
  };
  for (const Case& c : cases) {
    const int values[] = {c.a, c.b, c.c};
    EXPECT_EQ(evaluate_postfix(c.postfix, letters, values, 3), c.expected) << c.postfix;
  }
}

TEST(BooleanExpr, SixtyOneOperandsOverflowTheValueStack) {
  const int values[] = {1};
  // Sixty operands with no operator still give 1, so values left on the stack are no error; the
  // next push gives -1.
  EXPECT_EQ(evaluate_postfix(std::string(60, 'A').c_str(), "A", values, 1), 1);
  EXPECT_EQ(evaluate_postfix(std::string(61, 'A').c_str(), "A", values, 1), -1);
}

}  // namespace
