// The device networks of diodes, transistors, FETs, the transformer and the
// op-amp macro model.
#include "app/simulate/device_networks.h"

#include <cmath>

#include "engine/devices/capacitor.h"
#include "engine/circuit/circuit.h"
#include "engine/devices/controlled_sources.h"
#include "engine/devices/diode.h"
#include "engine/devices/fet.h"
#include "engine/devices/inductor.h"
#include "engine/devices/mos.h"
#include "engine/devices/opamp.h"
#include "engine/devices/resistors.h"
#include "engine/circuit/run_state.h"
#include "engine/devices/sources.h"

namespace {

constexpr int GND = -1;
// Fills the CDiode argument in which build_diode passes p(6), for networks that take no such value
// from the model.
constexpr double NO_KNEE = -1e6;

int new_node() { return current_circuit ? current_circuit->new_node() : GND; }

// The series resistance and junction capacitance of the diode family at
// terminal 0; returns a' (the junction's anode).
int diode_front(PartBuild& b) {
  // This may replace b.nodes[0], so the node is read only afterwards; capacitance and junction
  // then both sit behind the resistor.
  insert_series(b, 0, b.p(1));
  const int a = b.nodes[0], k = b.nodes[1];
  if (b.p(4) != 0.0 || b.p(2) != 0.0)
    add_device(new CDiodeCap(a, k, b.p(0), b.p(4), b.p(2), b.p(3), b.p(5), 0));
  return a;
}

}  // namespace

// Without a circuit the device is deleted at once, so a caller must not use its pointer after this
// call.
void add_device(CDevice* device) {
  if (current_circuit) current_circuit->add_device(device);
  else delete device;
}

// Read b.nodes[i] after this call to connect behind the resistor; a node copied earlier still
// names the outer side. A pending SimError leaves the terminal where it was.
void insert_series(PartBuild& b, int i, double r) {
  if (r == 0.0 || i < 0 || i >= BUILD_MAX_TERMINALS || SimError) return;
  const int m = new_node();
  add_device(new CResistor(m, b.nodes[i], r));
  b.nodes[i] = m;
}

double ratio(double x, double y) { return y != 0.0 ? x / y : 0.0; }

void build_diode(PartBuild& b) {
  const int a = diode_front(b);
  add_device(new CDiode(a, b.nodes[1], b.p(0), b.p(6), 1.0, 0));
}

void build_led(PartBuild& b) {
  const int a = diode_front(b);
  add_device(new CLED(a, b.nodes[1], b.part, b.context, b.index));
}

void build_zener(PartBuild& b) {
  // The breakdown path joins the terminal nodes themselves.
  const int a0 = b.nodes[0], k0 = b.nodes[1];
  // May move b.nodes[0], which is why a0 and k0 were copied first.
  const int a = diode_front(b);
  add_device(new CDiode(a, b.nodes[1], b.p(0), NO_KNEE, 1.0, 0));
  if (b.p(4) != 0.0 || b.p(2) != 0.0) add_device(new CZenerCap(k0, a0, b.part));
  add_device(new CZener(k0, a0, b.part));
}

void build_bipolar(PartBuild& b, int rev) {
  insert_series(b, 0, b.p(3));
  insert_series(b, 1, b.p(5));
  insert_series(b, 2, b.p(4));
  int* T = b.nodes;
  // With T[1] on ground the capacitor would have both ends on one node. A nonzero p(5) has already
  // moved T[1] to an internal node, so then it is built even for a grounded terminal.
  if (T[1] != GND && b.p(6) != 0.0) {
    add_device(new CCapacitor(T[1], GND, b.p(6)));
    if (current_circuit) current_circuit->internal_ground = 1;
  }
  // A and B each carry a single diode and otherwise go only to CGPIcIs, which keeps those two
  // currents apart from the diodes wired straight to T[0].
  const int A = new_node();
  const int B = new_node();
  const bool leak = b.p(16) != 0.0 && b.p(18) != 0.0;
  if (b.p(11) != 0.0 || b.p(7) != 0.0)
    add_device(new CDiodeCap(T[0], T[2], b.p(0), b.p(11), b.p(7), b.p(9), b.p(13), rev));
  // For example p(0) = 1e-14 and p(1) = 100 give 1e-16; a zero p(1) gives 0 instead of a division
  // by zero.
  add_device(new CDiode(B, T[2], ratio(b.p(0), b.p(1)), NO_KNEE, 1.0, rev));
  if (leak) add_device(new CDiode(T[0], T[2], b.p(16), NO_KNEE, b.p(18), rev));
  if (b.p(12) != 0.0 || b.p(8) != 0.0)
    add_device(new CDiodeCap(T[0], T[1], b.p(0), b.p(12), b.p(8), b.p(10), b.p(14), rev));
  add_device(new CDiode(A, T[1], ratio(b.p(0), b.p(2)), NO_KNEE, 1.0, rev));
  if (leak) add_device(new CDiode(T[0], T[1], b.p(0), NO_KNEE, 2.0, rev));
  add_device(
      new CGPIcIs(T[0], A, T[0], B, T[1], T[2], b.p(1), b.p(2), T[1], T[0], b.p(17), b.p(15), rev));
}

void build_jfet(PartBuild& b) {
  if (current_circuit) current_circuit->nonlinear_count++;
  insert_series(b, 1, b.p(3));
  insert_series(b, 2, b.p(4));
  int* T = b.nodes;
  const bool reversed = b.kind == 23;
  // Both ends get the same network with e and f exchanged. Kind 23 turns each junction round, so
  // its anode is at the end and its cathode at T[0].
  for (int end = 1; end <= 2; ++end) {
    const int e = T[end], f = T[end == 1 ? 2 : 1];
    const double cap = end == 1 ? b.p(6) : b.p(7);
    const int ja = reversed ? e : T[0], jb = reversed ? T[0] : e;
    if (cap != 0.0) add_device(new CDiodeCap(ja, jb, b.p(5), 0.0, cap, b.p(8), 0.5, 0));
    add_device(new CDiode(ja, jb, b.p(5), NO_KNEE, 1.0, 0));
    if (reversed) add_device(new CFetSrc(e, T[0], e, f, b.part));
    else add_device(new CFetSrc(T[0], e, f, e, b.part));
  }
}

void build_mosfet(PartBuild& b) {
  if (current_circuit) current_circuit->nonlinear_count++;
  int* T = b.nodes;
  // Kind 30, for example, gives 6 % 4 = 2, a four-terminal part whose junctions have their anode
  // at the bulk.
  const int group = (b.kind - 24) % 4;  // 24/28, 25/29, 26/30, 27/31
  const bool four = group >= 2;
  const int bulk3 = T[2];  // three-terminal kinds: the bulk is the old T2
  // From here T[1] and T[2] may be inner nodes, while bulk3 still names the outer one.
  insert_series(b, 1, b.p(5));
  insert_series(b, 2, b.p(6));
  const int bulk = four ? T[3] : bulk3;
  if (b.p(8) != 0.0) add_device(new CCapacitor(T[0], bulk, b.p(8)));
  if (b.p(9) != 0.0) add_device(new CCapacitor(T[0], T[1], b.p(9)));
  if (b.p(10) != 0.0) add_device(new CCapacitor(T[0], T[2], b.p(10)));
  const double is = b.p(7), vj = b.p(13);
  // Only the capacitance is optional; the diode is added even when cap is 0.
  auto junction = [&](int a, int k, double cap) {
    if (cap != 0.0) add_device(new CDiodeCap(a, k, is, 0.0, cap, vj, 0.5, 0));
    add_device(new CDiode(a, k, is, NO_KNEE, 1.0, 0));
  };
  switch (group) {
    case 0:
      // T[2] doubles as the bulk, so a second junction would join it to itself; p(12) is therefore
      // not read for three-terminal kinds.
      junction(T[2], T[1], b.p(11));
      add_device(new CMosSrc(T[0], T[1], T[2], T[1], T[2], T[1], b.part));
      add_device(new CMosSrc(T[0], T[2], T[1], T[2], T[2], T[2], b.part));
      break;
    case 1:
      junction(T[1], T[2], b.p(11));
      add_device(new CMosSrc(T[1], T[0], T[1], T[2], T[1], T[2], b.part));
      add_device(new CMosSrc(T[2], T[0], T[2], T[1], T[2], T[2], b.part));
      break;
    case 2:
      junction(T[3], T[1], b.p(11));
      add_device(new CMosSrc(T[0], T[1], T[2], T[1], T[3], T[1], b.part));
      junction(T[3], T[2], b.p(12));
      add_device(new CMosSrc(T[0], T[2], T[1], T[2], T[3], T[2], b.part));
      break;
    default:
      junction(T[1], T[3], b.p(11));
      add_device(new CMosSrc(T[1], T[0], T[1], T[2], T[1], T[3], b.part));
      junction(T[2], T[3], b.p(12));
      add_device(new CMosSrc(T[2], T[0], T[2], T[1], T[2], T[3], b.part));
      break;
  }
}

void build_transformer(PartBuild& b) {
  // Terminals: T0, T1 primary; T2 top, T4 centre tap, T3 bottom of the secondary.
  const double L1 = b.si(1), L2 = b.si(2), R1 = b.si(3), R2 = b.si(4);
  // A value of 10 gives k = 0.1, and 0.05 for each secondary half.
  const double k = ratio(1.0, b.value);
  int* T = b.nodes;
  insert_series(b, 0, R1);
  insert_series(b, 2, R2 / 2);
  insert_series(b, 4, R2 / 2);
  if (L1 != 0.0 && !SimError) {
    const int m = new_node();
    add_device(new CInductor(T[0], m, L1));
    T[0] = m;
  }
  // Placed after T[0] has moved, so L2 lies behind both R1 and L1.
  if (L2 != 0.0) add_device(new CInductor(T[0], T[1], L2));
  const int old2 = T[2];
  T[2] = new_node();
  add_device(new CIcIs(T[2], old2, T[0], T[1], k, 0));
  const int old4 = T[4];
  T[4] = new_node();
  // Terminal 3 needs no source of its own: its current is minus the sum of the other two, so k/2 *
  // (I2 - I3) equals k * I2 + k/2 * I4, hence the factors k and k/2.
  add_device(new CIcIs(T[4], old4, T[0], T[1], k / 2, 0));
  add_device(new CVcVs(T[0], T[1], T[2], T[4], k / 2));
  add_device(new CVcVs(T[0], T[1], T[4], T[3], k / 2));
}

void build_opamp(PartBuild& b) {
  const double A = b.value;
  // 1. Poles.
  const double u = ratio(b.p(9), A), v = b.p(10);
  double s = 0.0, t = 0.0;
  if (u > 0 && v > 0) {
    // A * u is p(9) again, so this asks whether v lies at or above p(9).
    if (A * u <= v) {
      s = u;
      t = v;
    } else if (u >= v) {
      s = v;
      t = 0.0;
    } else {
      // Both branches keep s * t = w and s <= t. With A = 1e5, u = 10 and v = 5e5, w is 1e7,
      // giving s = 20 and t = 5e5; A * s * t stays (A * u) squared, here 1e12.
      const double w = A * u * u;
      if (v * v <= w) {
        s = v;
        t = w / v;
      } else {
        s = w / v;
        t = v;
      }
    }
  } else if (u > 0) {
    s = u;
  } else if (v > 0) {
    s = v;
  }
  // 2. Stages and their gain.
  const int stages = 1 + ((s != 0.0 || b.p(11) != 0.0) ? 1 : 0) + (t != 0.0 ? 1 : 0);
  // The gain is shared evenly: an A of 1e6 over three stages gives 100 each.
  const double g = std::pow(std::fabs(A), 1.0 / stages) * (A < 0 ? (stages % 2 ? -1 : 1) : 1);
  int* T = b.nodes;
  // 3. Input offset, bias currents, input resistance.
  if (b.p(5) != 0.0 && !SimError) {
    const int m = new_node();
    add_device(new CDCVolt(m, T[0], b.p(5)));
    T[0] = m;
  }
  // The difference is split evenly: 80 nA and 20 nA give 90 nA at T[0] and 70 nA at T[1].
  if (b.p(6) + b.p(7) / 2 != 0.0) add_device(new CDCCurr(T[0], GND, b.p(6) + b.p(7) / 2));
  if (b.p(6) - b.p(7) / 2 != 0.0) add_device(new CDCCurr(T[1], GND, b.p(6) - b.p(7) / 2));
  add_device(new CResistor(T[0], T[1], b.p(1)));
  // The output stage reads this pair: the inputs themselves with one stage, else the last
  // intermediate node against ground.
  int in = T[0], ref = T[1];
  // 4. The first intermediate stage.
  if (stages > 1) {
    const int k1 = new_node();
    // The constant is 2 pi times the 1000 ohm below, so s = 20 gives about 8 uF.
    const double C1 = (s != 0.0 ? 1.0 / (6283.185307179586 * s) : 0.0) + b.p(11);
    add_device(new CResistor(k1, GND, 1000.0));
    add_device(new CCapacitor(k1, GND, C1));
    // A / g is the gain still to follow, so p(8) is divided by it and multiplied by C1.
    add_device(new COpAmpInt(T[0], T[1], k1, g, ratio(C1 * b.p(8) * g, A), b.part));
    in = k1;
    ref = GND;
    // 5. The second one.
    if (stages == 3) {
      const int k2 = new_node();
      add_device(new CResistor(k2, GND, 1000.0));
      add_device(new CCapacitor(k2, GND, 1.0 / (6283.185307179586 * t)));
      add_device(new COpAmpInt(k1, GND, k2, g, 0.0, b.part));
      in = k2;
    }
  }
  // 6. The output stage.
  add_device(new CResistor(T[2], GND, b.p(2) != 0.0 ? b.p(2) : 1.0));
  // p(8) goes to one stage only: here unscaled if there is no intermediate stage, else to the
  // first of those.
  add_device(new COpAmpOut(in, ref, T[2], g, stages == 1 ? b.p(8) : 0.0, b.part));
  // Unconditional, because the output resistor always ends on ground.
  if (current_circuit) current_circuit->internal_ground = 1;
}
