/*
 * Feeds a frequency sweep and turns its node values into gain and phase between two pairs of
 * nodes. bode_alloc_series and bode_first_frequency set the step count and limits that
 * bode_next_frequency and bode_add_point need. These two then alternate, linked by m_current: a
 * point goes into the series whose frequency was handed out last. Points keep polar values for the
 * store's nodes, not just the connected ones, so bode_points can work out the response anew for
 * other connections. Export reads the same points, while the record functions only carry the
 * settings.
 */
#include "instruments/bode_plotter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/circuit/display_settings.h"
#include "app/circuit/element.h"
#include "gprim/files/filespec.h"
#include "instruments/data_file.h"
#include "messages/wvyr_msg.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "engine/analysis/run.h"
#include "engine/analysis/sim_host.h"
#include "engine/results/results.h"
#include "instruments/record_tail.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr float kUnits[5] = {1e-3f, 1.0f, 1e3f, 1e6f, 1e9f};
constexpr double kLinear[31] = {0,   5e-5, 1e-4, 5e-4, 1e-3,  5e-3,  0.01, 0.05, 0.1,  0.5,   1,
                                5,   10,   50,   100,  500,   1e3,   5e3,  10e3, 50e3, 100e3, 500e3,
                                1e6, 5e6,  10e6, 50e6, 100e6, 500e6, 1e9,  5e9,  10e9};
constexpr int kMaxSteps = 1000;

int clamp_index(int i) { return std::clamp(i, 0, 30); }

// Polar values of a - b from the stored polar values of a and b.
void difference(const double* a, const double* b, double* magnitude, double* phase) {
  // A missing node counts as zero, so an open minus terminal leaves the plus terminal's own value.
  const double ma = a ? a[0] : 0.0, pa = a ? a[1] : 0.0, mb = b ? b[0] : 0.0, pb = b ? b[1] : 0.0;
  // The law of cosines: magnitudes 3 and 4 a quarter turn apart give 25, so a magnitude of 5. For
  // nearly equal values rounding can push the result below zero, where sqrt would give NaN; the
  // negated test below catches that and NaN itself.
  const double sq = ma * ma + mb * mb - 2 * ma * mb * std::cos(pa - pb);
  if (!(sq > 0.0)) {
    *magnitude = *phase = 0.0;
    return;
  }
  *magnitude = std::sqrt(sq);
  *phase = std::atan2(ma * std::sin(pa) - mb * std::sin(pb), ma * std::cos(pa) - mb * std::cos(pb));
}

}  // namespace

double bode_decibel_value(int i) {
  i = clamp_index(i);
  // Steps of 20 dB up to index 10, then of 10 dB: 9 gives -20, 10 gives 0 and 30 gives 200.
  return i < 10 ? -200.0 + 20.0 * i : 10.0 * (i - 10);
}

double bode_linear_value(int i) { return kLinear[clamp_index(i)]; }

double bode_phase_value(int i) {
  i = clamp_index(i);
  // Indices 1 to 29 are 45 degrees apart, with 0 degrees at 15; the two end rows lie 90 degrees
  // beyond their neighbours.
  const double degrees = i == 0 ? -720.0 : i == 30 ? 720.0 : -630.0 + 45.0 * (i - 1);
  return degrees * PI / 180.0;
}

double bode_frequency(int mantissa, int unit) {
  // The factor 0.1 is there because the mantissa counts tenths: mantissa 25 with unit 2 is 2500
  // Hz. A unit out of range counts as unit 0.
  return mantissa * double(kUnits[unit >= 0 && unit <= 4 ? unit : 0]) * 0.1;
}

void bode_step_frequency(int index, int* mantissa, int* unit) {
  if (index < 0 || index > 39) {
    *mantissa = 10;
    *unit = 0;
    return;
  }
  // Nine steps make one unit: three mantissas in each of three decades. Index 22 gives unit 2,
  // decade 10 and step 20, so mantissa 200, which is 20 kHz. The unit stops at 4, so index 39 runs
  // on into the next decade there and gives 10 GHz.
  static constexpr int kSteps[3] = {10, 20, 50};
  static constexpr int kDecades[3] = {1, 10, 100};
  *unit = std::min(index / 9, 4);
  *mantissa = kSteps[index % 3] * kDecades[(index - 9 * *unit) / 3];
}

BodePlotter& bode_plotter() {
  static BodePlotter bode;
  return bode;
}

void BodePlotter::set_nodes(int a, int b, int c, int d) {
  m_nodes[0] = a;
  m_nodes[1] = b;
  m_nodes[2] = c;
  m_nodes[3] = d;
  // From here on bode_channels keeps these numbers and does not look at the wires.
  m_forced_nodes = 1;
}

int BodePlotter::bode_channels() {
  if (!m_forced_nodes)
    for (int i = 0; i < 4; ++i) {
      Terminal* t = current_element() ? find_terminal(current_element(), i) : nullptr;
      // The plotter's own terminals join no node: the far ends of their wires do.
      Terminal* far = t && t->wire ? other_wire_end(t->wire, t) : nullptr;
      // A missing element, terminal or wire gives -1, which the later steps take as not connected.
      m_nodes[i] = far ? result_node_of_terminal(far->global_number) : -1;
    }
  return m_nodes[0] >= 0 && m_nodes[2] >= 0;
}

int BodePlotter::bode_alloc_series() {
  const int n = sim_host().settings.bode_points;
  // At least one step, because the frequency formulas divide by m_steps.
  m_steps = std::clamp(n, 1, kMaxSteps);
  for (auto& s : m_series) {
    s.clear();
    // N steps make N + 1 points, as both limits are included.
    s.reserve(size_t(m_steps) + 1);
  }
  bode_channels();
  return 1;
}

double BodePlotter::bode_first_frequency() {
  m_f0 = bode_frequency(settings.initial_mantissa, settings.initial_unit);
  m_f1 = bode_frequency(settings.final_mantissa, settings.final_unit);
  // Written as negated tests so that NaN fails too. The lower limit must be positive because the
  // logarithmic series takes its log10.
  if (!(m_f1 > m_f0) || !(m_f0 > 0.0)) return -1.0;
  // The first frequency belongs to the linear series; the logarithmic one gets the same value from
  // bode_next_frequency.
  m_current = 0;
  return m_f0;
}

double BodePlotter::bode_next_frequency() {
  // The frequency follows from the number of points stored, so asking again without adding a point
  // gives the same answer. A series with N + 1 points is finished and answers 0.
  auto next_of = [&](int series) -> double {
    const int done = int(m_series[series].size());
    if (done > m_steps) return 0.0;
    double f;
    if (series == 0) f = m_f0 + (m_f1 - m_f0) * done / m_steps;
    else
      f = std::pow(10.0, std::log10(m_f0) + (std::log10(m_f1) - std::log10(m_f0)) * done / m_steps);
    // Rounding in pow could otherwise pass the upper limit.
    return std::min(f, m_f1);
  };
  const double lin = next_of(0), log = next_of(1);
  if (lin == 0.0 && log == 0.0) return 0.0;
  // Merges both series in rising order, the linear one first on a tie. From 10 to 1000 Hz in 2
  // steps the sweep runs 10 linear, 10 logarithmic, 100 logarithmic, 505 linear, 1000 linear, 1000
  // logarithmic.
  if (log == 0.0 || (lin != 0.0 && lin <= log)) {
    m_current = 0;
    return lin;
  }
  m_current = 1;
  return log;
}

int BodePlotter::bode_add_point(int store_nodes, int circuit_nodes, const double* x) {
  Point p;
  const int done = int(m_series[m_current].size());
  // The frequency is worked out again, not passed in. These formulas must match those in
  // bode_next_frequency, or points would be labelled with a frequency other than the one handed
  // out.
  if (m_current == 0) p.frequency = m_f0 + (m_f1 - m_f0) * done / m_steps;
  else
    p.frequency =
        std::pow(10.0, std::log10(m_f0) + (std::log10(m_f1) - std::log10(m_f0)) * done / m_steps);
  p.frequency = std::min(p.frequency, m_f1);
  p.polar.assign(size_t(std::max(store_nodes, 0)) * 2, 0.0);
  // The input holds real and imaginary parts in turn, so node 2 is read from x[4] and x[5]. Store
  // nodes beyond the circuit's keep zeros.
  for (int i = 0; i < store_nodes && i < circuit_nodes; ++i) {
    const double re = x[2 * i], im = x[2 * i + 1];
    p.polar[2 * i] = std::hypot(re, im);
    p.polar[2 * i + 1] = std::atan2(im, re);
  }
  m_series[m_current].push_back(std::move(p));
  return 1;
}

void BodePlotter::bode_free_series() {
  for (auto& s : m_series) s.clear();
}

void BodePlotter::bode_redraw() {
  // The sweep calls this at its end while its analysis is still active, so
  // a restart request here would sweep for ever; a settings change during
  // a run asks for the restart itself (bode_settings_changed).
  bode_channels();
}

void BodePlotter::bode_settings_changed() {
  if (SimState == 1 && analysis_active) SimState = 5;
  else bode_redraw();
}

int BodePlotter::bode_percent() const {
  return m_steps ? int((m_series[0].size() + m_series[1].size()) * 100 / (2 * size_t(m_steps))) : 0;
}

std::vector<BodePoint> BodePlotter::bode_points(int logarithmic) {
  std::vector<BodePoint> out;
  const auto& series = m_series[logarithmic ? 1 : 0];
  auto slot = [&](const Point& p, int node) -> const double* {
    // Null for an unconnected node or one beyond the stored values; difference takes it as zero.
    return node >= 0 && size_t(2 * node + 1) < p.polar.size() ? &p.polar[2 * node] : nullptr;
  };
  double previous = 0.0;
  for (const Point& p : series) {
    double mi, pi_, mo, po;
    difference(slot(p, m_nodes[0]), slot(p, m_nodes[1]), &mi, &pi_);
    difference(slot(p, m_nodes[2]), slot(p, m_nodes[3]), &mo, &po);
    BodePoint b;
    b.frequency = p.frequency;
    b.ratio = mi > 0 ? mo / mi : HUGE_VAL;
    // The logarithm is taken only when both magnitudes are positive.
    b.decibels = mi > 0 && mo > 0 ? 20 * std::log10(mo / mi) : mo > 0 ? HUGE_VAL : -HUGE_VAL;
    double phase = po - pi_;
    // Whole turns are added or removed until the phase lies within half a turn of the previous
    // point, so the curve has no jumps at the wrap. After -170 degrees a raw 175 becomes -185. The
    // first point keeps its raw difference.
    if (!out.empty()) {
      while (phase < previous - PI) phase += 2 * PI;
      while (phase > previous + PI) phase -= 2 * PI;
    }
    b.phase = previous = phase;
    out.push_back(b);
  }
  return out;
}

void BodePlotter::load_active_pair() {
  // Phase has one pair whatever the vertical scale; the scale only matters for magnitude.
  // store_active_pair must choose in the same way, or a pair would be saved into another's place.
  const int* pair = settings.quantity == 2   ? settings.phase
                    : settings.vertical == 2 ? settings.linear
                                             : settings.decibel;
  settings.active[0] = pair[0];
  settings.active[1] = pair[1];
}

void BodePlotter::store_active_pair() {
  int* pair = settings.quantity == 2   ? settings.phase
              : settings.vertical == 2 ? settings.linear
                                       : settings.decibel;
  pair[0] = settings.active[0];
  pair[1] = settings.active[1];
}

// Gives real values, not table indices: the range ends come out in dB, as a ratio or in radians.
// An unknown index leaves *value untouched.
int BodePlotter::bode_get_param(int index, double* value) const {
  const BodeSettings& s = settings;
  switch (index) {
    case 0: *value = s.quantity; return 1;
    case 1: *value = s.horizontal; return 1;
    case 2: *value = s.vertical; return 1;
    case 3: *value = bode_frequency(s.initial_mantissa, s.initial_unit); return 1;
    case 4: *value = bode_frequency(s.final_mantissa, s.final_unit); return 1;
    case 5:
    case 6: *value = bode_decibel_value(s.decibel[index - 5]); return 1;
    case 7:
    case 8: *value = bode_linear_value(s.linear[index - 7]); return 1;
    case 9:
    case 10: *value = bode_phase_value(s.phase[index - 9]); return 1;
    default: return 0;
  }
}

void BodePlotter::bode_set_param(int index, double value) {
  if (index == 1 || index == 2) {
    // Values within 0.1 of 1 select scale 1, all others scale 2. The reload below overwrites
    // active, so edits there must have been stored before.
    const int scale = std::fabs(value - 1.0) <= 0.1 ? 1 : 2;
    (index == 1 ? settings.horizontal : settings.vertical) = scale;
    load_active_pair();
  } else if (index == 3 || index == 4) {
    // The negated test sends NaN to the lower limit as well.
    if (!(value >= 1e-4)) value = 1e-4;
    if (value > 9.99e11) value = 9.99e11;
    const int unit = value < 1 ? 0 : value < 1e3 ? 1 : value < 1e6 ? 2 : value < 1e9 ? 3 : 4;
    // Digits below a tenth of the unit are dropped: 1234 Hz gets unit 2 and mantissa 12, which
    // reads back as 1200 Hz.
    const int mantissa = int(std::trunc(value / double(kUnits[unit]) * 10));
    (index == 3 ? settings.initial_mantissa : settings.final_mantissa) = mantissa;
    (index == 3 ? settings.initial_unit : settings.final_unit) = unit;
  }
}

std::string BodePlotter::bode_format_record() {
  // Edits live in active until stored, and the record is written from the three pairs, so this
  // must come first.
  store_active_pair();
  const BodeSettings& s = settings;
  char line[200];
  // The two -1 hold the places of the frequency steps that bode_parse_record reads first; the last
  // four numbers carry the frequencies.
  std::snprintf(line, sizeof line, "VB -1 -1 %d %d %d %d %d %d %d %d %d %d %d %d %d\r\n",
                s.linear[0], s.linear[1], s.decibel[0], s.decibel[1], s.phase[0], s.phase[1],
                s.horizontal, s.vertical, s.quantity, s.initial_mantissa, s.initial_unit,
                s.final_mantissa, s.final_unit);
  return line;
}

int bode_parse_record(const char* text, BodeSettings* out) {
  int v[11], used = 0;
  // The %n is not counted in sscanf's result, so a full read gives 11; it leaves in used where the
  // tail begins.
  if (std::sscanf(text, "%d %d %d %d %d %d %d %d %d %d %d%n", &v[0], &v[1], &v[2], &v[3], &v[4],
                  &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &used) != 11)
    return 0;
  // Starting from a copy keeps active, which the record does not hold. It follows the new pairs
  // only after load_active_pair. The numbers are taken as read; bode_settle_settings checks their
  // ranges.
  BodeSettings s = *out;
  s.linear[0] = v[2];
  s.linear[1] = v[3];
  s.decibel[0] = v[4];
  s.decibel[1] = v[5];
  s.phase[0] = v[6];
  s.phase[1] = v[7];
  s.horizontal = v[8];
  s.vertical = v[9];
  s.quantity = v[10];
  char rest[82];
  const char* p = record_tail(text, used, rest);
  int f[4];
  if (std::sscanf(p, "%d %d %d %d", &f[0], &f[1], &f[2], &f[3]) == 4) {
    s.initial_mantissa = f[0];
    s.initial_unit = f[1];
    s.final_mantissa = f[2];
    s.final_unit = f[3];
  } else {
    // Older files: the frequencies are steps of a table.
    bode_step_frequency(v[0], &s.initial_mantissa, &s.initial_unit);
    bode_step_frequency(v[1], &s.final_mantissa, &s.final_unit);
  }
  *out = s;
  return 1;
}

int bode_parse_old_record(const char* text, BodeSettings* out) {
  int v[6];
  if (std::sscanf(text, "%d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
    return 0;
  bode_step_frequency(v[0], &out->initial_mantissa, &out->initial_unit);
  bode_step_frequency(v[1], &out->final_mantissa, &out->final_unit);
  // This record has just one vertical index. The upper linear end and the decibel and phase pairs
  // keep what the caller had in *out.
  out->linear[0] = v[2];
  out->horizontal = v[3];
  out->vertical = v[4];
  out->quantity = v[5];
  return 1;
}

void bode_settle_settings(BodeSettings* s, const std::function<void(const char*)>& report) {
  const BodeSettings d;
  // Fields are settled one by one, so a bad value does not reset its partner, and two bad ends of
  // a range are reported twice under the same name.
  auto settle = [&](int* field, int lo, int hi, int fallback, const char* name) {
    if (*field >= lo && *field <= hi) return;
    *field = fallback;
    report(name);
  };
  for (int i = 0; i < 2; ++i) {
    settle(&s->linear[i], 0, 30, d.linear[i], "Bode plotter's vertical range");
    settle(&s->decibel[i], 0, 30, d.decibel[i], "Bode plotter's vertical range");
    settle(&s->phase[i], 0, 30, d.phase[i], "Bode plotter's vertical range");
  }
  settle(&s->horizontal, 1, 2, d.horizontal, "Bode plotter's horizontal scale");
  settle(&s->vertical, 1, 2, d.vertical, "Bode plotter's vertical scale");
  settle(&s->quantity, 1, 2, d.quantity, "Bode plotter's quantity");
  settle(&s->initial_mantissa, 1, 9990, d.initial_mantissa, "Bode plotter's initial frequency");
  settle(&s->initial_unit, 0, 4, d.initial_unit, "Bode plotter's initial frequency unit");
  settle(&s->final_mantissa, 1, 9990, d.final_mantissa, "Bode plotter's final frequency");
  settle(&s->final_unit, 0, 4, d.final_unit, "Bode plotter's final frequency unit");
}

namespace {

const char* text_of(int number, const char* fallback) {
  const char* t = program_text(number);
  return t ? t : fallback;
}

}  // namespace

std::string bode_export_text(BodePlotter& bode, const char* circuit_name) {
  std::string out;
  char line[512];
  // The message serves as the format, so it may take no argument but the one string. Without the
  // message the title is just the circuit's name.
  std::snprintf(line, sizeof line, text_of(MSG_BODE_FILE_TITLE, "%s"),
                circuit_name ? circuit_name : "");
  out += line;
  out += "\n\n";
  for (int m :
       {MSG_BODE_FILE_LINE1, MSG_BODE_FILE_LINE2, MSG_BODE_FILE_LINE3, MSG_BODE_FILE_LINE4}) {
    out += text_of(m, "");
    out += '\n';
  }
  out += '\n';
  std::snprintf(line, sizeof line, "%12s%13s%13s%13s\n", text_of(MSG_BODE_HEAD_FREQUENCY, ""),
                text_of(MSG_BODE_HEAD_DB, ""), text_of(MSG_BODE_HEAD_RATIO, ""),
                text_of(MSG_BODE_HEAD_PHASE, ""));
  out += line;
  out += std::string(51, '-') + "\n";
  // Must come before the connection tests, which read the node numbers it refreshes.
  bode.bode_channels();
  const bool has_in = bode.input_connected(), has_out = bode.output_connected();
  for (const BodePoint& p : bode.bode_points(bode.settings.horizontal == 1)) {
    double db = p.decibels, ratio = p.ratio;
    // Missing connections get fixed values: 0 dB and ratio 1 with neither side, 1e308 for both
    // without an input, -1e308 dB and ratio 0 without an output. Infinities become 1e308 too, so
    // the columns hold finite numbers.
    if (!has_in && !has_out) db = 0, ratio = 1;
    else if (!has_in) db = ratio = 1e308;
    else if (!has_out) db = -1e308, ratio = 0;
    else if (std::isinf(db)) db = db > 0 ? 1e308 : -1e308;
    if (std::isinf(ratio)) ratio = 1e308;
    std::snprintf(line, sizeof line, "%12.5e %12.5e %12.5e %12.5e\n", p.frequency, db, ratio,
                  p.phase * 180 / PI);
    out += line;
  }
  return out;
}

int bode_export(BodePlotter& bode, const char* path, const char* circuit_name) {
  // Both series need points, although only the one of the horizontal scale is written.
  if (bode.bode_points(0).empty() || bode.bode_points(1).empty()) {
    sim_host().msg_info(MSG_BODE_NOTHING_TO_SAVE);
    return 0;
  }
  return write_data_file(path, bode_export_text(bode, circuit_name));
}
