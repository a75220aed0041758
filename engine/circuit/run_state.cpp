/*
 * Holds the run-wide state; the steady-state delay is reached only through the two functions here.
 */
#include "engine/circuit/run_state.h"

int SimError = 0;
double pending_breakpoint = -1.0;

static double steady_state_delay = 0.0;

double request_steady_state_delay(double t)
{
    if (steady_state_delay < 0) return steady_state_delay;
    if (t > 0) {
        // Requests of 0.1 and then 0.05 leave 0.1.
        if (t > steady_state_delay) steady_state_delay = t;
    } else if (t < 0) {
        steady_state_delay = t;
    }
    return steady_state_delay;
}

void reset_steady_state_delay() { steady_state_delay = 0.0; }
