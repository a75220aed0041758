// Number entry and fault strings: the numbers a user may type, the split
// into mantissa and prefix, fault strings read and written back, and the
// numbering of a two-row part's terminals.
#include <gtest/gtest.h>

#include <vector>

#include "app/circuit/part_kinds.h"
#include "app/dialogs/fault_string.h"
#include "app/dialogs/number_entry.h"

namespace {

TEST(NumberEntry, TakesOnlyWholeDecimalNumbers) {
  struct Case {
    const char* text;
    int ok;
    double value;
  } cases[] = {
      {"1.5", 1, 1.5}, {"  -2e3", 1, -2000}, {"+.5", 1, 0.5}, {"7.", 1, 7},  {"", 0, 0},
      {"abc", 0, 0},   {"1.5k", 0, 0},       {"1.5 ", 0, 0},  {"inf", 0, 0}, {"nan", 0, 0},
      {"0x10", 0, 0},  {"1e", 0, 0},         {"1e999", 0, 0}, {".", 0, 0},   {"--1", 0, 0},
  };
  for (const Case& c : cases) {
    double v = 42;
    EXPECT_EQ(parse_number(c.text, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 42) << c.text;  // a refused text leaves the value
  }
}

TEST(NumberEntry, SplitsAValueIntoMantissaAndTheLargestPrefixNotAboveIt) {
  struct Case {
    double value, mantissa;
    int index;
  } cases[] = {
      {100, 100, 4},    {1000, 1, 5}, {4.7e6, 4.7, 6}, {0.002, 2, 3},
      {1e-15, 1e-3, 0}, {0, 0, 0},    {2e15, 2000, 8},
  };
  for (const Case& c : cases) {
    double m = -1;
    int i = -1;
    split_prefixed(c.value, &m, &i);
    EXPECT_EQ(i, c.index) << c.value;
    EXPECT_DOUBLE_EQ(m, c.mantissa) << c.value;
    EXPECT_DOUBLE_EQ(m * prefix_index_scale(i), c.value);
  }
}

TEST(FaultString, ReadsAndWritesBackTheSameText) {
  struct Case {
    const char* text;
    int kind;
    double resistance;
    std::vector<int> terms;
  } cases[] = {
      {"Rl1000L0,1", FAULT_LEAKAGE, 1000, {0, 1}},
      {"L1,0", FAULT_LEAKAGE, 100, {1, 0}},
      {"O2", FAULT_OPEN, 100, {2}},
      {"O0O2", FAULT_OPEN, 100, {0, 2}},
      {"S0,1S1,2", FAULT_SHORT, 100, {0, 1, 2}},
      {"Rl2.5e+06S2,0", FAULT_SHORT, 2.5e6, {2, 0}},
      {"", FAULT_NONE, 100, {}},
  };
  for (const Case& c : cases) {
    FaultSpec f;
    ASSERT_EQ(parse_fault_string(c.text, 3, &f), 1) << c.text;
    EXPECT_EQ(f.kind, c.kind) << c.text;
    EXPECT_EQ(f.resistance, c.resistance) << c.text;
    EXPECT_EQ(std::vector<int>(f.terms, f.terms + f.count), c.terms) << c.text;
    EXPECT_EQ(format_fault_string(f), c.text);
  }
}

TEST(FaultString, ALeakageOfAHundredOhmsIsStoredWithoutItsResistance) {
  FaultSpec f;
  f.kind = FAULT_LEAKAGE;
  f.count = 2;
  f.terms[0] = 0;
  f.terms[1] = 1;
  EXPECT_EQ(format_fault_string(f), "L0,1");
  f.resistance = 1000;
  EXPECT_EQ(format_fault_string(f), "Rl1000L0,1");
  f.kind = FAULT_NONE;
  EXPECT_EQ(format_fault_string(f), "");
}

TEST(FaultString, RefusesFaultsThatDoNotFitThePart) {
  const char* bad[] = {
      "S0,2",  // a terminal a two-terminal part does not have
      "O",  // an open fault without a terminal
      "O0S0,1",  // two fault kinds
      "L0,1L1,0",  // a leakage of more than two terminals
      "S0,0",  // a short of one terminal
      "Rx5",      "Rl-5", "X1", "L0;1",
  };
  for (const char* text : bad) {
    FaultSpec f;
    f.kind = 99;
    EXPECT_EQ(parse_fault_string(text, 2, &f), 0) << text;
    EXPECT_EQ(f.kind, 99) << text;  // untouched
  }
}

TEST(FaultString, SaysWhatAFaultLacks) {
  FaultSpec f;
  f.kind = FAULT_OPEN;
  EXPECT_EQ(fault_terminals_problem(f), 753);
  f.kind = FAULT_SHORT;
  f.count = 1;
  EXPECT_EQ(fault_terminals_problem(f), 754);
  f.kind = FAULT_LEAKAGE;
  f.count = 3;
  EXPECT_EQ(fault_terminals_problem(f), 755);
  f.count = 2;
  EXPECT_EQ(fault_terminals_problem(f), 0);
}

TEST(FaultString, TwoRowsOfPinsAreNumberedAroundThePart) {
  // Seven pins down each side, listed right side first from the bottom.
  std::vector<TermEntry> pins;
  for (int i = 0; i < 7; ++i) pins.push_back({40, 10 * i, SIDE_RIGHT});
  for (int i = 0; i < 7; ++i) pins.push_back({0, 10 * i, SIDE_LEFT});
  PartKind kind{};
  kind.term_count = 14;
  kind.terms[0] = pins.data();
  int order[14];
  ASSERT_EQ(terminal_display_order(&kind, 0, order, 14), 14);
  // Down the left side from the top, then up the right side.
  EXPECT_EQ(std::vector<int>(order, order + 14),
            (std::vector<int>{13, 12, 11, 10, 9, 8, 7, 0, 1, 2, 3, 4, 5, 6}));
  // Fewer pins, or a pin on another side: the table's order.
  pins[0].side = SIDE_TOP;
  terminal_display_order(&kind, 0, order, 14);
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[13], 13);
  // At most max are offered.
  kind.term_count = 61;
  std::vector<TermEntry> many(61, TermEntry{0, 0, SIDE_TOP});
  kind.terms[0] = many.data();
  int sixty[FAULT_TERMINALS_MAX];
  EXPECT_EQ(terminal_display_order(&kind, 0, sixty, FAULT_TERMINALS_MAX), 60);
}

}  // namespace
