/*
 * Models contacts as branch rows whose equation depends on a discrete position. Each load stamps
 * the row for the present position. After the solve, the voltage- and current-controlled switches
 * compare the solution with their thresholds in is_converged, store a new position and return 0,
 * so that the next pass stamps it. The other kinds get their position elsewhere: the relay contact
 * from its coil's state, the time-delay switch from t, and the key switch from the live-state
 * word, so they do not ask for another pass themselves.
 */
#include "engine/devices/switches.h"

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/engine_services.h"

namespace {

// Small enough not to disturb a real circuit: 10 V across it drives 1e-13 A.
constexpr double kTie = 1e-14;  // every switch terminal to ground

// The switch branch: closed, a 0 V source between na and nb; open, +1 on the
// diagonal, which forces the branch current to 0. mat_add writes the real
// part of a complex matrix, so the same stamps serve the AC loads.
void stamp_branch(int na, int nb, int row, bool closed, Matrix* m)
{
    // Either way the row gets an equation, V(na) - V(nb) = 0 or i = 0. The matrix therefore keeps
    // its size and stays solvable when the switch moves.
    if (closed) mat_stamp_vsource(na, nb, row, 0.0, m);
    else mat_add(row, row, 1.0, m);
}

void tie_to_ground(int n, Matrix* m) { CDevice::stamp_conductance(n, -1, kTie, m); }

// A switch branch between na and nb, with both ends tied to ground.
void stamp_switch(int na, int nb, int row, bool closed, Matrix* m)
{
    stamp_branch(na, nb, row, closed, m);
    tie_to_ground(na, m);
    tie_to_ground(nb, m);
}

// A changeover switch: the branch from common to contact 2 (on_second) or
// contact 1, always closed, with both contacts tied to ground.
void stamp_changeover(int common, int contact1, int contact2, int row, bool on_second, Matrix* m)
{
    // The common terminal needs no tie of its own, since the closed branch holds it at the voltage
    // of one of the tied contacts.
    stamp_branch(common, on_second ? contact2 : contact1, row, true, m);
    tie_to_ground(contact1, m);
    tie_to_ground(contact2, m);
}

void note_internal_ground()
{
    if (current_circuit) current_circuit->internal_ground = 1;
}

// The voltage-controlled switch rule with hysteresis: the new position.
int vc_position(int position, double v, double v_on, double v_off)
{
    // With v_on = 5 and v_off = 3 the switch closes at 5 V, holds its position at 4 V and opens
    // below 3 V. No single voltage satisfies both the closing and the opening test, so a fixed
    // control voltage cannot make the position alternate between passes.
    if (v_off <= v_on) {
        if (position != 2 && v >= v_on) return 2;
        if (position == 2 && v < v_off) return 1;
    } else {
        // Thresholds the other way round invert the switch: with v_on = 3 and v_off = 5 it closes
        // below 3 V and opens from 5 V upwards.
        if (position != 2 && v < v_on) return 2;
        if (position == 2 && v >= v_off) return 1;
    }
    return position;
}

}  // namespace

// ---- CRelayRes ----

CRelayRes::CRelayRes(int a_, int b_, int kind, const CComp* coil_)
    : a(a_), b(b_), branch(take_branch_index()), contact_kind(kind), coil(coil_)
{
    // The contact keeps a pointer to the coil's link and reads it at each load, so the coil has to
    // outlive the contact's loads.
    note_internal_ground();
    add_caps(CAP_STEP);
}

bool CRelayRes::closed() const
{
    // Without a coil the contact counts as released: kind 0 is open and kind 1 closed. The contact
    // has no convergence test of its own, because the coil's is_converged changes the state and
    // asks for the repeated pass.
    const bool energised = coil && (coil->state() & 0x04);
    return contact_kind == 0 ? energised : !energised;
}

void CRelayRes::load_step(double, double, double)
{
    stamp_switch(a, b, branch_row_of(branch), closed(), run_step_matrix());
}

void CRelayRes::load_ac(int, double)
{
    stamp_switch(a, b, branch_row_of(branch), closed(), run_working_matrix());
}

// ---- CSwitch ----

CSwitch::CSwitch(const int* T, const PartRef& part, void* context, int index)
    : comp(part, this, context, index),
      common(T[0]),
      contact1(T[1]),
      contact2(T[2]),
      time_on(part.value(2)),
      time_off(part.value(3))
{
    request_steady_state_delay(time_on);
    request_steady_state_delay(time_off);
    if (current_circuit) current_circuit->flags |= CIRC_SWITCHING_SOURCE;
    note_internal_ground();
    branch = take_branch_index();
    add_caps(CAP_STEP | CAP_DISCRETE | CAP_FIXED_BREAK);
}

void CSwitch::load_step(double, double t, double)
{
    // A DC point before t = 0 is treated as t = 0, so a time on of 0 already puts the switch on
    // contact 2 there.
    const double tp = t > 0 ? t : 0.0;
    int position;
    // With on = 1 ms and off = 3 ms the switch is on contact 2 from 1 ms until just before 3 ms.
    // With on = 3 ms and off = 1 ms it is on contact 2 except from 1 ms until just before 3 ms.
    // Equal times leave an empty interval, so it stays on contact 1.
    if (time_on <= time_off) position = (time_on <= tp && tp < time_off) ? 2 : 1;
    else position = (time_off <= tp && tp < time_on) ? 1 : 2;

    stamp_changeover(common, contact1, contact2, branch_row_of(branch), position == 2,
                     run_step_matrix());
    // load_ac takes the position from this state, so it follows the latest step load.
    comp.set_state(position);

    // The nearer instant still ahead becomes the break time, so that a step can end on the edge.
    // An instant equal to tp is already in effect and is not requested again.
    const bool on_later = time_on > tp, off_later = time_off > tp;
    if (on_later && off_later) set_break_time(time_on < time_off ? time_on : time_off);
    else if (on_later) set_break_time(time_on);
    else if (off_later) set_break_time(time_off);
}

void CSwitch::load_ac(int, double)
{
    stamp_changeover(common, contact1, contact2, branch_row_of(branch), comp.state() == 2,
                     run_working_matrix());
}

int CSwitch::is_converged()
{
    // The position depends on time alone, not on the solution, so there is no reason for another
    // pass.
    comp.redraw();
    return 1;
}

int CSwitch::is_device_of(Component* component, void* context, int index)
{
    return comp.matches(component, context, index) ? 1 : 0;
}

// ---- CVcSw ----

CVcSw::CVcSw(const int* T, const PartRef& part, void* context, int index)
    : comp(part, this, context, index),
      c1(T[0]),
      c2(T[1]),
      a(T[3]),
      b(T[2]),
      branch(take_branch_index()),
      v_on(part.value(0)),
      v_off(part.value(1))
{
    note_internal_ground();
    add_caps(CAP_STEP | CAP_DISCRETE);
}

namespace {

void stamp_vc_switch(int c1, int c2, int a, int b, int row, bool closed, Matrix* m)
{
    stamp_switch(a, b, row, closed, m);
    // The control pins are joined by this tiny conductance alone, so sensing the voltage hardly
    // loads the circuit.
    CDevice::stamp_conductance(c1, c2, kTie, m);
}

}  // namespace

void CVcSw::load_step(double, double, double)
{
    stamp_vc_switch(c1, c2, a, b, branch_row_of(branch), comp.state() == 2, run_step_matrix());
}

void CVcSw::load_ac(int, double)
{
    stamp_vc_switch(c1, c2, a, b, branch_row_of(branch), comp.state() == 2, run_working_matrix());
}

int CVcSw::is_converged()
{
    // The voltage was solved with the old position. If the rule gives a new one that solution no
    // longer fits, hence the 0; the next load stamps the stored state.
    const int before = comp.state();
    const int after =
        vc_position(before, voltage_between(c1, c2, run_working_matrix()), v_on, v_off);
    if (after != before) comp.set_state(after);
    comp.redraw();
    return after == before ? 1 : 0;
}

int CVcSw::is_device_of(Component* component, void* context, int index)
{
    return comp.matches(component, context, index) ? 1 : 0;
}

// ---- CInternalVcSw ----

CInternalVcSw::CInternalVcSw(const int* T, double on, double off)
    : c1(T[0]), c2(T[1]), a(T[3]), b(T[2]), branch(take_branch_index()), v_on(on), v_off(off)
{
    note_internal_ground();
    add_caps(CAP_STEP | CAP_DISCRETE);
}

void CInternalVcSw::load_step(double, double, double)
{
    stamp_vc_switch(c1, c2, a, b, branch_row_of(branch), state == 2, run_step_matrix());
}

void CInternalVcSw::load_ac(int, double)
{
    stamp_vc_switch(c1, c2, a, b, branch_row_of(branch), state == 2, run_working_matrix());
}

int CInternalVcSw::is_converged()
{
    // The same rule as for the part's switch, but the position lives in this object, with no part
    // to update or redraw.
    const int after =
        vc_position(state, voltage_between(c1, c2, run_working_matrix()), v_on, v_off);
    if (after == state) return 1;
    state = after;
    return 0;
}

// ---- CIcSw ----

CIcSw::CIcSw(const int* T, const PartRef& part, void* context, int index)
    : comp(part, this, context, index),
      s1(T[0]),
      s2(T[1]),
      a(T[3]),
      b(T[2]),
      branch(take_branch_index(2)),
      i_on(part.value(0)),
      i_off(part.value(1))
{
    // Two consecutive branch indices were taken: the first row is the contact and the one after it
    // the sense source. The stamp and the current reading both rely on that order.
    note_internal_ground();
    add_caps(CAP_STEP | CAP_DISCRETE);
}

namespace {

void stamp_ic_switch(int s1, int s2, int a, int b, int row, bool closed, Matrix* m)
{
    stamp_switch(a, b, row, closed, m);
    // A 0 V source leaves the sensed circuit unchanged, while its row yields the current through
    // it as an unknown.
    mat_stamp_vsource(s1, s2, row + 1, 0.0, m);
}

}  // namespace

void CIcSw::load_step(double, double, double)
{
    stamp_ic_switch(s1, s2, a, b, branch_row_of(branch), comp.state() == 2, run_step_matrix());
}

void CIcSw::load_ac(int, double)
{
    stamp_ic_switch(s1, s2, a, b, branch_row_of(branch), comp.state() == 2, run_working_matrix());
}

int CIcSw::is_converged()
{
    if (i_off >= i_on) return 1;  // such a switch never changes
    // The sign counts: with i_on = 10 mA and i_off = 4 mA, +10 mA closes the switch, 7 mA holds
    // it, 4 mA opens it, and -10 mA does not close it.
    const double i = solution_at(branch_row_of(branch) + 1, run_working_matrix());
    int answer = 1;
    if (comp.state() != 2 && i >= i_on) {
        comp.set_state(2);
        answer = 0;
    } else if (comp.state() == 2 && i <= i_off) {
        comp.set_state(1);
        answer = 0;
    }
    comp.redraw();
    return answer;
}

int CIcSw::is_device_of(Component* component, void* context, int index)
{
    return comp.matches(component, context, index) ? 1 : 0;
}

// ---- CKSwitch ----

CKSwitch::CKSwitch(const int* T, const PartRef& part)
    : common(T[0]),
      contact1(T[1]),
      contact2(T[2]),
      component(part.component),
      live_state(part.live_state)
{
    request_steady_state_delay(-1);  // a key can change at any moment
    note_internal_ground();
    branch = take_branch_index();
    // Starting from the word as it is now keeps a position set before the run from being taken for
    // a key press. Without a word the position stays 1.
    position_seen = live_state ? *live_state : 1;
    shown = position_seen;
    add_caps(CAP_STEP | CAP_DISCRETE);
}

void CKSwitch::load_step(double h, double t, double)
{
    // Only a new step looks at the key: a repeated pass of the same step must
    // see the same circuit, and must not spend the countdown twice.
    if (!m_loaded || h != m_step_h || t != m_step_t) {
        // m_loaded makes the very first load count as new even at h = 0 and t = 0, which match the
        // initial step values.
        m_loaded = true;
        m_step_h = h;
        m_step_t = t;
        // Taken before the key is read, so a press seen in this step is stamped one step later.
        m_stamped = position_seen;
        const int word = live_state ? *live_state : position_seen;
        if (word != position_seen) {
            // Two forced points follow a press: this step goes from 2 to 1 and ends its successor
            // 1 ns on; that one stamps the new position, goes from 1 to 0 and again asks for a
            // point 1 ns later.
            countdown = 2;
            position_seen = word;  // stamped from the next step on
        }
        if (countdown != 0) {
            countdown--;
            const double forced = t + 1e-9;
            // A breakpoint already due within the next 1 ns is at least as early as the forced
            // one, so it is kept.
            if (!(pending_breakpoint > t && pending_breakpoint <= forced))
                pending_breakpoint = forced;
        }
    }
    stamp_changeover(common, contact1, contact2, branch_row_of(branch), m_stamped == 2,
                     run_step_matrix());
}

void CKSwitch::load_ac(int, double)
{
    // An AC load has no following time step to wait for, so it reads the word directly.
    const int word = live_state ? *live_state : position_seen;
    stamp_changeover(common, contact1, contact2, branch_row_of(branch), word != 1,
                     run_working_matrix());
}

int CKSwitch::is_converged()
{
    // This serves the display alone: comparing with shown limits the redraw to passes where the
    // word has changed.
    const int word = live_state ? *live_state : position_seen;
    if (word != shown) {
        shown = word;
        if (engine_services.live_state_redraw && component)
            engine_services.live_state_redraw(component);
    }
    return 1;
}
