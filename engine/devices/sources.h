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

// DC current source driving amperes from a through the source into b.
class CDCCurr : public CDevice {
public:
    CDCCurr(int a, int b, double amperes);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int change_value(double amperes) override;

    int a, b;
    double amperes;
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
class CACCurr : public CDevice {
public:
    CACCurr(int a, int b, const PartRef& part);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    double next_frequency(double f) override;

    int a, b;
    double amplitude, phase, frequency;
};
