/*
 * Holds the state of the expanded oscilloscope view and turns the recorded run into crosshair
 * readouts, an exported text table and printed pages. recorded_run() copies the run out of the
 * oscilloscope's store; record_columns interpolates it into one entry per screen column, and
 * readouts() picks the entries under the two crosshairs. After a change of settings, scroll or
 * samples record_columns must run again, since readouts() sees nothing but the stored columns.
 * Export and print take their traces from the samples themselves, while the printed crosshairs and
 * readout lines come from the columns as last recorded.
 */
#include "instruments/scope_expanded.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "app/circuit/display_settings.h"
#include "app/files/app_message.h"
#include "engine/analysis/sim_host.h"
#include "gprim/print/print.h"
#include "gprim/print/print_state.h"
#include "instruments/data_file.h"
#include "instruments/instruments_init.h"
#include "instruments/oscilloscope.h"
#include "messages/wvyr_msg.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"

namespace {

// Set after a successful write, so a failed export keeps the earlier path.
std::string g_last_export;

const char* text_of(int number, const char* fallback) {
  const char* t = program_text(number);
  return t && t[0] ? t : fallback;
}

// A message's format with its arguments (the texts are the program's own).
template <class... A>
std::string formatted(int number, const char* fallback, A... args) {
  // Output beyond 511 characters is cut. With the format warnings off, a message and its fallback
  // must both take the arguments in the given types and order.
  char line[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  std::snprintf(line, sizeof line, text_of(number, fallback), args...);
#pragma GCC diagnostic pop
  return line;
}

double seconds_per_division() {
  return scope_seconds_per_division(oscilloscope().settings.time_base);
}
double volts_per_division(int c) {
  return scope_volts_per_division(oscilloscope().settings.channel[c].sensitivity);
}

// The channels of the recorded run (the last samples of the store).
ScopeChannels recorded_run() {
  // Keeps the last n samples: 1000 stored and 300 recorded lose the first 700. The three vectors
  // are cut alike so that one index still names one sample; a recorded count of 0 returns the
  // whole store.
  ScopeChannels all = scope_channel_data();
  const size_t n = size_t(std::max(oscilloscope().recorded(), 0));
  if (n > 0 && n < all.time.size()) {
    const auto from = all.time.size() - n;
    all.time.erase(all.time.begin(), all.time.begin() + long(from));
    all.a.erase(all.a.begin(), all.a.begin() + long(from));
    all.b.erase(all.b.begin(), all.b.begin() + long(from));
  }
  return all;
}

}  // namespace

ScopeExpandedView& scope_expanded_view() {
  static ScopeExpandedView view;
  return view;
}

void ScopeExpandedView::set_screen(int w, int h) {
  // At least 2 columns keep the crosshairs apart at 0 and width - 1. The array has width + 1
  // entries because segments are recorded up to and including column width; the new entries hold
  // no samples until record_columns fills them.
  width = std::max(w, 2);
  height = std::max(h, 2);
  crosshair[0] = 0;
  crosshair[1] = width - 1;
  columns.assign(size_t(width + 1), ScopeColumn{});
}

double ScopeExpandedView::seconds_per_pixel() const { return seconds_per_division() / SCOPE2_PPD; }

double ScopeExpandedView::left_time() const {
  // At 1 ms per division, a scroll of one division and an x_position of 50 give 1 - 0.5 = 0.5 ms.
  const double spd = seconds_per_division();
  return scroll * spd / SCOPE2_PPD - oscilloscope().settings.x_position * spd / 100;
}

void ScopeExpandedView::record_segment(int channel, double t0, double v0, double t1, double v1) {
  if (columns.size() != size_t(width + 1)) columns.assign(size_t(width + 1), ScopeColumn{});
  const double left = left_time(), spp = seconds_per_pixel();
  const double x0 = (t0 - left) / spp, x1 = (t1 - left) / spp;
  if (!(x1 >= x0)) return;
  // Columns are the whole pixels inside the segment: x0 = 2.3 and x1 = 5 touch 3, 4 and 5, and
  // column 3 takes f = 0.7 / 2.7 of the rise. The 1e-9 keeps a sample lying on a column from being
  // missed through rounding. A segment between two columns, 2.3 to 2.7, gives from 3 and to 2 and
  // records nothing.
  const int from = std::max(0, int(std::ceil(x0 - 1e-9))),
            to = std::min(width, int(std::floor(x1 + 1e-9)));
  for (int c = from; c <= to; ++c) {
    const double f = x1 > x0 ? (c - x0) / (x1 - x0) : 0.0;
    ScopeColumn& col = columns[size_t(c)];
    const double v = v0 + (v1 - v0) * std::clamp(f, 0.0, 1.0);
    col.time = t0 + (t1 - t0) * std::clamp(f, 0.0, 1.0);
    if (channel == 0) col.first = v, col.has_first = 1;
    else col.second = v, col.has_second = 1;
  }
}

void ScopeExpandedView::record_columns() {
  columns.assign(size_t(width + 1), ScopeColumn{});
  const ScopeChannels ch = recorded_run();
  const ScopeSettings& s = oscilloscope().settings;
  if (s.display == SCOPE_YT) {
    for (size_t i = 1; i < ch.time.size(); ++i) {
      if (ch.connected_a) record_segment(0, ch.time[i - 1], ch.a[i - 1], ch.time[i], ch.a[i]);
      if (ch.connected_b) record_segment(1, ch.time[i - 1], ch.b[i - 1], ch.time[i], ch.b[i]);
    }
    return;
  }
  // A/B and B/A: the horizontal channel's pixel picks the column; the
  // vertical value widens that column's range.
  const int h = s.display == SCOPE_AB ? 0 : 1;
  const std::vector<double>& hv = h == 0 ? ch.a : ch.b;
  const std::vector<double>& vv = h == 0 ? ch.b : ch.a;
  const double px = SCOPE2_PPD / volts_per_division(h);
  const double offset = width / 2.0 + s.channel[h].position * SCOPE2_PPD / 100.0;
  for (size_t i = 1; i < hv.size(); ++i) {
    double x0 = hv[i - 1] * px + offset, x1 = hv[i] * px + offset;
    double v0 = vv[i - 1], v1 = vv[i], t0 = ch.time[i - 1], t1 = ch.time[i];
    // Time, value and x are swapped together, so a trace moving left is walked from left to right
    // with its ends still matched.
    if (x1 < x0) std::swap(x0, x1), std::swap(v0, v1), std::swap(t0, t1);
    const int from = std::max(0, int(std::ceil(x0))), to = std::min(width, int(std::floor(x1)));
    for (int c = from; c <= to; ++c) {
      const double f = x1 > x0 ? (c - x0) / (x1 - x0) : 0.0;
      const double v = v0 + (v1 - v0) * f;
      ScopeColumn& col = columns[size_t(c)];
      // Here first is the largest and second the smallest vertical value in the column, not
      // channels A and B: values 1, 3, 2 leave 3 and 1. The time kept is that of the last
      // crossing.
      if (!col.has_first || v > col.first) col.first = v, col.has_first = 1;
      if (!col.has_second || v < col.second) col.second = v, col.has_second = 1;
      col.time = t0 + (t1 - t0) * f;
    }
  }
}

int ScopeExpandedView::move_crosshair(int which, int dx) {
  int& x = crosshair[which ? 1 : 0];
  x = std::clamp(x + dx, 0, width - 1);
  return x;
}

ScopeReadouts ScopeExpandedView::readouts() const {
  ScopeReadouts r;
  // Slots 0 to 2 are time, first and second under crosshair 0, slots 3 to 5 the same under
  // crosshair 1. Values are copied even when blank, so shown must be tested before value is used.
  for (int k = 0; k < 2; ++k) {
    const size_t c = size_t(std::clamp(crosshair[k], 0, width));
    if (c >= columns.size()) continue;
    const ScopeColumn& col = columns[c];
    r.value[3 * k] = col.time;
    r.shown[3 * k] = col.has_first || col.has_second;
    r.value[3 * k + 1] = col.first;
    r.shown[3 * k + 1] = col.has_first;
    r.value[3 * k + 2] = col.second;
    r.shown[3 * k + 2] = col.has_second;
  }
  // Slots 6 to 8 are the second crosshair minus the first, so times 1 ms and 4 ms give 3 ms, and a
  // crossed pair gives a negative time. Both sides must be shown.
  for (int i = 0; i < 3; ++i) {
    r.value[6 + i] = r.value[3 + i] - r.value[i];
    r.shown[6 + i] = r.shown[i] && r.shown[3 + i];
  }
  return r;
}

std::string ScopeExpandedView::readout_text(const ScopeReadouts& r, int i) {
  if (i < 0 || i >= SCOPE2_READOUTS || !r.shown[i]) return std::string(12, ' ');
  char text[40];
  std::snprintf(text, sizeof text, "%12.5e", r.value[i]);
  return text;
}

ScopeColours ScopeExpandedView::colours() const {
  if (reversed) return ScopeColours{0, 7, 8, 15, {9, 11}};
  return ScopeColours{15, 8, 7, 7, {9, 12}};
}

void ScopeExpandedView::scroll_by(int code, int pos) {
  const int largest = std::max(0, width * screens - width);
  int to = scroll;
  switch (code) {
    case 0: to -= SCOPE2_PPD; break;
    case 1: to += SCOPE2_PPD; break;
    case 2: to -= width; break;
    case 3: to += width; break;
    case 4:
    case 5: to = pos; break;
    case 6: to = 0; break;
    case 7: to = largest; break;
    default: return;
  }
  to = std::clamp(to, 0, largest);
  // Except at the two ends, moves are whole divisions from the present place. With divisions of 50
  // pixels, dragging from 100 to 237 gives 137 / 50 = 2 steps and 200; to 37 gives one step back
  // and 50. The ends are exempt so that they can be reached when the distance is no whole number
  // of divisions.
  if (to != 0 && to != largest) to = scroll + (to - scroll) / SCOPE2_PPD * SCOPE2_PPD;
  scroll = std::clamp(to, 0, largest);
}

// ---- Export ----

std::string scope_export_text(const char* circuit_name) {
  const ScopeChannels ch = recorded_run();
  const ScopeSettings& s = oscilloscope().settings;
  const double spd = seconds_per_division();
  std::string out = formatted(MSG_SCOPE_FILE_TITLE, "%s", circuit_name ? circuit_name : "");
  out += "\n\n";
  out += formatted(MSG_SCOPE_FILE_TIME_BASE, "%g", spd) + "\n";
  out += formatted(MSG_SCOPE_FILE_X_POSITION, "%g", s.x_position * spd / 100) + "\n";
  const int connected[2] = {ch.connected_a, ch.connected_b};
  for (int c = 0; c < 2; ++c) {
    const char letter = char('A' + c);
    out += formatted(MSG_SCOPE_FILE_SENSITIVITY, "%c %g", letter, volts_per_division(c)) + "\n";
    out += formatted(MSG_SCOPE_FILE_Y_POSITION, "%c %g", letter,
                     s.channel[c].position * volts_per_division(c) / 100) +
           "\n";
  }
  for (int c = 0; c < 2; ++c)
    out += formatted(connected[c] ? MSG_SCOPE_FILE_CONNECTED : MSG_SCOPE_FILE_UNCONNECTED, "%c",
                     char('A' + c)) +
           "\n";
  out += "\n";
  out += formatted(MSG_SCOPE_FILE_TIME_COLUMN, "%d", 1) + "\n";
  // Column 1 is the time, so column - 2 afterwards is the number of connected channels; with A
  // unconnected B becomes column 2.
  int column = 2;
  for (int c = 0; c < 2; ++c)
    if (connected[c])
      out += formatted(MSG_SCOPE_FILE_CHANNEL_COLUMN, "%d %c", column++, char('A' + c)) + "\n";
  char line[128];
  std::snprintf(line, sizeof line, "%-19s", text_of(MSG_SCOPE_HEAD_TIME, "Time"));
  out += line;
  for (int c = 0; c < 2; ++c) {
    if (!connected[c]) continue;
    std::snprintf(line, sizeof line, "%12s",
                  formatted(MSG_SCOPE_HEAD_CHANNEL, "%c", char('A' + c)).c_str());
    out += line;
  }
  // The rule matches the table: 19 characters of time and 12 per channel, 43 with both connected.
  out += "\n" + std::string(size_t(19 + 12 * (column - 2)), '-') + "\n";
  for (size_t i = 0; i < ch.time.size(); ++i) {
    std::snprintf(line, sizeof line, "%19.12e", ch.time[i]);
    out += line;
    for (int c = 0; c < 2; ++c) {
      if (!connected[c]) continue;
      std::snprintf(line, sizeof line, " %11.4e", c == 0 ? ch.a[i] : ch.b[i]);
      out += line;
    }
    out += "\n";
  }
  return out;
}

int scope_has_samples() { return oscilloscope().scope_has_samples(); }

int scope_export(const char* path, const char* circuit_name) {
  if (!scope_has_samples()) {
    sim_host().msg_info(MSG_SCOPE_NOTHING_TO_SAVE);
    return 0;
  }
  if (!write_data_file(path, scope_export_text(circuit_name))) return 0;
  g_last_export = path;
  return 1;
}

const std::string& scope_export_last() { return g_last_export; }

std::string instrument_file_name(const std::string& chosen, const char* ext, int* changed) {
  *changed = 0;
  const size_t slash = chosen.rfind('/');
  const size_t dot = chosen.rfind('.');
  // A dot starts an extension only after the last slash, so /a.b/run has none.
  const bool has_dot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (has_dot && strcasecmp(chosen.c_str() + dot + 1, ext) == 0) return chosen;
  // Long names: the extension is added after any other one.
  if (has_dot && dot + 1 < chosen.size()) *changed = 1;
  // For txt, run becomes run.txt, a name ending in a bare dot loses that dot first, and run.old
  // becomes run.old.txt with *changed set to 1.
  return (has_dot && dot + 1 == chosen.size() ? chosen.substr(0, dot) : chosen) + "." + ext;
}

// ---- Printing ----

namespace {

struct PlotFrame {
  int left, top, width, height;  // thousandths of an inch; top is negative downward
  double division;  // one division across
  double x(double t, double from) const {
    return left + (t - from) / seconds_per_division() * division;
  }
  // The height is six divisions and y grows upward: with top -400 and height 6000, zero volts at
  // position 0 lies at -3400 and one division above it at -2400.
  double y(double v, int channel) const {
    const ScopeSettings& s = oscilloscope().settings;
    const double per_div = height / 6.0;
    return top - height / 2.0 +
           (v / volts_per_division(channel) + s.channel[channel].position / 100.0) * per_div;
  }
};

void line(HDC dc, double x0, double y0, double x1, double y1) {
  MoveToEx(dc, int(std::lround(x0)), int(std::lround(y0)), nullptr);
  LineTo(dc, int(std::lround(x1)), int(std::lround(y1)));
}

// The old pen is selected back before DeleteObject, since GDI cannot delete a pen still selected.
// ctx passes through untyped; draw_crosshairs and draw_traces cast it to PageData.
void with_pen(HDC dc, int width, void (*draw)(HDC, const PlotFrame&, void*), const PlotFrame& f,
              void* ctx) {
  HPEN pen = CreatePen(PS_SOLID, width, 0);
  HGDIOBJ old = SelectObject(dc, pen);
  draw(dc, f, ctx);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A trace segment cut at the plot's top and bottom.
void clipped(HDC dc, const PlotFrame& f, double x0, double y0, double x1, double y1) {
  const double top = f.top, bottom = f.top - f.height;
  // Moves one end along the segment onto the edge it crossed: with top 0, (0, 100) to (100, -100)
  // starts at x = 50. yb - ya is not 0 when this runs, because segments wholly above or below have
  // already returned.
  auto cut = [&](double& xa, double& ya, double xb, double yb) {
    const double edge = ya > top ? top : bottom;
    xa = xa + (xb - xa) * (edge - ya) / (yb - ya);
    ya = edge;
  };
  if ((y0 > top && y1 > top) || (y0 < bottom && y1 < bottom)) return;
  if (y0 > top || y0 < bottom) cut(x0, y0, x1, y1);
  if (y1 > top || y1 < bottom) cut(x1, y1, x0, y0);
  line(dc, x0, y0, x1, y1);
}

struct PageData {
  const ScopeChannels* ch;
  double from, to;
};

void draw_axes(HDC dc, const PlotFrame& f, void*) {
  const double mid_x = f.left + f.width / 2.0, mid_y = f.top - f.height / 2.0;
  line(dc, f.left, mid_y, f.left + f.width, mid_y);
  line(dc, mid_x, f.top, mid_x, f.top - f.height);
  const double dy = f.height / 6.0;
  // The plot is 14.4 divisions wide, so the last major tick, 14, stands 0.4 of a division before
  // the right edge.
  for (int i = 0; i <= 14; ++i)
    line(dc, f.left + i * f.division, mid_y - 45, f.left + i * f.division, mid_y + 45);
  for (int i = 0; i <= 6; ++i) line(dc, mid_x - 45, f.top - i * dy, mid_x + 45, f.top - i * dy);
}
void draw_minor(HDC dc, const PlotFrame& f, void*) {
  const double mid_x = f.left + f.width / 2.0, mid_y = f.top - f.height / 2.0;
  const double dy = f.height / 6.0;
  for (int i = 0; i <= 72; ++i)
    line(dc, f.left + i * f.division / 5, mid_y - 30, f.left + i * f.division / 5, mid_y + 30);
  for (int i = 0; i <= 30; ++i)
    line(dc, mid_x - 30, f.top - i * dy / 5, mid_x + 30, f.top - i * dy / 5);
}
void draw_frame(HDC dc, const PlotFrame& f, void*) {
  const POINT box[5] = {{f.left, f.top},
                        {f.left + f.width, f.top},
                        {f.left + f.width, f.top - f.height},
                        {f.left, f.top - f.height},
                        {f.left, f.top}};
  Polyline(dc, box, 5);
}
void draw_crosshairs(HDC dc, const PlotFrame& f, void* ctx) {
  const PageData& p = *static_cast<PageData*>(ctx);
  const ScopeReadouts r = scope_expanded_view().readouts();
  for (int k = 0; k < 2; ++k) {
    const double t = r.value[3 * k];
    if (r.shown[3 * k] && t >= p.from && t <= p.to)
      line(dc, f.x(t, p.from), f.top, f.x(t, p.from), f.top - f.height);
  }
}
void draw_traces(HDC dc, const PlotFrame& f, void* ctx) {
  const PageData& p = *static_cast<PageData*>(ctx);
  const ScopeChannels& ch = *p.ch;
  const ScopeSettings& s = oscilloscope().settings;
  const int connected[2] = {ch.connected_a, ch.connected_b};
  for (size_t i = 1; i < ch.time.size(); ++i) {
    const double t0 = ch.time[i - 1], t1 = ch.time[i];
    if (s.display == SCOPE_YT) {
      if (t1 < p.from || t0 > p.to) continue;
      for (int c = 0; c < 2; ++c) {
        if (!connected[c]) continue;
        const std::vector<double>& v = c == 0 ? ch.a : ch.b;
        clipped(dc, f, f.x(std::max(t0, p.from), p.from), f.y(v[i - 1], c),
                f.x(std::min(t1, p.to), p.from), f.y(v[i], c));
      }
    } else {
      // Here the page's time range plays no part: x is the horizontal channel's voltage, measured
      // from the plot's middle.
      const int h = s.display == SCOPE_AB ? 0 : 1;
      const std::vector<double>& hv = h == 0 ? ch.a : ch.b;
      const std::vector<double>& vv = h == 0 ? ch.b : ch.a;
      const double mid = f.left + f.width / 2.0;
      auto px = [&](double v) { return mid + v / volts_per_division(h) * f.division; };
      clipped(dc, f, px(hv[i - 1]), f.y(vv[i - 1], 1 - h), px(hv[i]), f.y(vv[i], 1 - h));
    }
  }
}

// Text at (x, y) hundredths of an inch.
void text_at(HDC dc, int x, int y, const std::string& t) {
  TextOutA(dc, x, y, t.c_str(), int(t.size()));
}

std::string value_text(int label, double value, int unit) {
  char v[64];
  std::snprintf(v, sizeof v, "%lg", value);
  return std::string(text_of(label, "")) + " " + v + " " + text_of(unit, "");
}

// Returns the y under the block.
int print_text_block(HDC dc, const PlotFrame& f, const PageData& p) {
  const ScopeSettings& s = oscilloscope().settings;
  const ScopeChannels& ch = *p.ch;
  // The frame is in thousandths of an inch and text in hundredths, hence the divisions by 10;
  // MM_LOENGLISH must be set before the call.
  const int left = f.left / 10;
  int y = (f.top - f.height) / 10 - 30;
  if (s.display == SCOPE_YT) {
    const ScopeReadouts r = scope_expanded_view().readouts();
    for (int k = 0; k < 2; ++k)
      if (r.shown[3 * k] && r.value[3 * k] >= p.from && r.value[3 * k] <= p.to)
        text_at(dc, int(f.x(r.value[3 * k], p.from)) / 10 - 4, f.top / 10 + 20,
                text_of(k ? MSG_SCOPE_PRINT_MARK2 : MSG_SCOPE_PRINT_MARK1, k ? "2" : "1"));
  }
  const double spd = seconds_per_division();
  std::vector<std::string> lines = {
      value_text(MSG_SCOPE_PRINT_TIME_BASE, spd, MSG_SCOPE_PRINT_SECONDS),
      value_text(MSG_SCOPE_PRINT_X_POSITION, s.x_position * spd / 100, MSG_SCOPE_PRINT_SECONDS)};
  const int labels[2][3] = {
      {MSG_SCOPE_PRINT_A_SENSITIVITY, MSG_SCOPE_PRINT_A_POSITION, MSG_SCOPE_PRINT_A_UNCONNECTED},
      {MSG_SCOPE_PRINT_B_SENSITIVITY, MSG_SCOPE_PRINT_B_POSITION, MSG_SCOPE_PRINT_B_UNCONNECTED}};
  const int connected[2] = {ch.connected_a, ch.connected_b};
  for (int c = 0; c < 2; ++c) {
    if (connected[c]) {
      lines.push_back(value_text(labels[c][0], volts_per_division(c), MSG_SCOPE_PRINT_VOLTS));
      lines.push_back(value_text(labels[c][1], s.channel[c].position * volts_per_division(c) / 100,
                                 MSG_SCOPE_PRINT_VOLTS));
    } else {
      lines.push_back(std::string(text_of(labels[c][2], "")) + " " +
                      text_of(MSG_SCOPE_PRINT_UNCONNECTED, ""));
    }
  }
  // In A/B and B/A the columns hold extremes, not channels, so the readouts are printed for Y/T
  // alone. The messages from MSG_SCOPE_PRINT_T1 on must follow the slot order, as i is added to
  // the first.
  if (s.display == SCOPE_YT) {
    const ScopeReadouts r = scope_expanded_view().readouts();
    for (int i = 0; i < SCOPE2_READOUTS; ++i)
      if (r.shown[i])
        lines.push_back(value_text(MSG_SCOPE_PRINT_T1 + i, r.value[i],
                                   i % 3 == 0 ? MSG_SCOPE_PRINT_SECONDS : MSG_SCOPE_PRINT_VOLTS));
  }
  for (const std::string& l : lines) {
    text_at(dc, left, y, l);
    y -= 20;
  }
  return y;
}

}  // namespace

int scope_print() {
  PrintState& st = ps();
  if (!st.dc) {
    sim_host().std_info(text_of(MSG_SCOPE_NO_PRINTER, "CreateDC failed"));
    return 0;
  }
  const ScopeChannels ch = recorded_run();
  if (ch.time.empty()) return 1;
  const int page_w = st.page_w * 10, page_h = st.page_h * 10;
  PlotFrame f{};
  f.width = page_w * 9 / 10;
  // The height is 68% of the width, held to 60% of the page: a page of 8000 by 11000 gives 7200 by
  // 4896, one of 11000 by 8000 gives 9900 by 4800.
  f.height = std::min(f.width * 68 / 100, page_h * 6 / 10);
  f.left = page_w / 20;
  f.division = f.width / 14.4;
  const double spd = seconds_per_division();
  const double screen = 14.4 * spd;
  double from = -oscilloscope().settings.x_position * spd / 100;
  const double last = ch.time.back();
  // One page is one screen of 14.4 divisions. At 1 ms per division a run from 0 to 30 ms takes
  // pages starting at 0, 14.4 and 28.8 ms; the next start, 43.2, is past the last sample. The
  // bound of 1000 pages stops a very long run.
  for (int page = 0; page < 1000; ++page) {
    if (page > 0 && from > last + spd / 2) break;
    // The first plot uses the current page if it is still at the top; later ones begin a new page.
    if ((page > 0 || !st.at_top) && !print_new_page()) return 0;
    if (!print_live()) return 0;
    print_page_begins();
    f.top = (st.y - 40) * 10;  // under the page header
    PageData p{&ch, from, from + screen};
    SetMapMode(st.dc, MM_HIENGLISH);
    with_pen(st.dc, 8, draw_frame, f, &p);
    if (oscilloscope().settings.display == SCOPE_YT) with_pen(st.dc, 16, draw_crosshairs, f, &p);
    with_pen(st.dc, 8, draw_axes, f, &p);
    with_pen(st.dc, 2, draw_minor, f, &p);
    with_pen(st.dc, 10, draw_traces, f, &p);
    SetMapMode(st.dc, MM_LOENGLISH);
    // st.y moves under the text, and at_top is cleared so that a later call starts a new page.
    st.y = print_text_block(st.dc, f, p);
    st.at_top = false;
    from += screen;
    if (from > last) break;
  }
  return 1;
}
