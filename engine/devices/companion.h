// A two-terminal device that stands for a time step as a companion model: a
// conductance G in parallel with a current Ieq. The model is saved before a
// step's attempts and restored when an attempt is thrown away.
#pragma once
#include "engine/devices/device.h"
#include "engine/devices/step_start.h"

// The rule by which the companions integrate the step being loaded. The
// trapezoidal rule leaves a step change of the circuit (a switch, a source
// switched on, an op-amp leaving its limit) ringing from point to point
// without damping; the steps at and right after such a discontinuity take
// the backward Euler rule, which damps it, and the trapezoidal rule resumes.
enum class StepRule { trapezoidal, backward_euler };
// Set by the transient for each step; trapezoidal outside a transient.
extern StepRule companion_step_rule;
// 2 for the trapezoidal rule, 1 for backward Euler: the companion
// conductance is factor x C / h (a capacitor) or h / (factor x L) (a coil).
inline double companion_factor()
{
    return companion_step_rule == StepRule::trapezoidal ? 2.0 : 1.0;
}

class CCompanion : public CDevice {
public:
    void save_state() override;
    void restore_state() override;

    double conductance() const { return G; }
    double companion_current() const { return Ieq; }

protected:
    CCompanion(int a_, int b_) : a(a_), b(b_) {}

    // The first load of a step of h ending at t takes the history: the
    // voltage across the terminals in the working solution (still the last
    // accepted point) and the current the companion model gave there. Loads
    // that repeat the step keep what the first one took; the rule is taken
    // at every load.
    void take_step_start(double h, double t, const Matrix* working);
    // The step's rule was the trapezoidal one (else backward Euler).
    bool trapezoidal() const { return m_factor == 2.0; }
    // 2 (trapezoidal) or 1 (backward Euler), as taken at the latest load.
    double factor() const { return m_factor; }
    // At the DC point: the next step takes its history afresh.
    void forget_step_start() { m_step.reset(); }

    int a, b;
    double G = 0.0, Ieq = 0.0;
    double G_saved = 0.0, Ieq_saved = 0.0;
    double m_v0 = 0.0, m_i0 = 0.0;  // the voltage and current at the step's start

private:
    StepStart m_step;
    double m_factor = 2.0;
};
