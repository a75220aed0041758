// The digital types' logic: gates in three levels, the latch and the
// flip-flops over their state word, and the displays' segments.
#include "digital/digital_logic.h"

namespace {

// An unknown level (-1) counts as low here, so latches, flip-flops and single segments never act
// on one.
bool high(int level) { return level > 0; }

// Changes only the Q bit; the clock bit in the same word stays.
int32_t with_q(int32_t state, bool q) { return q ? state | kStateQ : state & ~kStateQ; }

// The clock bit of the new state, and whether the clock rose.
bool rose(int clock, int32_t* state) {
  // The old clock bit is read before it is overwritten. An unknown clock is stored as low, so
  // going from -1 to 1 counts as a rise.
  const bool now = high(clock), before = (*state & kStateClock) != 0;
  *state = now ? *state | kStateClock : *state & ~kStateClock;
  return now && !before;
}

void q_outputs(int32_t state, int out[2]) {
  out[0] = state & kStateQ ? 1 : 0;
  out[1] = 1 - out[0];
}

// Segments a-g of the hexadecimal digits.
constexpr int32_t kDigits[16] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                 0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71};

}  // namespace

// NOT looks at in[0] alone and gives unknown when there is no input.
int gate_level(GateOp op, const int* in, int n) {
  if (op == GateOp::Not) return n < 1 || in[0] < 0 ? -1 : !in[0];
  if (op == GateOp::Xor) {
    int level = 0;
    for (int i = 0; i < n; ++i) {
      // No input of an XOR can decide alone, so a single unknown one settles the result. Otherwise
      // it is the parity: 1, 1, 1 gives 1.
      if (in[i] < 0) return -1;
      level ^= in[i] ? 1 : 0;
    }
    return level;
  }
  const bool and_like = op == GateOp::And || op == GateOp::Nand;
  const bool inverted = op == GateOp::Nand || op == GateOp::Nor;
  const int dominant = and_like ? 0 : 1;
  bool unknown = false;
  for (int i = 0; i < n; ++i) {
    if (in[i] < 0) unknown = true;
    else if ((in[i] ? 1 : 0) == dominant) return inverted ? 1 - dominant : dominant;
  }
  if (unknown) return -1;
  // All inputs are known and none dominates: NAND of 1, 1 gives 0, NOR of 0, 0 gives 1.
  return inverted ? dominant : 1 - dominant;
}

void half_adder(const int in[2], int out[2]) {
  // Inputs 0, -1 give an unknown sum but a carry of 0, because the low input decides the AND.
  out[0] = gate_level(GateOp::Xor, in, 2);
  out[1] = gate_level(GateOp::And, in, 2);
}

int32_t rs_step(const int in[2], int32_t state, int out[2]) {
  const bool s = high(in[0]), r = high(in[1]);
  if (s && r) {
    // Q and Q' are equal only here, so q_outputs, which makes them opposite, is passed by.
    out[0] = out[1] = 0;
    return state;
  }
  if (s) state = with_q(state, true);
  if (r) state = with_q(state, false);
  q_outputs(state, out);
  return state;
}

int32_t d_step(const int in[2], int32_t state, int out[2]) {
  // rose stores the clock level on every call, edge or not. From state 0 with D and clock high the
  // state becomes 3; a later call with the clock still high ignores D.
  if (rose(in[1], &state)) state = with_q(state, high(in[0]));
  q_outputs(state, out);
  return state;
}

int32_t jk_step(const int in[5], int32_t state, int out[2]) {
  if (rose(in[1], &state)) {
    const bool j = high(in[0]), k = high(in[2]), q = state & kStateQ;
    // Toggling from state 1 (Q set, clock low) with J, K and clock high gives state 2: Q cleared,
    // clock high.
    state = with_q(state, j && k ? !q : j ? true : k ? false : q);
  }
  if (high(in[3])) state = with_q(state, true);
  // Tested after set, so that reset has the last word.
  if (high(in[4])) state = with_q(state, false);
  q_outputs(state, out);
  return state;
}

int32_t seg7_digit_mask(const int in[4]) {
  int digit = 0;
  for (int i = 0; i < 4; ++i) {
    if (in[i] < 0) return 0;
    // Inputs 1, 0, 1, 0 give digit 5; four bits cannot exceed the table's 16 entries.
    if (in[i]) digit |= 1 << i;
  }
  return kDigits[digit];
}

int32_t seg7_mask(const int in[7]) {
  int32_t mask = 0;
  for (int i = 0; i < 7; ++i)
    if (high(in[i])) mask |= 1 << i;
  return mask;
}
