// Resistors and the devices that are resistors to the solver: meters, lamps
// and fuses. Lamps and fuses also keep a discrete state (lit or burnt out,
// intact or blown) shown on their part.
#pragma once
#include "engine/devices/device.h"

class CResistor : public CDevice {
public:
    // 0 ohm becomes 1e12 S.
    CResistor(int a, int b, double ohms);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int change_value(double ohms) override;

    int a, b;
    double conductance;

protected:
    // For subclasses that set the conductance themselves.
    CResistor(int a, int b);
};

// A resistor of the meter's internal resistance; the meters read the nodes.
class CVoltMeter : public CResistor {
public:
    CVoltMeter(int a, int b, double ohms) : CResistor(a, b, ohms) {}
};

class CCurrMeter : public CResistor {
public:
    CCurrMeter(int a, int b, double ohms) : CResistor(a, b, ohms) {}
};

// Lamp states (live-state word).
enum LampState : int16_t { LAMP_INTACT = 0x01, LAMP_BURNT = 0x02, LAMP_LIT = 0x08 };

// A resistor that its part's discrete state opens (a lamp burnt out, a fuse
// blown): its conductance while the part is on, 1e-12 S once it is off.
class COpeningResistor : public CResistor {
public:
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int is_device_of(Component* component, void* context, int index) override;

    CComp comp;

protected:
    // The conductance is set by the subclass.
    COpeningResistor(int a, int b, const PartRef& part, void* context, int index);
    COpeningResistor(int a, int b, double ohms, const PartRef& part, void* context, int index);
};

// Lamp: value 0 = rated power (SI), stored parameter 1 = rated voltage;
// conductance P / V^2. Burns out for the run above the rated voltage; lit from
// half of it.
class CBulb : public COpeningResistor {
public:
    CBulb(int a, int b, const PartRef& part, void* context, int index);
    int is_converged() override;

    double rated_voltage;
};

// Fuse: 0.1 ohm until the current reaches the rating (value 0, SI); blown, it
// passes 1e-12 S for the rest of the run.
class CFuse : public COpeningResistor {
public:
    CFuse(int a, int b, const PartRef& part, void* context, int index);
    int is_converged() override;

    double rating;
};
