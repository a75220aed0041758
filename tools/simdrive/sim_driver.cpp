/*
 * Prepares the instruments for a run and turns its result into text and an exit status. The attach
 * functions put the shared oscilloscope and Bode plotter into the options before the run;
 * simdrive_take_bode then copies the plotter's points into the result, so it must come before the
 * report. The report starts with the summary and adds a section for each kind of data the result
 * holds. The scope report reads the oscilloscope's channels, not the result.
 */
#include "tools/simdrive/sim_driver.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/circuit/part_kinds.h"
#include "instruments/bode_plotter.h"
#include "instruments/instruments_init.h"
#include "instruments/multimeter.h"
#include "instruments/oscilloscope.h"

namespace {

const char* kind_name(int kind) {
  const PartKindInfo* k = builtin_kind(kind);
  return k ? k->part : "part";
}

// fmt must take exactly one double, and its text must fit in 64 bytes, as a %.9e number with a
// separator does; snprintf would cut off a longer one.
void append(std::string& out, const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  out += buf;
}

std::string seconds(double t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g s", t);
  return buf;
}

// "; 101 time points, largest step 0.001 s"
std::string points_and_step(const DriveResult& r) {
  std::string out = "; " + std::to_string(r.points) + " time points";
  if (r.step > 0) out += ", largest step " + seconds(r.step);
  return out;
}

std::string time_analysis_line(const DriveResult& r, const DriveOptions& o) {
  const bool transient = std::strcmp(r.analysis, "transient") == 0;
  std::string out = transient                            ? "transient analysis: "
                    : std::strcmp(r.analysis, "dc") == 0 ? "DC operating point: "
                                                         : "AC steady state: ";
  // The endings tied to a point in time return here with that time; any other goes on to the
  // "solved" wording below.
  switch (r.ending) {
    case DRIVE_END_TIME:
      return out + "reached --time " + seconds(o.end_time) + " at t = " + seconds(r.last_time) +
             points_and_step(r);
    case DRIVE_END_STEADY:
      return out + "steady state at t = " + seconds(r.last_time) + ", before --time " +
             seconds(o.end_time) + " (--hold T keeps the run going to T)" + points_and_step(r);
    case DRIVE_END_ONE_SPAN:
      return out + "ended after one screen at t = " + seconds(r.last_time) +
             " (the circuit's options have no steady-state check)" + points_and_step(r);
    case DRIVE_END_INTERRUPTED:
      return out + "interrupted at t = " + seconds(r.last_time) + points_and_step(r);
    default: break;
  }
  if (std::strcmp(r.analysis, "dc") == 0) return out + "solved";
  out += "solved";
  if (!r.phasors.empty()) {
    out += " at";
    for (const DrivePhasor& p : r.phasors) {
      char buf[48];
      std::snprintf(buf, sizeof buf, " %g Hz", p.frequency);
      out += buf;
    }
  } else {
    out += " (no AC source: the DC values)";
  }
  // An AC solution can also carry time points, and only then is a playback time given.
  if (!r.times.empty()) out += "; played back to t = " + seconds(r.last_time) + points_and_step(r);
  return out;
}

}  // namespace

std::string simdrive_default_data_dir(const char* argv0) {
  if (const char* env = std::getenv("VYR_DATA"); env && *env) return env;
  char self[4096];
  // readlink writes no terminating zero, so the string is built from the returned length. If the
  // link cannot be read, argv0 stands in.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path = n > 0 ? std::string(self, size_t(n)) : std::string(argv0 ? argv0 : "");
  // <build>/tools/<name> -> <build>/data
  for (int up = 0; up < 2; ++up) {
    // Each pass cuts one path component: /b/tools/simdrive becomes /b/tools, then /b, which gives
    // /b/data. A path that runs out of slashes gives the relative "data".
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "data";
    path.erase(slash);
  }
  return path + "/data";
}

void simdrive_use_instruments() { use_drive_meter_reader(meter_reading); }

void simdrive_attach_bode(DriveOptions* o) {
  if (!(o->attach & ATTACH_BODE)) return;
  BodePlotter& bode = bode_plotter();
  bode.bode_set_param(1, 1);  // logarithmic axis
  bode.bode_set_param(3, o->sweep_from);
  bode.bode_set_param(4, o->sweep_to);
  bode.bode_free_series();
  // This pointer also tells simdrive_take_bode that a plotter was attached; without it that
  // function leaves the result alone.
  o->bode = &bode;
}

void simdrive_take_bode(DriveResult* r, const DriveOptions& o) {
  // The response compares two probes, so with fewer the result keeps whatever sweep the run left
  // in it.
  if (!o.bode || r->probes.size() < 2) return;
  BodePlotter& bode = bode_plotter();
  // The nodes are set before the points are read: the first probe is the reference, the second the
  // output.
  bode.set_nodes(r->probes[0].node, -1, r->probes[1].node, -1);
  r->sweep.clear();
  r->response.clear();
  for (const BodePoint& p : bode.bode_points(1)) {
    DrivePhasor ph;
    // Only the frequency is filled in, as the summary needs just the number of points and the
    // first and last frequency.
    ph.frequency = p.frequency;
    r->sweep.push_back(ph);
    DriveResponse b;
    b.frequency = p.frequency;
    b.gain_db = p.decibels;
    // The plotter's phase is in radians: pi/2 becomes 90 degrees.
    b.phase_deg = p.phase * 180.0 / M_PI;
    r->response.push_back(b);
  }
}

void simdrive_attach_scope(Area* ws, DriveOptions* o) {
  if (!(o->attach & ATTACH_SCOPE)) return;
  // Slots without a probe stay null; the last two always do, since at most two probes are taken.
  Terminal* probes[4] = {};
  for (size_t i = 0; i < 2 && i < o->probes.size(); ++i)
    probes[i] = simdrive_probe_terminal(ws, o->probes[i]);
  Oscilloscope& scope = oscilloscope();
  scope.set_probe_terminals(probes);
  for (ScopeChannel& c : scope.settings.channel) c.coupling = COUPLING_DC;
  scope.settings.trigger_source = TRIG_AUTO;
  scope.scope_scales();
  o->scope = &scope;
}

std::string simdrive_scope_report(int every) {
  const ScopeChannels c = scope_channel_data();
  std::string out = "scope time A B\n";
  // With every = 10 and 25 samples this prints samples 0, 10 and 20. Unlike the waveform in
  // simdrive_report, the last sample gets no line of its own.
  for (size_t i = 0; i < c.time.size(); i += size_t(every)) {
    append(out, "%.9e", c.time[i]);
    append(out, " %.9e", c.a[i]);
    append(out, " %.9e\n", c.b[i]);
  }
  return out;
}

std::string simdrive_summary(const DriveResult& r, const DriveOptions& o) {
  if (!r.loaded) return r.load_error + "\n";
  std::string out;
  // The sweep line comes first and does not end the summary, because another analysis may have run
  // beside the sweep.
  if (!r.sweep.empty()) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "frequency sweep: %zu points from %g Hz to %g Hz\n",
                  r.sweep.size(), r.sweep.front().frequency, r.sweep.back().frequency);
    out += buf;
  }
  switch (r.ending) {
    case DRIVE_END_NOTHING:
      return out +
             "nothing to compute: no instrument or meter watches this circuit; run it with --scope "
             "(or --bode F1 F2 N with two probes)\n";
    case DRIVE_END_REFUSED: return out + "not run: " + r.error_text + "\n";
    case DRIVE_END_ERROR:
      if (std::strcmp(r.analysis, "none") == 0)
        return out + "the run stopped by an error: " + r.error_text + "\n";
      if (std::strcmp(r.analysis, "transient") == 0)
        return out + "transient analysis: stopped by an error at t = " + seconds(r.last_time) +
               ": " + r.error_text + "\n";
      return out + r.analysis + ": stopped by an error: " + r.error_text + "\n";
    default: break;
  }
  // A sweep alone has its line already, so no time analysis line follows.
  if (std::strcmp(r.analysis, "sweep") == 0) return out;
  return out + time_analysis_line(r, o) + "\n";
}

std::string simdrive_report(const DriveResult& r, const DriveOptions& o, int every) {
  std::string out = simdrive_summary(r, o);
  if (!r.loaded) return out;
  // The message that repeats the run's error is skipped: it is matched by number when it has one,
  // otherwise by its text.
  for (const DriveMessage& m : r.messages) {
    // The error's own message is the summary's.
    if (r.ending == DRIVE_END_ERROR && (m.number ? m.number == r.message : m.text == r.error_text))
      continue;
    out += "message: " + m.text + "\n";
  }
  for (const DriveProbe& p : r.probes)
    out += "probe " + p.name + " node " + std::to_string(p.node) + "\n";
  // The index in dc_point is the node number printed.
  for (size_t i = 0; i < r.dc_point.size(); ++i) {
    out += "dc node " + std::to_string(i);
    append(out, " %.9e\n", r.dc_point[i]);
  }
  for (const DriveMeter& m : r.meters) {
    out += "meter " + m.label + " " + kind_name(m.kind) + (m.dc ? " dc" : " ac");
    if (m.status == METER_VALUE) append(out, " %.9e", m.value);
    else out += m.status == METER_UNCONNECTED ? " not connected" : " blank";
    // What the part's own readout shows.
    out += " readout \"" + meter_part_readout_text(m.status, m.value) + "\"\n";
  }
  for (const DriveState& s : r.states)
    out += "state " + s.label + " " + kind_name(s.kind) + " " + std::to_string(s.state) + "\n";
  for (const DrivePhasor& ph : r.phasors) {
    out += "phasor";
    append(out, " %.9e", ph.frequency);
    for (size_t i = 0; i < ph.magnitude.size(); ++i) {
      append(out, " %.9e", ph.magnitude[i]);
      append(out, " %.9e", ph.phase[i]);
    }
    out += "\n";
  }
  // simdrive_take_bode fills the response only when there are at least two probes, which the
  // heading relies on for both names.
  if (!r.response.empty()) {
    out += "bode frequency_hz gain_db phase_deg (" + r.probes[1].name + " over " +
           r.probes[0].name + ")\n";
    for (const DriveResponse& b : r.response) {
      append(out, "%.9e", b.frequency);
      append(out, " %.9e", b.gain_db);
      append(out, " %.9e\n", b.phase_deg);
    }
  }
  // A sweep alone shows no waveform (a meter's AC steady state may still play one).
  if (!r.times.empty() && !r.probes.empty() && o.attach != ATTACH_BODE) {
    out += "wave time";
    for (const DriveProbe& p : r.probes) out += " " + p.name;
    out += "\n";
    // Keeps the modulo below from dividing by zero.
    if (every < 1) every = 1;
    for (size_t k = 0; k < r.times.size(); ++k) {
      // The last point is printed even off the stride, so the end of the run shows: 11 points with
      // every = 4 give points 0, 4, 8 and 10.
      if (k % size_t(every) != 0 && k + 1 != r.times.size()) continue;
      append(out, "%.9e", r.times[k]);
      for (const DriveProbe& p : r.probes) {
        // A probe whose node has no value at this point prints "-", which keeps the columns in
        // line with the heading.
        if (p.node >= 0 && p.node < int(r.values[k].size()))
          append(out, " %.9e", r.values[k][p.node]);
        else out += " -";
      }
      out += "\n";
    }
  }
  return out;
}

int simdrive_exit_status(const DriveResult& r) {
  // Checked first, since the ending says nothing useful about a circuit that never loaded.
  if (!r.loaded) return DRIVE_EXIT_UNREADABLE;
  switch (r.ending) {
    case DRIVE_END_NOTHING: return DRIVE_EXIT_NOTHING;
    case DRIVE_END_REFUSED: return DRIVE_EXIT_USAGE;
    case DRIVE_END_ERROR: return DRIVE_EXIT_RUN_ERROR;
    // An interrupted run counts as OK here; main returns 128 plus the signal number before it asks
    // for this status.
    default: return DRIVE_EXIT_OK;
  }
}
