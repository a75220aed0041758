/*
 * Builds the instrument faces from their pictures and face files and binds spins and buttons
 * straight to the instruments' settings. load_instrument_files reads the icons, makes the
 * instruments, builds the faces and only then connects the oscilloscope's outputs. A change made
 * on a face calls a function here that refreshes what depends on it and marks the circuit
 * modified. In the other direction the oscilloscope hands its trace points to scope_traces, which
 * draws them on the face in use. The oscilloscope has two faces sharing one group of settings, and
 * scope_show_face switches between them. free_instrument_faces undoes it all, disconnecting the
 * outputs before the faces go.
 */
#include "instruments/instrument_faces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/circuit/terminal.h"
#include "app/program/sim_control.h"
#include "app/simulate/node_numbering.h"
#include "app/simulate/generator_settings.h"
#include "app/simulate/meter_settings.h"
#include "app/wires/wire.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "gprim/files/resource.h"
#include "gprim/window/window.h"
#include "instruments/bode_plotter.h"
#include "instruments/face_commands.h"
#include "instruments/face_file.h"
#include "instruments/face_lines.h"
#include "instruments/inst_face.h"
#include "instruments/instrument.h"
#include "instruments/instrument_files.h"
#include "instruments/instruments_init.h"
#include "instruments/logic_analyzer.h"
#include "instruments/logic_converter.h"
#include "instruments/meter_dialog.h"
#include "instruments/oscilloscope.h"
#include "instruments/scope_canvas.h"
#include "instruments/scope_expanded.h"
#include "instruments/word_generator.h"

namespace {

// The oscilloscope's entry is a second pointer to whichever of g_scope_faces is in use, so it must
// not be freed on its own. A non-null first entry tells load_instrument_files that the faces
// exist.
InstFace* g_faces[INSTRUMENT_COUNT] = {};
InstFace* g_scope_faces[2] = {};  // normal, expanded
Bitmap* g_scope_blank[2] = {};  // the empty screens, to clear them with
Bitmap* g_logic_blank = nullptr;

// ---- Spin texts ----

const char* prefixed(double value, const char* unit) {
  // The text lives in a static buffer and lasts only until the next call, so it has to be used or
  // copied before another value is formatted.
  static char text[32];
  static const struct {
    double factor;
    const char* prefix;
  } prefixes[] = {{1e-9, "n"}, {1e-6, "u"}, {1e-3, "m"}, {1, " "}, {1e3, "k"}};
  // Picks the largest prefix the value reaches, with a small tolerance for rounding: 0.00099999
  // counts as 1 milli and gives "1.00 m", not "999.99 u". 0.02 gives "20.00 m". Values below the
  // nano range keep "n", and those of 1000 and above keep "k".
  int i = 0;
  while (i < 4 && std::fabs(value) >= prefixes[i + 1].factor * 0.9999) ++i;
  std::snprintf(text, sizeof text, "%4.2f %s%s", value / prefixes[i].factor, prefixes[i].prefix,
                unit);
  return text;
}
const char* time_base_text(Ctrl*, int v, void*) {
  return prefixed(scope_seconds_per_division(v), "s/div");
}
const char* volts_text(Ctrl*, int v, void*) {
  return prefixed(scope_volts_per_division(v), "V/Div");
}
// A value outside the table gives an empty text, so a spin with a wrong setting shows nothing
// instead of reading past the end.
const char* table_text(const char* const* table, int n, int v) {
  return v >= 0 && v < n ? table[v] : "";
}
const char* frequency_unit_text(Ctrl*, int v, void*) {
  static const char* const t[] = {" Hz", "kHz", "MHz"};
  return table_text(t, 3, v);
}
const char* voltage_unit_text(Ctrl*, int v, void*) {
  static const char* const t[] = {" uV", " mV", "  V", " kV"};
  return table_text(t, 4, v);
}
const char* bode_unit_text(Ctrl*, int v, void*) {
  static const char* const t[] = {"mHz", "Hz", "kHz", "MHz", "GHz"};
  return table_text(t, 5, v);
}
const char* bode_vertical_text(Ctrl*, int v, void*) {
  static char text[16];
  // The choice of scale must match bode_paint: phase comes first whatever the vertical setting,
  // then decibels, then linear. The phase table is in radians, so pi/2 is shown as 90.
  const BodeSettings& s = bode_plotter().settings;
  if (s.quantity == 2) std::snprintf(text, sizeof text, "%6.0f", bode_phase_value(v) * 180 / M_PI);
  else if (s.vertical == 1) std::snprintf(text, sizeof text, "%4.0f dB", bode_decibel_value(v));
  else std::snprintf(text, sizeof text, "%7.2g", bode_linear_value(v));
  return text;
}

// ---- Changes ----

void changed_level1(Ctrl*, int) { mark_modified(1); }
void pressed_level1(Button*) { mark_modified(1); }

void meter_mode_pressed(Button*) {
  refresh_multimeter();
  mark_modified(3);
}
void meter_coupling_pressed(Button*) {
  refresh_multimeter();
  mark_modified(1);
}
void meter_set_pressed(Button* b) {
  meter_settings_dialog();
  // The button is turned off once the dialog call returns, so it works as a push button and not as
  // a lasting choice.
  button_off(b);
  mark_modified(3);
}

// The scales are worked out first, as the new settings alter them. Both faces are redrawn because
// they show the same variables, also the one not in use. The screen is cleared last, since traces
// drawn to the old scales no longer fit.
void scope_changed() {
  oscilloscope().scope_scales();
  for (InstFace* f : g_scope_faces) RedrawFace(f);
  oscilloscope().scope_clear_screen();
  mark_modified(1);
}
void scope_pressed(Button*) { scope_changed(); }
void scope_spin_changed(Ctrl*, int) { scope_changed(); }
// Turned off before the switch, so the button is up when this face is shown again.
void scope_max_pressed(Button* b) {
  button_off(b);
  scope_show_face(1);
}
void scope_min_pressed(Button* b) {
  button_off(b);
  scope_show_face(0);
}
void scope_two_off(Button* b) { button_off(b); }

void bode_pressed(Button*) {
  bode_plotter().bode_settings_changed();
  RedrawFace(g_faces[INST_BODE_PLOTTER]);
  mark_modified(1);
}
// bode_pressed does not look at its button, so a spin can use it with null.
void bode_spin_changed(Ctrl*, int) { bode_pressed(nullptr); }
void bode_button_off(Button* b) { button_off(b); }

// ---- Tables ----
// Groups whose instruments come later bind to these until then.
struct LaterFaces {
  // Selection variables for button groups that have no setting of their own. They live at file
  // scope so that their addresses stay valid after build_all returns.
  int wgen_cmd = 0, logic_clear = 0;
  int truth_cvt = 0;
  int meter_set = 0, scope_cmd = 0, scope2_cmd = 0, bode_cursor = 0, bode_cmd = 0;
} g_later;

// One table entry: the button's name in the face file, its press function, a zero, and the common
// bevel drawing.
#define B(name, fn) \
  { name, fn, 0, inst_button_draw }
const FaceButton meter_modes[] = {B("a", meter_mode_pressed), B("v", meter_mode_pressed),
                                  B("ohm", meter_mode_pressed), B("db", meter_mode_pressed)};
const FaceButton meter_couplings[] = {B("ac", meter_coupling_pressed),
                                      B("dc", meter_coupling_pressed)};
const FaceButton meter_set[] = {B("set", meter_set_pressed)};
const FaceButton fgen_waves[] = {B("sin", pressed_level1), B("tri", pressed_level1),
                                 B("sq", pressed_level1)};
const FaceButton scope_edges[] = {B("p", scope_pressed), B("n", scope_pressed)};
const FaceButton scope_sources[] = {B("y/t", scope_pressed), B("a/b", scope_pressed),
                                    B("b/a", scope_pressed), B("off", scope_pressed)};
const FaceButton scope_couplings[] = {B("ac", scope_pressed), B("o", scope_pressed),
                                      B("dc", scope_pressed)};
const FaceButton scope_modes[] = {B("y/t", scope_pressed), B("a/b", scope_pressed),
                                  B("b/a", scope_pressed)};
const FaceButton scope_cmd[] = {B("max", scope_max_pressed)};
const FaceButton scope2_cmd[] = {B("min", scope_min_pressed), B("rev", scope2_reverse_pressed),
                                 B("sv", scope2_save_pressed)};
const FaceButton bode_two[] = {B("log", bode_pressed), B("lin", bode_pressed)};
const FaceButton bode_quantity[] = {B("mag", bode_pressed), B("ph", bode_pressed)};
const FaceButton bode_cursor[] = {B("lt", bode_button_off), B("rt", bode_button_off)};
const FaceButton bode_cmd[] = {B("sv", bode_button_off)};
const FaceButton wgen_modes[] = {B("s", wgen_mode_pressed), B("b", wgen_mode_pressed),
                                 B("c", wgen_mode_pressed)};
const FaceButton two_edges[] = {B("p", pressed_level1), B("n", pressed_level1)};
const FaceButton wgen_sources[] = {B("int", pressed_level1), B("ext", pressed_level1)};
const FaceButton wgen_cmd[] = {B("clr", wgen_command_pressed), B("ld", wgen_command_pressed),
                               B("sv", wgen_command_pressed)};
// The sixteen buttons share one handler; the chosen word is kept in the word generator's
// selected_word.
const FaceButton wgen_words[] = {
    B("w0", wgen_word_pressed), B("w1", wgen_word_pressed), B("w2", wgen_word_pressed),
    B("w3", wgen_word_pressed), B("w4", wgen_word_pressed), B("w5", wgen_word_pressed),
    B("w6", wgen_word_pressed), B("w7", wgen_word_pressed), B("w8", wgen_word_pressed),
    B("w9", wgen_word_pressed), B("wa", wgen_word_pressed), B("wb", wgen_word_pressed),
    B("wc", wgen_word_pressed), B("wd", wgen_word_pressed), B("we", wgen_word_pressed),
    B("wf", wgen_word_pressed)};
const FaceButton logic_modes[] = {B("pat", pressed_level1), B("bur", pressed_level1),
                                  B("ext", pressed_level1)};
const FaceButton logic_clear[] = {B("clr", logic_clear_pressed)};
const FaceButton truth_cvt[] = {B("c6", truth_cvt_pressed), B("c5", truth_cvt_pressed),
                                B("c4", truth_cvt_pressed), B("c3", truth_cvt_pressed),
                                B("c2", truth_cvt_pressed), B("c1", truth_cvt_pressed)};
#undef B

// The displays each face reads (filled by the reader).
FaceDisplay g_meter_displays[] = {{"dpy", {}}, {"", {}}};
// The code finds displays by position, so the order must stay: entry 0 is the screen, and on the
// expanded face entry 1 goes to the canvas with it and the readouts start at entry 2. An empty
// name ends each list.
FaceDisplay g_scope_displays[2][12] = {{{"dpy", {}}, {"", {}}},
                                       {{"dpy", {}},
                                        {"hsb", {}},
                                        {"d00", {}},
                                        {"d01", {}},
                                        {"d02", {}},
                                        {"d03", {}},
                                        {"d04", {}},
                                        {"d05", {}},
                                        {"d06", {}},
                                        {"d07", {}},
                                        {"d08", {}},
                                        {"", {}}}};
FaceDisplay g_bode_displays[] = {{"dpy", {}}, {"fre", {}}, {"amp", {}}, {"", {}}};
FaceDisplay g_logic_displays[] = {{"dpy", {}}, {"pat", {}}, {"", {}}};
FaceDisplay g_truth_displays[] = {{"dpy", {}}, {"exp", {}}, {"", {}}};

// ---- Paint hooks ----

void meter_paint(InstFace* face) {
  // A width of 0 means the face file has not supplied the display yet. The fill comes before the
  // text, so the previous reading is wiped out.
  const Rect& r = g_meter_displays[0].rect;
  if (r.w <= 0) return;
  a_fill_rect(face, &r, pen_colour(face_colours.text_field));
  if (Font* f = readout_font()) {
    const std::string& text = multimeter_text();
    a_text(face, r.x + 11, r.y + 3, f, text.c_str(), int(text.size()),
           pen_colour(face_colours.line));
  }
}

// A channel's trace has the colour of the wire on its terminal (black
// without one).
int trace_colour(int channel) {
  // The wire is looked up for every trace, so a new wire colour shows with the next piece drawn.
  Instrument* in = instrument_at(INST_OSCILLOSCOPE);
  Terminal* t = in ? find_terminal(in, channel) : nullptr;
  return t && t->wire ? wire_palette_entry(t->wire->colour) : 0;
}

// The scope's traces go into the face bitmap (the screen's backing store)
// and onto the face when it is shown.
void scope_traces(int channel, const ScopePoint* points, int count, void*) {
  InstFace* face = g_faces[INST_OSCILLOSCOPE];
  if (!face || !face->bitmap || count < 2) return;
  // On the expanded face the canvas does the drawing, and the colour passes through trace_pen
  // first. The code below serves the normal face only.
  if (oscilloscope().settings.expanded) {
    scope_canvas_trace(points, count,
                       pen_colour(scope_expanded_view().trace_pen(trace_colour(channel))));
    return;
  }
  const int pen = pen_colour(trace_colour(channel));
  const Rect& screen = g_scope_displays[0][0].rect;
  POINT pts[256];
  const int n = count < 256 ? count : 256;
  // Points count from the screen's corner: (5, 7) on a screen at (20, 30) becomes (25, 37) on the
  // face.
  for (int i = 0; i < n; ++i) pts[i] = POINT{screen.x + points[i].x, screen.y + points[i].y};
  // Drawing into the bitmap makes the trace survive a repaint, which copies the bitmap again. The
  // direct drawing further down spares a repaint of the face for each piece.
  if (GPort* port = gp_open_bitmap(face->bitmap, nullptr)) {
    gp_polyline(port, pts, n, pen);
    gp_close(port);
  }
  if (a_disp(face)) a_polyline(face, pts, n, pen);
}

void scope_clear(void*) {
  const int e = oscilloscope().settings.expanded ? 1 : 0;
  // The canvas clears the expanded screen itself, so e is 0 from here on.
  if (e) {
    scope_canvas_cleared();
    return;
  }
  InstFace* face = g_scope_faces[e];
  const Rect& screen = g_scope_displays[e][0].rect;
  if (!face || !g_scope_blank[e] || screen.w <= 0) return;
  // Copying the empty screen back removes the traces from the bitmap; damaging just that rectangle
  // then brings the shown face into line.
  if (GPort* port = gp_open_bitmap(face->bitmap, nullptr)) {
    gp_copy_bitmap(port, screen.x, screen.y, g_scope_blank[e], nullptr);
    gp_close(port);
  }
  if (a_disp(face)) a_damage(face, &screen);
}

// A copy of the empty screen of a face, to clear it with.
Bitmap* screen_copy(InstFace* face, const Rect& screen) {
  // Has to run before anything is drawn on the screen part of the bitmap, or the old traces would
  // come back with every clearing. Null when the display has no size or memory runs out.
  if (!face || screen.w <= 0 || screen.h <= 0) return nullptr;
  Bitmap* copy = b_create(face->bitmap->kind, screen.w, screen.h);
  if (!copy) return nullptr;
  for (int y = 0; y < screen.h; ++y)
    for (int x = 0; x < screen.w; ++x)
      b_set_pixel(copy, x, y, b_get_pixel(face->bitmap, screen.x + x, screen.y + y));
  // Reported once, after the last pixel has been written directly.
  b_bits_changed(copy);
  return copy;
}

// The plot of the series of the horizontal scale in the plot's pixels.
void bode_paint(InstFace* face) {
  const Rect& plot = g_bode_displays[0].rect;
  BodePlotter& bode = bode_plotter();
  const BodeSettings& s = bode.settings;
  // A margin of 7 pixels on each side, which is why 7 is added to the coordinates further down.
  const int w = plot.w - 14, h = plot.h - 14;
  const bool log_axis = s.horizontal == 1;
  const std::vector<BodePoint> points = bode.bode_points(log_axis ? 1 : 0);
  // These limits keep w - 15 and h - 14 above zero, so the scales below are positive in size, and
  // a line needs two points.
  if (w <= 15 || h <= 14 || points.size() < 2) return;
  auto axis = [&](double f) { return log_axis ? std::log10(f) : f; };
  const double x0 = axis(points.front().frequency), x1 = axis(points.back().frequency);
  double (*table)(int) = s.quantity == 2   ? bode_phase_value
                         : s.vertical == 1 ? bode_decibel_value
                                           : bode_linear_value;
  // The active entries are indexes into the chosen table, not values. They give the ends of the
  // vertical range, while the horizontal range comes from the first and last frequency.
  const double v0 = table(s.active[0]), v1 = table(s.active[1]);
  // Equal ends would make the divisions below divide by zero, so no curve is drawn.
  if (x1 == x0 || v1 == v0) return;
  // For a plot 129 wide, w is 115 and 100 pixels span the axis. From 10 to 1000 Hz on the log axis
  // that is 50 pixels per decade, so 100 Hz lands at x = 50, or plot.x + 57.
  const double px = (w - 15) / (x1 - x0), py = (h - 14) / (v1 - v0);
  std::vector<POINT> pts;
  for (const BodePoint& p : points) {
    const double v = s.quantity == 2 ? p.phase : s.vertical == 1 ? p.decibels : p.ratio;
    // A ratio of zero has no finite decibel value; such points are left out and the line joins
    // their neighbours.
    if (!std::isfinite(v)) continue;
    const int x = int(std::lround((axis(p.frequency) - x0) * px));
    // Values beyond the vertical range are pinned to the edge, so the curve runs along it instead
    // of leaving the plot.
    const int y = std::clamp(int((v - v0) * py), 0, h - 1);
    // Each point must lie to the right of the last one kept. Several frequencies falling in one
    // pixel column therefore leave only the first.
    if (x < 0 || x >= w || (!pts.empty() && pts.back().x >= plot.x + 7 + x)) continue;
    pts.push_back(POINT{plot.x + 7 + x, plot.y + 7 + y});
  }
  if (pts.size() > 1) a_polyline(face, pts.data(), int(pts.size()), pen_colour(4));
}

// ---- Building ----

std::string g_error;

// The bitmap belongs to create_face from the call on, even when that fails, so callers do not free
// it. On failure g_error holds the reason and the output pointer is untouched.
bool build(int index, InstFace** out, Bitmap* bitmap, const char* title, const FaceSpin* spins,
           const FaceButtonGroup* groups, FaceDisplay* displays, SpinChangeFn change,
           const char* name, Area* parent) {
  InstFace* face = create_face(parent, bitmap, title);
  if (!face) {
    g_error = std::string("No memory for the face \"") + name + "\".";
    return false;
  }
  face->instrument = instrument_at(index);
  if (!ReadFaceFile(face, spins, groups, displays, change, name)) {
    g_error = face_file_error();
    Window* win = face_window(face);
    // Freeing the window takes the face inside it along; only a face without a window is freed
    // directly.
    o_free(win ? static_cast<Object*>(win) : face);
    return false;
  }
  *out = face;
  return true;
}

// Binds the faces to addresses inside the settings objects, so those must outlive the faces. When
// it fails, the faces already built stay in the tables and load_instrument_files frees them.
bool build_all(Area* parent) {
  MeterSettings& m = meter_settings();
  GeneratorSettings& g = generator_settings();
  ScopeSettings& s = oscilloscope().settings;
  BodeSettings& b = bode_plotter().settings;
  // The first number of a group is the length of its button table and has to follow when a button
  // is added. An entry with an empty name ends the list.
  const FaceButtonGroup meter_groups[] = {{"md", meter_modes, 4, 2, &m.mode},
                                          {"t", meter_couplings, 2, 2, &m.coupling},
                                          {"set", meter_set, 1, 0, &g_later.meter_set},
                                          {"", nullptr, 0, 0, nullptr}};
  const FaceButtonGroup fgen_groups[] = {{"wav", fgen_waves, 3, 1, &g.waveform},
                                         {"", nullptr, 0, 0, nullptr}};
  // The ranges of unit spins match their text tables: fru runs from 0 to 2 for three units, au
  // from 0 to 3 for four. Widening one requires extending the other.
  const FaceSpin fgen_spins[] = {{"fr", 1, 9990, 10, 1, nullptr, &g.frequency},
                                 {"fru", 0, 2, 1, 0, frequency_unit_text, &g.frequency_unit},
                                 {"dc", 1, 990, 10, 1, nullptr, &g.duty_cycle},
                                 {"amp", 0, 9990, 10, 1, nullptr, &g.amplitude},
                                 {"au", 0, 3, 1, 0, voltage_unit_text, &g.voltage_unit},
                                 {"off", -9990, 9990, 10, 1, nullptr, &g.offset},
                                 {"", 0, 0, 0, 0, nullptr, nullptr}};
  // Both oscilloscope faces take this table, so their spins work on the same variables.
  const FaceSpin scope_spins[] = {{"tb", 0, 30, 1, 0, time_base_text, &s.time_base},
                                  {"xp", -500, 500, 20, 2, nullptr, &s.x_position},
                                  {"tr", -500, 500, 10, 2, nullptr, &s.trigger_level},
                                  {"sa", 0, 26, 1, 0, volts_text, &s.channel[0].sensitivity},
                                  {"sb", 0, 26, 1, 0, volts_text, &s.channel[1].sensitivity},
                                  {"ya", -300, 300, 20, 2, nullptr, &s.channel[0].position},
                                  {"yb", -300, 300, 20, 2, nullptr, &s.channel[1].position},
                                  {"", 0, 0, 0, 0, nullptr, nullptr}};
  // The two rows differ in the command group alone: the normal face has max, the expanded one min,
  // rev and sv.
  const FaceButtonGroup scope_groups[2][7] = {
      {{"te", scope_edges, 2, 1, &s.trigger_edge},
       {"ts", scope_sources, 4, 1, &s.trigger_source},
       {"ca", scope_couplings, 3, 2, &s.channel[0].coupling},
       {"cb", scope_couplings, 3, 2, &s.channel[1].coupling},
       {"px", scope_modes, 3, 1, &s.display},
       {"cmd", scope_cmd, 1, 0, &g_later.scope_cmd},
       {"", nullptr, 0, 0, nullptr}},
      {{"te", scope_edges, 2, 1, &s.trigger_edge},
       {"ts", scope_sources, 4, 1, &s.trigger_source},
       {"ca", scope_couplings, 3, 2, &s.channel[0].coupling},
       {"cb", scope_couplings, 3, 2, &s.channel[1].coupling},
       {"px", scope_modes, 3, 1, &s.display},
       {"cmd", scope2_cmd, 3, 0, &g_later.scope2_cmd},
       {"", nullptr, 0, 0, nullptr}}};
  const FaceButtonGroup bode_groups[] = {
      {"hor", bode_two, 2, 1, &b.horizontal},     {"ver", bode_two, 2, 1, &b.vertical},
      {"bas", bode_quantity, 2, 1, &b.quantity},  {"cur", bode_cursor, 2, 0, &g_later.bode_cursor},
      {"cmd", bode_cmd, 1, 0, &g_later.bode_cmd}, {"", nullptr, 0, 0, nullptr}};
  // vi and vf index the phase, decibel or linear table, whichever is in use, so each of the three
  // must accept 0 to 30.
  const FaceSpin bode_spins[] = {{"hi", 1, 9990, 10, 1, nullptr, &b.initial_mantissa},
                                 {"hiu", 0, 4, 1, 0, bode_unit_text, &b.initial_unit},
                                 {"hf", 1, 9990, 10, 1, nullptr, &b.final_mantissa},
                                 {"hfu", 0, 4, 1, 0, bode_unit_text, &b.final_unit},
                                 {"vi", 0, 30, 1, 0, bode_vertical_text, &b.active[0]},
                                 {"vf", 0, 30, 1, 0, bode_vertical_text, &b.active[1]},
                                 {"", 0, 0, 0, 0, nullptr, nullptr}};
  LaterFaces& l = g_later;
  WordGenerator& wg = word_generator();
  WordGenSettings& w = wg.settings;
  LogicSettings& la = logic_analyzer().settings;
  const FaceButtonGroup wgen_groups[] = {{"md", wgen_modes, 3, 1, &w.mode},
                                         {"tre", two_edges, 2, 1, &w.trigger_edge},
                                         {"tr", wgen_sources, 2, 1, &w.trigger_source},
                                         {"cmd", wgen_cmd, 3, 0, &l.wgen_cmd},
                                         {"wrd", wgen_words, 16, 1, &wg.selected_word},
                                         {"", nullptr, 0, 0, nullptr}};
  const FaceSpin wgen_spins[] = {{"fr", 1, 9990, 10, 1, nullptr, &w.frequency},
                                 {"fru", 0, 2, 1, 0, frequency_unit_text, &w.frequency_unit},
                                 {"", 0, 0, 0, 0, nullptr, nullptr}};
  const FaceButtonGroup logic_groups[] = {{"tre", two_edges, 2, 1, &la.trigger_edge},
                                          {"trm", logic_modes, 3, 1, &la.trigger_mode},
                                          {"clr", logic_clear, 1, 0, &l.logic_clear},
                                          {"", nullptr, 0, 0, nullptr}};
  const FaceSpin logic_spins[] = {{"tb", 0, 30, 1, 0, time_base_text, &la.time_base},
                                  {"", 0, 0, 0, 0, nullptr, nullptr}};
  const FaceButtonGroup truth_groups[] = {{"cvt", truth_cvt, 6, 0, &l.truth_cvt},
                                          {"", nullptr, 0, 0, nullptr}};

  // Moves the picture out of the instrument kind. The pointer is cleared so that the face is left
  // as its only owner.
  auto take = [](int i) {
    InstrumentKind* k = instrument_kind(i);
    Bitmap* b = k->face;
    k->face = nullptr;
    return b;
  };
  auto title = [](int i) { return instrument_kind(i)->title.c_str(); };
  // The numbers are instrument indexes. Evaluation stops at the first failure, so the pictures of
  // later faces are not taken and stay with their kinds.
  if (!build(0, &g_faces[0], take(0), title(0), nullptr, meter_groups, g_meter_displays, nullptr,
             "meter", parent) ||
      !build(1, &g_faces[1], take(1), title(1), fgen_spins, fgen_groups, nullptr, changed_level1,
             "fgen", parent) ||
      !build(2, &g_scope_faces[0], take(2), title(2), scope_spins, scope_groups[0],
             g_scope_displays[0], scope_spin_changed, "scope", parent) ||
      !build(3, &g_faces[3], take(3), title(3), bode_spins, bode_groups, g_bode_displays,
             bode_spin_changed, "bode", parent) ||
      !build(4, &g_faces[4], take(4), title(4), wgen_spins, wgen_groups, nullptr, changed_level1,
             "wgen", parent) ||
      !build(5, &g_faces[5], take(5), title(5), logic_spins, logic_groups, g_logic_displays,
             logic_time_base_changed, "logic", parent) ||
      !build(6, &g_faces[6], take(6), title(6), nullptr, truth_groups, g_truth_displays, nullptr,
             "truth", parent))
    return false;
  // The expanded face's picture is a file of its own.
  FILE* in = res_open("scope2.f");
  Bitmap* expanded = in ? b_load(in) : nullptr;
  // Closed before the result is tested, so the failing path leaves no open file.
  if (in) res_close(in);
  if (!expanded) {
    g_error = "The file \"scope2.f\" is missing or damaged.";
    return false;
  }
  // Index 2 again: this second face belongs to the same oscilloscope instrument and carries the
  // same title.
  if (!build(2, &g_scope_faces[1], expanded, title(2), scope_spins, scope_groups[1],
             g_scope_displays[1], scope_spin_changed, "scope2", parent))
    return false;
  g_faces[INST_OSCILLOSCOPE] = g_scope_faces[s.expanded ? 1 : 0];
  // The paint hooks are set only here, where every face is known to exist.
  g_faces[0]->paint = meter_paint;
  g_faces[3]->paint = bode_paint;
  g_faces[INST_WORD_GENERATOR]->paint = wgen_paint;
  g_faces[INST_LOGIC_ANALYZER]->paint = logic_paint;
  // Copied while the logic analyzer's screen is still empty, then handed over together with the
  // place of its pattern display.
  g_logic_blank = screen_copy(g_faces[INST_LOGIC_ANALYZER], logic_screen_rect());
  logic_face_bind(g_faces[INST_LOGIC_ANALYZER], &g_logic_displays[1].rect, g_logic_blank);
  g_scope_faces[1]->paint = scope2_paint;
  Rect readouts[SCOPE2_READOUTS];
  // The offset of 2 skips the screen and hsb entries in front of the readouts.
  for (int i = 0; i < SCOPE2_READOUTS; ++i) readouts[i] = g_scope_displays[1][2 + i].rect;
  scope2_face_bind(g_scope_faces[1], &g_scope_displays[1][0].rect, readouts);
  scope_canvas_attach(g_scope_faces[1], g_scope_displays[1][0].rect, g_scope_displays[1][1].rect,
                      trace_colour);
  attach_truth_face(g_faces[6], g_truth_displays[0].rect, g_truth_displays[1].rect);
  if (!create_word_lines(g_faces[INST_WORD_GENERATOR]) ||
      !create_pattern_line(g_faces[INST_LOGIC_ANALYZER], g_logic_displays[1].rect)) {
    g_error = "No memory for the lines of the faces.";
    return false;
  }
  // The empty screens can still be copied here because the oscilloscope gets its trace output only
  // after build_all has succeeded.
  for (int e = 0; e < 2; ++e)
    g_scope_blank[e] = screen_copy(g_scope_faces[e], g_scope_displays[e][0].rect);
  return true;
}

}  // namespace

// Returns an empty text on success and otherwise the message to show. A call with the faces
// already loaded changes nothing and also counts as success.
std::string load_instrument_files(Area* parent) {
  g_error.clear();
  if (g_faces[0]) return "";
  if (!load_icon_archive() || !load_instrument_icons()) return instrument_files_error();
  if (!create_instruments(nullptr)) return "No memory for the instruments.";
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) give_instrument_icon(instrument_at(i));
  if (!build_all(parent)) {
    // Removes whatever was built before the failure. g_error is not touched by this, so the
    // message can still be returned.
    free_instrument_faces();
    return g_error;
  }
  // The instruments get their faces only when all are complete, so opening an icon cannot reach a
  // half-built one.
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) instrument_at(i)->face = g_faces[i];
  const int expanded = oscilloscope().settings.expanded;
  const Rect& screen = g_scope_displays[expanded ? 1 : 0][0].rect;
  // Zero stands for the normal face, whose two values are 15 and 20; the expanded face uses
  // SCOPE2_PPD for both.
  const int ppd = expanded ? SCOPE2_PPD : 0;
  // The expanded view can be several screens wide: 3 screens of 200 pixels give a width of 600.
  oscilloscope().set_screen(screen.w * (expanded ? scope_expanded_view().screens : 1), screen.h,
                            ppd ? ppd : 15, ppd ? ppd : 20);
  oscilloscope().set_trace_output(scope_traces, nullptr);
  oscilloscope().set_clear_output(scope_clear);
  oscilloscope().set_growth(scope_canvas_grow);
  oscilloscope().scope_scales();
  return "";
}

// For the oscilloscope this is the face in use, normal or expanded; an index out of range gives
// null.
InstFace* instrument_face(int index) {
  return index >= 0 && index < INSTRUMENT_COUNT ? g_faces[index] : nullptr;
}

InstFace* expanded_scope_face() { return g_scope_faces[1]; }

void scope_show_face(int expanded) {
  InstFace* from = g_scope_faces[expanded ? 0 : 1];
  InstFace* to = g_scope_faces[expanded ? 1 : 0];
  if (!to) return;
  Oscilloscope& scope = oscilloscope();
  // Set before the screen is cleared, because scope_clear and scope_traces choose their target by
  // this flag.
  scope.settings.expanded = expanded ? 1 : 0;
  const Rect& screen = g_scope_displays[expanded ? 1 : 0][0].rect;
  const int screens = expanded ? scope_expanded_view().screens : 1;
  scope.set_screen(screen.w * screens, screen.h, expanded ? SCOPE2_PPD : 15,
                   expanded ? SCOPE2_PPD : 20);
  // Read before the old window is hidden, as the answer would be lost afterwards. An oscilloscope
  // that was closed stays closed after the switch.
  const bool shown = from && face_window(from) && a_disp(face_window(from));
  if (from && face_window(from)) a_hide(face_window(from));
  // The table and the instrument must change together: traces are drawn through the one, and a
  // double press on the icon opens the other.
  g_faces[INST_OSCILLOSCOPE] = to;
  if (Instrument* in = instrument_at(INST_OSCILLOSCOPE)) in->face = to;
  scope.scope_scales();
  // Clears the new screen, since traces made for the other face's size do not fit it.
  scope.scope_clear_screen();
  if (shown && face_window(to)) a_show(face_window(to));
  RedrawFace(to);
}

// Also used after a build that failed halfway, so faces may be absent. The bindings and outputs
// are taken away first, so that nothing can draw on a face being freed.
void free_instrument_faces() {
  logic_face_bind(nullptr, nullptr, nullptr);
  b_free(g_logic_blank);
  g_logic_blank = nullptr;
  scope2_face_bind(nullptr, nullptr, nullptr);
  scope_canvas_attach(nullptr, {}, {}, nullptr);
  oscilloscope().set_growth(nullptr);
  oscilloscope().set_trace_output(nullptr, nullptr);
  oscilloscope().set_clear_output(nullptr);
  auto free_face = [](InstFace*& f) {
    if (!f) return;
    Window* win = face_window(f);
    o_free(win ? static_cast<Object*>(win) : f);
    f = nullptr;
  };
  // This entry only repeats one of g_scope_faces; left in place, the face would be freed twice by
  // the loops below.
  g_faces[INST_OSCILLOSCOPE] = nullptr;
  attach_truth_face(nullptr, {}, {});
  for (InstFace*& f : g_faces) free_face(f);
  for (int e = 0; e < 2; ++e) {
    free_face(g_scope_faces[e]);
    b_free(g_scope_blank[e]);
    g_scope_blank[e] = nullptr;
  }
  // The instruments live on without faces, so their pointers must not keep leading to freed ones.
  for (int i = 0; i < INSTRUMENT_COUNT; ++i)
    if (Instrument* in = instrument_at(i)) in->face = nullptr;
  // The lines, files and fonts are given up after the faces that used them.
  free_face_lines();
  free_instrument_files();
  release_face_fonts();
}
