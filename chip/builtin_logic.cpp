/*
 * Works out the logic of four chips from plain arrays, without touching the simulator. The three
 * digital steps zero their outputs first and stop there when in[0] is 0. Two of them keep memory
 * in a 16-bit word that the caller stores and passes back, with bit 15 telling that the power was
 * on; c181_step has none. The switch function turns voltages into a four-bit mask.
 */
#include "chip/builtin_logic.h"

const int32_t c192_map[16] = {2, 10, 9, 5, 6, 11, 12, 15, 4, 3, 8, 14, 13, 7, 1, 0};
const int32_t c181_map[24] = {5,  1,  12, 11, 10, 9, 14, 13, 15, 16, 17, 23,
                              18, 22, 21, 20, 19, 8, 4,  7,  3,  6,  2,  0};
const int32_t c116_map[24] = {1, 2, 3,  4,  15, 5,  16, 6,  17, 7,  18, 23,
                              8, 9, 10, 11, 19, 12, 20, 13, 21, 14, 22, 0};

namespace {

// Bit k of the previous state, 0 unless the power was on then.
bool prev(uint16_t state, int k) { return (state >> 15) & 1 && (state >> k) & 1; }

}  // namespace

uint16_t c192_step(const int in[9], uint16_t state, int out[6]) {
  for (int k = 0; k < 6; ++k) out[k] = 0;
  if (!in[0]) return 0;
  bool i[9];
  for (int k = 0; k < 9; ++k) i[k] = in[k] > 0;
  bool q[12];
  for (int k = 0; k < 12; ++k) q[k] = prev(state, k);
  const bool F = (state >> 15) & 1;
  // Preset pairs from the data inputs, load and clear.
  const bool ld = !i[8], clr = i[7];
  // Each pair is a count bit and its complement. Load or clear makes them opposite, clear winning;
  // both false means neither applies, and the blocks below hold or toggle the bit.
  bool E = i[1] && ld && !clr, Fl = (!E && ld) || clr;
  bool C = i[2] && ld && !clr, B = (!C && ld) || clr;
  bool w = i[3] && ld && !clr, v = (!w && ld) || clr;
  bool t = i[4] && ld && !clr, r = (!t && ld) || clr;
  // I, J and K are inverted bits, so without F they would read 1 after a power-off; with it the
  // count starts from 0.
  const bool G = F ? q[5] : true, H = F && q[0], I = F && !q[7], J = F && !q[6], K = F && !q[4];
  const bool L = !I, M = F && q[1], N = F && q[3], O = !J, P = F && q[2];
  const bool D = !(i[5] && i[6]);
  const bool A = !((i[5] || K || (G && !J && !I)) && (!H || I || i[6]));
  const bool u = ((G && !J && L) || i[5] || K || !G) ? H && M && !i[6] : true;
  const bool f4 = (i[5] || K || !G || !O) ? (H && N && !i[6]) || (H && M && P && !i[6]) : true;
  // Low only while i[5] is low at count 0; f2 is low only while i[6] is low at count 9.
  const bool f3 = i[5] || K || !G || J || I;
  const bool f2 = !(H && N && !i[6]);
  if (!E && !Fl) {
    Fl = !K;
    E = H;
    // The bit flips when its stored line was 1 and is now 0: H = 1 and D = 0 give E = 0 and Fl =
    // 1. The other three bits work alike with A, u and f4.
    if (F && q[8]) {
      E = H == D;
      Fl = D ? !K : H;
    }
  }
  if (!C && !B) {
    if (F && q[9]) {
      B = A ? G : M;
      C = M == A;
    } else {
      B = G;
      C = M;
    }
  }
  if (!w && !v) {
    if (F && q[10]) {
      v = u ? O : P;
      w = P == u;
    } else {
      v = O;
      w = P;
    }
  }
  if (!t && !r) {
    if (F && q[11]) {
      r = f4 ? L : N;
      t = N == f4;
    } else {
      r = L;
      t = N;
    }
  }
  // This order fixes the q indexes read above: 0-3 the count, 4-7 the complements, 8-11 the toggle
  // lines.
  const bool bits[12] = {E, C, w, t, Fl, B, v, r, D, A, u, f4};
  uint16_t next = 1u << 15;
  for (int k = 0; k < 12; ++k)
    if (bits[k]) next |= uint16_t(1u << k);
  const bool outs[6] = {E, C, w, t, f3, f2};
  for (int k = 0; k < 6; ++k) out[k] = outs[k];
  return next;
}

void c181_step(const int in[15], int out[8]) {
  for (int k = 0; k < 8; ++k) out[k] = 0;
  if (!in[0]) return;
  bool i[15];
  for (int k = 0; k < 15; ++k) i[k] = in[k] > 0;
  const bool s0 = i[9], s1 = i[10], s2 = i[11], s3 = i[12], m = i[13], cn = i[14];
  bool x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    const bool a = i[1 + k], b = i[5 + k];
    x[k] = !((a && s2 && !b) || (b && s3 && a));
    y[k] = !(a || (!b && s1) || (b && s0));
  }
  const bool nm = !m;
  // The carry into each bit is worked out directly from x and y; m set removes it. With s0, s3 and
  // cn high, m low and both operands 1, f0 is 0 and f1 is 1, so the result is 2.
  const bool f0 = x[0] ^ y[0] ^ (nm && cn) ^ true;
  const bool f1 = y[1] ^ x[1] ^ !(nm && ((cn && x[0]) || y[0]));
  const bool f2 = x[2] ^ y[2] ^ !(nm && ((x[1] && ((cn && x[0]) || y[0])) || y[1]));
  const bool f3 =
      x[3] ^ y[3] ^
      !(nm && ((cn && x[0] && x[1] && x[2]) || (x[2] && x[1] && y[0]) || (x[2] && y[1]) || y[2]));
  const bool g = (x[3] && y[2]) || y[3] || (x[3] && x[2] && y[1]) || (x[3] && x[2] && x[1] && y[0]);
  const bool outs[8] = {f0,
                        f1,
                        f2,
                        f3,
                        !g,
                        g || (x[3] && x[2] && x[1] && x[0] && cn),
                        x[0] && x[1] && x[2] && x[3],
                        f0 && f1 && f2 && f3};
  for (int k = 0; k < 8; ++k) out[k] = outs[k];
}

uint16_t c116_step(const int in[15], uint16_t state, int out[8]) {
  for (int k = 0; k < 8; ++k) out[k] = 0;
  if (!in[0]) return 0;
  uint16_t next = 1u << 15;
  // Latch 1 from inputs 1..7 and state bits 0-3, latch 2 from 8..14 and 4-7.
  for (int latch = 0; latch < 2; ++latch) {
    const int* p = in + 1 + 7 * latch;
    for (int k = 0; k < 4; ++k) {
      bool bit = false;
      // p[0] low clears the bit. Otherwise p[1] and p[2] both low pass the data, and either one
      // high holds the previous bit.
      if (p[0] > 0) bit = p[1] <= 0 && p[2] <= 0 ? p[3 + k] > 0 : prev(state, 4 * latch + k);
      out[4 * latch + k] = bit;
      if (bit) next |= uint16_t(1u << (4 * latch + k));
    }
  }
  return next;
}

int c4066_switches(double vdd, double vss, const double control[4]) {
  if (vdd - vss <= 3.0) return 0;
  // A control exactly at the midpoint closes its switch: supplies of 10 and 0 with controls 6, 4,
  // 5, 0 give mid 5 and mask 5.
  const double mid = (vdd + vss) / 2;
  int bits = 0;
  for (int k = 0; k < 4; ++k)
    if (mid <= control[k]) bits |= 1 << k;
  return bits;
}
