// The logic of the chips written as code, apart from the host: inputs are
// the logical inputs (input 0 is the power), the state word keeps the power
// at its last evaluation in bit 15.
#pragma once
#include <cstdint>

// Terminal maps: entry i is the logical pin of symbol terminal i.
extern const int32_t c192_map[16];
extern const int32_t c181_map[24];
extern const int32_t c116_map[24];

// 74192 up/down decade counter: 9 inputs, 6 outputs; the new state word.
uint16_t c192_step(const int in[9], uint16_t state, int out[6]);
// 74181 4-bit arithmetic logic unit: 15 inputs, 8 outputs.
void c181_step(const int in[15], int out[8]);
// 74116 dual 4-bit latch: 15 inputs, 8 outputs; the new state word.
uint16_t c116_step(const int in[15], uint16_t state, int out[8]);
// 4066 quad bilateral switch: the closed switches (bit k switch k) for the
// voltages of the supply (vdd, vss) and the four controls.
int c4066_switches(double vdd, double vss, const double control[4]);
