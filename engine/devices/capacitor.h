// The capacitor: a trapezoidal companion model (a conductance G in parallel
// with a current Ieq) for a time step, backward Euler in the steps at and
// after a discontinuity, open (1e-12 S) at the DC point.
#pragma once
#include "engine/devices/companion.h"
#include "engine/devices/device.h"

class CCapacitor : public CCompanion {
public:
    CCapacitor(int a, int b, double farads);

    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int change_value(double farads) override;

    double capacitance() const { return C; }

protected:
    double C;
};
