// The clock behind GetTickCount. The test harness replaces the source with
// its virtual clock; the program itself never changes it.
#pragma once
#include "platform/win_types.h"

// Milliseconds since an arbitrary start, wrapping at 2^32 like a tick count.
typedef DWORD (*TickSource)(void);

// Sets the source GetTickCount reads; NULL restores the system clock.
// Returns the source that was in force before.
TickSource platform_set_tick_source(TickSource source);

// The system clock source: milliseconds of the monotonic clock.
DWORD platform_system_ticks(void);
