// The logic converter's minimiser: a truth table of 1 to 8 inputs turned
// into a minimal sum of products by the Quine-McCluskey method, with
// don't-care rows, essential prime implicants and a greedy cover for the
// rest; fixed orders decide every tie, so a table always gives the same
// text.
#pragma once
#include <cstdint>
#include <string>

constexpr uint8_t TRUTH_DONT_CARE = 40;
constexpr uint8_t TRUTH_UNDETERMINED = 15;
constexpr int EXPRESSION_LIMIT = 500;

enum MinimiseResult {
  MINIMISE_OK = 1,
  MINIMISE_TOO_LONG = 2,  // the sum would pass the length limit
  MINIMISE_BAD_TABLE = 3,  // n outside 1..8, or a row neither 0, 1 nor don't care
};

// outputs: 2^n rows of 0, 1 or TRUTH_DONT_CARE; letters: the n active
// letters, the first the most significant bit of the row number. On
// MINIMISE_OK *out holds the expression ("0", "1", or products joined by
// '+'); otherwise *out is left unchanged.
MinimiseResult minimise_table(const uint8_t* outputs, int n, const char* letters, int limit,
                              std::string* out);

// The product of one row (or of an implicant: the bits in mask left out),
// e.g. AB'C for row 5 over A, B, C.
std::string row_product(int row, int mask, int n, const char* letters);
