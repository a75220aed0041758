// A two-terminal device that stands for a time step as a companion model: a
// conductance G in parallel with a current Ieq. The model is saved before a
// step's attempts and restored when an attempt is thrown away.
#pragma once
#include "engine/devices/device.h"
#include "engine/devices/step_start.h"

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
    // that repeat the step keep what the first one took.
    void take_step_start(double h, double t, const Matrix* working);
    // At the DC point: the next step takes its history afresh.
    void forget_step_start() { m_step.reset(); }

    int a, b;
    double G = 0.0, Ieq = 0.0;
    double G_saved = 0.0, Ieq_saved = 0.0;
    double m_v0 = 0.0, m_i0 = 0.0;  // the voltage and current at the step's start

private:
    StepStart m_step;
};
