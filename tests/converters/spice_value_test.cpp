// SPICE numbers and brace expressions: suffixes, precedence, the
// comparison and choice operators, built-ins, parameters, functions, the
// depth limit and the exponent form inside braces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/spice_value.h"

namespace {

using spice::Definitions;

// Checks number and expression reading against tables of text and expected value. read_number()
// takes a bare number, read_value() a braced expression with definitions and a log, and evaluate()
// an expression without braces. On failure evaluate() returns an empty optional, while
// read_value() returns 0 and reports. A 0 alone therefore does not show whether the text was
// valid; the messages kept by Log do.
struct Log : spice::MessageLog {
  std::vector<std::pair<int, std::string>> got;
  void report(int n, std::string_view t) override { got.emplace_back(n, std::string(t)); }
};

struct Case {
  const char* text;
  double value;
};

// M is milli and only MEG is mega, so "1MS" is 1e-3; letters after the suffix are ignored, as in
// "10KOHM". An exponent without digits is dropped, and text with no number or an overflowing one
// gives 0.
TEST(SpiceNumber, SuffixesAndForms) {
  const Case cases[] = {
      {"10K", 1e4},     {"10k", 1e4},    {"10KOHM", 1e4}, {"2.2MEG", 2.2e6}, {"1MIL", 2.54e-5},
      {"3M", 3e-3},     {"1MS", 1e-3},   {"1E3", 1e3},    {"2.5e+6", 2.5e6}, {"1e-3", 1e-3},
      {"4.7u", 4.7e-6}, {"100p", 1e-10}, {"15f", 15e-15}, {"3n", 3e-9},      {"1G", 1e9},
      {"2T", 2e12},     {"-5", -5},      {"+.5", 0.5},    {"abc", 0},        {"", 0},
      {"1E", 1},        {"1Meg", 1e6},   {".", 0},        {"7V", 7},         {"1e999", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(spice::read_number(c.text), c.value) << c.text;
}

// SELF and DEEP refer to themselves on purpose: they end only through the evaluator's own limit.
Definitions defs_with_params() {
  Definitions d;
  d.params.push_back({"R1", spice::PARAM_NUMBER, "1K"});
  d.params.push_back({"R2", spice::PARAM_EXPRESSION, "{R1*2}"});
  d.params.push_back({"SELF", spice::PARAM_EXPRESSION, "{SELF+1}"});
  d.functions.push_back({"DOUBLE", {"X"}, "{X*2}"});
  d.functions.push_back({"AREA", {"W", "H"}, "{W*H}"});
  d.functions.push_back({"DEEP", {"X"}, "{DEEP(X)}"});
  return d;
}

// "==" tolerates a small difference but "!=" does not, so both hold for 1 and 1.4. "==" also binds
// tighter than "<": "2<3==1" is 2<(3==1), or 2<0, which is 0. "^" is not a power: a zero left side
// gives the right side, otherwise the result is 1 only when the right side is 0. IF ignores a
// failure in the branch it does not choose, so the 1/0 does no harm.
TEST(SpiceExpression, Table) {
  const Case cases[] = {
      {"{2+3*4}", 14},
      {"{(2+3)*4}", 20},
      {"{10-4-3}", 3},
      {"{8/4/2}", 1},
      {"{1==1.4}", 1},
      {"{1==1.6}", 0},
      {"{1!=1.4}", 1},
      {"{2<3==1}", 0},
      {"{3>=3}", 1},
      {"{2<=1}", 0},
      {"{IF(1,5,1/0)}", 5},
      {"{IF(0,5,7)}", 7},
      {"{LIMIT(5,0,3)}", 3},
      {"{LIMIT(-1,0,3)}", 0},
      {"{R2}", 2000},
      {"{r1 + 1}", 1001},
      {"{SQRT(4)+MAX(1,2)}", 4},
      {"{0^5}", 5},
      {"{2^5}", 0},
      {"{2^0}", 1},
      {"{1&0}", 0},
      {"{1|0}", 1},
      {"{2*-3}", -6},
      {"{-X}", 0},  // a number that reads as 0, not the negative of X
      {"{SGN(-2)+STP(3)+ABS(-4)}", 4},
      {"{PWR(2,3)}", 8},
      {"{PWRS(-2,2)}", -4},
      {"{ATAN2(1,0)*2}", M_PI},
      {"{LOG(1)+LOG10(100)+EXP(0)}", 3},
      {"{SQRT(-4)}", 0},  // domain errors give 0
      {"{LOG(0)}", 0},
      {"{DOUBLE(21)}", 42},
      {"{AREA(3,4)}", 12},
      {"{}", 0},
      {"{10K*2}", 2e4},
      // Numbers in exponent form are one number inside braces.
      {"{1E-3}", 1e-3},
      {"{2.5e+6}", 2.5e6},
      {"{1E-3*2}", 2e-3},
      {"{1e-3-1e-3}", 0},
      {"{2E+1+1}", 21},
      {"{R1E-3}", 0},  // a name, not a number: R1E is not defined
  };
  Definitions d = defs_with_params();
  for (const Case& c : cases) {
    Log log;
    // The absolute part of the tolerance is for rows that expect 0, where a relative one would
    // vanish. Messages are not checked here, since some of these rows may report.
    EXPECT_NEAR(spice::read_value(c.text, d, log), c.value, 1e-12 * std::fabs(c.value) + 1e-15)
        << c.text;
  }
}

// However deep the failure lies, the single message quotes the whole text that was passed in, so
// SELF reports "{SELF}" and not the definition it expands to.
TEST(SpiceExpression, ErrorsGiveZeroAndOneMessage) {
  const char* bad[] = {
      "{UNDEFINED}",
      "{1+}",
      "{(1+2}",
      "{2(3)}",
      "{1 = 2}",
      "{IF(1,2)}",
      "{SELF}",
      "{DEEP(1)}",
      "{MAX(1)}",
      "{AREA(1,2,3)}",
      "{NOFUNC(1)}",
      "{#}",
      "{1 2}",
      "{)}",
      "{,}",
      "{MAX(1,)}",
      "{F(1,2,3,4,5,6,7,8,9,10,11)}",
  };
  Definitions d = defs_with_params();
  for (const char* text : bad) {
    Log log;
    EXPECT_EQ(spice::read_value(text, d, log), 0.0) << text;
    ASSERT_EQ(log.got.size(), 1u) << text;
    EXPECT_EQ(log.got[0].first, spice::MSG_NO_RULE) << text;
    EXPECT_EQ(log.got[0].second, text) << text;
  }
}

// A missing brace is told apart from a missing parenthesis: "{(1+2}" above falls under
// MSG_NO_RULE.
TEST(SpiceExpression, MissingBraceIsItsOwnMessage) {
  Definitions d;
  Log log;
  EXPECT_EQ(spice::read_value("{1+2", d, log), 0.0);
  ASSERT_EQ(log.got.size(), 1u);
  EXPECT_EQ(log.got[0].first, spice::MSG_NO_CLOSING_BRACE);
}

TEST(SpiceExpression, ExponentialDefinitionsStop) {
  // Each parameter uses the one before twice: without a bound on the work
  // this would take 2^90 steps.
  Definitions d;
  d.params.push_back({"P0", spice::PARAM_NUMBER, "1"});
  for (int i = 1; i < 90; i++) {
    std::string prev = "P" + std::to_string(i - 1);
    d.params.push_back(
        {"P" + std::to_string(i), spice::PARAM_EXPRESSION, "{" + prev + "+" + prev + "}"});
  }
  // P10 doubles 1 ten times, giving 1024, and shows that the bound on work leaves modest chains
  // alone.
  EXPECT_FALSE(spice::evaluate("P89", d).has_value());
  EXPECT_DOUBLE_EQ(*spice::evaluate("P10", d), 1024);
}

TEST(SpiceExpression, DeepNestingStopsAtTheLimit) {
  Definitions d;
  // The limit lies somewhere between 300 and 400 nested parentheses; beyond it the result is
  // empty, not a stack overflow.
  std::string ok = std::string(300, '(') + "1" + std::string(300, ')');
  EXPECT_DOUBLE_EQ(*spice::evaluate(ok, d), 1);
  std::string deep = std::string(400, '(') + "1" + std::string(400, ')');
  EXPECT_FALSE(spice::evaluate(deep, d).has_value());
}

}  // namespace
