// The channel current source of the MOSFET: the square law with
// channel-length modulation and the body effect. The builder places one
// source per channel direction.
#pragma once
#include "engine/devices/device.h"
#include "engine/devices/fet.h"

class CMosSrc : public CDevice {
public:
    // Stored model parameters 0 (VT0), 1 (B), 2 (lambda), 3 (surface
    // potential PHI), 4 (body-effect coefficient GAMMA).
    CMosSrc(int g1, int g2, int d1, int d2, int b1, int b2, const PartRef& model);

    double load_nonlinear(double h, double t, int iteration) override;
    void load_ac(int all, double frequency) override;

    double channel_current() const { return Id; }
    const ChannelPoint& operating_point() const { return m_point; }
    double body_transconductance() const { return m_gmbs; }

    // The operating point at these voltages (no stamping).
    void evaluate(double vgs, double vds, double vbs, ChannelPoint* point, double* gmbs) const;

protected:
    int g1, g2, d1, d2, b1, b2;
    double VT0, B, lambda, PHI, GAMMA;  // the model's values
    double Id = 0.0;

private:
    ChannelPoint m_point;
    double m_gmbs = 0.0;
};
