// Independent sources: DC and AC voltage and current sources.
#pragma once
#include "engine/devices/device.h"

// DC voltage source from a (+) to b (-) with its own branch row.
class CDCVolt : public CDevice {
public:
    CDCVolt(int a, int b, double volts);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int change_value(double volts) override;

    int a, b, branch;
    double volts;
};

// What a current source drove at the latest DC point, to tell whether the
// circuit gave it a path there: a source that drives a current into nothing
// but the engine's open-circuit conductances (a capacitor alone, 1e-12 S) has
// no DC solution, and the DC point ends the run with error 6 instead of
// showing a voltage of a billion volts.
class DcPathCheck {
public:
    // At every load: the current driven now (kept only at the DC point, h < 0).
    void note(double h, double amps) { m_dc_amps = h < 0 ? amps : 0.0; }
    // After a Newton pass: error 6 when the source drove a current at the DC
    // point and the voltage across it shows that no element took it.
    void check(int a, int b) const;

private:
    double m_dc_amps = 0.0;
};

// DC current source driving amperes from a through the source into b.
// A source that stands for a current-source part asks for the DC path check;
// sources inside other parts' networks (bias currents, meters) do not.
class CDCCurr : public CDevice {
public:
    CDCCurr(int a, int b, double amperes, int path_required = 0);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int is_converged() override;
    int change_value(double amperes) override;

    int a, b;
    double amperes;

private:
    DcPathCheck m_path;
};

// AC voltage source: V(a) - V(b) = amplitude sin(2 pi (t f + phase / 360)).
// Built from its part: value 0 (RMS), parameter 1 frequency, parameter 2 phase
// in degrees, all SI.
class CACVolt : public CDevice {
public:
    CACVolt(int a, int b, const PartRef& part);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    double next_frequency(double f) override;

    int b, a, branch;
    double amplitude, phase, frequency;
};

// AC current source, the same waveform driven from a through the source into b.
// It always stands for a current-source part and asks for the DC path check.
class CACCurr : public CDevice {
public:
    CACCurr(int a, int b, const PartRef& part);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int is_converged() override;
    double next_frequency(double f) override;

    int a, b;
    double amplitude, phase, frequency;

private:
    DcPathCheck m_path;
};
