/*
 * Builds the oscilloscope's expanded screen and keeps its canvas, scroll bar, crosshairs and
 * readouts in step with one shared view state. The record g holds the areas of the attached face,
 * while scroll, width and crosshair columns live in scope_expanded_view(). Scrolling, growth and
 * new traces change the view first and then use place_canvas to move the content and its bar;
 * drawing the canvas ends by refreshing the readouts. The view's screen size must be set before
 * scope_canvas_attach, which takes the crosshair columns and canvas size from it.
 */
#include "instruments/scope_canvas.h"

#include <algorithm>
#include <cmath>

#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/draw/port.h"
#include "gprim/drag/drag.h"
#include "gprim/scroll/scroll_pane.h"
#include "instruments/face_commands.h"
#include "instruments/inst_face.h"
#include "instruments/instruments_init.h"
#include "instruments/scope_expanded.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"

namespace {

constexpr int HANDLE_W = 15, HANDLE_H = 8;
// Half of HANDLE_W, so a handle placed at x = crosshair column inside the strip has its middle
// pixel, x + 7, exactly on that screen column.
constexpr int STRIP_PAD = 7;  // the strip reaches this far left of the screen

struct Parts {
  InstFace* face = nullptr;
  Rect screen{};
  ScrollPane* pane = nullptr;
  Area* canvas = nullptr;
  ScrollBox* bar = nullptr;
  Area* strip = nullptr;
  Area* handle[2] = {};
  Area* line[2] = {};
  int (*trace_colour)(int channel) = nullptr;
  ScopeReadouts shown{};  // the readouts as last drawn
  bool shown_valid = false;
};
Parts g;

ScopeExpandedView& view() { return scope_expanded_view(); }

double seconds_per_division() {
  return scope_seconds_per_division(oscilloscope().settings.time_base);
}
double volts_per_division(int c) {
  return scope_volts_per_division(oscilloscope().settings.channel[c].sensitivity);
}

int pen_of(int channel) {
  return pen_colour(view().trace_pen(g.trace_colour ? g.trace_colour(channel) : 0));
}

// ---- The canvas ----

// The time at canvas pixel 0.
double canvas_origin_time() {
  // x_position counts hundredths of a division, and a positive one shifts the trace right: 50 at 1
  // ms per division puts -0.5 ms at pixel 0.
  return -oscilloscope().settings.x_position * seconds_per_division() / 100.0;
}

// Zero volts at position 0 falls on h / 2, and one division of voltage adds SCOPE2_PPD. The clamp
// to -1..h holds far-off values one pixel outside the canvas, so they leave the picture without
// huge coordinates.
int canvas_y(int channel, double v, int h) {
  const ScopeChannel& c = oscilloscope().settings.channel[channel];
  const double y = h / 2.0 + (v / volts_per_division(channel) + c.position / 100.0) * SCOPE2_PPD;
  return int(std::lround(std::clamp(y, -1.0, double(h))));
}

void draw_grid(Area* a) {
  const ScopeColours c = view().colours();
  // The background covers the whole area, so it has to be painted before the grid.
  a_paint(a, pen_colour(c.background));
  const int w = a->rect.w, h = a->rect.h;
  for (int x = 0; x <= w; x += SCOPE2_PPD) a_line(a, x, 0, x, h - 1, pen_colour(c.grid));
  for (int y = 0; y <= h; y += SCOPE2_PPD)
    a_line(a, 0, y, w - 1, y, pen_colour(y == h / 2 ? c.middle : c.grid));
}

// The recorded run's traces over the visible columns (and one sample on
// either side, so that the lines reach the edges).
void draw_traces(Area* a) {
  const ScopeChannels ch = scope_channel_data();
  // The store can hold more than the recorded run, so drawing starts at the run's first sample:
  // 1000 stored and 300 recorded start at 700. A recorded count of 0 starts at n and draws no
  // trace.
  const size_t n = ch.time.size(),
               from_recorded = n - std::min(n, size_t(std::max(oscilloscope().recorded(), 0)));
  const ScopeSettings& s = oscilloscope().settings;
  const int h = a->rect.h;
  std::vector<POINT> pts;
  auto flush = [&](int pen) {
    if (pts.size() > 1) a_polyline(a, pts.data(), int(pts.size()), pen);
    pts.clear();
  };
  // A/B puts channel A across and B up, B/A the reverse. The whole run is drawn in sample order,
  // with no cut at the visible columns.
  if (s.display != SCOPE_YT) {
    const int hc = s.display == SCOPE_AB ? 0 : 1;
    const std::vector<double>& hv = hc == 0 ? ch.a : ch.b;
    const std::vector<double>& vv = hc == 0 ? ch.b : ch.a;
    for (size_t i = from_recorded; i < n; ++i) {
      const double x = a->rect.w / 2.0 + hv[i] / volts_per_division(hc) * SCOPE2_PPD;
      pts.push_back(POINT{int(std::lround(x)), canvas_y(1 - hc, vv[i], h)});
    }
    flush(pen_of(0));
    return;
  }
  const double spp = seconds_per_division() / SCOPE2_PPD, t0 = canvas_origin_time();
  const double left = t0 + view().scroll * spp, right = left + view().width * spp;
  const int connected[2] = {ch.connected_a, ch.connected_b};
  for (int c = 0; c < 2; ++c) {
    if (!connected[c]) continue;
    const std::vector<double>& v = c == 0 ? ch.a : ch.b;
    for (size_t i = from_recorded; i < n; ++i) {
      // Sample times must ascend. A sample is dropped while its successor is still left of the
      // window, and the loop ends once its predecessor lies right of it: times 0 to 4 in a window
      // 1.5 to 2.5 keep 1, 2 and 3.
      const bool before = i + 1 < n && ch.time[i + 1] < left;
      const bool after = i > from_recorded && ch.time[i - 1] > right;
      if (before) continue;
      if (after) break;
      const double x = (ch.time[i] - t0) / spp;
      pts.push_back(
          POINT{int(std::lround(std::clamp(x, -32000.0, 32000.0))), canvas_y(c, v[i], h)});
    }
    flush(pen_of(c));
  }
}

void canvas_draw(Area* a, int mode) {
  if (mode == 0) return;
  draw_grid(a);
  draw_traces(a);
  scope_canvas_refresh_readouts();
}

void canvas_class_init(ClassRec* rec) {
  area_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = canvas_draw;
}
AreaClass ScopeArea_class = {{&Area_class, canvas_class_init, sizeof(Area), "ScopeArea", nullptr,
                              nullptr, nullptr, nullptr, 0},
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr};

// ---- The scroll bar ----

void bar_scroll(HWND, int code, HWND control) {
  // Codes other than the two thumb codes leave pos at 0. The position is fetched with
  // GetScrollInfo because the scroll message itself holds only 16 bits of it; nTrackPos is the
  // thumb during the drag, nPos the bar's stored position.
  int pos = 0;
  if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_TRACKPOS | SIF_POS;
    if (!GetScrollInfo(control, SB_CTL, &si)) return;
    pos = code == SB_THUMBTRACK ? si.nTrackPos : si.nPos;
    if (code == SB_THUMBTRACK && !IsWindowEnabled(control)) return;
  }
  scope_canvas_scroll(code, pos);
}

void bar_class_init(ClassRec* rec) {
  sbox_class_init(rec);
  static_cast<ScrollBoxClass*>(rec)->scroll = bar_scroll;
}
ScrollBoxClass MySBox_class = {{{&ScrollBox_class, bar_class_init, sizeof(ScrollBox), "MySBox",
                                 nullptr, nullptr, nullptr, nullptr, 0},
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr},
                               nullptr};

// ---- The crosshairs ----

int which_handle(Area* a) {
  for (int k = 0; k < 2; ++k)
    if (g.handle[k] == a) return k;
  return -1;
}

// The handle's picture: a pointer of its crosshair's colour on the face's
// ground, its tip on the bar.
void handle_draw(Area* a, int mode) {
  if (mode == 0) return;
  a_paint(a, pen_colour(face_colours.button));
  const int k = std::max(0, which_handle(a));
  const int pen = pen_colour(view().colours().crosshair[k]);
  for (int row = 0; row < HANDLE_H - 1; ++row) {
    const int half = HANDLE_H - 2 - row;  // the tip at the bottom
    a_line(a, HANDLE_W / 2 - half, row + 1, HANDLE_W / 2 + half, row + 1, pen);
  }
  a_line(a, HANDLE_W / 2, 0, HANDLE_W / 2, 0, pen);
}

int handle_feedback(Area* a, void*, int dx, int, int draw) {
  const int k = which_handle(a);
  if (k >= 0 && draw && dx) scope_crosshair_move(k, dx);
  return 0;
}

// A left press with detail 0 starts the drag; other events go to the plain area handler. The
// crosshair moves step by step through handle_feedback while drag_run is active, so nothing is
// left to do after it.
int handle_event(Area* a, Event* ev) {
  if (ev->type != E_LEFT_DOWN || ev->detail) return area_event(a, ev);
  if (which_handle(a) < 0) internal_error("", "plot", __LINE__);
  drag_run(a, nullptr, nullptr, handle_feedback, E_LEFT_UP);
  return 1;
}

void handle_class_init(ClassRec* rec) {
  area_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = handle_draw;
  static_cast<AreaClass*>(rec)->event = handle_event;
}
AreaClass ScopeCrosshair_class = {{&Area_class, handle_class_init, sizeof(Area), "ScopeCrosshair",
                                   nullptr, nullptr, nullptr, nullptr, 0},
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr};

void line_draw(Area* a, int mode) {
  if (mode == 0) return;
  const int k = g.line[1] == a ? 1 : 0;
  a_paint(a, pen_colour(view().colours().crosshair[k]));
}
void line_class_init(ClassRec* rec) {
  area_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = line_draw;
}
AreaClass ScopeCrosshairBar_class = {{&Area_class, line_class_init, sizeof(Area),
                                      "ScopeCrosshairBar", nullptr, nullptr, nullptr, nullptr, 0},
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

// Handles and bars stand at the crosshairs' columns.
void place_crosshairs() {
  // Handles sit in the strip's coordinates and bars in the face's, hence the added screen offset.
  // Neither uses the scroll: a crosshair keeps its screen column while the trace moves beneath it.
  for (int k = 0; k < 2; ++k) {
    const int x = view().crosshair[k];
    if (g.handle[k]) a_move(g.handle[k], x, 0);
    if (g.line[k]) a_move(g.line[k], g.screen.x + x, g.screen.y - 1);
  }
}

// The canvas at the view's scroll; the bar follows.
void place_canvas() {
  if (!g.pane || !g.canvas) return;
  const int w = view().width * view().screens;
  spane_place_content(g.pane, -view().scroll, 0, w, view().height);
  spane_update_bars(g.pane);
}

}  // namespace

void scope_canvas_attach(InstFace* face, const Rect& screen, const Rect& bar,
                         int (*trace_colour)(int channel)) {
  // The old areas are forgotten before anything else, without being destroyed here, so a null face
  // leaves the pointers in g null for the tests elsewhere.
  g = Parts{};
  if (!face) return;
  g.face = face;
  g.screen = screen;
  g.trace_colour = trace_colour;
  ScopeExpandedView& v = view();
  v.screens = 1;
  v.scroll = 0;
  g.pane = spane_create(&ScrollPane_class, face, &screen);
  if (!g.pane) return;
  g.pane->flags |= A_OPAQUE;
  const Rect inside{0, 0, screen.w, screen.h};
  g.canvas = a_create(&ScopeArea_class, g.pane, &inside);
  if (g.canvas) {
    g.canvas->flags |= A_OPAQUE;
    a_show(g.canvas);
  }
  a_show(g.pane);
  const Rect bar_at{bar.x + 2, bar.y, bar.w, bar.h};
  g.bar = sbox_create(&MySBox_class, face, &bar_at, SB_AXIS_H);
  if (g.bar) {
    spane_set_bars(g.pane, g.bar, nullptr);
    a_show(g.bar);
  }
  // The strip starts 7 pixels left of the screen and is 16 wider, so a handle at the last column,
  // w - 1, reaches w + 14 and still fits.
  const Rect strip{screen.x - STRIP_PAD, screen.y + screen.h + 2, screen.w + 16, HANDLE_H};
  g.strip = a_create(&Area_class, face, &strip);
  if (g.strip) {
    a_show(g.strip);
    for (int k = 0; k < 2; ++k) {
      const Rect r{v.crosshair[k], 0, HANDLE_W, HANDLE_H};
      g.handle[k] = a_create(&ScopeCrosshair_class, g.strip, &r);
      if (!g.handle[k]) continue;
      g.handle[k]->flags |= A_OPAQUE;
      a_show(g.handle[k]);
    }
  }
  for (int k = 0; k < 2; ++k) {
    const Rect r{screen.x + v.crosshair[k], screen.y - 1, 1, screen.h + 2};
    g.line[k] = a_create(&ScopeCrosshairBar_class, face, &r);
    if (!g.line[k]) continue;
    g.line[k]->flags |= A_OPAQUE;
    a_show(g.line[k]);
  }
  place_canvas();
}

ScrollPane* scope_canvas_pane() { return g.pane; }
Area* scope_canvas() { return g.canvas; }
Area* scope_crosshair_handle(int which) {
  return which == 0 || which == 1 ? g.handle[which] : nullptr;
}
Area* scope_crosshair_bar(int which) { return which == 0 || which == 1 ? g.line[which] : nullptr; }

void scope_canvas_set_screens(int screens) {
  ScopeExpandedView& v = view();
  // Counts outside 1 to SCOPE2_MAX_SCREENS are clamped; a width of 400 and 3 screens then gives a
  // scroll of 800, the first column of the last screen.
  v.screens = std::clamp(screens, 1, SCOPE2_MAX_SCREENS);
  v.scroll = v.width * (v.screens - 1);  // the right end shown
  if (g.canvas) a_hide(g.pane);
  place_canvas();
  if (g.canvas) a_show(g.pane);
  if (oscilloscope().settings.expanded)
    oscilloscope().set_screen(v.width * v.screens, v.height, SCOPE2_PPD, SCOPE2_PPD);
}

int scope_canvas_screens_for(double largest, double origin, double edge, int screens) {
  // Written as a negation so that a NaN bound, as well as an empty span, keeps the present count.
  if (!(edge > origin)) return screens;
  // Screens used so far, rounded up, plus one spare: origin 0, edge 2 and 2 screens with largest
  // 2.5 give 3 + 1 = 4. The 1e-12 stops an end exactly on a screen border from rounding up, and
  // the clamp comes before the cast so that a huge need cannot overflow the int.
  const double need = std::ceil((largest - origin - 1e-12) * screens / (edge - origin)) + 1;
  return int(std::clamp(need, 1.0, double(SCOPE2_MAX_SCREENS)));
}

int scope_canvas_grow(double largest, double origin, double edge) {
  ScopeExpandedView& v = view();
  if (!g.canvas || !oscilloscope().settings.expanded || v.screens >= SCOPE2_MAX_SCREENS) return 0;
  const int screens = scope_canvas_screens_for(largest, origin, edge, v.screens);
  if (screens <= v.screens) return 0;
  scope_canvas_set_screens(screens);
  scope_canvas_refresh_readouts();
  return v.width * v.screens;
}

void scope_canvas_scroll(int code, int pos) {
  // The flush comes before v.scroll is read because scope_canvas_trace can itself move the view to
  // the right end.
  oscilloscope().scope_flush_traces();
  ScopeExpandedView& v = view();
  const int before = v.scroll;
  v.scroll_by(code, pos);
  if (v.scroll == before) return;
  // The flag is off just while the canvas is placed and goes back to its earlier value, not to 1,
  // so a caller that had it off keeps it off.
  const int old = show_face_bitmaps;
  show_face_bitmaps = 0;
  place_canvas();
  show_face_bitmaps = old;
  oscilloscope().scope_flush_traces();
  // A displayed canvas refreshes the readouts from canvas_draw; otherwise they are refreshed
  // directly, as the crosshairs now stand over other times.
  if (g.canvas && a_disp(g.canvas)) a_damage_all(g.canvas);
  else scope_canvas_refresh_readouts();
}

void scope_crosshair_move(int which, int dx) {
  view().move_crosshair(which, dx);
  place_crosshairs();
  scope_canvas_refresh_readouts();
}

void scope_canvas_trace(const ScopePoint* points, int count, int pen) {
  if (!g.canvas || count < 2) return;
  // New points bring the canvas's right end back into view.
  ScopeExpandedView& view_now = view();
  const int end = view_now.width * (view_now.screens - 1);
  if (view_now.scroll != end) {
    view_now.scroll = end;
    const int old = show_face_bitmaps;
    show_face_bitmaps = 0;
    place_canvas();
    show_face_bitmaps = old;
    if (a_disp(g.canvas)) a_damage_all(g.canvas);
  }
  std::vector<POINT> pts(static_cast<size_t>(count));
  int lo = points[0].x, hi = points[0].x;
  for (int i = 0; i < count; ++i) {
    pts[size_t(i)] = POINT{points[i].x, points[i].y};
    lo = std::min(lo, points[i].x);
    hi = std::max(hi, points[i].x);
  }
  if (a_disp(g.canvas)) a_polyline(g.canvas, pts.data(), count, pen);
  // A crosshair on a column just written shows its new values.
  const ScopeExpandedView& v = view();
  // Crosshairs are screen columns and points canvas columns, so the scroll is added: column 100 at
  // scroll 800 tests 900. One refresh covers both crosshairs, hence the break.
  for (int k = 0; k < 2; ++k) {
    const int x = v.crosshair[k] + v.scroll;
    if (x >= lo && x <= hi) {
      scope_canvas_refresh_readouts();
      break;
    }
  }
}

void scope_canvas_cleared() {
  // Without samples (a reset) the readouts are blank even while unseen;
  // printing reads them.
  if (!oscilloscope().scope_has_samples()) view().record_columns();
  if (!g.canvas) return;
  if (oscilloscope().recorded() == 0 && view().screens != 1) scope_canvas_set_screens(1);
  if (a_disp(g.canvas)) a_damage_all(g.canvas);
}

void scope_canvas_refresh_readouts() {
  ScopeExpandedView& v = view();
  // Done before the face test, so that the view's own readouts stay current with no face attached.
  v.record_columns();
  const ScopeReadouts r = v.readouts();
  if (!g.face) return;
  // The first refresh after an attach counts as a change. After that a value is compared just
  // where it is shown, so a leftover number behind a blank readout causes no redraw.
  bool changed = !g.shown_valid;
  for (int i = 0; i < SCOPE2_READOUTS && !changed; ++i)
    changed = r.shown[i] != g.shown.shown[i] || (r.shown[i] && r.value[i] != g.shown.value[i]);
  g.shown = r;
  g.shown_valid = true;
  if (changed && a_disp(g.face)) scope2_damage_readouts();
}
