// The Bode plotter without its face: settings, the sweep's frequencies and
// point series (it is the run's Bode sink), the response between its input
// and output terminals, the plotted values, and the VB and old VA records.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/result_sinks.h"

struct Element;

struct BodeSettings {
  int active[2] = {0, 30};  // the pair of the vertical scale in use
  int initial_mantissa = 10, initial_unit = 0;  // tenths; 0 mHz .. 4 GHz
  int final_mantissa = 10, final_unit = 0;
  int linear[2] = {0, 30};
  int decibel[2] = {0, 30};
  int phase[2] = {0, 30};
  int horizontal = 1;  // 1 logarithmic, 2 linear
  int vertical = 1;  // 1 decibels, 2 ratio
  int quantity = 1;  // 1 magnitude, 2 phase
};

// The vertical tables (31 rows each): decibels, ratio, phase in radians.
double bode_decibel_value(int index);
double bode_linear_value(int index);
double bode_phase_value(int index);
// Frequency in Hz of a mantissa in tenths and a unit index.
double bode_frequency(int mantissa, int unit);
// The frequency-step table of old records (40 rows, 1 mHz .. 10 GHz); an
// index outside 0..39 gives mantissa 10, unit 0.
void bode_step_frequency(int index, int* mantissa, int* unit);

// One plotted point.
struct BodePoint {
  double frequency;
  double ratio;  // |out| / |in| (infinite with no input)
  double decibels;  // 20 log10 of the ratio
  double phase;  // radians, continuous along the sweep
};

class BodePlotter : public BodeSink {
 public:
  BodeSettings settings;

  void set_element(Element* element) { m_element = element; }
  // Where to find its element at each use instead (the program's
  // instrument, which a freed window may take along).
  void set_element_source(Element* (*source)()) { m_source = source; }
  Element* current_element() const { return m_source ? m_source() : m_element; }
  // The node numbers of the terminals (in+, in-, out+, out-) from the result
  // store's map; 1 when in+ and out+ are connected.
  int bode_channels();
  void set_nodes(int in_plus, int in_minus, int out_plus, int out_minus);
  int input_connected() const { return m_nodes[0] >= 0; }
  int output_connected() const { return m_nodes[2] >= 0; }

  // The sink's answers.
  int bode_alloc_series() override;
  double bode_first_frequency() override;
  double bode_next_frequency() override;
  int bode_add_point(int store_nodes, int circuit_nodes, const double* complex_values) override;
  void bode_free_series() override;
  void bode_redraw() override;
  // After a settings change: a running sweep starts again (SimState 5),
  // else the plot is redrawn.
  void bode_settings_changed();

  // The points of a series (logarithmic or linear) as plotted.
  std::vector<BodePoint> bode_points(int logarithmic);
  int bode_has_series() const { return !m_series[0].empty() || !m_series[1].empty(); }
  // The percentage of the sweep done.
  int bode_percent() const;

  // The active pair from the pair of the current quantity and scale, and back.
  void load_active_pair();
  void store_active_pair();
  int bode_get_param(int index, double* value) const;
  void bode_set_param(int index, double value);

  std::string bode_format_record();

 private:
  struct Point {
    double frequency;
    std::vector<double> polar;  // magnitude, phase per store node
  };
  Element* m_element = nullptr;
  Element* (*m_source)() = nullptr;
  int m_nodes[4] = {-1, -1, -1, -1};
  int m_forced_nodes = 0;
  int m_steps = 0;  // N
  std::vector<Point> m_series[2];  // 0 linear, 1 logarithmic
  int m_current = 0;  // the series of the last frequency handed out
  double m_f0 = 0.0, m_f1 = 0.0;
};

// After "VB" (11 numbers, the frequencies when present) and "VA" (6); 0
// when too few.
int bode_parse_record(const char* text, BodeSettings* out);
int bode_parse_old_record(const char* text, BodeSettings* out);
// Settings outside their ranges take their defaults; report names each.
void bode_settle_settings(BodeSettings* s, const std::function<void(const char*)>& report);

BodePlotter& bode_plotter();

// The ".bod" text of the series of the horizontal scale: the title with the
// circuit's name, the notes, the column heads, a rule and one line per
// point (frequency, dB, ratio, degrees).
std::string bode_export_text(BodePlotter& bode, const char* circuit_name);
// Writes it through the safe save; 0 when nothing was swept (message 740
// shown) or the file could not be written.
int bode_export(BodePlotter& bode, const char* path, const char* circuit_name);
