// The device of an extension component and the current state its
// callbacks run in.
#include "ext/devices/ext_device.h"

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "ext/devices/digital_pins.h"
#include "ext/types/ext_comp.h"
#include "ext/types/ext_types.h"

namespace {

// The device, matrix and AC flag are set together by Current for the length of one callback. The
// matrix is null in callbacks that are not loads.
CExtComp* g_current = nullptr;
Matrix* g_matrix = nullptr;
int g_ac = 0;
// Not restored by Current: it keeps the time of the latest load_step, of whichever device, until a
// new device sets it to 0.
double g_time = 0.0;
ExtComp* g_notify = nullptr;
// Head of the list through prev and next. It lets forget_ext_component reach each device of a
// component.
CExtComp* g_live = nullptr;  // newest first

// No callbacks once the component is gone (it was deleted during the run).
ExtCompDef* def_of(const CExtComp* d) { return d->comp && d->type ? d->type->def : nullptr; }

// Makes the device current (and, for loads, the matrix) for one callback;
// the previous state comes back afterwards, so that nested calls unwind.
class Current {
 public:
  Current(CExtComp* d, Matrix* m, int ac) : m_device(g_current), m_matrix(g_matrix), m_ac(g_ac) {
    g_current = d;
    g_matrix = m;
    g_ac = ac;
  }
  ~Current() {
    g_current = m_device;
    g_matrix = m_matrix;
    g_ac = m_ac;
  }
  Current(const Current&) = delete;
  Current& operator=(const Current&) = delete;

 private:
  CExtComp* m_device;
  Matrix* m_matrix;
  int m_ac;
};

}  // namespace

// Needs a component that is not null. first_branch is taken before Open runs, so sources reserved
// there start at it. Terminals beyond 128 are dropped.
CExtComp::CExtComp(const int* nodes, int count, ExtComp* c, void* ctx, int idx)
    : node_count(count < 0                          ? 0
                 : count > EXT_DEVICE_MAX_TERMINALS ? EXT_DEVICE_MAX_TERMINALS
                                                    : count),
      comp(c),
      first_branch(current_circuit ? current_circuit->branch_count : 0),
      context(ctx),
      index(idx),
      type(c->type) {
  const int nodes_in_circuit = current_circuit ? current_circuit->node_count : 0;
  const int digital_rows = current_circuit ? current_circuit->digital_count : 0;
  for (int i = 0; i < EXT_DEVICE_MAX_TERMINALS; ++i) {
    node[i] = i < node_count ? nodes[i] : -1;
    // Digital nodes are the rows below digital_count. Unused entries have node -1 and digital 0.
    digital[i] = node[i] >= 0 && node[i] < nodes_in_circuit && node[i] < digital_rows ? 1 : 0;
  }
  comp->device = this;
  if (type && (type->flags & EXT_DIGITAL)) {
    if (current_circuit) current_circuit->internal_ground = 1;
    request_steady_state_delay(-1.0);
  }
  // Linked before Open runs, so that is_live_ext_device already finds the device from within that
  // callback.
  next = g_live;
  if (g_live) g_live->prev = this;
  g_live = this;
  ExtCompDef* d = def_of(this);
  {
    // A current device with a null matrix is what the VyrAdd calls take as set-up, so in Open they
    // create sub-devices instead of stamping.
    Current now(this, nullptr, 0);
    g_time = 0.0;
    if (d && d->open) d->open(comp);
  }
  if (!d) return;
  if (d->get_linear) add_caps(CAP_STEP);
  if (d->get_nonlinear) add_caps(CAP_NONLINEAR);
  if (d->check_power) add_caps(CAP_DISCRETE);
  if (d->next_break) {
    add_caps(CAP_BREAKPOINT);
  } else if (type->flags & EXT_DIGITAL) {
    // Read after Open, since VyrDigOpen sets the output count there. One output uses the fixed
    // break time, none needs no breakpoints, and a type without a pin record (-1) is asked like
    // one with several outputs.
    const int outputs = comp->digital ? dinfo_outputs(comp->digital) : -1;
    if (outputs == 1) add_caps(CAP_FIXED_BREAK);
    else if (outputs != 0) add_caps(CAP_BREAKPOINT);  // served by the digital breakpoint
  }
  if (d->next_freq) add_caps(CAP_AC_SOURCE);
  if (d->accept) add_caps(CAP_ACCEPT);
}

CExtComp::~CExtComp() {
  // Close runs first, while the pin records and the list links are still in place.
  if (ExtCompDef* d = def_of(this); d && d->close) {
    Current now(this, nullptr, 0);
    d->close(comp);
  }
  free_pin_records(this);
  if (prev) prev->next = next;
  else if (g_live == this) g_live = next;
  if (next) next->prev = prev;
  // Current has already restored g_current, so this matters when the device is destroyed inside
  // one of its own callbacks.
  if (g_current == this) g_current = nullptr;
  // A newer device may have taken the component over, and its link must stay.
  if (comp && comp->device == this) comp->device = nullptr;
}

int CExtComp::matrix_node(int local) const {
  if (local < 0) return -1;
  if (local < node_count) return node[local];
  // With 14 terminals and first_internal 40, local node 16 is internal node 2 and maps to 42.
  const int i = local - node_count;
  if (i >= internal_count) {
    sim_set_error(SIM_EXT_PIN_RANGE);
    return -1;
  }
  return first_internal + i;
}

int CExtComp::source_row(int k) const {
  return current_circuit ? current_circuit->branch_row(first_branch + k) : -1;
}

void CExtComp::load_step(double h, double t, double scale) {
  // Recorded even without a linear callback, because ext_current_time reads it in later callbacks.
  g_time = t;
  ExtCompDef* d = def_of(this);
  if (!d || !d->get_linear) return;
  Current now(this, run_step_matrix(), 0);
  d->get_linear(comp, h, t, scale);
}

double CExtComp::load_nonlinear(double h, double t, int iteration) {
  ExtCompDef* d = def_of(this);
  if (!d || !d->get_nonlinear) return 0.0;
  double change = 0.0;
  Current now(this, run_working_matrix(), 0);
  d->get_nonlinear(comp, &change, h, t, iteration);
  return change;
}

void CExtComp::load_ac(int all, double frequency) {
  ExtCompDef* d = def_of(this);
  if (!d) return;
  Current now(this, run_working_matrix(), 1);
  if (d->get_ac) d->get_ac(comp, all, frequency);
  else if (d->get_linear) d->get_linear(comp, -1.0, 0.0, 0.0);
}

int CExtComp::is_converged() {
  ExtCompDef* d = def_of(this);
  // Without a check the device must not hold up convergence.
  if (!d || !d->check_power) return 1;
  Current now(this, nullptr, 0);
  return d->check_power(comp);
}

double CExtComp::next_breakpoint(double t) {
  ExtCompDef* d = def_of(this);
  double out = 0.0;
  // Set before the choice below, because VyrDigBP works on the current device. A result of 0.0
  // means no breakpoint.
  Current now(this, nullptr, 0);
  if (d && d->next_break) d->next_break(comp, &out, t);
  else VyrDigBP(comp, &out, t);
  return out;
}

double CExtComp::next_frequency(double f) {
  ExtCompDef* d = def_of(this);
  double out = 0.0;
  if (!d || !d->next_freq) return out;
  Current now(this, nullptr, 0);
  d->next_freq(comp, &out, f);
  return out;
}

void CExtComp::accept_point(double t, double h) {
  ExtCompDef* d = def_of(this);
  if (!d || !d->accept) return;
  Current now(this, nullptr, 0);
  d->accept(comp, t, h);
}

int CExtComp::is_device_of(Component* component, void* ctx, int idx) {
  if (component != comp) return 0;
  // A null context matches every device of the component; otherwise context and index must both
  // agree.
  return !ctx || (ctx == context && idx == index) ? 1 : 0;
}

void make_ext_device(const int* nodes, int count, Component* component, void* context, int index) {
  ExtComp* c = as_live_ext_comp(component);
  if (!c || !current_circuit) return;
  current_circuit->add_device(new CExtComp(nodes, count, c, context, index));
}

// Must run while the component's memory is still valid, since the destructor reads comp->device.
// With comp null, def_of returns null and the callbacks stop.
void forget_ext_component(ExtComp* comp) {
  for (CExtComp* d = g_live; d; d = d->next)
    if (d->comp == comp) d->comp = nullptr;
}

void notify_ext_reset(Component* component) {
  ExtComp* c = as_live_ext_comp(component);
  if (!c || !c->type || !c->type->def || !c->type->def->reset) return;
  // Saved and put back, so that a reset started inside another one leaves the outer component in
  // place.
  ExtComp* old = g_notify;
  g_notify = c;
  c->type->def->reset(c);
  g_notify = old;
}

CExtComp* ext_current_device() { return g_current; }
Matrix* ext_current_matrix() { return g_matrix; }
int ext_current_is_ac() { return g_ac; }
double ext_current_time() { return g_time; }
ExtComp* ext_notify_component() { return g_notify; }

// Compares addresses without following the pointer, so one that outlived its device can be asked
// about.
int is_live_ext_device(const void* device) {
  for (CExtComp* d = g_live; d; d = d->next)
    if (d == device) return 1;
  return 0;
}

// Looks through all devices of the circuit, sub-devices included, again by address alone.
int is_run_device(const void* device) {
  if (!device || !current_circuit) return 0;
  for (int i = 0; i < current_circuit->all.count(); ++i)
    if (current_circuit->all.at(i) == device) return 1;
  return 0;
}
