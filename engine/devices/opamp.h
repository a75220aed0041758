// The stages of the op-amp macro model: the output stage (gain, output swing
// and slew rate) and the intermediate stage (gain with a current limit). Each
// turns its input voltage into an output current and keeps a discrete state
// (linear, lower limit, upper limit); a change of state forces a time point.
#pragma once
#include "engine/devices/device.h"
#include "engine/devices/step_start.h"

// States of a limiting stage.
enum StageState : int {
    STAGE_UNDECIDED = -1,
    STAGE_LINEAR = 0,
    STAGE_LOWER = 1,
    STAGE_UPPER = 2,
};

class COpAmpOut : public CDevice {
public:
    // Stored model parameters 2 (output resistance R), 3 (positive output
    // swing) and 4 (negative output swing).
    COpAmpOut(int p, int m, int o, double gain, double slew_rate, const PartRef& model);

    void load_step(double h, double t, double scale) override;
    double load_nonlinear(double h, double t, int iteration) override;
    void load_ac(int all, double frequency) override;

    int stage_state() const { return state; }
    double previous_output() const { return prev_out; }
    double output_resistance() const { return R; }

protected:
    COpAmpOut(int p, int m, int o, double gain, double slew_rate, double r, double v_plus,
              double v_minus);

    int p, m, o;
    double A;
    double prev_out = 0.0;
    double SR;
    int state = STAGE_UNDECIDED;
    int lock = 0;
    double R, Vplus, Vminus;  // the model's values

private:
    void init();
    StepStart m_step;
};

class COpAmpInt : public CDevice {
public:
    // gain g; the output current g/1000 x input is limited to +-L (L = 0: no limit).
    COpAmpInt(int p, int m, int o, double gain, double limit, const PartRef& model);

    void load_step(double h, double t, double scale) override;
    double load_nonlinear(double h, double t, int iteration) override;
    void load_ac(int all, double frequency) override;

    int stage_state() const { return state; }

protected:
    int p, m, o;
    double g;
    double L;
    int state = STAGE_UNDECIDED;
    int lock = 0;
};

// An output stage with fixed values: gain 1e6, no slew limit to speak of,
// 1 ohm output and +-20 V swing; it carries its own output resistor and input
// leak. Made by the extension interface.
class COpAmp741 : public COpAmpOut {
public:
    COpAmp741(int p, int m, int o);

    void load_step(double h, double t, double scale) override;
    double load_nonlinear(double h, double t, int iteration) override;
    void load_ac(int all, double frequency) override;

    // The embedded model record's values.
    static const double kModel[9];
};
