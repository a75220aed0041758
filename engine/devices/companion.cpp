/*
 * Derives a step's start voltage and current from the previous companion model, and keeps one
 * saved copy of the model.
 */
#include "engine/devices/companion.h"

StepRule companion_step_rule = StepRule::trapezoidal;

void CCompanion::take_step_start(double h, double t, const Matrix* working)
{
    m_factor = companion_factor();
    if (!m_step.begin(h, t)) return;
    m_v0 = voltage_between(a, b, working);
    // G and Ieq must still be the previous step's here; the capacitor overwrites them right after
    // this call.
    m_i0 = G * m_v0 + Ieq;
}

void CCompanion::save_state()
{
    G_saved = G;
    Ieq_saved = Ieq;
}

void CCompanion::restore_state()
{
    G = G_saved;
    Ieq = Ieq_saved;
}
