// The inductor: a trapezoidal companion model (G = h / 2L in parallel with a
// current Ieq) for a time step (G = h / L by backward Euler in the steps at
// and after a discontinuity), a short (1e12 S) at the DC point.
#pragma once
#include "engine/devices/companion.h"
#include "engine/devices/device.h"

class CInductor : public CCompanion {
public:
    CInductor(int a, int b, double henries);

    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int change_value(double henries) override;

    double inductance() const { return L; }
    // The coil current of the working solution: v G + Ieq.
    double current() const;

protected:
    // The history is kept as the coil current (the step start's current), so
    // a new inductance keeps the current continuous and takes effect from
    // the next load.
    double L;
};
