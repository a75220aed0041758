// The circuit's analysis options (its R record) for the simulation tools:
// read into the engine's settings when a circuit is read, and written from
// them when one is saved, so that a circuit file carries the analysis it
// was made for.
#pragma once

struct SimSettings;

// Makes the options record read into and written from *settings (which the
// caller keeps alive until remove_analysis_options).
void install_analysis_options(SimSettings* settings);
void remove_analysis_options();
