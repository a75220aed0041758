/*
 * Stores each time point of a run as a sample and, once the trigger has fired, turns it into pixel
 * polylines for the face. scope_add_sample reads voltages through m_nodes, stores them and calls
 * draw_sample, which tests the trigger, advances the sweep and queues segments until a flush sends
 * them to the trace output. scope_channels fills m_nodes, and scope_scales derives the pixel
 * factors and m_edge_time from settings, geometry and m_origin, so both must run before samples
 * arrive. scope_redraw sends the kept results down the same path again.
 */
#include "instruments/oscilloscope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "engine/analysis/run.h"
#include "engine/analysis/sim_host.h"
#include "engine/analysis/timing_log.h"
#include "engine/circuit/run_state.h"
#include "engine/results/results.h"
#include "instruments/record_tail.h"

namespace {

constexpr int kBatch = 128;  // pending points per channel
constexpr double kDrawEveryCs = 5;  // batches are drawn at most this often while points arrive
constexpr double kMantissas[3] = {1, 2, 5};

// A 1-2-5 step: index 0 is 10^first_exponent.
double one_two_five(int index, int first_exponent) {
  // The remainder picks the mantissa and the quotient the decade: time base 23 gives 5 x 10^(7 -
  // 10) = 5 ms. A negative index would reach before the table, so both callers clamp first.
  return kMantissas[index % 3] * std::pow(10.0, index / 3 + first_exponent);
}

int clamp_int(double v, int lo, int hi) {
  const double r = std::nearbyint(v);
  return r < lo ? lo : r > hi ? hi : int(r);
}

// Positions are written as position x 18 / 100 truncated and read back as
// v x 5 / 18 rounded (halves away from zero) times 20.
int write_position(int p) { return p * 18 / 100; }
// Only multiples of 20 come back: 100 is written as 18 and read as 100, but 50 is written as 9 and
// read as round(2.5) x 20 = 60.
int read_position(int v) { return int(std::round(v * 5.0 / 18.0)) * 20; }

}  // namespace

double scope_seconds_per_division(int index) { return one_two_five(std::clamp(index, 0, 30), -10); }
double scope_volts_per_division(int index) { return one_two_five(std::clamp(index, 0, 26), -5); }

Oscilloscope& oscilloscope() {
  static Oscilloscope scope;
  return scope;
}

void Oscilloscope::set_screen(int width, int height, int ppd_x, int ppd_y) {
  m_width = std::max(width, 1);
  m_height = std::max(height, 1);
  m_ppd_x = std::max(ppd_x, 1);
  m_ppd_y = std::max(ppd_y, 1);
  scope_scales();
}

void Oscilloscope::set_trace_output(ScopeTraceOutput out, void* context) {
  m_out = out;
  m_out_context = context;
}

void Oscilloscope::set_clock(double (*tick_cs)()) { m_clock = tick_cs; }

// Fixed nodes outrank the element's own wires, but attached probe terminals outrank both.
void Oscilloscope::set_nodes(int a, int b, int trigger, int ground) {
  m_nodes[0] = a;
  m_nodes[1] = b;
  m_nodes[2] = trigger;
  m_nodes[3] = ground;
  m_forced_nodes = 1;
  scope_channels();
}

void Oscilloscope::set_probe_terminals(Terminal* const terminals[4]) {
  m_use_probes = terminals != nullptr;
  for (int i = 0; i < 4; ++i) m_probes[i] = terminals ? terminals[i] : nullptr;
  m_forced_nodes = 0;
}

int Oscilloscope::scope_channels() {
  if (m_use_probes) {
    for (int i = 0; i < 4; ++i)
      m_nodes[i] = m_probes[i] ? result_node_of_terminal(m_probes[i]->global_number) : -1;
  } else if (!m_forced_nodes) {
    for (int i = 0; i < 4; ++i) {
      Terminal* t = current_element() ? find_terminal(current_element(), i) : nullptr;
      m_nodes[i] = t && t->wire ? result_node_of_terminal(t->global_number) : -1;
    }
  }
  // Channels 0 and 1 are A and B, 2 is the external terminal; the automatic source gives -1, on
  // which trigger_test fires at once.
  const int source = settings.trigger_source;
  m_trigger_channel = source == TRIG_A          ? 0
                      : source == TRIG_B        ? 1
                      : source == TRIG_EXTERNAL ? 2
                                                : -1;
  return connected(0) || connected(1);
}

void Oscilloscope::scope_scales() {
  const ScopeSettings& s = settings;
  const double spd = scope_seconds_per_division(s.time_base);
  m_pixels_per_second = m_ppd_x / spd;
  if (s.display == SCOPE_YT) m_x_offset = s.x_position * m_ppd_x / 100.0;
  else m_x_offset = (s.x_position - 500) * m_ppd_x / 100.0 + m_width / 2.0;
  for (int i = 0; i < 2; ++i) {
    const double vpd = scope_volts_per_division(s.channel[i].sensitivity);
    m_pixels_per_volt[i] = m_ppd_y / vpd;
    m_y_offset[i] = s.channel[i].position * m_ppd_y / 100.0 + m_height / 2.0;
    // A level of 100 is one division, so 0.5 V at 0.5 V/div, and it moves with the sensitivity;
    // the external level further down takes 1 V per division.
    m_trigger_volts[i] = s.trigger_level / 100.0 * vpd;
    m_largest_pixel[i] = m_height - 1;
  }
  if (s.display != SCOPE_YT) {
    // The horizontal channel of A/B (A) or B/A (B); positions play no part.
    const int h = s.display == SCOPE_AB ? 0 : 1;
    m_pixels_per_volt[h] = m_ppd_x / scope_volts_per_division(s.channel[h].sensitivity);
    m_y_offset[h] = m_width / 2.0;
    m_largest_pixel[h] = m_width - 1;
    m_y_offset[1 - h] = m_height / 2.0;
  }
  m_external_level = s.trigger_level / 100.0;
  // Solves time_to_x for x = m_width. With 150 pixels, 15 per division and 5 ms/div the edge lies
  // 50 ms after the origin; an x position of 100 shifts the trace one division right and brings
  // the edge back to 45 ms. A new m_origin therefore needs this call again.
  m_edge_time = m_origin + m_width * spd / m_ppd_x - s.x_position * spd / 100.0;
}

// Points past the screen keep their distance, because draw_sample needs it to interpolate the
// crossing of the edge; volts_to_y, by contrast, clips to the screen.
int Oscilloscope::time_to_x(double t) const {
  return clamp_int((t - m_origin) * m_pixels_per_second + m_x_offset, -32000, 32000);
}

int Oscilloscope::volts_to_y(int channel, double v) const {
  return clamp_int(v * m_pixels_per_volt[channel] + m_y_offset[channel], 0,
                   m_largest_pixel[channel]);
}

double Oscilloscope::display_value(const ScopeSample& s, int channel) const {
  switch (settings.channel[channel].coupling) {
    case COUPLING_DC: return s.dc[channel];
    case COUPLING_AC: return s.ac[channel];
    default: return 0.0;
  }
}

// The clocks are copied from m_origin, so the origin must be set first; samples and m_sweeps are
// kept.
void Oscilloscope::reset_trace_state() {
  m_triggered = 0;
  m_sweep_start = 0;
  m_first_sample = 1;
  m_previous_trigger = 0.0;
  m_sweep_time = m_origin;
  m_running_time = m_origin;
  m_largest_time = m_origin;
  m_restart_pending = 0;
  m_recorded = 0;
  for (Trace& t : m_trace) t.pending.clear();
}

// Once fired, this answers 1 until draw_sample clears m_triggered at the edge, still noting each
// value so that the next sweep has one to compare with. A chosen trigger channel without a node
// never fires.
int Oscilloscope::trigger_test(double a, double b, double ext) {
  const double current = m_trigger_channel == 0 ? a : m_trigger_channel == 1 ? b : ext;
  if (m_triggered) {
    m_previous_trigger = current;
    return 1;
  }
  bool fire = false;
  if (m_trigger_channel < 0) {
    fire = true;
  } else if (m_nodes[m_trigger_channel] >= 0) {
    const double level =
        m_trigger_channel == 2 ? m_external_level : m_trigger_volts[m_trigger_channel];
    // Equality counts on the earlier sample only. Rising through level 0, the step from -0.1 to 0
    // does not fire and the next one from 0 to 0.2 does, so one crossing cannot fire twice.
    if (m_first_sample) m_first_sample = 0;  // nothing to compare with yet
    else if (settings.trigger_edge == 2) fire = current < level && level <= m_previous_trigger;
    else fire = m_previous_trigger <= level && level < current;
    m_previous_trigger = current;
  }
  if (!fire) return 0;
  m_triggered = 1;
  scope_clear_screen();
  m_sweep_time = m_origin;
  // The first sample of a sweep has no predecessor in it; the flag holds back a line from the
  // previous sweep's end.
  m_sweep_start = 1;
  const int x = time_to_x(m_origin);
  for (Trace& t : m_trace) t.last_x = x;
  return 1;
}

void Oscilloscope::flush_channel(int channel) {
  Trace& t = m_trace[channel];
  if (t.pending.size() > 1 && m_out)
    m_out(channel, t.pending.data(), int(t.pending.size()), m_out_context);
  // The last point stays as the start of the next batch.
  if (!t.pending.empty()) t.pending.erase(t.pending.begin(), t.pending.end() - 1);
}

void Oscilloscope::scope_flush_traces() {
  for (int c = 0; c < 2; ++c) flush_channel(c);
  if (m_clock) m_last_drawn_cs = m_clock();
}

void Oscilloscope::segment(int channel, int x0, int y0, int x1, int y1) {
  std::vector<ScopePoint>& p = m_trace[channel].pending;
  const bool continues = !p.empty() && p.back().x == x0 && p.back().y == y0;
  if (!continues) {
    flush_channel(channel);
    p.clear();
    p.push_back({x0, y0});
  }
  // A run on along the same vertical or horizontal line in the same
  // direction only moves its end.
  if (p.size() >= 2) {
    const ScopePoint& a = p[p.size() - 2];
    const ScopePoint& b = p.back();
    // With (10,5) and (10,9) pending, a move to (10,12) replaces the end, while a move back to
    // (10,7) is appended, since dropping (10,9) would lose the peak.
    const bool vertical = a.x == b.x && b.x == x1 && ((b.y - a.y) > 0) == ((y1 - b.y) > 0);
    const bool horizontal = a.y == b.y && b.y == y1 && ((b.x - a.x) > 0) == ((x1 - b.x) > 0);
    if (vertical || horizontal) {
      p.back() = {x1, y1};
      return;
    }
  }
  p.push_back({x1, y1});
  const bool full = p.size() >= size_t(kBatch);
  // A timed flush after A's segment would send B one sample behind, so while B has a line waiting
  // it holds off until B's own segment is in.
  const bool due = m_clock && m_clock() - m_last_drawn_cs >= kDrawEveryCs &&
                   (channel == 1 || !connected(1) || m_trace[1].pending.size() < 2);
  if (full || due) scope_flush_traces();
}

// Samples before the trigger fires return before the clocks move, so m_running_time and m_recorded
// cover drawn samples only. Returns 1 when this sample ended a sweep.
int Oscilloscope::draw_sample(ScopeSample& s, bool replay) {
  const double a = display_value(s, 0), b = display_value(s, 1);
  if (!trigger_test(a, b, s.trigger)) return 0;
  m_sweep_time += s.h;
  m_running_time += s.h;
  m_largest_time = std::max(m_largest_time, m_running_time);
  if (!replay) {
    // The first sample drawn after a triggered sweep ended begins a new recording: the count
    // restarts and its time is m_origin, not m_origin + h.
    if (m_restart_pending) {
      m_restart_pending = 0;
      m_recorded = 0;
      m_running_time = m_largest_time = m_origin;
    }
    s.time = m_running_time;
    ++m_recorded;
  }
  int ended = 0;
  if (settings.display != SCOPE_YT) {
    const int h = settings.display == SCOPE_AB ? 0 : 1;
    const int x = volts_to_y(h, h == 0 ? a : b), y = volts_to_y(1 - h, h == 0 ? b : a);
    Trace& t = m_trace[0];
    if (!m_sweep_start) segment(0, t.last_x, t.last_y, x, y);
    t.last_x = x;
    t.last_y = y;
    scope_flush_traces();
  } else {
    const double v[2] = {a, b};
    // Only a live automatic sweep grows the screen, since a triggered one starts over at the edge.
    // The relative margin of 1e-12 allows for rounding in the summed steps, which can leave
    // m_sweep_time just short of the edge.
    if (!replay && m_grow && m_trigger_channel < 0 && !m_end_at_edge &&
        m_sweep_time >= m_edge_time - 1e-12 * std::fabs(m_edge_time)) {
      // Still running past the edge: a wider canvas moves the edge on.
      const int width = m_grow(m_largest_time, m_origin, m_edge_time);
      if (width > m_width) {
        // scope_scales moves m_edge_time out with the new width. This must precede edge_x, or the
        // line would still be cut at the old edge.
        m_width = width;
        scope_scales();
      }
    }
    const int x = time_to_x(m_sweep_time);
    const int edge_x = time_to_x(m_edge_time);
    for (int c = 0; c < 2; ++c) {
      if (!connected(c)) continue;
      Trace& t = m_trace[c];
      const int y = volts_to_y(c, v[c]);
      if (!m_sweep_start && x > t.last_x) {
        int x1 = x, y1 = y;
        if (x > edge_x && edge_x > t.last_x) {
          // Cut at the edge.
          x1 = edge_x;
          // From (140,40) to (160,80) with the edge at 150 this gives 40 + 40 x 10 / 20 = 60, so
          // the line stops at (150,60).
          y1 = t.last_y +
               int(std::lround(double(y - t.last_y) * (edge_x - t.last_x) / (x - t.last_x)));
        }
        if (t.last_x <= edge_x) segment(c, t.last_x, t.last_y, x1, y1);
      }
      t.last_x = x;
      t.last_y = y;
    }
    if (m_sweep_time >= m_edge_time - 1e-12 * std::fabs(m_edge_time)) {
      scope_flush_traces();
      m_triggered = 0;
      if (m_trigger_channel >= 0) m_restart_pending = 1;
      ++m_sweeps;
      ended = 1;
      SimHost& host = sim_host();
      if (!replay && host.settings.pause_after_screen && (connected(0) || connected(1)) &&
          SimState == 1) {
        timing_report();
        host.pause_simulation(1);
      }
    }
  }
  m_sweep_start = 0;
  return ended;
}

void Oscilloscope::scope_open_store(int node_count) {
  m_samples.clear();
  m_node_count = node_count;
  m_origin = 0.0;
  m_sweeps = 0;
  scope_channels();
  scope_scales();
  reset_trace_state();
}

int Oscilloscope::scope_add_sample(double h, const double* values, const double* means) {
  if (!connected(0) && !connected(1)) return 0;
  // A null array, an unconnected node or one past the store's count reads as 0 V. Without means AC
  // therefore equals DC, and without a ground node the voltages stand as they are.
  auto volts = [&](const double* v, int node) {
    return v && node >= 0 && node < m_node_count ? v[node] : 0.0;
  };
  ScopeSample s{};
  s.h = h;
  const int g = m_nodes[3];
  for (int c = 0; c < 2; ++c) {
    s.dc[c] = connected(c) ? volts(values, m_nodes[c]) - volts(values, g) : 0.0;
    s.ac[c] = connected(c) ? s.dc[c] - (volts(means, m_nodes[c]) - volts(means, g)) : 0.0;
  }
  s.trigger = m_nodes[2] >= 0 ? volts(values, m_nodes[2]) - volts(values, g) : 0.0;
  if (!store(s)) {
    // A store that cannot grow stops the run; what it holds stays.
    sim_host().stop_simulation();
    sim_set_error(SIM_STOPPED);
    return 0;
  }
  // Passes the stored element rather than s, because draw_sample writes the running time into it.
  return draw_sample(m_samples.back(), false);
}

bool Oscilloscope::store(const ScopeSample& s) {
  // The samples share the result store's memory setting.
  const long long memory = sim_host().settings.result_memory;
  // A negative setting allows 1 GiB and small ones are raised to 1 MiB, room for 18724 samples of
  // seven 8-byte doubles. A failed push_back leaves the samples as they were.
  const long long budget = memory < 0 ? (1LL << 30) : std::max(memory, 1LL << 20);
  if ((long long)(m_samples.size() + 1) * (long long)sizeof(ScopeSample) > budget) return false;
  try {
    m_samples.push_back(s);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

double Oscilloscope::scope_span(double frequency) {
  return frequency != 0.0 ? 1.0 / frequency : scope_screen_time();
}

// In Y/T the screen caps the span: with a 50 ms screen and 100 points, a span of 1 s gives steps
// of 0.5 ms and one of 1 ms gives 10 us.
double Oscilloscope::scope_time_step(double span) {
  const int points = sim_host().settings.time_points > 0 ? sim_host().settings.time_points : 100;
  if (settings.display == SCOPE_YT && (connected(0) || connected(1)))
    span = std::min(scope_screen_time(), span);
  return span / points;
}

double Oscilloscope::scope_screen_time() {
  scope_scales();
  return m_width / m_pixels_per_second;
}

// t runs on the caller's clock, which need not match the sweep's, so only the rest of the sweep is
// added: t = 208 ms with the sweep at 48 of 50 ms gives 210 ms.
double Oscilloscope::scope_next_break(double t) { return t + m_edge_time - m_sweep_time; }

double Oscilloscope::scope_time_to_edge() {
  return connected(0) || connected(1) ? m_edge_time - m_sweep_time : 0.0;
}

void Oscilloscope::scope_discard_samples() {
  m_samples.clear();
  m_origin = m_running_time;
  scope_scales();
  scope_clear_screen();
}

int Oscilloscope::scope_set_end_at_edge(int on) {
  const int old = m_end_at_edge;
  m_end_at_edge = on;
  return old;
}

void Oscilloscope::scope_redraw() {
  // A call that arrives during a redraw does not nest: it sets 6, and the outer loop starts over
  // once its playback returns.
  if (SimState == 2) {
    SimState = 6;
    return;
  }
  const int previous = SimState;
  do {
    SimState = 2;
    scope_clear_screen();
    scope_channels();
    scope_scales();
    if (results_present() && (connected(0) || connected(1)) && !analysis_active) {
      SimError = 0;
      m_samples.clear();  // the playback hands every point again
      m_origin = 0.0;
      // Needed a second time, as the edge computed above still used the old origin.
      scope_scales();
      reset_trace_state();
      play_results();
    }
  } while (SimState == 6);
  if (SimState != 3 && SimState != 4 && SimState != 5) SimState = previous;
}

// -2 stands for a channel that does not exist or has no wire or probe; otherwise the node is the
// one the last scope_channels found, which may be -1.
int Oscilloscope::scope_channel_node(int channel) {
  if (channel < 0 || channel > 1) return -2;
  Terminal* t = current_element() ? find_terminal(current_element(), channel) : nullptr;
  if (m_use_probes && !m_probes[channel]) return -2;
  if (!m_forced_nodes && !m_use_probes && (!t || !t->wire)) return -2;
  return m_nodes[channel];
}

void Oscilloscope::scope_clear_store() {
  free_results();
  m_samples.clear();
  scope_clear_screen();
}

// Pending points are dropped unsent, since they belong to the picture being wiped.
void Oscilloscope::scope_clear_screen() {
  for (Trace& t : m_trace) t.pending.clear();
  if (m_clear) m_clear(m_out_context);
}

int Oscilloscope::scope_get_param(int index, double* value) const {
  switch (index) {
    case 0: *value = scope_seconds_per_division(settings.time_base); return 1;
    case 1: *value = scope_volts_per_division(settings.channel[0].sensitivity); return 1;
    case 2: *value = settings.channel[0].coupling; return 1;
    case 3: *value = scope_volts_per_division(settings.channel[1].sensitivity); return 1;
    case 4: *value = settings.channel[1].coupling; return 1;
    case 5: *value = settings.display; return 1;
    default: return 0;
  }
}

void Oscilloscope::scope_set_param(int index, double value) {
  if (index == 0) {
    if (!(value >= 1e-10)) value = 1e-10;  // NaN too
    if (value > 1) value = 1;
    // Takes the first step not below the value, so 3 ms becomes 5 ms. The 1e-9 margin keeps an
    // exact step from slipping to the next one when pow rounds slightly low.
    int i = 0;
    while (i < 30 && scope_seconds_per_division(i) < value * (1 - 1e-9)) ++i;
    settings.time_base = i;
  }
  scope_scales();
}

std::string Oscilloscope::scope_format_record() const {
  const ScopeSettings& s = settings;
  char line[200];
  std::snprintf(line, sizeof line, "VS %d %d %d %d %d %d %d %d %d %d %d %d %d\r\n",
                write_position(s.x_position), s.time_base, s.trigger_edge, s.trigger_source,
                s.trigger_level, s.display, s.channel[0].sensitivity,
                write_position(s.channel[0].position), s.channel[0].coupling,
                s.channel[1].sensitivity, write_position(s.channel[1].position),
                s.channel[1].coupling, s.expanded);
  return line;
}

int Oscilloscope::scope_parse_record(const char* text, int form, ScopeSettings* out) const {
  int v[12];
  // sscanf does not count %n in its result, hence 12; used is the length read, which record_tail
  // needs. Too few numbers leave *out untouched.
  int used = 0;
  if (std::sscanf(text, "%d %d %d %d %d %d %d %d %d %d %d %d%n", &v[0], &v[1], &v[2], &v[3], &v[4],
                  &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &used) != 12)
    return 0;
  ScopeSettings s = *out;
  s.x_position = read_position(v[0]);
  s.time_base = v[1];
  s.trigger_edge = v[2];
  s.trigger_source = form == 2 ? TRIG_AUTO : v[3];
  s.trigger_level = v[4];
  s.display = v[5];
  s.channel[0] = {v[6], read_position(v[7]), v[8]};
  s.channel[1] = {v[9], read_position(v[10]), v[11]};
  // The expanded flag came later: absent, the normal face.
  char rest[82];
  const char* p = record_tail(text, used, rest);
  int expanded = 0;
  s.expanded = std::sscanf(p, "%d", &expanded) == 1 ? expanded : 0;
  *out = s;
  return 1;
}
