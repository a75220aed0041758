// The one-time set-up of the run's bridge, called by the program's start-up
// (and by the driver and the tests) before the first circuit is read or run:
// the live-state painter in the kind table and the devices' redraw hook,
// and the function generator as the frequency of AC source models that
// have none.
#pragma once

void simulate_init();
