// Device building: the walk over the node list, the connection checks, the
// faults and the devices of the simple kinds; the editor's circuit builder.
#include "app/simulate/device_builder.h"

#include <cstdlib>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/part_kinds.h"
#include "app/models/model_record.h"
#include "app/circuit/terminal.h"
#include "engine/results/analysis_results.h"
#include "engine/circuit/circuit.h"
#include "engine/devices/controlled_sources.h"
#include "engine/devices/capacitor.h"
#include "app/simulate/device_networks.h"
#include "app/simulate/generator_settings.h"
#include "engine/devices/inductor.h"
#include "engine/devices/instruments.h"
#include "app/simulate/meter_settings.h"
#include "app/simulate/node_numbering.h"
#include "engine/devices/relay.h"
#include "engine/devices/resistors.h"
#include "engine/results/results.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "engine/devices/sources.h"
#include "engine/devices/switches.h"

const char* const MSG_EXTENSIONS_UNAVAILABLE =
    "Circuits with extension parts cannot be simulated in this version.";

namespace {

constexpr int GND = -1;
// These two lie below GND so that they equal no matrix node and not ground either: comparing them
// with an entry's own node number in check_connection cannot report a short.
constexpr int OTHER_GROUND_PART = -2;
constexpr int OTHER_NONE = -3;

struct EntryView {
  NetEntry* entry;
  Element* element;
  int kind;  // component kind, -1 for other elements
};

int circuit_nodes() { return current_circuit ? current_circuit->node_count : 0; }

// The matrix node of a numbered node: its number, or -1 for none or ground.
int node_number(const NetNode* n) {
  return n && n->number >= 0 && n->number < circuit_nodes() ? n->number : GND;
}

// Ground nodes are those numbered at or above the circuit's node count. With 6 nodes, numbers 0 to
// 5 are matrix nodes and 6 is ground. A negative number is no ground node, though node_number
// answers GND for both.
bool is_ground_node(const NetNode* n) { return n && n->number >= circuit_nodes(); }

// The built-mark slot of a terminal in a subcircuit path; null at top level.
uint8_t* built_slot(Terminal* t, int path, Element* top) {
  if (path < 0) return nullptr;
  MacroNumbering* m = macro_numbering_of(top);
  if (!m || !m->built || !m->path_offsets || path >= m->path_count) return nullptr;
  // Each path has its own range of slots, so one terminal can be marked separately for every path
  // it is met in. With an offset of 40 for the path, the terminal with global number 5 uses slot
  // 45.
  const int slot = m->path_offsets[path] + t->global_number;
  return slot >= 0 && slot < m->slot_count ? &m->built[slot] : nullptr;
}

bool is_built(const NetEntry* e) {
  if (e->path < 0) return (e->terminal->flags & NODE_MARK) != 0;
  uint8_t* s = built_slot(e->terminal, e->path, e->instance);
  return s && *s;
}

// Enough for every element: parts, the instruments (up to 10 terminals)
// and extension parts (up to 128).
constexpr int kMarkTerminals = 128;

void mark_built(const NetEntry* e) {
  Terminal* ts[kMarkTerminals] = {};
  const int n = element_terminals(e->element, ts, kMarkTerminals);
  // All terminals are marked, not just the entry's own, because the element is met again through
  // each of its other connected terminals and must not be built twice.
  for (int i = 0; i < n; ++i) {
    if (!ts[i]) continue;
    if (e->path < 0) ts[i]->flags |= NODE_MARK;
    else if (uint8_t* s = built_slot(ts[i], e->path, e->instance)) *s = 1;
  }
}

// The node of the entry's component's other side.
int other_side(const NetEntry* e) {
  if (macro_numbering_of(e->element) || is_macro_contact(e->element)) return GND;
  Terminal* ts[BUILD_MAX_TERMINALS] = {};
  const int n = element_terminals(e->element, ts, BUILD_MAX_TERMINALS);
  const bool ground_part = get_component_kind(e->element) == KIND_GROUND;
  const int own = e->terminal->id;
  // The terminals are tried in a ring from the one after the entry's own. With three terminals and
  // own 1 the order is 2, 0, and then 1 again, which ends the search with OTHER_NONE. At top
  // level, terminals without a node are passed over.
  for (int step = 1; step <= n; ++step) {
    const int i = (own + step) % (n > 0 ? n : 1);
    // This has to come before the test for the own terminal: a ground part with one terminal
    // returns to itself at the first step and would otherwise answer OTHER_NONE, which make_dev
    // does not treat as a ground part.
    if (own + step >= n && ground_part) return OTHER_GROUND_PART;
    if (i == own) break;
    Terminal* t = ts[i];
    if (!t) continue;
    NetNode* node = terminal_node(t, e->path, e->instance);
    if (e->path >= 0) {
      // Inside a subcircuit only the next terminal counts.
      if (!node) return OTHER_NONE;
      return is_ground_node(node) ? GND : node_number(node);
    }
    if (!node) continue;
    return is_ground_node(node) ? GND : node_number(node);
  }
  return OTHER_NONE;
}

bool is_voltage_source(int kind) {
  return kind == KIND_AC_VOLTAGE_SOURCE || kind == KIND_DC_VOLTAGE_SOURCE;
}

// The connection checks of one entry; sets the run's error.
void check_connection(NetNode* node, NetEntry* e, int n, int o) {
  const int kind = get_component_kind(e->element);
  // Both ends are on the same node, or both on ground, since each is then -1.
  if (n == o) {
    if (is_voltage_source(kind)) sim_set_error(SIM_VSOURCE_LOOP);
    else if (kind == KIND_INDUCTOR) sim_set_error(SIM_INDUCTOR_SHORTED);
  }
  // The entry is the only one on its node, so no current can flow through the part: a current
  // source could not drive its current, and a capacitor has no path to charge.
  if (e == node->terminals && !e->next) {
    if (kind == KIND_CAPACITOR) sim_set_error(SIM_CAPACITOR_ALONE);
    else if (kind == KIND_AC_CURRENT_SOURCE || kind == KIND_DC_CURRENT_SOURCE)
      sim_set_error(SIM_CURRENT_SOURCE_ALONE);
  }
  // Two voltage sources across the same pair of nodes. Looking at later entries is enough, because
  // an earlier source on this node has already been compared with this one.
  if (is_voltage_source(kind) && !SimError)
    for (NetEntry* later = e->next; later; later = later->next)
      if (later->element != e->element && is_voltage_source(get_component_kind(later->element)) &&
          other_side(later) == o) {
        sim_set_error(SIM_VSOURCE_LOOP);
        break;
      }
}

// Reads an unsigned terminal index; -1 when there is none.
int read_index(const char*& p) {
  char* end = nullptr;
  const long v = std::strtol(p, &end, 10);
  if (end == p) return -1;
  p = end;
  // A number out of range is still consumed, and becomes 1000 so that the callers' range checks
  // reject it.
  return v >= 0 && v < 1000 ? int(v) : 1000;
}

void join(PartBuild& b, int i, int j, double r) {
  if (i < 0 || j < 0 || i >= b.count || j >= b.count || i >= BUILD_MAX_TERMINALS ||
      j >= BUILD_MAX_TERMINALS)
    return;
  // A resistor of 0 ohms would have an infinite conductance, so an ideal short is a source of 0
  // volts instead.
  if (r == 0.0) add_device(new CDCVolt(b.nodes[i], b.nodes[j], 0.0));
  else add_device(new CResistor(b.nodes[i], b.nodes[j], r));
}

// The component's faults against its node array.
void apply_faults(PartBuild& b) {
  const char* p = b.component->fault;
  if (!p) return;
  double rl = 100.0, ro = 1e12, rs = 1e-6;
  // Read from left to right: L and S join two terminals through rl or rs, O opens one through ro,
  // and Rl, Ro and Rs change those values for the faults that follow. "Rl50L0,1" puts 50 ohms
  // between terminals 0 and 1, while "L0,1Rl50" still uses 100. Other characters are skipped.
  while (*p && !SimError) {
    const char c = *p++;
    if (c == 'L' || c == 'S') {
      const int i = read_index(p);
      if (i < 0 || *p != ',') continue;
      ++p;
      const int j = read_index(p);
      if (j < 0) continue;
      join(b, i, j, c == 'L' ? rl : rs);
    } else if (c == 'O') {
      const int i = read_index(p);
      if (i >= 0 && i < b.count && i < BUILD_MAX_TERMINALS && !SimError) {
        const int m = current_circuit ? current_circuit->new_node() : GND;
        add_device(new CResistor(m, b.nodes[i], ro));
        // The part now sits behind the open resistance. Later faults and the part's devices use
        // the inner node, so in "O0L0,1" the leak lies inside the break and in "L0,1O0" outside
        // it.
        b.nodes[i] = m;
      }
    } else if (c == 'R' && (*p == 'l' || *p == 'o' || *p == 's')) {
      const char which = *p++;
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      if (end == p) continue;
      p = end;
      (which == 'l' ? rl : which == 'o' ? ro : rs) = v;
    }
  }
}

void build_relay(PartBuild& b) {
  int* T = b.nodes;
  auto* coil = new CRelayInd(T[0], T[1], b.part, b.context, b.index);
  add_device(coil);
  // The two contacts below keep the address of the coil's comp, so the coil must exist first and
  // must live as long as they do.
  if (!coil || SimError) return;
  add_device(new CRelayRes(T[2], T[3], 0, &coil->comp));
  add_device(new CRelayRes(T[2], T[4], 1, &coil->comp));
}

void build_connector(PartBuild& b) {
  int* T = b.nodes;
  // Four small resistors form a ring, 0-1, 1-2, 2-3 and 3-0, which makes the four terminals nearly
  // one node.
  for (int i = 0; i < 4; ++i) add_device(new CResistor(T[i], T[(i + 1) % 4], 0.001));
}

// The devices of a built-in kind.
void build_kind(PartBuild& b) {
  int* T = b.nodes;
  // Read after apply_faults has run, so an opened terminal already shows its inner node here.
  const int a = T[0], k = T[1];
  switch (b.kind) {
    case KIND_AC_VOLTAGE_SOURCE: add_device(new CACVolt(a, k, b.part)); break;
    case KIND_RESISTOR: add_device(new CResistor(a, k, b.value)); break;
    case KIND_DC_VOLTAGE_SOURCE: add_device(new CDCVolt(a, k, b.value)); break;
    case KIND_CAPACITOR: add_device(new CCapacitor(a, k, b.value)); break;
    case KIND_DIODE: build_diode(b); break;
    case KIND_BIPOLAR_TRANSISTOR: build_bipolar(b, 0); break;
    case KIND_BIPOLAR_TRANSISTOR_REVERSED: build_bipolar(b, 1); break;
    case KIND_INDUCTOR: add_device(new CInductor(a, k, b.value)); break;
    case KIND_AC_CURRENT_SOURCE: add_device(new CACCurr(a, k, b.part)); break;
    case KIND_GROUND: break;
    case KIND_CONNECTOR: build_connector(b); break;
    case KIND_DC_CURRENT_SOURCE: add_device(new CDCCurr(a, k, b.value, 1)); break;
    case KIND_AMMETER: add_device(new CCurrMeter(a, k, b.value)); break;
    case KIND_VOLTMETER: add_device(new CVoltMeter(a, k, b.value)); break;
    case KIND_TRANSFORMER: build_transformer(b); break;
    case KIND_OPAMP: build_opamp(b); break;
    case KIND_ZENER_DIODE: build_zener(b); break;
    case KIND_LED: build_led(b); break;
    case KIND_LAMP: add_device(new CBulb(a, k, b.part, b.context, b.index)); break;
    case KIND_FUSE: add_device(new CFuse(a, k, b.part, b.context, b.index)); break;
    case KIND_RELAY: build_relay(b); break;
    case KIND_TIME_DELAY_SWITCH: add_device(new CSwitch(T, b.part, b.context, b.index)); break;
    case KIND_JFET:
    case KIND_JFET_REVERSED: build_jfet(b); break;
    case KIND_VCVS: add_device(new CVcVs(T, b.value)); break;
    case KIND_CCCS: add_device(new CIcIs(T, b.value)); break;
    case KIND_VCCS: add_device(new CVcIs(T, b.value)); break;
    case KIND_CCVS: add_device(new CIcVs(T, b.value)); break;
    case KIND_VOLTAGE_CONTROLLED_SWITCH:
      add_device(new CVcSw(T, b.part, b.context, b.index));
      break;
    case KIND_CURRENT_CONTROLLED_SWITCH:
      add_device(new CIcSw(T, b.part, b.context, b.index));
      break;
    case KIND_KEY_SWITCH: add_device(new CKSwitch(T, b.part)); break;
    default:
      if (b.kind >= KIND_MOSFET_FIRST && b.kind <= KIND_MOSFET_LAST) build_mosfet(b);
      break;  // 39..49: nothing
  }
}

// An extension part has up to EXT_MAX_TERMINALS terminals; the first ones
// carry what the faults did to them.
constexpr int EXT_MAX_TERMINALS = 128;

void build_extension(const PartBuild& b, const NetEntry* e) {
  Terminal* ts[EXT_MAX_TERMINALS] = {};
  const int count = element_terminals(b.component, ts, EXT_MAX_TERMINALS);
  int nodes[EXT_MAX_TERMINALS];
  // Terminals from BUILD_MAX_TERMINALS on are looked up directly, as PartBuild has no room for
  // them; faults do not reach those.
  for (int i = 0; i < count; ++i)
    nodes[i] = i < BUILD_MAX_TERMINALS ? b.nodes[i]
               : ts[i]                 ? node_number(terminal_node(ts[i], e->path, e->instance))
                                       : GND;
  app_services.make_ext_device(nodes, count, b.component, b.context, b.index);
}

// The devices of one component met through an entry.
void build_component(const NetEntry* e) {
  auto* c = static_cast<Component*>(e->element);
  const int kind = get_component_kind(c);
  if (kind >= KIND_EXT_FIRST && !app_services.make_ext_device) {
    // Extension devices come with the extension host.
    sim_host().std_info(MSG_EXTENSIONS_UNAVAILABLE);
    sim_set_error(SIM_QUIET);
    return;
  }
  // These arrays live only during this call, while b.part holds pointers to them. A device that
  // needs the values later has to copy them in its constructor.
  double si[MODEL_PARAM_MAX] = {}, raw[MODEL_PARAM_MAX] = {};
  PartBuild b{};
  b.component = c;
  b.kind = kind;
  b.part.component = c;
  // These two point into the component itself, so what is written through them lands in the part
  // on the workspace, which must outlive the devices that keep the pointers.
  b.part.live_state = &c->state;
  b.part.device = reinterpret_cast<CDevice**>(&c->device);
  b.part.si = si;
  b.part.raw = raw;
  b.part.count = model_device_values(c->model, si, raw, MODEL_PARAM_MAX);
  b.value = b.part.value(0);
  b.context = e->path < 0 ? nullptr : e->instance;
  b.index = e->path;
  Terminal* ts[BUILD_MAX_TERMINALS] = {};
  b.count = element_terminals(c, ts, BUILD_MAX_TERMINALS);
  // Every slot is filled, also beyond the part's own terminals, because build_kind reads T[0] and
  // T[1] before it looks at the kind. A terminal that is missing or has no node counts as ground.
  for (int i = 0; i < BUILD_MAX_TERMINALS; ++i)
    b.nodes[i] = ts[i] ? node_number(terminal_node(ts[i], e->path, e->instance)) : GND;
  apply_faults(b);
  if (SimError) return;
  if (kind >= KIND_EXT_FIRST) build_extension(b, e);
  else build_kind(b);
}

// The multimeter: a resistance or the ohmmeter's test current between its
// two terminals, from its settings.
void build_multimeter(const int* T) {
  switch (meter_settings().mode) {
    case METER_AMMETER: add_device(new CResistor(T[0], T[1], meter_ammeter_resistance())); break;
    case METER_VOLTMETER:
    case METER_DECIBELS: add_device(new CResistor(T[0], T[1], meter_voltmeter_resistance())); break;
    case METER_OHMMETER: add_device(new CDCCurr(T[0], T[1], meter_ohmmeter_current())); break;
    default: break;
  }
}

// The function generator: two sources in series, one per half of its
// output, on the common terminal T1; plain DC sources without amplitude.
void build_function_generator(const int* T) {
  const FgenValues v = generator_values();
  // Both sources point the same way from T[2] over T[1] to T[0], so their voltages add: an offset
  // of 2 gives 4 volts between the outer terminals.
  if (v.amplitude == 0.0) {
    add_device(new CDCVolt(T[1], T[0], v.offset));
    if (!SimError) add_device(new CDCVolt(T[2], T[1], v.offset));
    return;
  }
  add_device(new CFGen(T[1], T[0], v));
  if (!SimError) add_device(new CFGen(T[2], T[1], v));
}

// The bridge devices of an instrument (the Bode plotter has none).
void build_instrument(const NetEntry* e, int index) {
  constexpr int kMax = 10;
  Terminal* ts[kMax] = {};
  element_terminals(e->element, ts, kMax);
  int T[kMax];
  for (int i = 0; i < kMax; ++i)
    T[i] = ts[i] ? node_number(terminal_node(ts[i], e->path, e->instance)) : GND;
  switch (index) {
    case INST_MULTIMETER: build_multimeter(T); break;
    case INST_FUNCTION_GENERATOR: build_function_generator(T); break;
    case INST_OSCILLOSCOPE: add_device(new CScope(T)); break;
    case INST_WORD_GENERATOR: add_device(new CWGen(T)); break;
    case INST_LOGIC_ANALYZER: add_device(new CLogic(T)); break;
    case INST_LOGIC_CONVERTER: add_device(new CTruth(T)); break;
    default: break;
  }
}

}  // namespace

// Walks the nodes and their entries, and builds each element at the first of its terminals that it
// meets. The built marks must be clear on entry, since a marked element gets no devices. The first
// error ends the walk and leaves the devices built so far in the circuit.
void make_dev(int node_count) {
  circuit* c = current_circuit;
  if (!c) return;
  // The walk stops at the first node numbered node_count or higher, so the nodes to be built must
  // come before it in the list.
  for (NetNode* node = node_list(); node && !SimError && node->number < node_count;
       node = node->next) {
    const int n = node_number(node);
    for (NetEntry* e = node->terminals; e && !SimError; e = e->next) {
      const int o = other_side(e);
      // The checks come before the built test because they concern this node, not the element as a
      // whole. A capacitor between nodes 2 and 5 is built at node 2, but that it is alone on node
      // 5 shows only when the walk gets there.
      check_connection(node, e, n, o);
      if (SimError || is_built(e)) continue;
      // These have no devices of their own; the parts inside a subcircuit are met through entries
      // that carry a path.
      if (macro_numbering_of(e->element) || is_macro_contact(e->element)) continue;
      const int inst = instrument_index_of(e->element);
      if (inst >= 0) build_instrument(e, inst);
      else if (is_component(e->element) && o != OTHER_GROUND_PART) build_component(e);
      // A ground part is marked too, although nothing was built for it.
      mark_built(e);
    }
  }
  // Without any ground the node voltages have no reference and the equations no single solution,
  // so one node is tied to ground through 1 ohm. With 4 digital nodes out of 9 this is node 4;
  // when all nodes are digital none is tied.
  if (!SimError && !c->has_ground && !c->internal_ground && c->digital_count < c->node_count)
    add_device(new CResistor(c->digital_count, GND, 1.0));
  // Only now is the number of nodes final, since open faults add nodes during the walk. This is
  // done after an error as well, the capacitor lists are not.
  c->fix_dimension();
  if (!SimError) c->build_cap_lists();
}

// Answers the higher of cls and the class this part needs, so a circuit's class can only rise as
// its parts are passed through. Bits are added to *run_flags and none is cleared.
int classify_component(int kind, int kind_flags, int cls, int* run_flags) {
  if (run_flags) {
    if (kind == KIND_LED) *run_flags |= RUN_LED;
    if (kind_flags & KF_METER) *run_flags |= RUN_METER;
  }
  int raise = CLASS_LINEAR;
  // The first matching flag decides: a kind that has both KF_TIME_DOMAIN and KF_SWITCHING counts
  // as time domain. A kind with none of the four flags is nonlinear.
  if (kind_flags & KF_TIME_DOMAIN) raise = CLASS_TIME_DOMAIN;
  else if (kind_flags & KF_SWITCHING) raise = CLASS_SWITCHING;
  else if (kind_flags & KF_TIME_VARYING) raise = CLASS_TIME_VARYING;
  else if (!(kind_flags & KF_LINEAR)) raise = CLASS_NONLINEAR;
  return raise > cls ? raise : cls;
}

// Takes the highest class over the elements of the workspace and, through the macro_definition
// hook, of the subcircuits inside it. The caller sets *run_flags to its starting value, or passes
// null when the flags are not wanted.
int classify_circuit(Area* workspace, int* run_flags) {
  int cls = CLASS_LINEAR;
  if (!workspace) return cls;
  for (Area* a = workspace->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a)) continue;
    auto* e = static_cast<Element*>(a);
    if (macro_numbering_of(e)) {
      if (net_element_hooks.macro_definition) {
        const int inner = classify_circuit(net_element_hooks.macro_definition(e), run_flags);
        if (inner > cls) cls = inner;
      }
      continue;
    }
    const int inst = instrument_index_of(e);
    // The multimeter is noted in the flags but leaves the class alone.
    if (inst == INST_MULTIMETER) {
      if (run_flags) *run_flags |= RUN_METER;
      continue;
    }
    if (inst == INST_WORD_GENERATOR && cls < CLASS_TIME_VARYING) cls = CLASS_TIME_VARYING;
    // A sine output does not raise the class; the other waveforms do.
    if (inst == INST_FUNCTION_GENERATOR && generator_settings().waveform != FGEN_SINE &&
        cls < CLASS_TIME_VARYING)
      cls = CLASS_TIME_VARYING;
    if (inst >= 0 || !is_component(e)) continue;
    auto* comp = static_cast<Component*>(e);
    const int kind = get_component_kind(comp);
    // A component without a kind record passes flags of 0 and so counts as nonlinear.
    cls = classify_component(kind, comp->kind ? comp->kind->flags : 0, cls, run_flags);
  }
  return cls;
}

void WorkspaceCircuitBuilder::number_nodes(Setup& setup) {
  sim_setup(m_workspace, &setup.flags, &setup.has_ground, &setup.node_count);
  setup.digital_count = digital_node_count();
  setup.generator_frequency = generator_frequency();
}

int WorkspaceCircuitBuilder::classify(int* run_flags) {
  return classify_circuit(m_workspace, run_flags);
}

namespace {

// Extension parts anywhere in the circuit; their devices come with the
// extension host.
const char* unavailable_parts(Area* parent, int depth) {
  // The limit ends the descent if definitions are nested without end; levels deeper than 64 are
  // not searched.
  if (!parent || depth > 64) return nullptr;
  for (Area* a = parent->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a)) continue;
    auto* e = static_cast<Element*>(a);
    if (macro_numbering_of(e)) {
      if (!net_element_hooks.macro_definition) continue;
      if (const char* m = unavailable_parts(net_element_hooks.macro_definition(e), depth + 1))
        return m;
      continue;
    }
    if (get_component_kind(e) >= KIND_EXT_FIRST && !app_services.make_ext_device)
      return MSG_EXTENSIONS_UNAVAILABLE;
  }
  return nullptr;
}

}  // namespace

void WorkspaceCircuitBuilder::build_devices() {
  // The whole circuit is searched before anything is built, so the user gets the message once and
  // no devices are made for a run that cannot start.
  if (const char* text = unavailable_parts(m_workspace, 0)) {
    sim_host().std_info(text);
    sim_set_error(SIM_QUIET);
  }
  // Called after an error too: the walk then ends before its first node, and only the circuit's
  // dimension is fixed.
  make_dev(results_node_count());
}

void WorkspaceCircuitBuilder::release_nodes() {
  // Both belong together, as terminals must not go on referring to nodes that have been freed.
  free_node_lists();
  clear_terminal_nodes(m_workspace);
}

void WorkspaceCircuitBuilder::link_components() {
  if (net_element_hooks.link_shown_devices) net_element_hooks.link_shown_devices(m_workspace);
}
