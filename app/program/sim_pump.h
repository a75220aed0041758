// The event pump of a run: called by the run between steps. Without the
// Concurrent option only Esc is taken (it asks whether to end the run) and
// every other input waits until the run ends; with it every event is
// handled as usual.
#pragma once

// 1 when the run must end, else 0; repeated while the run is paused.
int poll_sim_events();
// The same until the tick clock reaches limit_cs (0) or the run must end
// (1). The time between is slept, not spun.
int poll_sim_events_until(double limit_cs);
