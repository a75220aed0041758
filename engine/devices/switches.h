// Switches: a branch row that holds a 0 V source (closed) or forces the branch
// current to 0 (open), with every switch terminal tied to ground by 1e-14 S so
// that an open switch never leaves a node floating. The position is a discrete
// state that is_converged changes, which makes the Newton loop run again.
// Positions: 1 = open or on contact 1, 2 = closed or on contact 2.
#pragma once
#include "engine/devices/device.h"

// Relay contact: closed while the coil is energised (kind 0) or while it is
// released (kind 1). coil is the relay coil's link (its CComp); the contact
// reads the coil state's energised bit 0x04.
class CRelayRes : public CDevice {
public:
    CRelayRes(int a, int b, int contact_kind, const CComp* coil);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    bool closed() const;

    int a, b, branch;
    int contact_kind;
    const CComp* coil;
};

// Time-delay switch: T0 common, T1 contact 1, T2 contact 2; parameter 2 the
// time on, parameter 3 the time off (SI).
class CSwitch : public CDevice {
public:
    CSwitch(const int* T, const PartRef& part, void* context, int index);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int is_converged() override;
    int is_device_of(Component* component, void* context, int index) override;

    CComp comp;
    int common, contact1, contact2, branch;
    double time_on, time_off;
};

// Voltage-controlled switch: c1 = T0, c2 = T1, a = T3, b = T2; parameter 0
// the closing voltage Von, parameter 1 the opening voltage Voff (SI).
class CVcSw : public CDevice {
public:
    CVcSw(const int* T, const PartRef& part, void* context, int index);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int is_converged() override;
    int is_device_of(Component* component, void* context, int index) override;

    CComp comp;
    int c1, c2, a, b, branch;
    double v_on, v_off;
};

// The voltage-controlled switch of extension parts, with its own thresholds
// and state.
class CInternalVcSw : public CDevice {
public:
    CInternalVcSw(const int* T, double v_on, double v_off);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int is_converged() override;

    int c1, c2, a, b;
    int state = 1;
    int branch;
    double v_on, v_off;
};

// Current-controlled switch: s1 = T0, s2 = T1 (a 0 V sense source), a = T3,
// b = T2; parameter 0 Ion, parameter 1 Ioff (SI). Two rows: switch, sense.
class CIcSw : public CDevice {
public:
    CIcSw(const int* T, const PartRef& part, void* context, int index);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int is_converged() override;
    int is_device_of(Component* component, void* context, int index) override;

    CComp comp;
    int s1, s2, a, b, branch;
    double i_on, i_off;
};

// Key switch: T0 common, T1 contact 1, T2 contact 2; the position is the
// component's live-state word, toggled by the user in the editor. A change
// takes effect at the next time step and forces a time point 1 ns later. A
// load that repeats the step just loaded (another Newton pass at the same h
// and t) stamps the same position again and advances nothing.
class CKSwitch : public CDevice {
public:
    CKSwitch(const int* T, const PartRef& part);
    void load_step(double h, double t, double scale) override;
    void load_ac(int all, double frequency) override;
    int is_converged() override;

    int common, contact1, contact2, branch;
    Component* component;
    int16_t* live_state;
    int position_seen;
    int countdown = 0;
    int shown;  // the position last reported to the live display

private:
    int m_stamped = 1;  // the position stamped in the step being loaded
    double m_step_h = 0.0, m_step_t = 0.0;
    bool m_loaded = false;
};
