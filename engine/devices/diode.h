// Junction devices: the diode with its optional breakdown, the LED, the zener
// diode, and the junction capacitance (depletion and diffusion charge) that
// the builder puts beside diodes and transistor junctions.
//
// a and b are the device's nodes as the builder passes them; the reverse flag
// swaps them. The zener devices take their thermal voltage from the model, so
// that their exponential models the breakdown.
#pragma once
#include "engine/devices/companion.h"
#include "engine/devices/device.h"

// Thermal voltage of the junctions (volts).
constexpr double JUNCTION_VT = 0.025;

class CDiode : public CDevice {
public:
    // IS 0 becomes 1e-10, N 0 becomes 1, a knee of 0 becomes -1e6 (no breakdown).
    CDiode(int a, int b, double is, double knee, double n, int reverse);

    double load_nonlinear(double h, double t, int iteration) override;
    void load_ac(int all, double frequency) override;
    virtual double thermal_voltage() const { return JUNCTION_VT; }

    double junction_voltage() const { return v; }
    double junction_current() const { return I; }
    double critical_voltage() const { return Vcrit; }
    double breakdown_boundary() const { return Vb; }
    double saturation_current() const { return IS; }
    int node_a() const { return a; }
    int node_b() const { return b; }
    // The junction current and conductance at voltage v (no stamping).
    void evaluate(double v, double* current, double* conductance) const;

protected:
    int a, b;
    double IS, Vcrit, Vb, N;
    double v = 0.0, I = 0.0;
    double T2, T3;
};

// Live-state bits of an LED.
enum LedState : int {
    LED_INTACT = 0x01,
    LED_LIT = 0x08,
};

class CLED : public CDiode {
public:
    // IS = stored model parameter 0; lit from the turn-on current, stored
    // parameter 6.
    CLED(int a, int b, const PartRef& part, void* context, int index);

    int is_converged() override;
    int is_device_of(Component* component, void* context, int index) override;

    CComp comp;

private:
    double m_turn_on;
};

class CZener : public CDiode {
public:
    // IS = stored parameter 0; the thermal voltage is chosen so that the
    // diode carries the zener current (parameter 7) at the zener voltage
    // (parameter 6).
    CZener(int a, int b, const PartRef& part);

    double thermal_voltage() const override { return Vz; }

private:
    double Vz;
};

class CDiodeCap : public CCompanion {
public:
    // IS 0 becomes 1e-10.
    CDiodeCap(int a, int b, double is, double tt, double cjo, double vj, double m, int reverse);

    void load_step(double h, double t, double scale) override;
    double load_nonlinear(double h, double t, int iteration) override;
    void load_ac(int all, double frequency) override;
    virtual double thermal_voltage() const { return JUNCTION_VT; }

    // Charge and capacitance of the junction at voltage v.
    double charge(double v) const;
    double capacitance(double v) const;

    double history() const { return H; }
    double junction_voltage() const { return v; }
    double susceptance() const { return Bac; }

protected:
    double Bac = 0.0;  // AC susceptance
    double H = 0.0;  // charge history of the trapezoidal rule
    double TT, CJO, VJ, M, IS, Vcrit;
    double v = 0.0;
};

class CZenerCap : public CDiodeCap {
public:
    // IS, TT, CJO, VJ, M = stored parameters 0, 4, 2, 3, 5; the thermal
    // voltage as for CZener.
    CZenerCap(int a, int b, const PartRef& part);

    double thermal_voltage() const override { return Vz; }

private:
    double Vz;
};

// The zener's thermal voltage: Vz / ln(Iz / IS + 1), 0.025 when that is 0.
double zener_thermal_voltage(double is, double vz, double iz);
