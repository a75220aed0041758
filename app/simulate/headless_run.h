// A headless run of a circuit file: loads it into a workspace without any
// window, runs it with pacing off (the clock is virtual) up to a given
// simulated time, and collects what a user would read off the circuit: the
// operating point, the meter parts' readings, the parts' live states and
// the waveforms (or phasors, or a frequency sweep) of chosen terminals. The
// simdrive tool prints the result as text; tests and benchmarks use it.
#pragma once
#include <string>
#include <vector>

struct Area;

// The analysis an attached instrument would cause (instruments themselves
// are not part of a driven run).
enum DriveAttach : int {
  ATTACH_NONE = 0,
  ATTACH_SCOPE = 1,  // an oscilloscope: a transient unless the AC steady state applies
  ATTACH_BODE = 2,   // a Bode plotter: a frequency sweep
};

struct DriveOptions {
  double end_time = 0.1;     // simulated seconds; the run stops at the first point that reaches it
  double hold_time = 0.0;    // the run is not taken as steady before this time (0: no hold)
  double screen_time = 0.1;  // the oscilloscope's screen time (the span without AC sources)
  int attach = ATTACH_NONE;
  int time_points = 0;       // time points per screen; 0: the circuit's option
  int analysis_type = -1;    // 0 from the operating point, 1 from zero; -1: the circuit's option
  double sweep_from = 1.0, sweep_to = 1e6;  // Bode sweep in Hz, logarithmic
  int sweep_points = 61;
  // "LABEL.T": terminal T of the part labelled LABEL. Without probes only
  // the first and the last time point are kept.
  std::vector<std::string> probes;
};

struct DriveProbe {
  std::string name;
  int node = -1;             // result-store node; -1 when the terminal is not found or not joined
};

struct DriveMeter {
  std::string label;
  int kind = 0;              // 12 ammeter, 13 voltmeter
  int dc = 1;
  int status = 1;            // 0 value, 1 blank, 4 not connected
  double value = 0.0;        // amperes or volts
};

struct DriveState {
  std::string label;
  int kind = 0;
  int state = 0;             // the live-state word after the run
};

struct DrivePhasor {
  double frequency = 0.0;
  std::vector<double> magnitude, phase;  // per probe; peak value, radians
};

struct DriveResult {
  int loaded = 0;
  std::string load_error;
  int error = 0;             // the run's error code (4: stopped at the end time)
  int message = 0;           // the message the run showed for its error (0: none)
  std::vector<std::string> diagnostics;  // texts and message numbers shown during the run
  int nodes = 0;             // result-store nodes, ground last
  const char* analysis = "none";  // "dc", "ac steady state", "transient", "none"
  int steady = 0;            // the transient ended in steady state
  std::vector<DriveProbe> probes;
  std::vector<double> dc_point;      // every node, ground last
  std::vector<DriveMeter> meters;
  std::vector<DriveState> states;
  std::vector<double> times;         // the waveform's time points
  std::vector<std::vector<double>> values;  // per point, every node
  std::vector<DrivePhasor> phasors;  // AC steady state, per frequency
  std::vector<DrivePhasor> sweep;    // Bode sweep, per frequency
  double last_time = 0.0;
  long points = 0;           // time points handed over (kept or not)
};

// One-time set-up of the program's parts for a run without windows: the
// part terminal file of data_dir, message texts, the temporary directory.
// 0 with *why set when the part file cannot be read.
int simdrive_init(const std::string& data_dir, std::string* why);

// A new workspace holding the circuit of the file; NULL with *why set on
// failure. The analysis options of the file go into *options' run.
Area* simdrive_load(const std::string& path, std::string* why);
void simdrive_free(Area* workspace);

// Runs the circuit of the workspace (as loaded, with the analysis options
// it was read with unless the options override them).
DriveResult simdrive_run(Area* workspace, const DriveOptions& options);
// Asks the run in progress (or the next one) to end as at its end time;
// safe to call from a signal handler. The request stays until cleared.
void simdrive_request_stop();
void simdrive_clear_stop();

// Load, run and free in one.
DriveResult simdrive_file(const std::string& path, const DriveOptions& options);
