// The logic of the digital extension types, apart from the host. Levels
// are 1 high, 0 low and -1 unknown, as the digital pins give them; the
// sequential parts keep their state in one word (the device's state).
#pragma once
#include <cstdint>

enum class GateOp { And, Or, Nand, Nor, Xor, Not };

// The output of a gate over n inputs: a dominating input (0 for AND, 1 for
// OR) decides even beside unknown ones; otherwise any unknown input makes
// the output unknown.
int gate_level(GateOp op, const int* in, int n);

// Half adder: inputs A, B; outputs sum, carry.
void half_adder(const int in[2], int out[2]);

// State word of the latch and flip-flops: bit 0 the stored Q, bit 1 the
// clock level at the last evaluation. Zero at the start of a run.
constexpr int32_t kStateQ = 1, kStateClock = 2;

// RS latch: inputs S, R; outputs Q, Q'. S sets, R resets, neither keeps;
// both at once give 0 on both outputs (as crossed NOR gates do) and keep
// the stored bit. The new state word.
int32_t rs_step(const int in[2], int32_t state, int out[2]);
// D flip-flop: inputs D, clock; outputs Q, Q'. D is taken on a rising edge.
int32_t d_step(const int in[2], int32_t state, int out[2]);
// JK flip-flop: inputs J, clock, K, set, reset; outputs Q, Q'. On a rising
// edge J K 10 sets, 01 resets, 11 toggles, 00 keeps; set and reset act at
// once whatever the clock (reset wins when both are high).
int32_t jk_step(const int in[5], int32_t state, int out[2]);

// The lit segments (bit 0 segment a ... bit 6 segment g) of a display
// driven by the digit's four bits (bit 0 first): 0-9 and A-F; blank when
// a bit is unknown.
int32_t seg7_digit_mask(const int in[4]);
// The lit segments of a display driven segment by segment (a ... g).
int32_t seg7_mask(const int in[7]);
