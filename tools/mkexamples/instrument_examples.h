// The examples that show the instruments at work: the oscilloscope on an
// RC, the Bode plotter on a filter, the word generator into the logic
// analyzer. They are built with the instruments made (instruments_install)
// and leave them on their shelf again when freed.
#pragma once
#include "tools/mkexamples/example_circuits.h"

struct Area;

// The instrument examples, in the order a new user meets them.
const ExampleCircuit* instrument_examples(int* count);
// Returns the workspace's instruments to their shelf (before the
// workspace is freed: the instruments outlive it).
void release_example_instruments(Area* workspace);
