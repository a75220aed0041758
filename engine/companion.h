// A two-terminal device that stands for a time step as a companion model: a
// conductance G in parallel with a current Ieq. The model is saved before a
// step's attempts and restored when an attempt is thrown away.
#pragma once
#include "engine/device.h"

class CCompanion : public CDevice {
public:
    void save_state() override;
    void restore_state() override;

    double conductance() const { return G; }
    double companion_current() const { return Ieq; }

protected:
    CCompanion(int a_, int b_) : a(a_), b(b_) {}

    int a, b;
    double G = 0.0, Ieq = 0.0;
    double G_saved = 0.0, Ieq_saved = 0.0;
};
