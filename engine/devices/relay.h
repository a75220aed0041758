// The relay coil: an inductor that pulls the relay in when its current
// reaches the pull-in current and lets it drop out below the drop-out current.
// The contacts read the energised bit (0x04) of the coil's state.
#pragma once
#include "engine/devices/device.h"
#include "engine/devices/inductor.h"

// Live-state values of a relay.
enum RelayState : int {
    RELAY_RELEASED = 1,
    RELAY_ENERGISED = 4,
};

class CRelayInd : public CInductor {
public:
    // The part's value (SI parameter 0) is the inductance; SI parameters 1
    // and 2 are the pull-in and drop-out currents.
    CRelayInd(int a, int b, const PartRef& part, void* context, int index);

    int is_converged() override;
    int is_device_of(Component* component, void* context, int index) override;

    bool energised() const { return (comp.state() & RELAY_ENERGISED) != 0; }
    double pull_in() const { return m_pull_in; }
    double drop_out() const { return m_drop_out; }

    CComp comp;

private:
    double m_pull_in;
    double m_drop_out;
};
