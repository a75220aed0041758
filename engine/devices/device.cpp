/*
 * Supplies the default behaviour of devices, the stamps that turn element equations into matrix
 * entries, the device lists and the link to the schematic part. In the stamps a current leaving a
 * node is positive in the matrix and negative on the right-hand side. Subclasses call the stamps
 * from their load methods and read node voltages back through voltage_between. Lists hold plain
 * pointers and own the devices only in delete_all, while CComp registers its device in the part's
 * slot and writes the live state only while it is still registered.
 */
#include "engine/devices/device.h"

#include <cmath>
#include <cstring>

#include "engine/circuit/run_state.h"
#include "engine/circuit/safe_math.h"
#include "engine/circuit/engine_services.h"

EngineServices engine_services = {};

// ---- CDevice defaults ----

void CDevice::load_step(double, double, double) {}
double CDevice::load_nonlinear(double, double, int) { return 0.0; }
void CDevice::save_state() {}
void CDevice::restore_state() {}
int CDevice::is_converged() { return 1; }
double CDevice::next_breakpoint(double) { return 0.0; }
double CDevice::next_frequency(double) { return 0.0; }
void CDevice::accept_point(double, double) {}
int CDevice::change_value(double) { return -1; }
int CDevice::is_device_of(Component*, void*, int) { return 0; }
// Virtual, so that deleting through a CDevice pointer, as delete_all does, also destroys members
// of the real class, such as the CComp that unhooks itself from the part.
CDevice::~CDevice() = default;

// ---- stamps ----

void CDevice::stamp_conductance(int na, int nb, double g, Matrix* m)
{
    // SimError is read again after each entry, so an error raised part-way stops the remaining
    // ones.
    if (SimError) return;
    mat_add(na, na, g, m);
    if (SimError) return;
    mat_add(nb, nb, g, m);
    if (SimError) return;
    mat_add(nb, na, -g, m);
    if (SimError) return;
    mat_add(na, nb, -g, m);
}

void CDevice::stamp_transconductance(int c1, int c2, int r1, int r2, double g, Matrix* m)
{
    if (SimError) return;
    // The current g (V(c1) - V(c2)) leaves r1 and enters r2; c1 = r1 and c2 = r2 would give a
    // plain conductance.
    mat_add(r1, c1, g, m);
    mat_add(r2, c2, g, m);
    mat_add(r2, c1, -g, m);
    mat_add(r1, c2, -g, m);
}

void CDevice::stamp_cccs(int s1, int s2, int r1, int r2, int branch, double gain, Matrix* m)
{
    if (SimError) return;
    mat_stamp_vsource(s1, s2, branch, 0.0, m);
    mat_add(r1, branch, gain, m);
    mat_add(r2, branch, -gain, m);
}

void CDevice::stamp_vcvs(int c1, int c2, int o1, int o2, int branch, double gain, Matrix* m)
{
    if (SimError) return;
    mat_stamp_vsource(o1, o2, branch, 0.0, m);
    // The source stamp gave the row V(o1) - V(o2) = 0; these entries extend it to V(o1) - V(o2) -
    // gain (V(c1) - V(c2)) = 0.
    mat_add(branch, c1, -gain, m);
    mat_add(branch, c2, gain, m);
}

void CDevice::stamp_ccvs(int s1, int s2, int o1, int o2, int branch, double r, Matrix* m)
{
    if (SimError) return;
    mat_stamp_vsource(s1, s2, branch, 0.0, m);
    mat_stamp_vsource(o1, o2, branch + 1, 0.0, m);
    // The unknown of the first row is the sensed current, so the second row becomes V(o1) - V(o2)
    // - r I = 0. Both rows must be reserved as neighbours.
    mat_add(branch + 1, branch, -r, m);
}

void CDevice::add_complex(int row, int col, double re, double im, Matrix* m)
{
    if (SimError) return;
    mat_add_complex(row, col, re, im, m);
}

void CDevice::stamp_admittance(int na, int nb, double re, double im, Matrix* m)
{
    if (SimError) return;
    mat_add_complex(na, na, re, im, m);
    mat_add_complex(nb, nb, re, im, m);
    mat_add_complex(nb, na, -re, -im, m);
    mat_add_complex(na, nb, -re, -im, m);
}

void CDevice::stamp_current(int n_from, int n_to, double amps, Matrix* m)
{
    if (SimError) return;
    mat_add_rhs(n_from, -amps, m);
    mat_add_rhs(n_to, amps, m);
}

void CDevice::stamp_ac_current(int n_from, int n_to, double magnitude, double phase_degrees,
                               Matrix* m)
{
    if (SimError) return;
    cplx out = polar_to_rect(-magnitude, phase_degrees);
    cplx in = polar_to_rect(magnitude, phase_degrees);
    mat_add_rhs_complex(n_from, out.real(), out.imag(), m);
    mat_add_rhs_complex(n_to, in.real(), in.imag(), m);
}

void CDevice::stamp_ac_transconductance(int c1, int c2, int r1, int r2, double g, Matrix* m)
{
    if (SimError) return;
    mat_add_complex(r1, c1, g, 0.0, m);
    mat_add_complex(r2, c2, g, 0.0, m);
    mat_add_complex(r2, c1, -g, 0.0, m);
    mat_add_complex(r1, c2, -g, 0.0, m);
}

void CDevice::stamp_ac_cccs(int s1, int s2, int r1, int r2, int branch, double gain, Matrix* m)
{
    stamp_cccs(s1, s2, r1, r2, branch, gain, m);  // mat_add works on the real part
}

void CDevice::stamp_ac_vcvs(int c1, int c2, int o1, int o2, int branch, double gain, Matrix* m)
{
    stamp_vcvs(c1, c2, o1, o2, branch, gain, m);
}

void CDevice::stamp_ac_ccvs(int s1, int s2, int o1, int o2, int branch, double r, Matrix* m)
{
    stamp_ccvs(s1, s2, o1, o2, branch, r, m);
}

double CDevice::solution_at(int row, const Matrix* m)
{
    if (!m || row < 0 || row >= m->n) return 0.0;
    // A complex solution stores real and imaginary parts in turn, so row 3 has its real part at
    // x[6].
    return m->real ? m->x[row] : m->x[2 * row];
}

double CDevice::voltage_between(int na, int nb, const Matrix* m)
{
    return solution_at(na, m) - solution_at(nb, m);
}

double CDevice::limit_junction_voltage(double v_new, double v_old, double v_crit, double vt)
{
    if (v_new > v_crit && std::fabs(v_new - v_old) > 2 * vt) {
        if (v_old > 0) {
            if (v_new > v_old) return v_old + vt * safe_log((v_new - v_old) / vt + 1);
        } else {
            return vt * safe_log(v_new / vt);
        }
    }
    return v_new;
}

// ---- DevList ----

DevList::~DevList() { sim_free(m_items); }

void DevList::append(CDevice* device)
{
    if (!device) return;
    if (m_count == m_capacity) {
        int capacity = m_capacity + m_delta;
        auto* items = static_cast<CDevice**>(sim_alloc(sizeof(CDevice*) * capacity, nullptr));
        if (!items) return;  // error 3 is set; the device is not listed
        // The old array is freed only after the copy, so a failed allocation leaves the list as it
        // was.
        if (m_items) std::memcpy(items, m_items, sizeof(CDevice*) * m_count);
        sim_free(m_items);
        m_items = items;
        m_capacity = capacity;
    }
    m_items[m_count++] = device;
}

// A device may stand in several capability lists, so only one list may delete it; the pointers in
// the others dangle afterwards. The emptied list can be filled again.
void DevList::delete_all()
{
    for (int i = 0; i < m_count; i++) delete m_items[i];
    sim_free(m_items);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

// ---- DevIter ----

CDevice* DevIter::first()
{
    m_index = 0;
    m_current = m_list.count() > 0 ? m_list.items()[0] : nullptr;
    return m_current;
}

CDevice* DevIter::next()
{
    // Once the end is reached m_current is null and further calls keep returning null until
    // first() starts over.
    if (m_current && m_index < m_list.count() - 1) {
        m_current = m_list.items()[++m_index];
    } else {
        m_current = nullptr;
    }
    return m_current;
}

// ---- CComp ----

CComp::CComp(const PartRef& part, CDevice* device, void* context, int index)
    : m_component(part.component),
      m_device(device),
      m_context(context),
      m_index(index),
      m_state(part.live_state ? *part.live_state : 1),
      m_live_state(part.live_state),
      m_device_slot(part.device)
{
    // The device built last takes the slot, and the earlier one then stops writing the part's live
    // state.
    if (m_device_slot) *m_device_slot = device;
}

CComp::~CComp()
{
    // Only the registered device unhooks itself; another device built later for
    // the same component stays registered.
    if (m_device_slot && *m_device_slot == m_device) *m_device_slot = nullptr;
}

bool CComp::matches(Component* component, void* context, int index) const
{
    if (component != m_component) return false;
    // Without a context of its own, the link matches on the component alone and ignores the
    // caller's context and index.
    if (m_context) return context == m_context && index == m_index;
    return true;
}

void CComp::set_state(int value)
{
    m_state = static_cast<int16_t>(value);
    if (m_live_state && m_device_slot && *m_device_slot == m_device) *m_live_state = m_state;
}

void CComp::redraw() const
{
    if (engine_services.live_state_redraw && m_component)
        engine_services.live_state_redraw(m_component);
}
