/*
 * Turns the argument list into a DriveCommand, stopping at the first fault. parse_drive_command
 * walks the arguments with one Reader, whose position moves past each option and the values it
 * takes. The Reader's methods convert and check a value; on a fault they store the message in the
 * caller's string and return false, which ends the parse with 0. Rules that tie one option to
 * another are checked after the last argument, so options may come in any order.
 */
#include "tools/simdrive/drive_options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/files/analysis_ranges.h"

namespace {

// The whole text must be a number: "" and "5k" fail, and so do "inf", "nan" and "1e999", which
// overflows to infinity. Forms strtod knows, such as "1e-3" or "0x10", pass. *out is written even
// when the result is false.
bool number(const char* text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end && end != text && !*end && std::isfinite(*out);
}

// Meant for a value that has already failed the range check: the call is made for the text it
// leaves in buf, which has no initial content.
std::string range_why(AnalysisRange which, double value) {
  char buf[200];
  in_analysis_range(which, value, buf, sizeof buf);
  return buf;
}

// Reads the arguments one after another; the first bad one ends the reading.
class Reader {
 public:
  // Keeps the pointers without copying, so argv and the string must outlive the Reader. A null
  // `why` is allowed and drops the messages.
  Reader(int argc, const char* const* argv, std::string* why)
      : m_argc(argc), m_argv(argv), m_why(why) {}
  bool more() const { return m_i < m_argc; }
  // Has no bounds check; callers ask more() first.
  const char* next_arg() { return m_argv[m_i++]; }
  // Returns false so that a caller can report and give up in one expression, as in `test ||
  // in.fail(...)`.
  bool fail(const std::string& text) {
    if (m_why) *m_why = text;
    return false;
  }
  // The value after option `name`: any text.
  bool text(const char* name, const char* what, std::string* out) {
    // The next argument is taken whatever it looks like, so one starting with '-' becomes the
    // value and is not read as an option.
    if (!more()) return fail(std::string(name) + " needs " + what);
    *out = next_arg();
    return true;
  }
  // A finite number.
  bool value(const char* name, double* out) {
    if (!more()) return fail(std::string(name) + " needs a number");
    const char* a = next_arg();
    if (!number(a, out)) return fail(std::string(name) + " needs a number, not \"" + a + "\"");
    return true;
  }
  // A positive number.
  bool positive(const char* name, double* out) {
    if (!value(name, out)) return false;
    // value() has already moved past the number, so m_argv[m_i - 1] is the text as the user typed
    // it.
    if (!(*out > 0))
      return fail(std::string(name) + " " + m_argv[m_i - 1] + ": needs a number above 0");
    return true;
  }
  // A whole number of at least `lowest`.
  bool whole(const char* name, int lowest, int* out) {
    double v;
    if (!value(name, &v)) return false;
    // The 1e9 bound keeps the conversion to int below from overflowing. "1e3" is accepted as 1000,
    // "2.5" is refused.
    if (v != std::floor(v) || std::fabs(v) > 1e9)
      return fail(std::string(name) + " " + m_argv[m_i - 1] + ": needs a whole number");
    if (v < lowest)
      return fail(std::string(name) + " " + m_argv[m_i - 1] + ": needs at least " +
                  std::to_string(lowest));
    *out = int(v);
    return true;
  }
  // A value inside one of the analysis ranges.
  bool ranged(const char* name, AnalysisRange which, double* out) {
    // The value is stored before it is checked, so after a failure *out may hold the refused
    // number.
    if (!value(name, out)) return false;
    if (!in_analysis_range(which, *out))
      return fail(std::string(name) + ": " + range_why(which, *out));
    return true;
  }

 private:
  int m_argc;
  const char* const* m_argv;
  std::string* m_why;
  // Index of the next unread argument; it starts at 1 to skip the program name.
  int m_i = 1;
};

bool read_bode(Reader& in, DriveOptions& o) {
  double steps;
  // The three values are read in this order and the first bad one ends the reading. The names
  // passed in let the message say which of them it was.
  if (!in.ranged("--bode F1", RANGE_SWEEP_FREQUENCY, &o.sweep_from) ||
      !in.ranged("--bode F2", RANGE_SWEEP_FREQUENCY, &o.sweep_to) ||
      !in.whole("--bode N", 2, &o.sweep_points))
    return false;
  // Equal frequencies are refused too.
  if (!(o.sweep_from < o.sweep_to)) return in.fail("--bode F1 F2 N: F1 must be below F2");
  // N points are N - 1 steps of the sweep.
  steps = o.sweep_points - 1;
  const AnalysisRangeRow& r = analysis_range(RANGE_BODE_POINTS);
  // The range limits steps, not points, hence the + 1 in the message. With the usage text's
  // maximum of 1001, N = 1001 gives 1000 steps and passes, while 1002 gives 1001 and fails.
  if (steps > r.highest)
    return in.fail("--bode N: " + std::to_string(o.sweep_points) + " points are more than the " +
                   std::to_string(int(r.highest)) + " " + r.name + " (N at most " +
                   std::to_string(int(r.highest) + 1) + ")");
  // Added as a bit, so --scope and --bode can both be in force.
  o.attach |= ATTACH_BODE;
  return true;
}

}  // namespace

// One fixed text: the limits and defaults in it are written out by hand and must be changed
// together with the ranges and options they describe.
const char* drive_usage() {
  return "usage: simdrive [options] CIRCUIT\n"
         "Loads a circuit file, simulates it without windows and prints what the run computed:\n"
         "a summary line saying which analysis ran and how it ended, messages, the operating "
         "point,\n"
         "meter readings, part states, then the waveform, phasors or sweep of the probes.\n"
         "\n"
         "What to compute (a circuit that no instrument or meter watches computes nothing):\n"
         "  --scope           the analysis an attached oscilloscope would cause (a transient,\n"
         "                    or the AC steady state of a linear circuit)\n"
         "  --bode F1 F2 N    the frequency sweep of an attached Bode plotter: N points (2..1001)\n"
         "                    from F1 to F2 Hz (1e-4..9.99e11 Hz, F1 below F2), logarithmic; with\n"
         "                    two probes it prints the gain in dB and the phase in degrees of the\n"
         "                    second (output) over the first (input), and no waveform\n"
         "  --probe LABEL.T   terminal T of the part labelled LABEL (repeatable); the terminal "
         "must\n"
         "                    exist and be wired\n"
         "\n"
         "The run:\n"
         "  --time T          simulated seconds to run (default 0.1); a transient ends at the "
         "first\n"
         "                    point at or after T, or earlier in steady state\n"
         "  --hold T          not steady before T seconds: a transient then runs on to --time\n"
         "  --screen T        the oscilloscope's screen time, the span without AC sources\n"
         "                    (default 0.1 s; above 0, at most 1 s)\n"
         "  --points N        time points per screen, 50..10000 (default: the circuit's option)\n"
         "  --step H          the time step in seconds; the span over H must give 50..10000 "
         "points\n"
         "                    (default: the span over the time points per screen)\n"
         "  --zero-start      start from zero initial conditions (default: the circuit's option)\n"
         "\n"
         "Output and set-up:\n"
         "  --every N         print every N-th time point (N at least 1)\n"
         "  --csv FILE        with --scope: write the oscilloscope's channels (the first\n"
         "                    two probes, DC coupled) to FILE as CSV lines \"time,A,B\"\n"
         "  --data DIR        the program's data folder (default: VYR_DATA or the build's data)\n"
         "  --spice-out FILE  write the circuit as a SPICE netlist to FILE instead of running it\n"
         "  --pcb N FILE      write the circuit as a PCB netlist in format N (0..8, the order\n"
         "                    of the export's format list) to FILE instead of simulating it\n"
         "  --help            this text\n"
         "\n"
         "The summary line names the analysis and its end: reached --time, steady state at t\n"
         "(the run stopped early; --hold disables that), one screen (no steady-state check in the\n"
         "circuit's options), solved, interrupted, or stopped by an error with the error's text.\n"
         "It gives the time points kept and the largest step between them.\n"
         "\n"
         "Exit status: 0 the run ended normally; 1 the circuit or the data files cannot be read;\n"
         "2 a bad option or probe; 3 the run stopped by an error; 4 nothing to compute (add\n"
         "--scope, --bode or a meter); 128 + the signal when interrupted.\n";
}

// When an option is repeated, the last value wins, except that probes add up and attachments
// combine. On a return of 0, *command may be partly filled in.
int parse_drive_command(int argc, const char* const* argv, DriveCommand* command,
                        std::string* why) {
  DriveCommand& c = *command;
  DriveOptions& o = c.run;
  Reader in(argc, argv, why);
  while (in.more()) {
    const std::string a = in.next_arg();
    bool ok = true;
    if (a == "--help" || a == "-h") {
      // Only sets the flag: the arguments after it are still read, and a bad one still gives 0.
      c.help = true;
    } else if (a == "--time") {
      ok = in.positive("--time", &o.end_time);
    } else if (a == "--hold") {
      // Zero is allowed here, so value() is used in place of positive().
      ok = in.value("--hold", &o.hold_time) &&
           (o.hold_time >= 0 || in.fail("--hold: needs 0 or more seconds"));
    } else if (a == "--probe") {
      std::string p;
      ok = in.text("--probe", "LABEL.T", &p);
      // Command-line order is kept, since it decides which probe is the input or channel A. The
      // LABEL.T form is not checked here.
      if (ok) o.probes.push_back(p);
    } else if (a == "--scope") {
      o.attach |= ATTACH_SCOPE;
    } else if (a == "--bode") {
      ok = read_bode(in, o);
    } else if (a == "--points") {
      double v;
      ok = in.ranged("--points", RANGE_TIME_POINTS, &v) &&
           (v == std::floor(v) || in.fail("--points: needs a whole number"));
      o.time_points = int(v);
    } else if (a == "--zero-start") {
      o.analysis_type = 1;
    } else if (a == "--screen") {
      ok = in.ranged("--screen", RANGE_SCREEN_TIME, &o.screen_time);
    } else if (a == "--step") {
      // Only the sign is checked at this point; the points limit depends on the span, and --screen
      // may still follow.
      ok = in.positive("--step", &o.step);
    } else if (a == "--every") {
      ok = in.whole("--every", 1, &c.every);
    } else if (a == "--csv") {
      ok = in.text("--csv", "FILE", &c.csv);
    } else if (a == "--spice-out") {
      ok = in.text("--spice-out", "FILE", &c.spice_out);
    } else if (a == "--data") {
      ok = in.text("--data", "a folder", &c.data_dir);
    } else if (a == "--pcb") {
      // Takes two arguments, the format number and then the file; the file is not read if the
      // number is bad.
      ok = in.whole("--pcb N", 0, &c.pcb_format) && in.text("--pcb", "FILE", &c.pcb_file);
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short to count as an option and goes on to be taken as the circuit file.
      ok = in.fail("unknown option " + a + " (simdrive --help lists the options)");
    } else if (!c.file.empty()) {
      ok = in.fail("one circuit file at a time: " + c.file + " and " + a);
    } else {
      c.file = a;
    }
    // The message is already in *why, put there by the Reader method that failed.
    if (!ok) return 0;
  }
  // Help needs no circuit file, so it leaves before the checks on the file and on combinations.
  if (c.help) return 1;
  if (c.file.empty()) return in.fail("no circuit file given (simdrive --help lists the options)");
  // Exactly two, because the gain and phase are those of the second probe over the first.
  if ((o.attach & ATTACH_BODE) && o.probes.size() != 2)
    return in.fail("--bode needs two probes, the input and the output (--probe IN --probe OUT)");
  // One probe is enough here, for channel A; a second is optional.
  if (!c.csv.empty() && !((o.attach & ATTACH_SCOPE) && !o.probes.empty()))
    return in.fail("--csv needs --scope and a probe for channel A (--probe LABEL.T)");
  return 1;
}
