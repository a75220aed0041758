#include "engine/devices/relay.h"

#include <algorithm>
#include <cmath>

CRelayInd::CRelayInd(int a_, int b_, const PartRef& part, void* context, int index)
    : CInductor(a_, b_, part.value(0)),
      comp(part, this, context, index),
      m_pull_in(part.value(1)),
      // A drop-out above the pull-in would release and energise the relay in
      // turn at one current, and the Newton loop would never settle.
      m_drop_out(std::min(part.value(2), part.value(1)))
{
    add_caps(CAP_DISCRETE);
}

int CRelayInd::is_converged()
{
    double i = std::fabs(current());
    int answer = 1;
    if (comp.state() & RELAY_ENERGISED) {
        if (i < m_drop_out) {
            comp.set_state(RELAY_RELEASED);
            answer = 0;
        }
    } else if (i >= m_pull_in) {
        comp.set_state(RELAY_ENERGISED);
        answer = 0;
    }
    comp.redraw();
    return answer;
}

int CRelayInd::is_device_of(Component* component, void* context, int index)
{
    return comp.matches(component, context, index) ? 1 : 0;
}
