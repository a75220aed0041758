// The start of a time step for devices that carry a history from one accepted
// time point to the next.
//
// Within one step the run may load a device more than once: a Newton pass is
// repeated when a switching device changes its state, and a failed step is
// tried again. Every one of those loads must begin from the last accepted
// point, never from the values the previous attempt left behind, or the
// history would advance twice in one step. StepStart tells a load whether it
// opens a new step (take the history now) or repeats the current one (use the
// history taken before).
#pragma once

class StepStart {
public:
    // True when a load for a step of h ending at t opens a new step.
    bool begin(double h, double t)
    {
        if (m_open && h == m_h && t == m_t) return false;
        m_open = true;
        m_h = h;
        m_t = t;
        return true;
    }
    // After a DC solution the next step always takes its history afresh.
    void reset() { m_open = false; }

private:
    bool m_open = false;
    double m_h = 0.0;
    double m_t = 0.0;
};
