// The circuits the PCB export's tests write: an analog one with nested
// subcircuits, an op-amp, a transformer and an instrument, and a digital
// one with single gates packed into packages and a whole chip.
#pragma once
#include "tests/converters/pcb_support.h"

namespace pcb_test {

inline Part* expect(Part* p, const std::string& designator, std::vector<std::string> pads,
                    std::vector<std::pair<std::string, std::string>> power = {}) {
  p->designator = designator;
  p->pads = std::move(pads);
  p->power = std::move(power);
  return p;
}

inline Part* ground(Circuit& c, Level* l, Part* to, int t) {
  Part* g = c.add(l, pcb::kKindGround, 1);
  c.wire(g, 0, to, t);
  return g;
}

inline void build_analog(Circuit& c) {
  Level* m = c.main();
  Level* filter = c.level();
  Level* div = c.level();
  Part* v1 = expect(c.add(m, 2, 2, "", "V1"), "V1", {"1", "2"});
  v1->params = {12};
  Part* k1 = c.add(m, pcb::kKindConnector, 4);
  Part* r1 = expect(c.add(m, 1, 2, "", "R1"), "R1", {"1", "2"});
  r1->params = {1000};
  Part* k2 = c.add(m, pcb::kKindConnector, 4);
  Part* u1 = expect(c.add(m, pcb::kKindOpAmp3, 3, "", "", "741"), "U1", {"3", "2", "6"},
                    {{"VP15", "7"}, {"VN15", "4"}});
  Part* r2 = expect(c.add(m, 1, 2), "R2", {"1", "2"});
  r2->params = {47000};
  Part* k3 = c.add(m, pcb::kKindConnector, 4);
  Part* t1 = expect(c.add(m, 14, 5, "", "T1", "ideal"), "T1", {"1", "2", "3", "4", "5"});
  Part* rl = expect(c.add(m, 1, 2, "", "RL"), "RL", {"1", "2"});
  rl->params = {8.2};
  Part* x1 = c.add(m, pcb::kKindInstance, 2, "filter", "X1");
  x1->shows = filter;
  Part* c1 = expect(c.add(m, 3, 2, "", "C1"), "C1", {"1", "2"});
  c1->params = {1e-6};
  Part* scope = c.add(m, 1002, 4, "Oscilloscope");
  c.wire(v1, 0, k1, 0);
  ground(c, m, v1, 1);
  c.wire(k1, 1, r1, 0);
  c.wire(k1, 2, x1, 0);
  c.wire(r1, 1, k2, 0);
  c.wire(k2, 1, u1, 1);
  c.wire(k2, 2, r2, 0);
  c.wire(k2, 3, scope, 0);
  ground(c, m, u1, 0);
  c.wire(u1, 2, k3, 0);
  c.wire(k3, 1, r2, 1);
  c.wire(k3, 2, t1, 0);
  ground(c, m, t1, 1);
  c.wire(t1, 2, rl, 0);
  c.wire(t1, 3, rl, 1);  // the secondary's centre tap (terminal 4) stays unwired
  c.wire(x1, 1, c1, 0);
  ground(c, m, c1, 1);

  // The filter: RA in series, CA to its own ground, and the divider inside.
  Part* p0 = c.add(filter, pcb::kKindContact, 1);
  p0->pin = 0;
  Part* p1 = c.add(filter, pcb::kKindContact, 1);
  p1->pin = 1;
  Part* ra = expect(c.add(filter, 1, 2, "", "RA"), "RA", {"1", "2"});
  ra->params = {4700};
  Part* kf = c.add(filter, pcb::kKindConnector, 4);
  Part* ca = expect(c.add(filter, 3, 2, "", "CA"), "CA", {"1", "2"});
  ca->params = {2.2e-9};
  Part* y1 = c.add(filter, pcb::kKindInstance, 1, "div", "Y1");
  y1->shows = div;
  c.wire(p0, 0, ra, 0);
  c.wire(ra, 1, kf, 0);
  c.wire(kf, 1, p1, 0);
  c.wire(kf, 2, ca, 0);
  ground(c, filter, ca, 1);
  c.wire(kf, 3, y1, 0);

  Part* q0 = c.add(div, pcb::kKindContact, 1);
  q0->pin = 0;
  Part* rb = expect(c.add(div, 1, 2), "R3", {"1", "2"});
  rb->params = {1.5e6};
  c.wire(q0, 0, rb, 0);
  ground(c, div, rb, 1);
}

inline void build_digital(Circuit& c) {
  Level* m = c.main();
  const char* const gate_pads[4][3] = {
      {"1", "2", "3"}, {"4", "5", "6"}, {"9", "10", "8"}, {"12", "13", "11"}};
  const std::vector<std::pair<std::string, std::string>> power = {{"VP5", "14"}, {"GND", "7"}};
  Part* v = expect(c.add(m, 2, 2, "", "VCC"), "VCC", {"1", "2"});
  v->params = {5};
  Part* rail = c.add(m, pcb::kKindConnector, 4);
  c.wire(v, 0, rail, 0);
  ground(c, m, v, 1);
  std::vector<Part*> nands;
  for (int i = 0; i < 5; i++) {
    const char* const* pads = gate_pads[i % 4];
    Part* g = c.add(m, 99, 3, "Nand2", "", "ideal");
    expect(g, i < 4 ? "U1" : "U2", {pads[0], pads[1], pads[2]},
           i % 4 == 0 ? power : decltype(power){});
    nands.push_back(g);
  }
  Part* inv = expect(c.add(m, 99, 2, "Not", "U3", "ideal"), "U3", {"1", "2"}, power);
  Part* and2 = expect(c.add(m, 99, 3, "And2", "", "ideal"), "U4", {"1", "2", "3"}, power);
  // The whole chip: VCC, 1A 1B 2A 2B 3A 3B 4A 4B, 1Y..4Y, GND.
  Part* chip = expect(c.add(m, 99, 14, "7400", "", "ideal"), "U5",
                      {"14", "1", "2", "4", "5", "9", "10", "12", "13", "3", "6", "8", "11", "7"});
  // A chain of gates, every second input on the supply rail.
  Part* k = c.add(m, pcb::kKindConnector, 4);
  c.wire(rail, 1, k, 0);
  c.wire(k, 1, nands[0], 1);
  c.wire(k, 2, nands[1], 1);
  c.wire(k, 3, chip, 0);
  for (int i = 0; i + 1 < 5; i++) c.wire(nands[size_t(i)], 2, nands[size_t(i) + 1], 0);
  c.wire(nands[4], 2, inv, 0);
  c.wire(inv, 1, and2, 0);
  c.wire(and2, 2, chip, 1);
  c.wire(chip, 9, chip, 2);  // 1Y back to 1B
  ground(c, m, chip, 13);
  ground(c, m, and2, 1);
  c.wire(rail, 2, nands[2], 1);
}

}  // namespace pcb_test
