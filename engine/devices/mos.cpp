/*
 * Computes a channel current whose threshold shifts with vbs and loads its tangent into the
 * working matrix. The evaluation turns the three voltages into one gate drive, hands it to the
 * square law shared with the junction FET and adds the derivative by vbs. A nonlinear pass keeps
 * these results, and the AC load stamps them without evaluating again.
 */
#include "engine/devices/mos.h"

#include <algorithm>

#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/safe_math.h"

CMosSrc::CMosSrc(int g1_, int g2_, int d1_, int d2_, int b1_, int b2_, const PartRef& model)
    : g1(g1_),
      g2(g2_),
      d1(d1_),
      d2(d2_),
      b1(b1_),
      b2(b2_),
      VT0(model.raw_value(0)),
      B(model.raw_value(1)),
      lambda(model.raw_value(2)),
      PHI(model.raw_value(3)),
      GAMMA(model.raw_value(4))
{
    add_caps(CAP_NONLINEAR);
}

void CMosSrc::evaluate(double vgs, double vds, double vbs, ChannelPoint* point, double* gmbs) const
{
    // Without a surface potential the body effect is undefined; leave it out.
    const bool body = PHI > 0;
    double e = 0.0;
    if (body) {
        // With PHI 0.6, vbs -1.8 gives 1 - sqrt(4) = -1, which takes GAMMA * sqrt(PHI) off the
        // drive. Both forms give 0 with slope 1 / (2 PHI) at vbs = 0, so the current and its
        // derivative do not jump there.
        e = vbs > 0 ? vbs / (2 * PHI) : 1 - safe_sqrt(1 - vbs / PHI);
        e = std::min(e, 1.0);
    }
    double sqrt_phi = body ? safe_sqrt(PHI) : 0.0;
    double vgst = vgs - VT0 + GAMMA * sqrt_phi * e;
    *point = square_law_channel(vgst, vds, B, lambda);
    *gmbs = 0.0;
    double c = std::min(vgst, vds);
    // The test on c matches the cut-off in square_law_channel. Above 2 PHI the cap on e holds the
    // drive constant, so gmbs stays 0.
    if (body && c >= 0 && vbs <= 2 * PHI) {
        double k = 1 + lambda * vds;
        // d vgst / d vbs of the body term above: GAMMA / (2 sqrt(PHI - vbs))
        // on the square-root side, GAMMA / (2 sqrt(PHI)) on the linear side.
        double root = safe_sqrt(PHI - std::min(vbs, 0.0));
        *gmbs = B * k * c * GAMMA / root;
    }
}

double CMosSrc::load_nonlinear(double, double, int)
{
    Matrix* w = current_circuit ? current_circuit->working : nullptr;
    if (!w || SimError) return 0.0;
    double vgs = voltage_between(g1, g2, w);
    double vds = voltage_between(d1, d2, w);
    double vbs = voltage_between(b1, b2, w);
    double previous = Id;
    evaluate(vgs, vds, vbs, &m_point, &m_gmbs);
    Id = m_point.id;
    // Takes the three linear terms out of Id, so that the stamps together give back Id at these
    // voltages.
    double ieq = Id - m_point.gm * vgs - m_gmbs * vbs - m_point.gds * vds;
    stamp_current(d1, d2, ieq, w);
    stamp_conductance(d1, d2, m_point.gds, w);
    stamp_transconductance(g1, g2, d1, d2, m_point.gm, w);
    stamp_transconductance(b1, b2, d1, d2, m_gmbs, w);
    return rel_change(previous, Id, 0);
}

void CMosSrc::load_ac(int, double)
{
    Matrix* w = current_circuit ? current_circuit->working : nullptr;
    if (!w) return;
    stamp_admittance(d1, d2, m_point.gds, 0.0, w);
    stamp_ac_transconductance(g1, g2, d1, d2, m_point.gm, w);
    stamp_ac_transconductance(b1, b2, d1, d2, m_gmbs, w);
}
