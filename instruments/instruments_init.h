// Start-up of the instruments and what the run and the driver use of them:
// the seven instruments made, the numbering hook, the records' owners and
// the run's sinks registered; reset_instruments; the multimeter's readout;
// the oscilloscope's channels as data.
#pragma once
#include <string>
#include <vector>

// Creates the instruments (on their own shelf until the editor gives them
// one) and installs the hooks, record owners and sinks. 1, or 0 when the
// instruments could not be made. Safe to call again.
int instruments_install();
// Unregisters the sinks and record owners (tests, the driver's end).
void instruments_uninstall();

// Clears the readouts, the oscilloscope's screen and samples, the Bode
// series and the result store, and hides the status text.
void reset_instruments();

// The multimeter's ten-character readout as last refreshed.
const std::string& multimeter_text();
// Recomputes it from the result store (the multimeter's wiring hook).
void refresh_multimeter();

// The oscilloscope's channels: the running time of each stored sample and
// the displayed values of A and B (by coupling; 0 for an unconnected channel).
struct ScopeChannels {
  std::vector<double> time, a, b;
  int connected_a = 0, connected_b = 0;
};
ScopeChannels scope_channel_data();
// Writes them as CSV "time,A,B" lines; 0 when the file cannot be written.
int write_scope_csv(const std::string& path);
