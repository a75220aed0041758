/*
 * Turns the square law into stamps for the solver. A nonlinear pass reads the voltages from the
 * working matrix, evaluates the channel there, stamps its tangent and keeps the point. The AC load
 * reuses the kept gm and gds, so it describes the latest nonlinear pass.
 */
#include "engine/devices/fet.h"

#include <algorithm>

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"

ChannelPoint square_law_channel(double vgst, double vds, double beta, double lambda)
{
    ChannelPoint p;
    // The smaller voltage picks the region: with vgst 2, beta 1e-3 and lambda 0, vds 1 gives c = 1
    // and 3 mA, while vds 5 gives c = 2 and 4 mA with gds 0.
    double c = std::min(vgst, vds);
    if (c < 0) return p;  // off, or the channel runs the other way
    double k = 1 + lambda * vds;
    p.id = beta * k * c * (2 * vgst - c);
    p.gds = beta * (2 * (vgst - c) + (4 * vgst - 3 * c) * c * lambda);
    p.gm = 2 * beta * k * c;
    return p;
}

CFetSrc::CFetSrc(int g1_, int g2_, int d1_, int d2_, const PartRef& model)
    : g1(g1_),
      g2(g2_),
      d1(d1_),
      d2(d2_),
      VT(model.raw_value(0)),
      B(model.raw_value(1)),
      lambda(model.raw_value(2))
{
    add_caps(CAP_NONLINEAR);
}

double CFetSrc::load_nonlinear(double, double, int)
{
    Matrix* w = current_circuit ? current_circuit->working : nullptr;
    if (!w || SimError) return 0.0;
    double vgs = voltage_between(g1, g2, w);
    double vds = voltage_between(d1, d2, w);
    double previous = Id;
    m_point = square_law_channel(vgs - VT, vds, B, lambda);
    Id = m_point.id;
    double ieq = Id - m_point.gm * vgs - m_point.gds * vds;
    stamp_current(d1, d2, ieq, w);
    stamp_conductance(d1, d2, m_point.gds, w);
    stamp_transconductance(g1, g2, d1, d2, m_point.gm, w);
    return rel_change(previous, Id, 0);
}

void CFetSrc::load_ac(int, double)
{
    Matrix* w = current_circuit ? current_circuit->working : nullptr;
    if (!w) return;
    stamp_admittance(d1, d2, m_point.gds, 0.0, w);
    stamp_ac_transconductance(g1, g2, d1, d2, m_point.gm, w);
}
