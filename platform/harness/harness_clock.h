// The virtual clock of the test harness. Once installed, GetTickCount and
// the times of messages come from it, and it moves only when a test moves
// it, so timers, double clicks and null-event pacing are reproducible.
#pragma once
#include "platform/win_types.h"

// Replaces the tick source with the virtual clock, starting at start_ms.
void harness_clock_install(DWORD start_ms = 100000);
// Puts back the tick source that was in force before.
void harness_clock_uninstall();
bool harness_clock_installed();
DWORD harness_clock_now();
void harness_clock_set(DWORD ms);
// Moves the clock forward (it wraps at 2^32 like the real tick count).
void harness_clock_advance(DWORD ms);
