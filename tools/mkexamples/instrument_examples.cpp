#include "tools/mkexamples/instrument_examples.h"

#include <cstdio>

#include "app/circuit/component.h"
#include "app/circuit/part_kinds.h"
#include "app/simulate/generator_settings.h"
#include "app/simulate/node_numbering.h"
#include "engine/analysis/sim_host.h"
#include "instruments/bode_plotter.h"
#include "instruments/instrument.h"
#include "instruments/logic_analyzer.h"
#include "instruments/oscilloscope.h"
#include "instruments/word_generator.h"

namespace {

// An instrument moved from its shelf onto the sheet.
Element* instrument(Area* ws, int index, int x, int y) {
  return place_instrument(index, ws, x + EXAMPLE_SHEET_X, y + EXAMPLE_SHEET_Y);
}

Component* ground(Area* ws, int x, int y) {
  return example_part(ws, KIND_GROUND, x, y, nullptr, {});
}

// The instruments' settings are the program's own, one set for all: each
// example starts from their defaults so that its file says only its own.
void default_settings() {
  generator_settings() = GeneratorSettings();
  oscilloscope().settings = ScopeSettings();
  bode_plotter().settings = BodeSettings();
  word_generator().settings = WordGenSettings();
  logic_analyzer().settings = LogicSettings();
}

// The function generator's 1 kHz square wave of 1 V into 1 kOhm and
// 100 nF; channel A on the capacitor, channel B on the generator.
int build_scope_rc(Area* ws, SimSettings* s) {
  example_options(s, 1000);
  default_settings();
  GeneratorSettings& g = generator_settings();
  g.waveform = 3;  // square
  g.frequency = 10;
  g.frequency_unit = 1;  // 1 kHz
  g.amplitude = 10;  // 1 V
  ScopeSettings& sc = oscilloscope().settings;
  sc.time_base = 20;  // 0.5 ms/div: five periods on the screen
  sc.trigger_source = TRIG_AUTO;
  sc.channel[0].coupling = COUPLING_DC;
  sc.channel[1].coupling = COUPLING_DC;
  Element* fg = instrument(ws, INST_FUNCTION_GENERATOR, 40, 240);
  Element* scope = instrument(ws, INST_OSCILLOSCOPE, 440, 240);
  Component* k0 = example_part(ws, KIND_CONNECTOR, 160, 300, nullptr, {});
  Component* r1 = example_part(ws, KIND_RESISTOR, 240, 300, "R1", {1e3});
  Component* k1 = example_part(ws, KIND_CONNECTOR, 340, 300, nullptr, {});
  Component* c1 = example_part(ws, KIND_CAPACITOR, 340, 180, "C1", {100e-9}, 1);
  return example_wire(fg, 1, k0, 0) && example_wire(k0, 1, r1, 0) &&
         example_wire(k0, 2, scope, 1) && example_wire(r1, 1, k1, 0) &&
         example_wire(k1, 3, c1, 0) && example_wire(k1, 1, scope, 0) &&
         example_wire(c1, 1, ground(ws, 340, 80), 0) &&
         example_wire(fg, 0, ground(ws, 40, 120), 0) &&
         example_wire(scope, 3, ground(ws, 560, 120), 0);
}

// A second-order RC low-pass (1 kOhm, 100 nF twice) swept from 10 Hz to
// 100 kHz: the plotter reads the source's side and the output.
int build_bode_filter(Area* ws, SimSettings* s) {
  example_options(s, 100);
  default_settings();
  BodeSettings& b = bode_plotter().settings;
  b.initial_mantissa = 100;  // 10 Hz
  b.initial_unit = 1;
  b.final_mantissa = 1000;  // 100 kHz
  b.final_unit = 2;
  s->bode_points = 60;
  Component* v1 = example_part(ws, KIND_AC_VOLTAGE_SOURCE, 40, 200, "V1", {1.0, 1000.0, 0.0});
  Component* k0 = example_part(ws, KIND_CONNECTOR, 120, 300, nullptr, {});
  Component* r1 = example_part(ws, KIND_RESISTOR, 200, 300, "R1", {1e3});
  Component* k1 = example_part(ws, KIND_CONNECTOR, 300, 300, nullptr, {});
  Component* c1 = example_part(ws, KIND_CAPACITOR, 300, 180, "C1", {100e-9}, 1);
  Component* r2 = example_part(ws, KIND_RESISTOR, 400, 300, "R2", {1e3});
  Component* k2 = example_part(ws, KIND_CONNECTOR, 500, 300, nullptr, {});
  Component* c2 = example_part(ws, KIND_CAPACITOR, 500, 180, "C2", {100e-9}, 1);
  Element* bode = instrument(ws, INST_BODE_PLOTTER, 600, 360);
  return example_wire(v1, 0, k0, 0) && example_wire(k0, 1, r1, 0) && example_wire(k0, 2, bode, 0) &&
         example_wire(r1, 1, k1, 0) && example_wire(k1, 3, c1, 0) && example_wire(k1, 1, r2, 0) &&
         example_wire(r2, 1, k2, 0) && example_wire(k2, 3, c2, 0) && example_wire(k2, 2, bode, 2) &&
         example_wire(v1, 1, ground(ws, 40, 80), 0) &&
         example_wire(c1, 1, ground(ws, 300, 80), 0) &&
         example_wire(c2, 1, ground(ws, 500, 80), 0) &&
         example_wire(bode, 1, ground(ws, 620, 240), 0) &&
         example_wire(bode, 3, ground(ws, 700, 240), 0);
}

// The word generator cycles a counting pattern and a walking bit at
// 1 kHz; its eight outputs go straight into the logic analyzer's inputs.
// The run needs a ground: the generator's unused trigger input is held to
// it through a 10 kOhm resistor.
int build_word_logic(Area* ws, SimSettings* s) {
  example_options(s, 100);
  default_settings();
  WordGenSettings& w = word_generator().settings;
  w.mode = WGEN_CYCLE;
  for (int i = 0; i < WGEN_WORDS; ++i) {
    const int value = i < 8 ? i : 1 << (i - 8);
    for (int bit = 0; bit < WGEN_BITS; ++bit)
      w.words[i][bit] = value & (1 << (WGEN_BITS - 1 - bit)) ? '1' : '0';
    w.words[i][WGEN_BITS] = '\0';
  }
  Element* wg = instrument(ws, INST_WORD_GENERATOR, 40, 200);
  Element* la = instrument(ws, INST_LOGIC_ANALYZER, 400, 200);
  int ok = wg && la;
  for (int bit = 0; ok && bit < WGEN_BITS; ++bit) ok = example_wire(wg, bit, la, bit);
  Component* r1 = example_part(ws, KIND_RESISTOR, 120, 100, "R1", {10e3}, 1);
  return ok && example_wire(wg, 9, r1, 0) && example_wire(r1, 1, ground(ws, 120, 0), 0);
}

const ExampleCircuit examples[] = {
    {"scope_rc.ca4", "Oscilloscope on an RC charged by a square wave", build_scope_rc},
    {"bode_filter.ca4", "Bode plot of a two-stage RC low-pass", build_bode_filter},
    {"word_logic.ca4", "Word generator into the logic analyzer", build_word_logic},
};

}  // namespace

const ExampleCircuit* instrument_examples(int* count) {
  if (count) *count = int(sizeof examples / sizeof examples[0]);
  return examples;
}

void release_example_instruments(Area* ws) {
  shelve_all_instruments(ws);
  default_settings();
}
