// The oscilloscope without its face: settings and their scales, the sample
// store, the trigger and the sweep, and the trace points that the face
// draws. It is the run's scope sink (engine/analysis/result_sinks.h): the
// result store hands it every accepted time point, and its sweep tells the
// run where a time point must fall.
#pragma once
#include <string>
#include <vector>

#include "engine/analysis/result_sinks.h"

struct Element;
struct Terminal;

enum ScopeTriggerSource : int { TRIG_A = 1, TRIG_B = 2, TRIG_EXTERNAL = 3, TRIG_AUTO = 4 };
enum ScopeDisplay : int { SCOPE_YT = 1, SCOPE_AB = 2, SCOPE_BA = 3 };
enum ScopeCoupling : int { COUPLING_AC = 1, COUPLING_ZERO = 2, COUPLING_DC = 3 };

struct ScopeChannel {
  int sensitivity = 14;  // index into the volts-per-division table (0.5 V/div)
  int position = 0;  // hundredths of a division, -300..300
  int coupling = COUPLING_ZERO;
};

struct ScopeSettings {
  int time_base = 23;  // index into the time-base table (5 ms/div)
  int x_position = 0;  // hundredths of a division, -500..500
  int trigger_edge = 1;  // 1 rising, 2 falling
  int trigger_source = TRIG_A;
  int trigger_level = 0;  // hundredths of a division, -500..500
  int display = SCOPE_YT;
  ScopeChannel channel[2];
  int expanded = 0;
};

// The tables: seconds per division (31 steps) and volts per division (27).
double scope_seconds_per_division(int index);
double scope_volts_per_division(int index);

// One stored sample.
struct ScopeSample {
  double h;  // time step from the previous point
  double time;  // running time of the recorded run, when drawn
  double dc[2];  // channels against the ground terminal
  double ac[2];  // with their means removed
  double trigger;  // external trigger against ground
};

// A trace point in screen pixels (from the bottom-left corner, y upward).
struct ScopePoint {
  int x, y;
};
// Where the trace batches go: one polyline of a channel (0 A, 1 B). The face
// registers one; without one the points are dropped.
using ScopeTraceOutput = void (*)(int channel, const ScopePoint* points, int count, void* context);

class Oscilloscope : public ScopeSink {
 public:
  ScopeSettings settings;

  // The element whose four terminals (A, B, trigger, ground) it reads;
  // null: nothing is connected.
  void set_element(Element* element) { m_element = element; }
  // Where to find its element at each use instead (the program's
  // instrument, which a freed window may take along).
  void set_element_source(Element* (*source)()) { m_source = source; }
  Element* current_element() const { return m_source ? m_source() : m_element; }
  // Screen geometry of the active face: size in pixels and pixels per
  // division (15 x 20 on the normal face, 40 x 40 expanded).
  void set_screen(int width, int height, int ppd_x, int ppd_y);
  void set_trace_output(ScopeTraceOutput out, void* context);
  // Told when the screen is cleared (with the trace output's context).
  void set_clear_output(void (*clear)(void* context)) { m_clear = clear; }
  // The expanded view's canvas grows while an automatic sweep runs past
  // its edge: the hook gets the largest running time, the origin and the
  // edge time, and answers the new screen width in pixels (0: it stays).
  void set_growth(int (*grow)(double largest, double origin, double edge)) { m_grow = grow; }
  // A clock in centiseconds for the 5 cs batching (null: every segment
  // waits for a full buffer or a flush).
  void set_clock(double (*tick_cs)());

  // The node numbers of the four terminals from the result store's map
  // (-1 when unconnected); 1 when A or B is connected.
  int scope_channels();
  // Overrides the node numbers (tests).
  void set_nodes(int a, int b, int trigger, int ground);
  // Reads A, B, trigger and ground from these terminals' nodes instead of
  // from its own wires (a driver attaching the scope to a circuit without
  // placing it; null entries are unconnected, a null array detaches).
  void set_probe_terminals(Terminal* const terminals[4]);
  // After every settings change.
  void scope_scales();

  // The sink's answers.
  void scope_open_store(int node_count) override;
  int scope_add_sample(double h, const double* values, const double* means) override;
  double scope_span(double frequency) override;
  double scope_time_step(double span) override;
  double scope_screen_time() override;
  double scope_next_break(double t) override;
  double scope_time_to_edge() override;
  void scope_discard_samples() override;
  int scope_set_end_at_edge(int on) override;
  void scope_redraw() override;
  int scope_channel_node(int channel) override;

  // Frees the samples; clears the screen and the trace state.
  void scope_clear_store();
  void scope_clear_screen();
  void scope_flush_traces();
  int scope_has_samples() const { return !m_samples.empty(); }
  const std::vector<ScopeSample>& samples() const { return m_samples; }
  // The model-parameter access of the extension interface.
  int scope_get_param(int index, double* value) const;
  void scope_set_param(int index, double value);

  // The VS record: "VS" and 13 numbers + CR LF; reading takes the text
  // after "VS" (0 when fewer than 12 numbers), form 2 (old files) makes
  // the trigger automatic.
  std::string scope_format_record() const;
  int scope_parse_record(const char* text, int form, ScopeSettings* out) const;

  // The trigger test of one sample's display values (exposed for tests):
  // 1 when the sample is drawn.
  int trigger_test(double a, double b, double ext);
  // Rearms the trigger as after a reset.
  void reset_trace_state();
  int triggered() const { return m_triggered; }
  int sweeps() const { return m_sweeps; }
  // The samples of the recorded run: the last ones of the store.
  int recorded() const { return m_recorded; }
  double edge_time() const { return m_edge_time; }
  int trigger_channel() const { return m_trigger_channel; }

 private:
  struct Trace {
    std::vector<ScopePoint> pending;
    int last_x = 0, last_y = 0;
  };
  int draw_sample(ScopeSample& s, bool replay);
  // Appends a sample within the memory budget; false when it cannot.
  bool store(const ScopeSample& s);
  void segment(int channel, int x0, int y0, int x1, int y1);
  void flush_channel(int channel);
  int time_to_x(double t) const;
  int volts_to_y(int channel, double v) const;
  double display_value(const ScopeSample& s, int channel) const;
  int connected(int channel) const { return m_nodes[channel] >= 0; }

  Element* m_element = nullptr;
  Element* (*m_source)() = nullptr;
  int m_nodes[4] = {-1, -1, -1, -1};
  int m_forced_nodes = 0;
  Terminal* m_probes[4] = {};
  int m_use_probes = 0;
  int m_width = 150, m_height = 160, m_ppd_x = 15, m_ppd_y = 20;
  ScopeTraceOutput m_out = nullptr;
  void* m_out_context = nullptr;
  void (*m_clear)(void* context) = nullptr;
  double (*m_clock)() = nullptr;
  int (*m_grow)(double largest, double origin, double edge) = nullptr;
  double m_last_drawn_cs = 0.0;

  // Scales.
  double m_pixels_per_second = 0.0, m_x_offset = 0.0;
  double m_pixels_per_volt[2] = {}, m_y_offset[2] = {}, m_trigger_volts[2] = {};
  int m_largest_pixel[2] = {};
  double m_external_level = 0.0;

  // Store and trace state.
  std::vector<ScopeSample> m_samples;
  int m_node_count = 0;
  double m_origin = 0.0, m_sweep_time = 0.0, m_running_time = 0.0, m_largest_time = 0.0;
  double m_edge_time = 0.0;
  int m_triggered = 0, m_sweep_start = 0, m_first_sample = 1, m_end_at_edge = 0;
  int m_restart_pending = 0, m_recorded = 0, m_sweeps = 0;
  double m_previous_trigger = 0.0;
  int m_trigger_channel = 0;
  Trace m_trace[2];
};

// The oscilloscope of the program (registered as the scope sink by
// instruments_install).
Oscilloscope& oscilloscope();
