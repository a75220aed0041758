#include "engine/devices/capacitor.h"

#include <cmath>

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"

namespace {
constexpr double kOpenConductance = 1e-12;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

CCapacitor::CCapacitor(int a_, int b_, double farads) : CCompanion(a_, b_), C(farads)
{
    add_caps(CAP_STEP | CAP_INTEGRATES);
    if (current_circuit) current_circuit->reactive_count++;
}

void CCapacitor::load_step(double h, double t, double)
{
    circuit* c = current_circuit;
    if (!c || SimError) return;
    if (h > 0) {
        take_step_start(h, t, c->working);
        G = factor() * C / h;
        // Trapezoidal: -(G + G_previous) v - Ieq_previous; backward Euler
        // leaves the current at the step's start out: i = C (v - v0) / h.
        Ieq = trapezoidal() ? -G * m_v0 - m_i0 : -G * m_v0;
    } else {
        forget_step_start();
        G = kOpenConductance;
        Ieq = 0.0;
    }
    stamp_conductance(a, b, G, c->step);
    stamp_current(a, b, Ieq, c->step);
}

void CCapacitor::load_ac(int, double frequency)
{
    if (!current_circuit) return;
    stamp_admittance(a, b, 0.0, kTwoPi * frequency * C, current_circuit->working);
}

int CCapacitor::change_value(double farads)
{
    if (C > 0) {
        // Scale the companion model as if the new value had been there all along.
        double k = farads / C;
        G *= k;
        Ieq *= k;
        G_saved *= k;
        Ieq_saved *= k;
        m_i0 *= k;
    }
    C = farads;
    return 0;
}
