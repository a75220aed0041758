#include "tools/mkexamples/example_circuits.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/files/app_message.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/circuit/component.h"
#include "app/models/model_record.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "engine/analysis/sim_host.h"
#include "gprim/files/filespec.h"
#include "app/simulate/headless_run.h"

namespace {

constexpr double SQRT2 = 1.4142135623730951;

// The prefix that shows a value best within the row's choices.
int shown_prefix(const ParamRow& row, double v) {
  int s = 0;
  if (v != 0.0) s = int(std::floor(std::log10(std::fabs(v)) / 3.0 + 1e-9));
  if (s < row.lowest) s = row.lowest;
  if (s > row.highest) s = row.highest;
  return s;
}

// A part of the sheet, placed and labelled, with a private model holding
// the given SI values (the rest 0).
Component* put(Area* ws, int kind, int x, int y, const char* label,
               std::initializer_list<double> si, int rotation = 0) {
  Component* c = create_component(&Component_class, ws, x + EXAMPLE_SHEET_X, y + EXAMPLE_SHEET_Y,
                                  &part_kinds[kind], rotation);
  if (!c) return nullptr;
  c->flags |= E_PLACED;
  if (label && !setComponentLabel(c, label)) return nullptr;
  const ParamBlock* block = get_kind_params(kind);
  if (block && block->count > 0) {
    ModelRec* m = create_model(kind, nullptr, -1, "");
    if (!m) return nullptr;
    int i = 0;
    std::vector<double> values(si);
    for (; i < block->count; ++i) {
      const ParamRow& row = block->rows[i];
      const double v = i < int(values.size()) ? values[i] : 0.0;
      // The devices of parts with several parameters take the stored
      // values as they are: those are stored in SI units. A part's single
      // value is read in SI units and may show a prefix.
      const int s = block->count == 1 ? shown_prefix(row, v) : 0;
      m->info->prefix[i] = s - row.base;
      m->values[i] = v / std::pow(1000.0, s);
    }
    set_component_model(c, m);
  }
  update_element_bounds(c);
  return c;
}

bool join(Element* a, int ta, Element* b, int tb) {
  if (!a || !b) return false;
  Terminal* x = find_terminal(a, ta);
  Terminal* y = find_terminal(b, tb);
  if (!x || !y || x->wire || y->wire) return false;
  route_wire(x, y, 0);
  return x->wire != nullptr;
}

// The router's time budget counts search nodes only, so that the examples
// come out the same on every machine.
int32_t still_clock() { return 0; }

}  // namespace

void example_options(SimSettings* s, int time_points) {
  *s = SimSettings();
  s->analysis_type = 0;
  s->steady_state_check = 1;
  s->tolerance_choice = 3;
  s->tolerance = 1e-3;
  s->time_points = time_points;
}

namespace {

// Battery, ammeter, two resistors and a voltmeter across the lower one.
int build_divider(Area* ws, SimSettings* s) {
  example_options(s, 100);
  Component* b1 = put(ws, KIND_DC_VOLTAGE_SOURCE, 40, 200, "B1", {12.0});
  Component* a1 = put(ws, KIND_AMMETER, 140, 300, "A1", {1e-3, 0.0});
  Component* r1 = put(ws, KIND_RESISTOR, 260, 300, "R1", {10e3});
  Component* k1 = put(ws, KIND_CONNECTOR, 380, 300, nullptr, {});
  Component* r2 = put(ws, KIND_RESISTOR, 380, 180, "R2", {4.7e3}, 1);
  Component* u1 = put(ws, KIND_VOLTMETER, 500, 180, "U1", {10e6, 0.0}, 1);
  Component* g1 = put(ws, KIND_GROUND, 40, 80, nullptr, {});
  Component* g2 = put(ws, KIND_GROUND, 380, 80, nullptr, {});
  Component* g3 = put(ws, KIND_GROUND, 500, 80, nullptr, {});
  return join(b1, 0, a1, 1) && join(a1, 0, r1, 0) && join(r1, 1, k1, 0) && join(k1, 3, r2, 0) &&
         join(k1, 1, u1, 1) && join(r2, 1, g2, 0) && join(u1, 0, g3, 0) && join(b1, 1, g1, 0);
}

// A first-order low-pass: 1 V RMS at 1 kHz through 1 kOhm into 100 nF,
// with an AC voltmeter across the capacitor.
int build_rc_filter(Area* ws, SimSettings* s) {
  example_options(s, 100);
  Component* v1 = put(ws, KIND_AC_VOLTAGE_SOURCE, 40, 200, "V1", {1.0, 1000.0, 0.0});
  Component* r1 = put(ws, KIND_RESISTOR, 160, 300, "R1", {1e3});
  Component* k1 = put(ws, KIND_CONNECTOR, 300, 300, nullptr, {});
  Component* c1 = put(ws, KIND_CAPACITOR, 300, 180, "C1", {100e-9}, 1);
  Component* u1 = put(ws, KIND_VOLTMETER, 420, 180, "U1", {10e6, 1.0}, 1);
  Component* g1 = put(ws, KIND_GROUND, 40, 80, nullptr, {});
  Component* g2 = put(ws, KIND_GROUND, 300, 80, nullptr, {});
  Component* g3 = put(ws, KIND_GROUND, 420, 80, nullptr, {});
  return join(v1, 0, r1, 0) && join(r1, 1, k1, 0) && join(k1, 3, c1, 0) && join(k1, 1, u1, 1) &&
         join(c1, 1, g2, 0) && join(u1, 0, g3, 0) && join(v1, 1, g1, 0);
}

// A half-wave rectifier: 10 V peak at 100 Hz, a diode, 1 kOhm and 47 uF.
int build_rectifier(Area* ws, SimSettings* s) {
  example_options(s, 1000);
  Component* v1 = put(ws, KIND_AC_VOLTAGE_SOURCE, 40, 200, "V1", {10.0 / SQRT2, 100.0, 0.0});
  Component* d1 = put(ws, KIND_DIODE, 160, 300, "D1", {1e-14, 0, 0, 0, 0, 0, -1e6, 1.0});
  Component* k1 = put(ws, KIND_CONNECTOR, 300, 300, nullptr, {});
  Component* r1 = put(ws, KIND_RESISTOR, 300, 180, "R1", {1e3}, 1);
  Component* c1 = put(ws, KIND_CAPACITOR, 420, 180, "C1", {47e-6}, 1);
  Component* g1 = put(ws, KIND_GROUND, 40, 80, nullptr, {});
  Component* g2 = put(ws, KIND_GROUND, 300, 80, nullptr, {});
  Component* g3 = put(ws, KIND_GROUND, 420, 80, nullptr, {});
  return join(v1, 0, d1, 0) && join(d1, 1, k1, 0) && join(k1, 3, r1, 0) && join(k1, 1, c1, 0) &&
         join(r1, 1, g2, 0) && join(c1, 1, g3, 0) && join(v1, 1, g1, 0);
}

// A common-emitter stage: divider bias, emitter resistor, 100 mV peak at
// 1 kHz into the base through 10 uF.
int build_transistor_amplifier(Area* ws, SimSettings* s) {
  example_options(s, 500);
  Component* vcc = put(ws, KIND_DC_VOLTAGE_SOURCE, 40, 420, "VCC", {12.0});
  Component* kv = put(ws, KIND_CONNECTOR, 200, 520, nullptr, {});
  Component* r1 = put(ws, KIND_RESISTOR, 200, 400, "R1", {47e3}, 1);
  Component* rc = put(ws, KIND_RESISTOR, 400, 400, "RC", {4.7e3}, 1);
  Component* vin = put(ws, KIND_AC_VOLTAGE_SOURCE, 40, 200, "VIN", {0.1 / SQRT2, 1000.0, 0.0});
  Component* cin = put(ws, KIND_CAPACITOR, 120, 280, "CIN", {10e-6});
  Component* kb = put(ws, KIND_CONNECTOR, 200, 280, nullptr, {});
  Component* r2 = put(ws, KIND_RESISTOR, 200, 160, "R2", {10e3}, 1);
  Component* q1 = put(ws, KIND_BIPOLAR_TRANSISTOR, 320, 260, "Q1", {1e-14, 100.0, 1.0});
  Component* re = put(ws, KIND_RESISTOR, 400, 160, "RE", {1e3}, 1);
  Component* g1 = put(ws, KIND_GROUND, 40, 340, nullptr, {});
  Component* g2 = put(ws, KIND_GROUND, 40, 80, nullptr, {});
  Component* g3 = put(ws, KIND_GROUND, 200, 60, nullptr, {});
  Component* g4 = put(ws, KIND_GROUND, 400, 60, nullptr, {});
  return join(vcc, 0, kv, 0) && join(kv, 1, r1, 0) && join(kv, 2, rc, 0) && join(vin, 0, cin, 0) &&
         join(cin, 1, kb, 0) && join(kb, 2, r1, 1) && join(kb, 3, r2, 0) && join(kb, 1, q1, 0) &&
         join(rc, 1, q1, 1) && join(q1, 2, re, 0) && join(vcc, 1, g1, 0) && join(vin, 1, g2, 0) &&
         join(r2, 1, g3, 0) && join(re, 1, g4, 0);
}

// An inverting amplifier of gain -10 driven into clipping: 1.5 V peak at
// 1 kHz, an op-amp of gain 1e5 with a 200 Hz pole and 12 V swing.
int build_opamp_amplifier(Area* ws, SimSettings* s) {
  example_options(s, 1000);
  Component* v1 = put(ws, KIND_AC_VOLTAGE_SOURCE, 40, 200, "V1", {1.5 / SQRT2, 1000.0, 0.0});
  Component* rin = put(ws, KIND_RESISTOR, 140, 300, "RIN", {10e3});
  Component* ki = put(ws, KIND_CONNECTOR, 240, 300, nullptr, {});
  Component* rf = put(ws, KIND_RESISTOR, 340, 400, "RF", {100e3});
  Component* op = put(ws, KIND_OPAMP, 320, 280, "OP1",
                      {1e5, 1e6, 75.0, 12.0, -12.0, 0, 0, 0, 0, 1e5 * 200.0, 0, 0});
  Component* ko = put(ws, KIND_CONNECTOR, 460, 300, nullptr, {});
  Component* rl = put(ws, KIND_RESISTOR, 460, 180, "RL", {10e3}, 1);
  Component* g1 = put(ws, KIND_GROUND, 40, 80, nullptr, {});
  Component* g2 = put(ws, KIND_GROUND, 260, 180, nullptr, {});
  Component* g3 = put(ws, KIND_GROUND, 460, 80, nullptr, {});
  return join(v1, 0, rin, 0) && join(rin, 1, ki, 0) && join(ki, 1, op, 1) && join(ki, 2, rf, 0) &&
         join(op, 0, g2, 0) && join(op, 2, ko, 0) && join(ko, 2, rf, 1) && join(ko, 3, rl, 0) &&
         join(rl, 1, g3, 0) && join(v1, 1, g1, 0);
}

// A battery feeds a two-way key switch through a 1 A fuse: position 1 lights
// a 6 W lamp, position 2 an 18 W lamp, which blows the fuse.
int build_lamp_fuse_switch(Area* ws, SimSettings* s) {
  example_options(s, 100);
  Component* b1 = put(ws, KIND_DC_VOLTAGE_SOURCE, 40, 200, "B1", {12.0});
  Component* f1 = put(ws, KIND_FUSE, 140, 300, "F1", {1.0});
  Component* s1 = put(ws, KIND_KEY_SWITCH, 260, 300, "S1", {double('A')});
  Component* l1 = put(ws, KIND_LAMP, 380, 380, "L1", {6.0, 12.0}, 1);
  Component* l2 = put(ws, KIND_LAMP, 380, 180, "L2", {18.0, 12.0}, 1);
  Component* g1 = put(ws, KIND_GROUND, 40, 80, nullptr, {});
  Component* g2 = put(ws, KIND_GROUND, 480, 300, nullptr, {});
  Component* g3 = put(ws, KIND_GROUND, 380, 80, nullptr, {});
  return join(b1, 0, f1, 0) && join(f1, 1, s1, 0) && join(s1, 1, l1, 0) && join(s1, 2, l2, 0) &&
         join(l1, 1, g2, 0) && join(l2, 1, g3, 0) && join(b1, 1, g1, 0);
}

// A relay coil (0.1 H behind 100 Ohm, pulls in at 50 mA, drops out at
// 20 mA) switches the battery from lamp L2 on its resting contact to lamp L1
// on its working contact. The circuit starts from zero, so that the coil
// current rises and the relay pulls in about 0.5 ms after the start.
int build_relay(Area* ws, SimSettings* s) {
  example_options(s, 1000);
  s->analysis_type = 1;
  Component* b1 = put(ws, KIND_DC_VOLTAGE_SOURCE, 40, 200, "B1", {12.0});
  Component* k1 = put(ws, KIND_CONNECTOR, 140, 300, nullptr, {});
  Component* r1 = put(ws, KIND_RESISTOR, 240, 400, "R1", {100.0});
  Component* k2 = put(ws, KIND_RELAY, 340, 300, "K2", {0.1, 0.05, 0.02});
  Component* l1 = put(ws, KIND_LAMP, 480, 380, "L1", {6.0, 12.0}, 1);
  Component* l2 = put(ws, KIND_LAMP, 480, 180, "L2", {6.0, 12.0}, 1);
  Component* g1 = put(ws, KIND_GROUND, 40, 80, nullptr, {});
  Component* g2 = put(ws, KIND_GROUND, 340, 120, nullptr, {});
  Component* g3 = put(ws, KIND_GROUND, 580, 300, nullptr, {});
  Component* g4 = put(ws, KIND_GROUND, 480, 80, nullptr, {});
  return join(b1, 0, k1, 0) && join(k1, 1, r1, 0) && join(r1, 1, k2, 0) && join(k2, 1, g2, 0) &&
         join(k1, 3, k2, 2) && join(k2, 3, l1, 0) && join(k2, 4, l2, 0) && join(l1, 1, g3, 0) &&
         join(l2, 1, g4, 0) && join(b1, 1, g1, 0);
}

const ExampleCircuit examples[] = {
    {"divider.ca4", "Resistor divider with meters", build_divider},
    {"rc_filter.ca4", "RC low-pass filter", build_rc_filter},
    {"rectifier.ca4", "Half-wave rectifier", build_rectifier},
    {"transistor_amplifier.ca4", "Common-emitter transistor amplifier", build_transistor_amplifier},
    {"opamp_amplifier.ca4", "Inverting op-amp amplifier", build_opamp_amplifier},
    {"lamp_fuse_switch.ca4", "Lamps, fuse and switch", build_lamp_fuse_switch},
    {"relay.ca4", "Relay switching a lamp", build_relay},
};

}  // namespace

Component* example_part(Area* ws, int kind, int x, int y, const char* label,
                        std::initializer_list<double> si, int rotation) {
  return put(ws, kind, x, y, label, si, rotation);
}

int example_wire(Element* a, int ta, Element* b, int tb) { return join(a, ta, b, tb) ? 1 : 0; }

const ExampleCircuit* example_circuits(int* count) {
  if (count) *count = int(sizeof examples / sizeof examples[0]);
  return examples;
}

int build_example(const ExampleCircuit* example, Area* ws, SimSettings* options) {
  RouteClock was = route_set_clock(still_clock);
  const int ok = example->build(ws, options);
  route_set_clock(was);
  return ok;
}

const ExampleCircuit* find_example(const std::string& file) {
  for (const ExampleCircuit& e : examples)
    if (file == e.file) return &e;
  return nullptr;
}

int build_generated_circuit(Area* ws, SimSettings* s, int components) {
  example_options(s, 100);
  RouteClock was = route_set_clock(still_clock);
  // Source and its ground, then rungs of four parts: a series resistor into
  // a junction, a shunt capacitor to its own ground from the junction.
  Component* v1 = put(ws, KIND_AC_VOLTAGE_SOURCE, 40, 200, "V1", {1.0, 50.0, 0.0});
  Component* g0 = put(ws, KIND_GROUND, 40, 80, nullptr, {});
  int ok = join(v1, 1, g0, 0);
  Component* prev = v1;
  int prev_term = 0;
  int made = 2;
  for (int rung = 0; ok && made + 4 <= components; ++rung) {
    const int x = 160 + 120 * (rung % 30), y = 300 + 300 * (rung / 30);
    const std::string rl = "R" + std::to_string(rung + 1), cl = "C" + std::to_string(rung + 1);
    Component* r = put(ws, KIND_RESISTOR, x, y, rl.c_str(), {1e3});
    Component* k = put(ws, KIND_CONNECTOR, x + 60, y, nullptr, {});
    Component* c = put(ws, KIND_CAPACITOR, x + 60, y - 120, cl.c_str(), {1e-6}, 1);
    Component* g = put(ws, KIND_GROUND, x + 60, y - 220, nullptr, {});
    ok = join(prev, prev_term, r, 0) && join(r, 1, k, 0) && join(k, 3, c, 0) && join(c, 1, g, 0);
    prev = k;
    prev_term = 1;
    made += 4;
  }
  // Two parts left over: a load on the free side of the last junction.
  if (ok && made + 2 <= components) {
    Component* r = put(ws, KIND_RESISTOR, 160, 80, "RL", {1e4}, 1);
    Component* g = put(ws, KIND_GROUND, 160, 0, nullptr, {});
    ok = join(prev, prev_term, r, 0) && join(r, 1, g, 0);
    made += 2;
  }
  route_set_clock(was);
  return ok;
}

int write_example(Area* ws, const SimSettings& options, const std::string& path, std::string* why) {
  return simdrive_save(ws, options, path, why);
}
