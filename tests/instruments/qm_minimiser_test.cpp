// The minimiser: the minimal forms of known functions and the Part's
// edge cases, and random tables of 2 to 8 inputs (with don't cares) whose
// result must evaluate to the table on every cared-for row and be no
// longer than the canonical sum.
#include "instruments/qm_minimiser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "instruments/boolean_expr.h"

namespace {

const char kLetters[] = "ABCDEFGH";

std::string minimise(const std::vector<uint8_t>& rows, int n) {
  std::string out = "unchanged";
  EXPECT_EQ(minimise_table(rows.data(), n, kLetters, EXPRESSION_LIMIT, &out), MINIMISE_OK);
  return out;
}

// The expression's value on a row (the first letter the most significant bit).
int value_on_row(const std::string& postfix, int n, int row) {
  int values[8];
  for (int j = 0; j < n; ++j) values[j] = (row >> (n - 1 - j)) & 1;
  return evaluate_postfix(postfix.c_str(), kLetters, values, n);
}

TEST(QmMinimiser, GivesTheMinimalFormsOfKnownFunctions) {
  struct Case {
    int n;
    std::vector<uint8_t> rows;
    const char* expected;
  } cases[] = {
      {2, {0, 1, 1, 0}, "A'B+AB'"},
      {2, {0, 0, 0, 1}, "AB"},
      {2, {0, 1, 1, 1}, "A+B"},
      {1, {1, 0}, "A'"},
      {1, {0, 1}, "A"},
      {2, {0, 0, 0, 0}, "0"},
      {2, {0, 40, 40, 0}, "0"},
      {2, {1, 40, 1, 40}, "1"},
      {3, {0, 0, 0, 1, 0, 1, 1, 1}, "AC+AB+BC"},  // majority
      {3, {1, 1, 1, 1, 0, 0, 0, 0}, "A'"},
      {3, {0, 1, 40, 1, 0, 0, 0, 0}, "A'C"},
      {4, {1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}, "B'D'"},
  };
  for (const auto& c : cases) EXPECT_EQ(minimise(c.rows, c.n), c.expected) << c.expected;
}

TEST(QmMinimiser, TheTopTwoRowsOfEightInputsGiveSevenLetters) {
  std::vector<uint8_t> rows(256, 0);
  rows[254] = rows[255] = 1;
  EXPECT_EQ(minimise(rows, 8), "ABCDEFG");
}

TEST(QmMinimiser, RefusesBadTablesAndOverLongResults) {
  std::string out = "kept";
  const uint8_t undetermined[] = {0, TRUTH_UNDETERMINED};
  EXPECT_EQ(minimise_table(undetermined, 1, kLetters, EXPRESSION_LIMIT, &out), MINIMISE_BAD_TABLE);
  EXPECT_EQ(minimise_table(undetermined, 0, kLetters, EXPRESSION_LIMIT, &out), MINIMISE_BAD_TABLE);
  // Eight-input parity has 128 prime implicants of eight letters each.
  std::vector<uint8_t> parity(256);
  for (int r = 0; r < 256; ++r) parity[r] = __builtin_popcount(r) & 1;
  EXPECT_EQ(minimise_table(parity.data(), 8, kLetters, EXPRESSION_LIMIT, &out), MINIMISE_TOO_LONG);
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(minimise_table(parity.data(), 8, kLetters, 1 << 20, &out), MINIMISE_OK);
  EXPECT_EQ(std::count(out.begin(), out.end(), '+'), 127);
}

TEST(QmMinimiser, RandomTablesMinimiseToEquivalentSums) {
  std::mt19937 random(20261219);
  int checked = 0;
  for (int round = 0; round < 400; ++round) {
    const int n = 2 + round % 7;
    const int rows = 1 << n;
    std::vector<uint8_t> table(rows);
    // Sparse tables keep the sum within the limit; dense ones test covers.
    const int ones_in_16 = n >= 7 ? 1 + round % 3 : 1 + round % 14;
    for (uint8_t& v : table) {
      const int pick = int(random() % 16);
      v = pick < ones_in_16 ? 1 : pick == 15 ? TRUTH_DONT_CARE : 0;
    }
    std::string expr;
    const MinimiseResult result =
        minimise_table(table.data(), n, kLetters, EXPRESSION_LIMIT, &expr);
    if (result == MINIMISE_TOO_LONG) continue;
    ASSERT_EQ(result, MINIMISE_OK);
    const auto postfix = expression_to_postfix(expr.c_str());
    ASSERT_TRUE(postfix.has_value()) << expr;
    int true_rows = 0;
    for (int r = 0; r < rows; ++r) {
      if (table[r] == TRUTH_DONT_CARE) continue;
      ASSERT_EQ(value_on_row(*postfix, n, r), table[r]) << "n=" << n << " row " << r << " " << expr;
      true_rows += table[r];
    }
    // Never more products than true rows.
    if (expr != "0" && expr != "1") {
      EXPECT_LE(int(std::count(expr.begin(), expr.end(), '+')) + 1, true_rows) << expr;
    }
    ++checked;
  }
  EXPECT_GT(checked, 300);
}

}  // namespace
