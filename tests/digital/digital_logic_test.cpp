// The digital types' logic apart from the host: every gate function over
// every input count and combination, the three-level rules for unknown
// inputs, the half adder, the latch and the flip-flops over clock edges,
// and the segments of both displays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "digital/digital_logic.h"

namespace {

struct GateCase {
  GateOp op;
  const char* name;
  bool (*level)(int ones, int n);  // from the count of high inputs
};

const GateCase kGates[] = {
    {GateOp::And, "And", [](int ones, int n) { return ones == n; }},
    {GateOp::Or, "Or", [](int ones, int) { return ones > 0; }},
    {GateOp::Nand, "Nand", [](int ones, int n) { return ones != n; }},
    {GateOp::Nor, "Nor", [](int ones, int) { return ones == 0; }},
    {GateOp::Xor, "Xor", [](int ones, int) { return ones % 2 == 1; }},
};

TEST(DigitalGates, EveryCombinationOfTwoToNineInputs) {
  for (const GateCase& g : kGates)
    for (int n = 2; n <= 9; ++n)
      for (int m = 0; m < (1 << n); ++m) {
        int in[9], ones = 0;
        for (int i = 0; i < n; ++i) ones += in[i] = (m >> i) & 1;
        ASSERT_EQ(gate_level(g.op, in, n), g.level(ones, n) ? 1 : 0)
            << g.name << n << " inputs " << m;
      }
}

TEST(DigitalGates, UnknownInputs) {
  const struct {
    GateOp op;
    std::vector<int> in;
    int out;
  } cases[] = {
      {GateOp::And, {-1, 0}, 0},   {GateOp::And, {-1, 1}, -1}, {GateOp::Nand, {0, -1}, 1},
      {GateOp::Nand, {1, -1}, -1}, {GateOp::Or, {-1, 1}, 1},   {GateOp::Or, {-1, 0}, -1},
      {GateOp::Nor, {1, -1}, 0},   {GateOp::Nor, {0, -1}, -1}, {GateOp::Xor, {1, -1}, -1},
      {GateOp::Not, {-1}, -1},     {GateOp::Not, {0}, 1},      {GateOp::Not, {1}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gate_level(c.op, c.in.data(), int(c.in.size())), c.out)
        << int(c.op) << " " << c.in[0];
}

TEST(DigitalGates, HalfAdder) {
  const int table[4][4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 0, 1}};
  for (const auto& row : table) {
    int out[2];
    half_adder(row, out);
    EXPECT_EQ(out[0], row[2]) << row[0] << row[1];
    EXPECT_EQ(out[1], row[3]) << row[0] << row[1];
  }
}

// A sequence of input vectors through a step function: Q after each.
template <int N, typename Step>
std::string run(Step step, const std::vector<std::vector<int>>& inputs) {
  int32_t state = 0;
  std::string qs;
  for (const auto& v : inputs) {
    int in[N], out[2];
    for (int i = 0; i < N; ++i) in[i] = v[size_t(i)];
    state = step(in, state, out);
    EXPECT_EQ(out[0] + out[1] == 1 || (out[0] == 0 && out[1] == 0), true);
    qs += out[1] == 1 - out[0] ? char('0' + out[0]) : '-';
  }
  return qs;
}

TEST(DigitalFlipFlops, LatchSetsResetsAndHolds) {
  // S R: set, hold, reset, hold, both (outputs both low), released to hold.
  EXPECT_EQ(run<2>(rs_step, {{1, 0}, {0, 0}, {0, 1}, {0, 0}, {1, 1}, {0, 0}, {1, 0}, {1, 1}}),
            "1100-01-");
}

TEST(DigitalFlipFlops, DTakesItsInputOnRisingEdgesOnly) {
  // D CLK: D high while the clock is low changes nothing; the edge takes
  // it; a falling edge and a held clock keep it.
  EXPECT_EQ(run<2>(d_step, {{1, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 1}, {1, 0}, {1, -1}, {1, 1}}),
            "01110001");
}

TEST(DigitalFlipFlops, JkSetsResetsTogglesAndObeysSetAndReset) {
  // J CLK K SET RESET
  EXPECT_EQ(run<5>(jk_step, {{1, 0, 0, 0, 0},  // no edge: 0
                             {1, 1, 0, 0, 0},  // J: set
                             {0, 0, 1, 0, 0},  // clock low
                             {0, 1, 1, 0, 0},  // K: reset
                             {1, 0, 1, 0, 0},
                             {1, 1, 1, 0, 0},  // JK: toggle to 1
                             {1, 0, 1, 0, 0},
                             {1, 1, 1, 0, 0},  // toggle to 0
                             {0, 0, 0, 0, 0},
                             {0, 1, 0, 0, 0},  // 00: keep
                             {0, 1, 0, 1, 0},  // set without an edge
                             {0, 1, 0, 1, 1},  // reset wins over set
                             {0, 0, 0, 0, 0}}),  // held
            "0110011000100");
}

TEST(DigitalDisplays, DigitsAndSegments) {
  const struct {
    int bits[4];
    int32_t mask;
  } digits[] = {{{0, 0, 0, 0}, 0x3F}, {{1, 0, 0, 0}, 0x06}, {{0, 1, 0, 0}, 0x5B},
                {{1, 1, 1, 0}, 0x07}, {{0, 0, 0, 1}, 0x7F}, {{1, 0, 0, 1}, 0x6F},
                {{1, 1, 1, 1}, 0x71}, {{1, -1, 0, 0}, 0}};
  for (const auto& d : digits)
    EXPECT_EQ(seg7_digit_mask(d.bits), d.mask) << d.bits[0] << d.bits[1] << d.bits[2] << d.bits[3];
  const int segments[7] = {1, 0, 1, -1, 0, 0, 1};
  EXPECT_EQ(seg7_mask(segments), 0x45);
}

}  // namespace
