/*
 * Keeps one saved copy of G and Ieq; each save overwrites it.
 */
#include "engine/companion.h"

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
