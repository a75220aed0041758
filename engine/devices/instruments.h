// The bridges between the instruments and a run: the function generator's
// sources, the oscilloscope's inputs, and the logic instruments' pins. The
// instruments' own logic (waveform settings, trigger, word sequence, truth
// rows) stays with the instruments; these devices reach it through the
// run's sinks (engine/analysis/result_sinks.h) or take it as values.
//
// Logic levels are 5 V and 0 V; an input is high above 2.5 V. A digital
// node is driven by writing its level into the step matrix's right-hand
// side; an analog node through an ideal source to ground on a branch row of
// its own.
#pragma once
#include "engine/devices/device.h"
#include "engine/devices/fgen_duty.h"

// The function generator's settings as the run reads them (SI values).
struct FgenValues {
    int waveform = FGEN_SINE;  // FgenWaveform
    double frequency = 1.0;  // Hz
    double amplitude = 0.0;  // V
    double offset = 0.0;  // V
    int duty_tenths = 500;  // duty cycle in tenths of a percent
};

// One half of the function generator's output: a source from a to b.
class CFGen : public CDevice {
public:
    CFGen(int a, int b, const FgenValues& generator);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    double next_breakpoint(double t) override;
    double next_frequency(double f) override;

    // The waveform's value (-1..1) at time t.
    double shape(double t) const;

    int a, b, branch;
    FgenValues gen;
    double T, E, W;  // period, edge time, pulse width
};

// The oscilloscope's four inputs (A, B, trigger, ground): each held to
// ground by 1e-14 S so that an input on a floating node stays defined; the
// scope's sweep tells the run where a time point must fall.
class CScope : public CDevice {
public:
    explicit CScope(const int nodes[4]);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    double next_breakpoint(double t) override;

    int nodes[4];
};

// Shared by the logic devices: node numbers with their digital flags.
struct LogicPins {
    int nodes[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int digital[10] = {};
    int count = 0;

    void take(const int* from, int n);
    // High above 2.5 V in the working solution (-1 reads 0 V).
    int level(int i) const;
    // 1e-14 S to ground on an analog pin.
    void load_input(int i, Matrix* m) const;
    // 5 V or 0 V on pin i: a digital node's right-hand side, else the
    // source on branch row `branch`.
    void drive(int i, int high, int branch, Matrix* m) const;
};

// The word generator: eight data outputs, the clock output, the trigger input.
class CWGen : public CDevice {
public:
    explicit CWGen(const int nodes[10]);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    double next_breakpoint(double t) override;
    double next_frequency(double f) override;

    LogicPins pins;
    int branches[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The logic analyzer: eight inputs and the clock input, sampled at every
// accepted time point.
class CLogic : public CDevice {
public:
    explicit CLogic(const int nodes[9]);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    void accept_point(double t, double h) override;

    LogicPins pins;
};

// The logic converter: drives the eight inputs of the circuit under test
// with the current truth-table row and senses its output.
class CTruth : public CDevice {
public:
    explicit CTruth(const int nodes[9]);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    double next_breakpoint(double t) override;
    double next_frequency(double f) override;

    LogicPins pins;
    int branches[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
