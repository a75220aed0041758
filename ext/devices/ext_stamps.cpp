// What extensions call from their device callbacks: sub-devices during
// Open, stamps during loads, reads of the solution and the device's words.
#include <cmath>

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "engine/devices/capacitor.h"
#include "engine/devices/controlled_sources.h"
#include "engine/devices/diode.h"
#include "engine/devices/inductor.h"
#include "engine/devices/opamp.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "engine/devices/switches.h"
#include "ext/devices/ext_device.h"
#include "ext/include/vyrext.h"
#include "ext/types/ext_comp.h"

namespace {

CExtComp* dev() { return ext_current_device(); }
// Set-up: a device is current but no load runs.
bool in_setup() { return dev() && !ext_current_matrix() && current_circuit; }
// Null during set-up, so a call finds either in_setup() or a matrix, not both.
Matrix* load_matrix() { return dev() ? ext_current_matrix() : nullptr; }
// Follows dev() unchecked: callers must have made sure that a device is current.
int N(int local) { return dev()->matrix_node(local); }

// Needs a current circuit, which in_setup() guarantees. On an error the extension gets no handle,
// although the device has been passed to the circuit.
CDevice* added(CDevice* d) {
  current_circuit->add_device(d);
  return SimError ? nullptr : d;
}

// Zero ohms become 1e12 siemens instead of a division by zero.
double conductance(double ohms) { return ohms == 0.0 ? 1e12 : 1.0 / ohms; }

}  // namespace

extern "C" {

VYR_EXPORT void VyrAddToMatrix(int32_t r, int32_t c, double re, double im) {
  Matrix* m = load_matrix();
  if (!m) return;
  const int row = N(r), col = N(c);
  // The imaginary part counts in AC loads alone; other loads ignore it.
  if (ext_current_is_ac()) mat_add_complex(row, col, re, im, m);
  else mat_add(row, col, re, m);
}

// In set-up this creates a lasting source and returns its handle. In a load it stamps the values
// for that load alone and returns null. VyrAddCurrent and VyrAddResistor work the same way.
VYR_EXPORT VyrDevice* VyrAddVoltage(int32_t np, int32_t nm, int32_t index, double value,
                                    double phase) {
  CExtComp* d = dev();
  if (!d) return nullptr;
  // The index must lie within the number given to VyrNumVoltageSources, so that call has to come
  // first.
  if (index < 0 || index >= d->vsources) {
    sim_set_error(SIM_EXT_TOO_MANY_VSOURCES);
    return nullptr;
  }
  const int a = N(np), b = N(nm);
  if (in_setup()) {
    // The source takes the device's reserved branch.
    const int saved = current_circuit->branch_count;
    // Set just for the constructor and put back before the source is added: with first_branch 7
    // and index 2 the source gets branch 9, and the circuit's count does not grow.
    current_circuit->branch_count = d->first_branch + index;
    auto* v = new CDCVolt(a, b, value);
    current_circuit->branch_count = saved;
    return added(v);
  }
  if (Matrix* m = load_matrix()) {
    if (ext_current_is_ac()) mat_stamp_ac_vsource(a, b, d->source_row(index), value, phase, m);
    else mat_stamp_vsource(a, b, d->source_row(index), value, m);
  }
  return nullptr;
}

VYR_EXPORT VyrDevice* VyrAddCurrent(int32_t from, int32_t to, double amps, double phase) {
  if (!dev()) return nullptr;
  const int a = N(from), b = N(to);
  if (in_setup()) return added(new CDCCurr(a, b, amps));
  if (Matrix* m = load_matrix()) {
    if (ext_current_is_ac()) CDevice::stamp_ac_current(a, b, amps, phase, m);
    else CDevice::stamp_current(a, b, amps, m);
  }
  return nullptr;
}

VYR_EXPORT VyrDevice* VyrAddResistor(int32_t n1, int32_t n2, double ohms) {
  if (!dev()) return nullptr;
  const int a = N(n1), b = N(n2);
  if (in_setup()) return added(new CResistor(a, b, ohms));
  if (Matrix* m = load_matrix()) {
    if (ext_current_is_ac()) CDevice::stamp_admittance(a, b, conductance(ohms), 0.0, m);
    else CDevice::stamp_conductance(a, b, conductance(ohms), m);
  }
  return nullptr;
}

VYR_EXPORT VyrDevice* VyrAddCapacitor(int32_t n1, int32_t n2, double farads) {
  // Exists in set-up alone: a call during a load stamps nothing and returns null. The same holds
  // for the inductor and the other elements below.
  if (!in_setup()) return nullptr;
  return added(new CCapacitor(N(n1), N(n2), farads));
}

VYR_EXPORT VyrDevice* VyrAddInductor(int32_t n1, int32_t n2, double henries) {
  if (!in_setup()) return nullptr;
  return added(new CInductor(N(n1), N(n2), henries));
}

VYR_EXPORT VyrDevice* VyrAddVcIs(int32_t n0, int32_t n1, int32_t n2, int32_t n3, double gm) {
  if (!in_setup()) return nullptr;
  const int T[4] = {N(n0), N(n1), N(n2), N(n3)};
  return added(new CVcIs(T, gm));
}

VYR_EXPORT VyrDevice* VyrAddVcVs(int32_t n0, int32_t n1, int32_t n2, int32_t n3, double gain) {
  if (!in_setup()) return nullptr;
  const int T[4] = {N(n0), N(n1), N(n2), N(n3)};
  return added(new CVcVs(T, gain));
}

VYR_EXPORT void VyrAddVcSw(int32_t n0, int32_t n1, int32_t n2, int32_t n3, double on, double off) {
  if (!in_setup()) return;
  const int T[4] = {N(n0), N(n1), N(n2), N(n3)};
  added(new CInternalVcSw(T, on, off));
}

VYR_EXPORT void VyrAddBjt(int32_t n0, int32_t n1, int32_t n2, double is, double bf, double br,
                          int32_t type) {
  if (!in_setup()) return;
  const int c = N(n0), b = N(n1), e = N(n2);
  const int r = type == 1 ? 1 : 0;
  // Each junction diode gets a new node, A or B, in series, which the controlled source at the end
  // is also connected to.
  const int A = current_circuit->new_node(), B = current_circuit->new_node();
  // The junctions carry the base share of the current: is = 1e-14 with bf = 100 gives 1e-16 here.
  // Neither gain may be 0, as both are divisors.
  added(new CDiode(B, e, is / bf, -1e6, 1.0, r));
  if (SimError) return;
  added(new CDiode(A, b, is / br, -1e6, 1.0, r));
  if (SimError) return;
  // No Early effect and no knee: the transport factor stays 1.
  added(new CGPIcIs(c, A, c, B, b, e, bf, br, b, c, 0.0, 0.0, r));
}

VYR_EXPORT void VyrAddOpAmp741(int32_t np, int32_t nm, int32_t out) {
  if (!in_setup()) return;
  added(new COpAmp741(N(np), N(nm), N(out)));
}

VYR_EXPORT void VyrAddDiode(int32_t n1, int32_t n2, double d1, double d2, double d3, double d4,
                            double d5, double d6, double d7) {
  if (!in_setup()) return;
  int anode = N(n1);
  const int cathode = N(n2);
  // A series resistance puts a new node behind the anode terminal. The capacitance and the
  // junction then connect to that inner node.
  if (d6 != 0.0) {
    const int inner = current_circuit->new_node();
    added(new CResistor(inner, anode, d6));
    anode = inner;
  }
  // The capacitance is a device of its own, left out when both of its values are 0.
  if (!SimError && (d2 != 0.0 || d3 != 0.0))
    added(new CDiodeCap(anode, cathode, d1, d2, d3, d4, d5, 0));
  // A d7 of 0 stands for "not given" and becomes -1e6.
  if (!SimError) added(new CDiode(anode, cathode, d1, d7 != 0.0 ? d7 : -1e6, 1.0, 0));
}

VYR_EXPORT int32_t VyrChangeDeviceValue(VyrDevice* device, double value) {
  // Only devices of the running circuit are followed.
  if (!is_run_device(device)) return -1;
  // The cast relies on the search above, as an extension may keep a handle longer than the run
  // that made it.
  return static_cast<CDevice*>(device)->change_value(value);
}

VYR_EXPORT int32_t VyrNumVoltageSources(int32_t n) {
  CExtComp* d = dev();
  if (!d || !current_circuit) return n;
  if (n < 0 || n > EXT_MAX_VSOURCES) {
    sim_set_error(SIM_EXT_TOO_MANY_VSOURCES);
    return n;
  }
  d->vsources = n;
  // Call this once per device, before anything else takes a branch: first_branch was fixed at
  // construction, and the count grows with each call.
  current_circuit->branch_count += n;
  return n;
}

VYR_EXPORT int32_t VyrNumInternalNodes(int32_t n) {
  CExtComp* d = dev();
  if (!d || !current_circuit) return n;
  if (n < 0) {
    sim_set_error(SIM_EXT_PIN_RANGE);
    return n;
  }
  // The first positive request settles the block; later ones return n and change nothing.
  // VyrDigOpen makes such a request when its pin models need nodes.
  if (d->internal_count == 0 && n > 0) {
    d->first_internal = current_circuit->next_row;
    d->internal_count = n;
    current_circuit->next_row += n;
  }
  return n;
}

VYR_EXPORT void VyrGetVoltage(double* out, int32_t n1, int32_t n2) {
  if (!out) return;
  *out = 0.0;
  // Local node numbers mean nothing without a device, so the result stays 0.
  if (!dev()) return;
  const int a = N(n1), b = N(n2);
  if (Matrix* m = run_working_matrix()) *out = CDevice::voltage_between(a, b, m);
}

VYR_EXPORT void VyrGetCurrent(double* out, int32_t index) {
  if (!out) return;
  *out = 0.0;
  CExtComp* d = dev();
  if (!d || index < 0 || index >= d->vsources) return;
  // A source's current is the solution at its branch row.
  if (Matrix* m = run_working_matrix()) *out = CDevice::solution_at(d->source_row(index), m);
}

VYR_EXPORT ExtComp* VyrGetComp(void) {
  // In a Reset callback there may be no current device; the component being reset answers then.
  if (CExtComp* d = dev()) return d->comp;
  return ext_notify_component();
}

VYR_EXPORT void VyrSetDelay(double t) {
  // Ignored without a current device, unlike VyrDelaySS, which works at any time.
  if (dev()) request_steady_state_delay(t);
}

VYR_EXPORT void VyrDelaySS(double t) { request_steady_state_delay(t); }

VYR_EXPORT void VyrSetMaxStep(double h) {
  if (!dev() || !current_circuit) return;
  // The limit can only shrink, and 0.0 means none is set: after 1e-7, a request for 1e-5 changes
  // nothing.
  if (current_circuit->largest_step == 0.0 || current_circuit->largest_step > h)
    current_circuit->largest_step = h;
}

VYR_EXPORT void VyrSetBP(double t) {
  // Written this way round, the test also refuses a NaN.
  if (!(t > 0.0)) return;
  // The earlier request wins, but a pending breakpoint that is not after the current time is
  // replaced even by a later one.
  if (t < pending_breakpoint || !(pending_breakpoint > ext_current_time())) pending_breakpoint = t;
}

// State, extra and mask belong to the device, so they start at 0 with each new one.
VYR_EXPORT int32_t VyrGetCompState(void) { return dev() ? dev()->state : 0; }
VYR_EXPORT void VyrSetCompState(int32_t v) {
  if (dev()) dev()->state = v;
}
VYR_EXPORT int32_t VyrGetCompExtra(void) { return dev() ? dev()->extra : 0; }
VYR_EXPORT void VyrSetCompExtra(int32_t v) {
  if (dev()) dev()->extra = v;
}
VYR_EXPORT int32_t VyrGetCompMask(void) { return dev() ? dev()->mask : 0; }

VYR_EXPORT void VyrSetCompMask(int32_t v) {
  CExtComp* d = dev();
  if (!d) return;
  d->mask = v;
  ExtComp* c = d->comp;
  // The component may be gone or served by a newer device; then the device's own mask alone
  // changes.
  if (is_live_ext_comp(c) && c->device == d && c->mask != v) {
    // Passes the changed bits, so it must run before c->mask is overwritten: from 5 to 6 the bits
    // are 3.
    toggle_ext_overlays(c, c->mask ^ v);
    c->mask = v;
  }
}

// Terminal i moves to position map[i]: the map 2, 0, 1 turns nodes a, b, c into b, c, a. Call it
// before adding sub-devices, which keep the matrix nodes they were created with.
VYR_EXPORT int32_t VyrMapTerminals(const int32_t* map) {
  CExtComp* d = dev();
  if (!d || !map) return 0;
  // A table that is not a permutation of the terminals would lose nodes.
  bool seen[EXT_DEVICE_MAX_TERMINALS] = {};
  // The whole table is checked before a node moves, so a refused map leaves the device unchanged.
  for (int i = 0; i < d->node_count; ++i) {
    if (map[i] < 0 || map[i] >= d->node_count || seen[map[i]]) {
      sim_set_error(SIM_EXT_PIN_RANGE);
      return 0;
    }
    seen[map[i]] = true;
  }
  // Collected in separate arrays, because moving in place would overwrite entries not yet read.
  int node[EXT_DEVICE_MAX_TERMINALS], digital[EXT_DEVICE_MAX_TERMINALS];
  for (int i = 0; i < d->node_count; ++i) {
    node[map[i]] = d->node[i];
    digital[map[i]] = d->digital[i];
  }
  for (int i = 0; i < d->node_count; ++i) {
    d->node[i] = node[i];
    d->digital[i] = digital[i];
  }
  return d->node_count;
}

}  // extern "C"
