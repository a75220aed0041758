// A headless run of a circuit file: loads it into a workspace without any
// window, runs it with pacing off (the clock is virtual) up to a given
// simulated time, and collects what a user would read off the circuit: the
// operating point, the meter parts' readings, the parts' live states and
// the waveforms (or phasors, or a frequency sweep) of chosen terminals. The
// simdrive tool prints the result as text; tests and benchmarks use it.
#pragma once
#include <functional>
#include <string>
#include <vector>

class ScopeSink;
class BodeSink;
struct Area;
struct Element;
struct Terminal;
struct SimSettings;

// The analysis an attached instrument would cause (instruments themselves
// are not part of a driven run).
enum DriveAttach : int {
  ATTACH_NONE = 0,
  ATTACH_SCOPE = 1,  // an oscilloscope: a transient unless the AC steady state applies
  ATTACH_BODE = 2,  // a Bode plotter: a frequency sweep
};

struct DriveOptions {
  double end_time = 0.1;  // simulated seconds; the run stops at the first point that reaches it
  double hold_time = 0.0;  // the run is not taken as steady before this time (0: no hold)
  double screen_time = 0.1;  // the oscilloscope's screen time (the span without AC sources)
  int attach = ATTACH_NONE;
  int time_points = 0;  // time points per screen; 0: the circuit's option
  int analysis_type = -1;  // 0 from the operating point, 1 from zero; -1: the circuit's option
  double sweep_from = 1.0, sweep_to = 1e6;  // Bode sweep in Hz, logarithmic
  int sweep_points = 61;
  // The time step in seconds (0: the span over the time points per screen,
  // as the circuit's options give it); the span over it must give time
  // points per screen in their range, else the run is refused.
  double step = 0.0;
  // "LABEL.T": terminal T of the part labelled LABEL. Without probes only
  // the first and the last time point are kept.
  std::vector<std::string> probes;
  // A real oscilloscope handed every time point the run keeps (null: none);
  // the run's own time step and spans stay the driver's.
  ScopeSink* scope = nullptr;
  // A real Bode plotter that answers the frequency sweep instead of the
  // driver's own (null: the driver's); it sweeps sweep_points - 1 steps.
  BodeSink* bode = nullptr;
};

struct DriveProbe {
  std::string name;
  int node = -1;  // result-store node; -1 when the terminal is not found or not joined
};

struct DriveMeter {
  std::string label;
  int kind = 0;  // 12 ammeter, 13 voltmeter
  int dc = 1;
  int status = 1;  // 0 value, 1 blank, 4 not connected
  double value = 0.0;  // amperes or volts
};

struct DriveState {
  std::string label;
  int kind = 0;
  int state = 0;  // the live-state word after the run
};

struct DrivePhasor {
  double frequency = 0.0;
  std::vector<double> magnitude, phase;  // per probe; peak value, radians
};

// One point of the response a Bode plotter shows between the first probe
// (input) and the second (output).
struct DriveResponse {
  double frequency = 0.0;
  double gain_db = 0.0;  // 20 log10 |out / in|; +inf with no input, -inf with no output
  double phase_deg = 0.0;  // phase(out) - phase(in), continuous along the sweep
};

// A message shown during a load or a run, with its text.
struct DriveMessage {
  int number = 0;  // program message number; 0 for a literal text
  std::string text;
};

// How a run ended.
enum DriveEnd : int {
  DRIVE_END_NOTHING = 0,  // nothing watched the circuit: no analysis ran
  DRIVE_END_DONE,  // the analysis finished by itself (DC point, AC steady state, sweep)
  DRIVE_END_TIME,  // a transient reached the end time
  DRIVE_END_STEADY,  // a transient reached its steady state before the end time
  DRIVE_END_ONE_SPAN,  // a transient without the steady-state check ended after one span
  DRIVE_END_ERROR,  // stopped by an error (text in error_text)
  DRIVE_END_INTERRUPTED,  // stopped on request (simdrive_request_stop)
  DRIVE_END_REFUSED,  // an option does not fit the circuit (text in error_text); not run
};

struct DriveResult {
  int loaded = 0;
  std::string load_error;
  int error = 0;  // the run's error code (4: stopped at the end time)
  int message = 0;  // the message the run showed for its error (0: none)
  std::vector<std::string> diagnostics;  // texts and message numbers shown during the run
  std::vector<DriveMessage> messages;  // the same, with their texts, in order
  int ending = DRIVE_END_NOTHING;  // DriveEnd
  std::string error_text;  // the error's message text (DRIVE_END_ERROR, DRIVE_END_REFUSED)
  double step = 0.0;  // the largest step between the time points kept (0: none)
  int nodes = 0;  // result-store nodes, ground last
  const char* analysis = "none";  // "dc", "ac steady state", "transient", "none"
  int steady = 0;  // the transient ended in steady state
  std::vector<DriveProbe> probes;
  std::vector<double> dc_point;  // every node, ground last
  std::vector<DriveMeter> meters;
  std::vector<DriveState> states;
  std::vector<double> times;  // the waveform's time points
  std::vector<std::vector<double>> values;  // per point, every node
  std::vector<DrivePhasor> phasors;  // AC steady state, per frequency
  std::vector<DrivePhasor> sweep;  // Bode sweep, per frequency
  std::vector<DriveResponse> response;  // the sweep as input -> output, with two probes
  double last_time = 0.0;
  long points = 0;  // time points handed over (kept or not)
};

// How a meter part is read from the result store after a run: the
// instruments' meter_reading (kind METER_AMMETER or METER_VOLTMETER, the
// ammeter's resistance as divisor); a MeterStatus, the reading in *value.
// The application cannot reach the instruments, so the driver installs it;
// without one every meter reads blank.
using DriveMeterReader = int (*)(Element* meter, int kind, int node_offset, double divisor, int dc,
                                 double* value);
void use_drive_meter_reader(DriveMeterReader reader);

// One-time set-up of the program's parts for a run without windows: the
// part terminal file and the message files of data_dir, the temporary
// directory. 0 with *why set when a file cannot be read.
int simdrive_init(const std::string& data_dir, std::string* why);

// The text of a program message ("message N" when the file has none).
std::string simdrive_message_text(int number);

// 1 when every probe names a wired terminal of a labelled part of the
// workspace; else 0 with *why saying which does not and why.
int simdrive_check_probes(Area* workspace, const std::vector<std::string>& probes,
                          std::string* why);

// The terminal a "LABEL.T" probe names in the workspace; null when none.
Terminal* simdrive_probe_terminal(Area* workspace, const std::string& probe);

// A new workspace holding the circuit of the file; NULL with *why set on
// failure. The analysis options of the file go into *options' run.
Area* simdrive_load(const std::string& path, std::string* why);
void simdrive_free(Area* workspace);
// Writes the workspace's circuit to path with settings as its analysis
// options; 0 with *why set when the file cannot be written.
int simdrive_save(Area* workspace, const SimSettings& settings, const std::string& path,
                  std::string* why);

// A new, empty workspace as the main circuit window has it: in the root
// area (one is made when there is none), where subcircuit definitions are
// made beside it. simdrive_free frees it with those definitions and the
// root made for it. NULL without memory.
Area* simdrive_new_workspace();
// Runs fill (which writes the analysis settings of the installed host, as
// an import does through the extension interface) from the default
// settings, and keeps what it leaves as the workspace's, as a file's
// options are kept; fill's result.
bool simdrive_fill_workspace(Area* workspace, const std::function<bool()>& fill);

// Runs the circuit of the workspace (as loaded, with the analysis options
// it was read with unless the options override them).
DriveResult simdrive_run(Area* workspace, const DriveOptions& options);
// Asks the run in progress (or the next one) to end as at its end time;
// safe to call from a signal handler. The request stays until cleared.
void simdrive_request_stop();
void simdrive_clear_stop();

// Load, run and free in one.
DriveResult simdrive_file(const std::string& path, const DriveOptions& options);
