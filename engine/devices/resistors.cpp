/*
 * Stamps two-terminal conductances into the step and AC matrices and opens them when a lamp burns
 * out or a fuse blows. After a solve, is_converged of a lamp or fuse reads the voltage from the
 * working matrix and may change the part's state. The next load chooses between the stored
 * conductance and kOpen from that state, so the stored value is not touched when the device opens.
 */
#include "engine/devices/resistors.h"

#include <cmath>

#include "engine/circuit/circuit.h"

namespace {

constexpr double kOpen = 1e-12;  // an open lamp or a blown fuse

// Dividing by 0 would put an infinity into the matrix, so 0 ohm is bounded at 1e12 S; 50 ohm gives
// 0.02 S.
double conductance_of(double ohms) { return ohms == 0.0 ? 1e12 : 1.0 / ohms; }

}  // namespace

// ---- CResistor ----

CResistor::CResistor(int a_, int b_, double ohms) : a(a_), b(b_), conductance(conductance_of(ohms))
{
    add_caps(CAP_STEP);
}

// The conductance is 0 until the subclass sets it, which has to happen before the first load.
CResistor::CResistor(int a_, int b_) : a(a_), b(b_), conductance(0.0) { add_caps(CAP_STEP); }

void CResistor::load_step(double, double, double)
{
    stamp_conductance(a, b, conductance, run_step_matrix());
}

void CResistor::load_ac(int, double)
{
    stamp_admittance(a, b, conductance, 0.0, run_working_matrix());
}

int CResistor::change_value(double ohms)
{
    conductance = conductance_of(ohms);
    return 0;
}

// ---- COpeningResistor ----

COpeningResistor::COpeningResistor(int a_, int b_, const PartRef& part, void* context, int index)
    : CResistor(a_, b_), comp(part, this, context, index)
{}

COpeningResistor::COpeningResistor(int a_, int b_, double ohms, const PartRef& part, void* context,
                                   int index)
    : CResistor(a_, b_, ohms), comp(part, this, context, index)
{}

void COpeningResistor::load_step(double, double, double)
{
    stamp_conductance(a, b, comp.is_on() ? conductance : kOpen, run_step_matrix());
}

void COpeningResistor::load_ac(int, double)
{
    stamp_admittance(a, b, comp.is_on() ? conductance : kOpen, 0.0, run_working_matrix());
}

int COpeningResistor::is_device_of(Component* component, void* context, int index)
{
    return comp.matches(component, context, index) ? 1 : 0;
}

// ---- CBulb ----

CBulb::CBulb(int a_, int b_, const PartRef& part, void* context, int index)
    : COpeningResistor(a_, b_, part, context, index), rated_voltage(part.raw_value(1))
{
    const double power = part.value(0);
    // A 6 W, 12 V lamp gets 6 / 144 = 0.0417 S; the other branch avoids dividing by a rated
    // voltage of 0.
    conductance = rated_voltage == 0.0 ? power * 1e12 : power / (rated_voltage * rated_voltage);
    add_caps(CAP_DISCRETE);
}

int CBulb::is_converged()
{
    // A lamp that has burnt out skips the tests below, so a lower voltage later cannot light it
    // again.
    if (!comp.is_on()) return 1;
    const int16_t before = comp.state();
    const double v = std::fabs(voltage_between(a, b, run_working_matrix()));
    int answer = 1;
    if (v > rated_voltage) {
        comp.set_state(LAMP_BURNT);
        answer = 0;  // solve again with the open lamp
    } else if (rated_voltage <= 2 * v) {
        // Lighting does not alter the conductance, so the solution stands and answer stays 1. A 12
        // V lamp is lit from 6 V up to and including 12 V.
        comp.set_state(comp.state() | LAMP_LIT);
    } else {
        comp.set_state(comp.state() & ~LAMP_LIT);
    }
    if (comp.state() != before) comp.redraw();
    return answer;
}

// ---- CFuse ----

CFuse::CFuse(int a_, int b_, const PartRef& part, void* context, int index)
    : COpeningResistor(a_, b_, 0.1, part, context, index), rating(part.value(0))
{
    add_caps(CAP_DISCRETE);
}

int CFuse::is_converged()
{
    if (!comp.is_on()) return 1;
    const int16_t before = comp.state();
    // With 0.1 ohm the conductance is 10 S, so a 2 A fuse blows once 0.2 V lies across it, in
    // either direction.
    const double i = voltage_between(a, b, run_working_matrix()) * conductance;
    if (std::fabs(i) >= rating) comp.set_state(2);
    if (comp.state() != before) comp.redraw();
    // The pass that blows the fuse returns 0 to have the circuit solved again with it open; later
    // passes leave at the first test.
    return comp.is_on() ? 1 : 0;
}
