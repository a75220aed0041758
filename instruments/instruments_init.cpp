/*
 * Connects the instruments to the simulation run and to the application's services, and
 * disconnects them again. Installing makes the instruments first, then registers sinks, record
 * owners and callbacks; during a run the sinks feed the instruments, and the callbacks answer the
 * editor's questions about wiring, shelving and numbering. The multimeter text is kept here as
 * shared state, so that a refresh can tell whether the readout changed. The wiring callback is
 * chained: the one found at installation is saved, called after ours and put back on uninstalling.
 */
#include "instruments/instruments_init.h"

#include <cstdio>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/simulate/node_numbering.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "app/files/circuit_records.h"
#include "engine/analysis/sim_host.h"
#include "engine/results/results.h"
#include "instruments/bode_plotter.h"
#include "instruments/inst_face.h"
#include "instruments/instrument.h"
#include "instruments/instrument_faces.h"
#include "instruments/instrument_print.h"
#include "instruments/instrument_records.h"
#include "instruments/logic_converter.h"
#include "instruments/multimeter.h"
#include "instruments/logic_analyzer.h"
#include "instruments/oscilloscope.h"
#include "instruments/word_generator.h"

namespace {

std::string g_multimeter_text = "*********";

class MultimeterReadout : public MeterSink {
 public:
  void meters_refresh() override { refresh_multimeter(); }
};
MultimeterReadout g_readout;
// The wiring callback that was in place before ours; null when there was none or nothing is
// installed.
void (*g_other_wiring_hook)(Element*, int) = nullptr;

// The wire on terminal t of instrument index (null when none).
WireRec* terminal_wire(int index, int t) {
  // A missing instrument, a missing terminal and an unwired terminal all give null, so callers
  // need one test.
  Instrument* in = instrument_at(index);
  Terminal* term = in ? find_terminal(in, t) : nullptr;
  return term ? term->wire : nullptr;
}
int wgen_clock_wired() { return terminal_wire(INST_WORD_GENERATOR, 8) != nullptr; }
int logic_input_colour(int input) {
  WireRec* w = terminal_wire(INST_LOGIC_ANALYZER, input);
  // The analyzer skips an input whose colour is negative, so an unwired input draws no trace.
  return w ? wire_palette_entry(w->colour) : -1;
}

// The instruments' wiring hooks: the multimeter recomputes its readout,
// the scope and the plotter find their channels again; whoever held the
// hook before is told too.
void instrument_wiring_changed(Element* element, int meters) {
  switch (instrument_index(element)) {
    case INST_MULTIMETER: refresh_multimeter(); break;
    case INST_OSCILLOSCOPE: oscilloscope().scope_channels(); break;
    case INST_BODE_PLOTTER: bode_plotter().bode_redraw(); break;
    default: break;
  }
  // Called last, and for elements that are not instruments too, so the earlier owner misses no
  // change.
  if (g_other_wiring_hook) g_other_wiring_hook(element, meters);
}

int is_ext_instrument(Element* e) {
  return app_services.is_ext_instrument && app_services.is_ext_instrument(e);
}

// The services' answer: 1 + the index, one past the built-in ones for an
// extension instrument.
int instrument_number(Element* e) {
  // A null element gets -1 here and ends as 0, the answer for "not an instrument".
  const int index = e ? instrument_index(e) : -1;
  if (index >= 0) return 1 + index;
  // With seven built-in instruments the answers 1 to 7 are theirs and 8 is an extension's.
  return e && is_ext_instrument(e) ? 1 + INSTRUMENT_COUNT : 0;
}

void to_shelf(Element* e) {
  if (!e) return;
  // The cast relies on instrument_index giving a non-negative index for built-in instruments
  // alone.
  if (instrument_index(e) >= 0) shelve_instrument(static_cast<Instrument*>(e));
  else if (is_ext_instrument(e) && app_services.shelve_ext_instrument)
    app_services.shelve_ext_instrument(e);
}

void delete_terminal_wires(Element* e) {
  for (Area* t = e->children; t; t = static_cast<Area*>(t->next))
    if (is_terminal(t))
      if (WireRec* w = static_cast<Terminal*>(t)->wire) delete_wire(w);
}

// A new circuit: every instrument leaves the circuit for the shelf, its
// wires deleted (the built-in ones wherever they stand, the extension ones
// from the circuit's workspace).
void all_to_shelf() {
  // The elements are gathered first and moved afterwards, because shelving changes the child list
  // that the second loop walks.
  std::vector<Element*> placed;
  Area* shelf = instrument_shelf();
  for (int i = 0; i < INSTRUMENT_COUNT; ++i)
    if (Instrument* in = instrument_at(i); in && in->parent && in->parent != shelf)
      placed.push_back(in);
  if (Area* ws = get_circuit_workspace())
    for (Area* a = ws->children; a; a = static_cast<Area*>(a->next))
      if (is_element(a) && instrument_index(static_cast<Element*>(a)) < 0 &&
          is_ext_instrument(static_cast<Element*>(a)))
        placed.push_back(static_cast<Element*>(a));
  for (Element* e : placed) {
    // The wires go while the element still stands in the circuit, before it is moved.
    delete_terminal_wires(e);
    to_shelf(e);
  }
}

}  // namespace

int instruments_install() {
  // Failure returns before any hook or sink is set, so nothing needs undoing.
  if (!create_instruments(nullptr)) return 0;
  net_element_hooks.instrument_index = instrument_index;
  install_instrument_records();
  // The element is looked up when it is asked for, so no pointer to it is stored here.
  oscilloscope().set_element_source([]() -> Element* { return instrument_at(INST_OSCILLOSCOPE); });
  bode_plotter().set_element_source([]() -> Element* { return instrument_at(INST_BODE_PLOTTER); });
  set_scope_sink(&oscilloscope());
  set_bode_sink(&bode_plotter());
  word_generator().set_clock_probe(wgen_clock_wired);
  logic_analyzer().set_input_colour(logic_input_colour);
  set_wordgen_sink(&word_generator());
  set_logic_sink(&logic_analyzer());
  install_truth_sink(1);
  add_meter_sink(&g_readout);
  app_services.instrument_print = instrument_print;
  app_services.is_instrument = instrument_number;
  app_services.instrument_to_shelf = to_shelf;
  app_services.instruments_to_shelf = all_to_shelf;
  // Without this test a second installation would save our own function as the earlier hook, and
  // instrument_wiring_changed would then call itself without end.
  if (app_services.wiring_changed != instrument_wiring_changed) {
    g_other_wiring_hook = app_services.wiring_changed;
    app_services.wiring_changed = instrument_wiring_changed;
  }
  return 1;
}

void instruments_uninstall() {
  set_scope_sink(nullptr);
  set_bode_sink(nullptr);
  set_wordgen_sink(nullptr);
  set_logic_sink(nullptr);
  install_truth_sink(0);
  remove_meter_sink(&g_readout);
  for (int g : {RG_MULTIMETER, RG_FUNCTION_GENERATOR, RG_OSCILLOSCOPE, RG_BODE_PLOTTER,
                RG_WORD_GENERATOR, RG_LOGIC_ANALYZER, RG_FACES})
    set_record_owner(g, nullptr);
  set_element_record_owner('I', nullptr);
  net_element_hooks.instrument_index = nullptr;
  // The service entries are put back only while they still hold our functions; an entry that
  // someone else has since taken over is left alone.
  if (app_services.wiring_changed == instrument_wiring_changed)
    app_services.wiring_changed = g_other_wiring_hook;
  if (app_services.instrument_print == instrument_print) app_services.instrument_print = nullptr;
  if (app_services.is_instrument == instrument_number) app_services.is_instrument = nullptr;
  if (app_services.instrument_to_shelf == to_shelf) app_services.instrument_to_shelf = nullptr;
  if (app_services.instruments_to_shelf == all_to_shelf)
    app_services.instruments_to_shelf = nullptr;
  g_other_wiring_hook = nullptr;
}

void reset_instruments() {
  // Ten spaces, so the next refresh with a visible readout differs from this text and reaches the
  // face.
  g_multimeter_text = "          ";
  oscilloscope().scope_clear_store();
  oscilloscope().reset_trace_state();
  bode_plotter().bode_free_series();
  // Freeing gives the pages back and lifts the out-of-memory stop; logic_clear then resets the
  // trigger, the levels and the screen.
  logic_analyzer().logic_free_samples();
  logic_analyzer().logic_clear();
  sim_host().set_status(STATUS_HIDE, 0);
}

const std::string& multimeter_text() { return g_multimeter_text; }

void refresh_multimeter() {
  const std::string text = multimeter_readout(instrument_at(INST_MULTIMETER));
  // An unchanged readout ends here, which spares the face a redraw at each refresh.
  if (text == g_multimeter_text) return;
  g_multimeter_text = text;
  // A face on the screen shows the new readout.
  if (InstFace* face = instrument_face(INST_MULTIMETER); face && a_disp(face)) a_damage_all(face);
}

ScopeChannels scope_channel_data() {
  ScopeChannels out;
  Oscilloscope& scope = oscilloscope();
  // Node numbers from -1 upwards count as connected; lower ones leave the flag 0.
  out.connected_a = scope.scope_channel_node(0) >= 0 || scope.scope_channel_node(0) == -1;
  out.connected_b = scope.scope_channel_node(1) >= 0 || scope.scope_channel_node(1) == -1;
  for (const ScopeSample& s : scope.samples()) {
    // Picks the stored value that the channel's present coupling shows: the dc value, the ac
    // value, or 0 for any other coupling. A changed coupling therefore alters the result for
    // samples already stored.
    auto shown = [&](int c) {
      const int coupling = scope.settings.channel[c].coupling;
      return coupling == COUPLING_DC ? s.dc[c] : coupling == COUPLING_AC ? s.ac[c] : 0.0;
    };
    out.time.push_back(s.time);
    out.a.push_back(shown(0));
    out.b.push_back(shown(1));
  }
  return out;
}

int write_scope_csv(const std::string& path) {
  const ScopeChannels c = scope_channel_data();
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return 0;
  int ok = std::fputs("time,A,B\n", f) >= 0;
  // The first failed write ends the loop, so a file may be left incomplete when the result is 0.
  for (size_t i = 0; ok && i < c.time.size(); ++i)
    ok = std::fprintf(f, "%.9g,%.9g,%.9g\n", c.time[i], c.a[i], c.b[i]) > 0;
  // fclose stands first so that the file is closed even after a failed write; its own result
  // counts because buffered data may fail only then.
  return std::fclose(f) == 0 && ok;
}
