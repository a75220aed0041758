// The channel current source of the junction FET: the square law with
// channel-length modulation. The builder places one source per channel
// direction; a source whose channel is off carries nothing.
#pragma once
#include "engine/devices/device.h"

// The channel current and its derivatives for an effective gate drive vgst
// (gate-source voltage above threshold) and a drain-source voltage vds.
struct ChannelPoint {
    double id = 0.0;  // channel current, d1 to d2
    double gm = 0.0;  // d id / d vgs
    double gds = 0.0;  // d id / d vds
};
ChannelPoint square_law_channel(double vgst, double vds, double beta, double lambda);

class CFetSrc : public CDevice {
public:
    // Stored model parameters 0 (threshold VT), 1 (B), 2 (lambda).
    CFetSrc(int g1, int g2, int d1, int d2, const PartRef& model);

    double load_nonlinear(double h, double t, int iteration) override;
    void load_ac(int all, double frequency) override;

    double channel_current() const { return Id; }
    const ChannelPoint& operating_point() const { return m_point; }

protected:
    int g1, g2, d1, d2;
    double VT, B, lambda;  // the model's values
    double Id = 0.0;

private:
    ChannelPoint m_point;  // at the latest solution; the AC load uses it
};
