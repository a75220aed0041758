// Digital pins of extension components.
#include "ext/devices/digital_pins.h"

#include <cstdio>
#include <cstring>

#include "app/models/model_record.h"
#include "engine/analysis/run.h"
#include "engine/analysis/sim_host.h"
#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "ext/devices/ext_device.h"
#include "ext/types/ext_comp.h"
#include "gprim/core/memory.h"

namespace {

// One word for all components: a change affects every later input read and output set.
int32_t g_options = DIG_OPT_DELAYS;
constexpr int32_t DEFAULT_PROP_DELAY = 10;
constexpr double INPUT_TOLERANCE_TIME = 4e-9;
constexpr double UNMODELLED = 1e10;  // ohms to ground of a pin without a model

// The family model's parameter n in SI units (0 when absent).
double P(const ExtComp* c, int n) {
  // Without a model each parameter reads 0, so budget reserves no sources and no nodes for the
  // model.
  const ModelRec* m = c->model;
  const ParamBlock* block = m ? get_kind_params(m->kind) : nullptr;
  return block && n < block->count ? get_param_value(m, n) : 0.0;
}

// The checks every digital export makes; NULL after reporting.
ExtComp* checked(ExtComp* comp) {
  if (!comp) {
    VyrError("NULL comp");
    return nullptr;
  }
  if (!is_live_ext_comp(comp)) {
    VyrError("Not extcomp");
    return nullptr;
  }
  return comp;
}

// Creates the record zeroed on first use, so family and delay can be set before VyrDigOpen. Plain
// readers look at c->digital instead, so that a query does not create one.
dinfo* info_of(ExtComp* c) {
  if (!c->digital) {
    c->digital = static_cast<dinfo*>(mem_alloc(sizeof(dinfo), "dinfo"));
    if (!c->digital) {
      sim_set_error(SIM_NO_MEMORY);
      return nullptr;
    }
    memset(c->digital, 0, sizeof(dinfo));
  }
  return c->digital;
}

// The device the pins of c are served by: the current one, when it is c's.
CExtComp* device_for(ExtComp* c) {
  CExtComp* d = ext_current_device();
  if (!d || d->comp != c) {
    VyrError("Not simulating");
    return nullptr;
  }
  return d;
}

// The voltage sources and internal nodes that one input pin and one output pin need.
struct Budget {
  int in_sources, in_nodes, out_sources, out_nodes;
};

// VyrDigOpen reserves by these counts and stamp_output computes them again on each load. Flags and
// parameters must be the same both times, or source indexes and nodes would shift between pins.
Budget budget(const ExtComp* c, const dinfo* info) {
  Budget b{};
  if (!(info->flags & DIG_NO_INPUT_MODEL)) {
    b.in_sources = P(c, 9) != 0.0;
    // Resistor, diode and source stand in series from the pin to ground, so the elements present
    // need one node fewer than their number: three need 2, one needs none.
    const int present = (P(c, 7) != 0.0) + (P(c, 8) != 0.0) + (P(c, 9) != 0.0);
    b.in_nodes = present > 1 ? present - 1 : 0;
  }
  if (!(info->flags & DIG_NO_OUTPUT_MODEL)) {
    bool rest_zero = true;
    // With parameter 0 alone set, the node is for the tiny series resistor that stamp_output puts
    // before the source.
    for (int n = 2; n <= 6; ++n) rest_zero = rest_zero && P(c, n) == 0.0;
    if (P(c, 0) != 0.0 && rest_zero) {
      b.out_sources = b.out_nodes = 1;
    } else {
      b.out_sources = P(c, 0) != 0.0;
      // Counts the nodes behind the resistor and the source, less one when no diode (parameter 2)
      // holds the far end above ground. Resistor and source without the diode give 1 + 1 - 1 = 1,
      // with it 2.
      const int n = (P(c, 3) != 0.0 || P(c, 4) != 0.0) + (P(c, 0) != 0.0) - (P(c, 2) == 0.0);
      b.out_nodes = n > 0 ? n : 0;
    }
    if (info->flags & DIG_OUTPUT_NODE) b.out_nodes += 1;
  }
  return b;
}

bool analog_pin(const CExtComp* d, int pin) {
  return pin < d->node_count && d->node[pin] >= 0 && !d->digital[pin];
}

// The connected pins (on analog nodes) before a pin of its group.
int ordinal(const CExtComp* d, int first, int pin) {
  // Unconnected and digital pins take no share of the reserve: if pin 1 of inputs 0 to 2 is on a
  // digital node, pin 2 has ordinal 1.
  int n = 0;
  for (int p = first; p < pin; ++p) n += analog_pin(d, p);
  return n;
}

// Hands out the nodes of one pin's block, then ground.
class Block {
 public:
  // Internal nodes are numbered locally after the terminals: with 14 terminals, first 2 and count
  // 2, next() gives 16, 17 and then -1.
  Block(const CExtComp* d, int first, int count) : m_next(d->node_count + first), m_left(count) {}
  int next() {
    if (m_left <= 0) return -1;
    --m_left;
    return m_next++;
  }
  int last() const { return m_left > 0 ? m_next + m_left - 1 : -1; }

 private:
  int m_next, m_left;
};

double voltage_of(const CExtComp* d, int pin) {
  Matrix* w = run_working_matrix();
  const int n = pin < d->node_count ? d->node[pin] : -1;
  return w && n >= 0 ? CDevice::solution_at(n, w) : 0.0;
}

// Writes the value to b in both matrices and also to x in the working one, so that it stands there
// without waiting for a solve. Rows outside a matrix are skipped.
void set_digital_node(int node, double v) {
  for (Matrix* m : {run_step_matrix(), run_working_matrix()}) {
    if (!m || node < 0 || node >= m->n || !m->real) continue;
    m->b[node] = v;
  }
  if (Matrix* w = run_working_matrix(); w && node >= 0 && node < w->n && w->real) w->x[node] = v;
}

void report(ExtComp* c, const char* text) {
  c->flags |= E_SELECTED;
  VyrError(text);
}

// Stamps the output network for one level during a load, walking from the pin towards ground. A
// negative level takes the low branch of the model.
void stamp_output(ExtComp* c, CExtComp* d, const dinfo* info, int output, int level) {
  const Budget b = budget(c, info);
  const int pin = info->inputs + output;
  const int ci = ordinal(d, 0, info->inputs);
  const int k = ordinal(d, info->inputs, pin);
  // The input blocks come first, then the output blocks. With 2 connected inputs of 2 nodes and 1
  // node per output, the second connected output starts at 2 * 2 + 1 * 1 = 5.
  Block block(d, ci * b.in_nodes + k * b.out_nodes, b.out_nodes);
  const int source = ci * b.in_sources + k * b.out_sources;
  const bool high = level >= 1;
  int cur = pin;
  if (info->flags & DIG_OUTPUT_NODE) {
    const int n = block.next();
    // A negative level all but disconnects the pin with 1e8 ohms; otherwise 0.01 ohms join it to
    // the extra node.
    VyrAddResistor(cur, n, level < 0 ? 1e8 : 0.01);
    cur = n;
  }
  const double p0 = P(c, 0), p1 = P(c, 1), p2 = P(c, 2), p3 = P(c, 3), p4 = P(c, 4), p5 = P(c, 5),
               p6 = P(c, 6);
  // A zero resistance to ground would short the output: only a given one.
  if (const double r = high ? p5 : p6; r != 0.0) VyrAddResistor(cur, -1, r);
  if (p3 != 0.0 || p4 != 0.0) {
    const int n = block.next();
    VyrAddResistor(cur, n, high ? p3 : p4);
    cur = n;
  } else if (p0 != 0.0 && p5 == 0.0 && p6 == 0.0 && p2 == 0.0) {
    // The same case as the single node in budget. Without this resistor the source would end on
    // that node instead of ground.
    const int n = block.next();
    VyrAddResistor(cur, n, 1e-5);
    cur = n;
  }
  // With p0 set, a low output stamps its source too, even at 0 V, so that the reserved branch
  // keeps its equation. next() gives ground once the block is used up.
  if (p0 != 0.0 || p1 != 0.0) VyrAddVoltage(cur, block.next(), source, high ? p0 : p1, 0.0);
}

}  // namespace

int dinfo_outputs(const dinfo* info) { return info ? info->outputs : 0; }

void free_dinfo(ExtComp* comp) {
  mem_free(comp->digital);
  comp->digital = nullptr;
}

// The pointers are cleared because VyrDigOpen can fail before it fills them again, and the
// destructor frees them too.
void free_pin_records(CExtComp* d) {
  mem_free(d->inputs);
  mem_free(d->outputs);
  d->inputs = nullptr;
  d->outputs = nullptr;
}

extern "C" {

VYR_EXPORT void VyrError(const char* text) {
  if (SimState == SIMSTATE_IDLE && !current_circuit) return;
  sim_host().std_info(text ? text : "");
  sim_set_error(SIM_QUIET);
}

// Replaces the whole word. To change one bit, combine it with the result of VyrDigGetOpt.
VYR_EXPORT int32_t VyrDigSetOpt(int32_t word) { return g_options = word; }
VYR_EXPORT int32_t VyrDigGetOpt(void) { return g_options; }

VYR_EXPORT dinfo* VyrDigSetFamily(ExtComp* comp, int32_t family) {
  ExtComp* c = checked(comp);
  dinfo* info = c ? info_of(c) : nullptr;
  // The family is kept in a byte, so 300 would be stored as 44.
  if (info) info->family = uint8_t(family);
  return info;
}

VYR_EXPORT int32_t VyrDigGetFamily(ExtComp* comp) {
  ExtComp* c = checked(comp);
  return c && c->digital ? c->digital->family : 0;
}

// The value is just kept for the extension: VyrDigSetOutput takes its delays from model parameters
// 14 and 15.
VYR_EXPORT dinfo* VyrDigSetPropDelay(ExtComp* comp, int32_t delay) {
  ExtComp* c = checked(comp);
  dinfo* info = c ? info_of(c) : nullptr;
  if (info) info->prop_delay = delay;
  return info;
}

VYR_EXPORT int32_t VyrDigGetPropDelay(ExtComp* comp) {
  ExtComp* c = checked(comp);
  return c && c->digital && c->digital->prop_delay ? c->digital->prop_delay : DEFAULT_PROP_DELAY;
}

// Must run in a callback of the component's own device, in Open, where the VyrAdd calls create
// sub-devices. It reserves sources and nodes, then builds the parts that do not depend on a level.
VYR_EXPORT void VyrDigOpen(ExtComp* comp, int32_t inputs, int32_t outputs, int32_t flags) {
  ExtComp* c = checked(comp);
  if (!c) return;
  CExtComp* d = device_for(c);
  dinfo* info = d ? info_of(c) : nullptr;
  if (!info) return;
  // Pins beyond the terminals would read past the node table.
  if (inputs < 0) inputs = 0;
  if (inputs > d->node_count) inputs = d->node_count;
  if (outputs < 0) outputs = 0;
  // Inputs are limited first and outputs get the rest: 6 inputs and 4 outputs on 8 terminals
  // become 6 and 2. Both fit a byte, as a device has at most 128 terminals.
  if (outputs > d->node_count - inputs) outputs = d->node_count - inputs;
  info->inputs = uint8_t(inputs);
  info->outputs = uint8_t(outputs);
  info->flags = uint8_t(flags);
  free_pin_records(d);
  if (!(flags & DIG_NO_OUTPUT_MODEL) && outputs > 0) {
    d->outputs = static_cast<DigOutput*>(mem_alloc(sizeof(DigOutput) * unsigned(outputs), "pd"));
    if (!d->outputs) return sim_set_error(SIM_NO_MEMORY);
    for (int i = 0; i < outputs; ++i) d->outputs[i] = DigOutput{-1.0, 0, 0, 0};
  }
  if (!(flags & DIG_NO_INPUT_MODEL) && inputs > 0) {
    d->inputs = static_cast<DigInput*>(mem_alloc(sizeof(DigInput) * unsigned(inputs), "tol"));
    if (!d->inputs) return sim_set_error(SIM_NO_MEMORY);
    for (int i = 0; i < inputs; ++i) d->inputs[i] = DigInput{-1.0, 0};
  }
  // Reads info->flags, so the flags must be stored before this.
  const Budget b = budget(c, info);
  d->inputs_connected = (flags & DIG_NO_INPUT_MODEL) ? 0 : ordinal(d, 0, inputs);
  d->outputs_connected = (flags & DIG_NO_OUTPUT_MODEL) ? 0 : ordinal(d, inputs, inputs + outputs);
  const int ci = d->inputs_connected, co = d->outputs_connected;
  if (ci + co > 0) {
    // The reserve must precede the elements: VyrAddVoltage refuses an index beyond it, and
    // matrix_node refuses such a node.
    VyrNumVoltageSources(ci * b.in_sources + co * b.out_sources);
    VyrNumInternalNodes(ci * b.in_nodes + co * b.out_nodes);
  }
  const double p7 = P(c, 7), p8 = P(c, 8), p9 = P(c, 9);
  for (int i = 0; i < inputs && !SimError; ++i) {
    if (!analog_pin(d, i)) continue;
    // Ties the pin to ground, so that it does not float when nothing else gives it a path.
    VyrAddResistor(i, -1, UNMODELLED);
    if (flags & DIG_NO_INPUT_MODEL) continue;
    const int k = ordinal(d, 0, i);
    Block block(d, k * b.in_nodes, b.in_nodes);
    // cur moves along the series chain. With p7 and p9 but no p8 the block has one node: the
    // resistor runs from the pin to it and the source from it to ground.
    int cur = i;
    if (p7 != 0.0) {
      const int n = block.next();
      VyrAddResistor(cur, n, p7);
      cur = n;
    }
    if (p8 != 0.0) {
      const int n = block.next();
      VyrAddDiode(n, cur, p8, 0, 0, 0, 0, 0, 0);
      cur = n;
    }
    if (p9 != 0.0) VyrAddVoltage(cur, block.next(), k * b.in_sources, p9, 0.0);
  }
  for (int o = 0; o < outputs && !SimError; ++o) {
    const int pin = inputs + o;
    if (!analog_pin(d, pin)) continue;
    if (flags & DIG_NO_OUTPUT_MODEL) {
      VyrAddResistor(pin, -1, UNMODELLED);
      continue;
    }
    // Just the diode is fixed. The resistors and the source depend on the level and are stamped by
    // VyrDigSetOutput. The diode goes from ground to the last node of the chain, or to the pin if
    // there is none.
    if (const double p2 = P(c, 2); p2 != 0.0) {
      const int k = ordinal(d, inputs, pin);
      Block block(d, ci * b.in_nodes + k * b.out_nodes, b.out_nodes);
      const int last = block.last();
      VyrAddDiode(-1, last >= 0 ? last : pin, p2, 0, 0, 0, 0, 0, 0);
    }
  }
  for (int p = inputs + outputs; p < d->node_count && !SimError; ++p)
    if (analog_pin(d, p)) VyrAddResistor(p, -1, UNMODELLED);
}

VYR_EXPORT int32_t VyrDigGetInput(ExtComp* comp, int32_t input) {
  ExtComp* c = checked(comp);
  if (!c) return 0;
  CExtComp* d = device_for(c);
  dinfo* info = c->digital;
  if (!d || !info || (info->flags & DIG_NO_INPUT_MODEL) || input < 0 || input >= info->inputs)
    return 0;
  const double v = voltage_of(d, input);
  // A digital node holds a logic value, so no thresholds apply.
  if (d->node[input] >= 0 && d->digital[input]) return v != 0.0;
  int level = -1;
  if (g_options & DIG_OPT_INVALID_INPUTS) {
    // Voltages outside both ranges leave level at -1. With a low limit of 0.8 and a high limit of
    // 2.0, 1.4 V is invalid.
    if (P(c, 16) <= v && v <= P(c, 11)) level = 0;
    else if (P(c, 10) <= v && v <= P(c, 17)) level = 1;
  } else {
    // A single threshold settles each voltage, so the code for invalid voltages below is reached
    // just with DIG_OPT_INVALID_INPUTS.
    level = v >= P(c, 18);
  }
  DigInput* rec = d->inputs ? &d->inputs[input] : nullptr;
  if (level >= 0) {
    if (rec) *rec = DigInput{-1.0, level};
    return level;
  }
  char text[96];
  snprintf(text, sizeof text, "Invalid voltage (%lfV) on input %d", v, int(input));
  if (!rec) {
    report(c, text);
    return 0;
  }
  const double now = ext_current_time();
  // The field holds the end of the tolerance, not its start: a voltage first invalid at 100 ns is
  // reported after 104 ns. Until then the last valid level is returned without a message.
  if (rec->invalid_since < 0.0) rec->invalid_since = now + INPUT_TOLERANCE_TIME;
  else if (now > rec->invalid_since) report(c, text);
  return rec->last;
}

VYR_EXPORT void VyrDigSetOutput(ExtComp* comp, int32_t output, int32_t level) {
  ExtComp* c = checked(comp);
  if (!c) return;
  CExtComp* d = device_for(c);
  dinfo* info = c->digital;
  if (!d || !info || (info->flags & DIG_NO_OUTPUT_MODEL) || output < 0 || output >= info->outputs)
    return;
  int used = level;
  if ((g_options & DIG_OPT_DELAYS) && d->outputs) {
    DigOutput& r = d->outputs[output];
    const double now = ext_current_time();
    const double delay = level == 1 ? P(c, 14) : P(c, 15);
    bool scheduled = false;
    // No change is pending. A new level is scheduled and the old one stays on the pin: with a
    // delay of 10 ns, a request at 100 ns takes effect at 110 ns.
    if (r.event <= 0.0) {
      if (level != r.current) {
        r = DigOutput{now + delay, int8_t(level), r.current, 0};
        scheduled = true;
      }
    } else if (r.event <= now) {
      // The scheduled change is due. A request that already differs from it starts the next delay
      // at once.
      r.current = r.scheduled;
      if (level == r.scheduled) {
        r.event = -1.0;
      } else {
        r = DigOutput{now + delay, int8_t(level), r.current, 0};
        scheduled = true;
      }
      // Asks for a time point 0.1 ns after the switch.
      VyrSetBP(now + 1e-10);
    } else if (r.event - 0.1 * delay > now) {
      if (level != r.scheduled) {
        // Before the last tenth of the delay (109 ns for an event at 110 ns), a different level
        // restarts the delay while the time is still within one delay of zero. Later the scheduled
        // change stands, and the request is at most reported.
        if (now <= delay) {
          r = DigOutput{now + delay, int8_t(level), r.current, 0};
          scheduled = true;
        } else if (g_options & DIG_OPT_HOLD_ERRORS) {
          report(c, "Hold Error");
        }
      }
    } else if (level == r.scheduled) {
      // In the last tenth, a level that left the scheduled one and came back is a hold error. hold
      // remembers the departure until a new change is scheduled.
      if (r.hold && (g_options & DIG_OPT_HOLD_ERRORS)) report(c, "Hold Error");
    } else {
      r.hold = 1;
    }
    // A device with one output is given its break time directly; with several, VyrDigBP searches
    // for the earliest event.
    if (scheduled && info->outputs == 1) d->set_break_time(r.event);
    used = r.current;
  }
  const int pin = info->inputs + output;
  if (pin >= d->node_count) return;
  if (d->node[pin] >= 0 && d->digital[pin]) {
    // A negative level leaves the node as it is.
    if (used >= 0) set_digital_node(d->node[pin], used > 0 ? 5.0 : 0.0);
    return;
  }
  // Outside a load there is no matrix to stamp, though the delay state above has still advanced.
  if (analog_pin(d, pin) && ext_current_matrix()) stamp_output(c, d, info, output, used);
}

VYR_EXPORT void VyrDigBP(ExtComp* comp, double* out, double t) {
  ExtComp* c = checked(comp);
  CExtComp* d = c ? ext_current_device() : nullptr;
  if (!d || d->comp != c || !d->outputs || !c->digital || !out) return;
  double best = 0.0;
  for (int i = 0; i < c->digital->outputs; ++i) {
    const double e = d->outputs[i].event;
    // Takes the earliest event strictly after t: for events at 105 and 110 ns and t = 105 ns, that
    // is 110 ns. With none, *out is left alone.
    if (e > t && (best == 0.0 || e < best)) best = e;
  }
  if (best > 0.0) *out = best;
}

}  // extern "C"
