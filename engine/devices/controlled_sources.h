// The linear controlled sources and the bipolar transistor's transport source.
// Node arrays are a part's terminal nodes T0, T1, ... in terminal order.
#pragma once
#include "engine/devices/device.h"

// Voltage-controlled current source: gm (V(c1) - V(c2)) leaves o1, enters o2.
class CVcIs : public CDevice {
public:
    CVcIs(const int* T, double gm);  // c1 = T0, c2 = T1, o1 = T3, o2 = T2
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;

    int c1, c2, o1, o2;
    double gm;
};

// Current-controlled current source: a 0 V source from s1 to s2 measures I;
// gain x I leaves o1 and enters o2.
class CIcIs : public CDevice {
public:
    CIcIs(const int* T, double gain);  // s1 = T0, s2 = T1, o1 = T3, o2 = T2
    // Inside networks: reverse swaps s1 with s2 and o1 with o2.
    CIcIs(int s1, int s2, int o1, int o2, double gain, int reverse);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;

    int s1, s2, o1, o2, branch;
    double gain;
};

// Voltage-controlled voltage source: V(o1) - V(o2) = gain (V(c1) - V(c2)).
class CVcVs : public CDevice {
public:
    CVcVs(const int* T, double gain);  // c1 = T0, c2 = T1, o1 = T3, o2 = T2
    CVcVs(int c1, int c2, int o1, int o2, double gain);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;

    int c1, c2, o1, o2, branch;
    double gain;
};

// Current-controlled voltage source: sense row as CIcIs, V(o1) - V(o2) = r I.
class CIcVs : public CDevice {
public:
    CIcVs(const int* T, double r);  // s1 = T0, s2 = T1, o1 = T3, o2 = T2; two rows
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;

    int s1, s2, o1, o2, branch;
    double r;
};

// The bipolar transistor's transport source: 0 V sources on the two sense
// pairs measure I1 and I2; f (BF I2 - BR I1) leaves o1 and enters o2, f being
// the base-charge factor from the knee current IKF and the Early voltage VAF
// (Ve = V(e1) - V(e2)).
class CGPIcIs : public CDevice {
public:
    CGPIcIs(int s1, int s2, int s3, int s4, int o1, int o2, double BF, double BR, int e1, int e2,
            double IKF, double VAF, int reverse);
    void load_step(double h, double t, double scale) override;
    double load_nonlinear(double h, double t, int iteration) override;
    void load_ac(int all, double frequency) override;

    int s1, s2, s3, s4, o1, o2, e1, e2, branch1, branch2;
    double BF, BR, IKF, VAF;
    double factor = 1.0;  // transport factor of the last operating point

private:
    void stamp_gains(Matrix* m) const;
};
