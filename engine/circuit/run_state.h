// Run-wide state of the simulation engine: the one error code of a run, the
// pending breakpoint and the steady-state delay that devices ask for.
#pragma once

// The error code a run ends with (0 = none). The first code set wins, and
// every engine operation does nothing while a code is set.
enum SimErrorCode : int {
    SIM_OK = 0,
    SIM_EMPTY_MATRIX = 1,
    SIM_SINGULAR = 2,
    SIM_NO_MEMORY = 3,
    SIM_STOPPED = 4,
    SIM_VSOURCE_LOOP = 5,
    SIM_CURRENT_SOURCE_ALONE = 6,
    SIM_INDUCTOR_SHORTED = 7,
    SIM_CAPACITOR_ALONE = 8,
    SIM_STEP_TOO_SMALL = 9,
    SIM_NO_CONVERGENCE = 10,
    SIM_EXTENSION = 12,
    SIM_NO_GROUND = 13,
    SIM_QUIET = 14,
    SIM_EXT_PIN_RANGE = 15,
    SIM_EXT_TOO_MANY_VSOURCES = 16,
};

extern int SimError;

// Sets the run's error code unless one is set already.
inline void sim_set_error(int code)
{
    if (SimError == 0) SimError = code;
}

// A time point the run must reach (-1 = none); the key switch and the
// extension interface set it.
extern double pending_breakpoint;

// The steady-state delay: t > 0 raises it to at least t, t < 0 makes it
// negative (never steady), t = 0 only reads. A negative delay stays.
double request_steady_state_delay(double t);
// Before every build of the devices.
void reset_steady_state_delay();
