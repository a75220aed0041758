// The status display: its area, its text and the throttle of times and
// frequencies.
#include "app/topline/progress.h"

#include <cstdio>
#include <cstring>

#include "gprim/draw/port.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/startup_state.h"

// Draws and updates the one global status display through which a run reports its state, time and
// frequency. State changes go through set_status, which repaints at once and reopens the throttle.
// Times and frequencies pass the shared throttle, are formatted, and reach set_status_value, which
// repaints only when the text differs. Without a display the setters draw nothing and the getters
// give an empty text and the hidden mode.
int32_t C_ProgBody = -1;

namespace {

Progress* g_progress = nullptr;
// NULL means the toolkit's font, looked up at each use, so a toolkit font set later is picked up.
Font* g_status_font = nullptr;
bool g_throttle_open = true;  // the next time or frequency is shown at once
int32_t g_last_shown_cs = 0;

Font* status_font() { return g_status_font ? g_status_font : g_toolkit_font; }

// The target must hold STATUS_TEXT_MAX + 1 characters; NULL is stored as an empty text.
void copy_text(char* to, const char* text) {
  std::snprintf(to, STATUS_TEXT_MAX + 1, "%s", text ? text : "");
}

// A one-unit sunken frame: dark along the top and left, light along the
// bottom and right (y grows upward).
void draw_frame(Area* area) {
  const int w = area->rect.w, h = area->rect.h;
  // Below two units the opposite edges would fall on the same line.
  if (w < 2 || h < 2) return;
  const int dark = pen_colour(8), light = pen_colour(15);
  a_line(area, 0, h - 1, w - 1, h - 1, dark);
  a_line(area, 0, 0, 0, h - 1, dark);
  a_line(area, 0, 0, w - 1, 0, light);
  a_line(area, w - 1, 0, w - 1, h - 1, light);
}

void progress_draw(Area* area, int) {
  auto* p = static_cast<Progress*>(area);
  Rect all{0, 0, area->rect.w, area->rect.h};
  a_fill_rect(area, &all, C_ProgBody == -1 ? PEN_BG : pen_colour(C_ProgBody));
  draw_frame(area);
  Font* font = status_font();
  const int len = int(std::strlen(p->text));
  // Without a font or a text, the display is just its background and frame.
  if (!font || len == 0) return;
  const int tw = f_text_width(font, p->text, len);
  // Centred both ways: in a width of 140, a text 60 wide starts at x = 40.
  const int x = (area->rect.w - tw) / 2;
  const int y = (area->rect.h - font->height) / 2;
  a_text(area, x, y, font, p->text, len, PEN_FG);
}

// The global pointer is cleared before the area goes, so later status calls find no display
// instead of a destroyed one.
void progress_destroy(Object* obj) {
  forget_progress(static_cast<Progress*>(obj));
  area_destroy(obj);
}

void repaint() {
  if (g_progress && !(g_progress->flags & A_HIDDEN)) a_draw(g_progress);
}

// Whether a time or frequency may be shown now (and, when so, notes it).
bool throttle_pass() {
  // With the last one shown at 1000, a call at 1024 is refused and one at 1025 passes. A refused
  // call leaves the noted time alone, so frequent calls cannot postpone the next update forever.
  const int32_t now = gb_time(nullptr);
  if (!g_throttle_open && now - g_last_shown_cs < PROGRESS_THROTTLE_CS) return false;
  g_throttle_open = false;
  g_last_shown_cs = now;
  return true;
}

}  // namespace

AreaClass Progress_class = {{&Area_class, progress_class_init, sizeof(Progress), "Progress",
                             nullptr, nullptr, nullptr, nullptr, 0},
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};

// The base class fills the record first; the other way round it could overwrite these methods.
void progress_class_init(ClassRec* rec) {
  area_class_init(rec);
  rec->destroy = progress_destroy;
  rec->clone = method_no_clone;
  static_cast<AreaClass*>(rec)->draw = progress_draw;
}

// The newest display becomes the global one, and its first time or frequency is shown without
// waiting.
Progress* create_progress(AreaClass* cls, Area* parent, const Rect* rect) {
  auto* p = static_cast<Progress*>(a_create(cls, parent, rect));
  if (!p) return nullptr;
  p->flags |= A_OPAQUE;
  p->text[0] = 0;
  p->mode = PROGRESS_SHOWN;
  g_progress = p;
  g_throttle_open = true;
  return p;
}

Progress* get_progress() { return g_progress; }

void forget_progress(Progress* progress) {
  if (g_progress == progress) g_progress = nullptr;
}

void set_status_font(Font* font) { g_status_font = font; }
Font* get_status_font() { return status_font(); }

void set_status(int mode, const char* text) {
  // Comes before the test for a display, so the throttle is reopened even when there is none.
  g_throttle_open = true;
  if (!g_progress) return;
  g_progress->mode = mode;
  copy_text(g_progress->text, text);
  if (mode == PROGRESS_HIDDEN) {
    a_hide(g_progress);
  } else {
    if (g_progress->flags & A_HIDDEN) a_show(g_progress);
    repaint();
  }
}

void set_status_value(const char* text) {
  if (!g_progress) return;
  // Compared after cutting: a longer text that differs only beyond the limit causes no repaint.
  char cut[STATUS_TEXT_MAX + 1];
  copy_text(cut, text);
  if (std::strcmp(cut, g_progress->text) == 0) return;
  std::memcpy(g_progress->text, cut, sizeof cut);
  repaint();
}

void show_status_time(double seconds) {
  // The result is ignored on purpose: this time is shown regardless, but noting it makes the
  // throttled calls wait their turn.
  throttle_pass();
  char text[64];
  format_status_time(seconds, text, sizeof text);
  set_status_value(text);
}

void show_status_time_throttled(double seconds) {
  // Tested before formatting, so refused calls cost little.
  if (!throttle_pass()) return;
  char text[64];
  format_status_time(seconds, text, sizeof text);
  set_status_value(text);
}

void show_status_frequency(double hertz) {
  // Shares the throttle with the times, so a time just shown also holds back a frequency.
  if (!throttle_pass()) return;
  char text[64];
  format_status_frequency(hertz, text, sizeof text);
  set_status_value(text);
}

// Points into the display's own buffer, so it changes with the status and ends with the display.
const char* status_text() { return g_progress ? g_progress->text : ""; }

int status_mode() { return g_progress ? g_progress->mode : PROGRESS_HIDDEN; }

// Without a display the record holds an empty text, the hidden mode and shown 0.
void save_status(StatusRecord* out) {
  copy_text(out->text, status_text());
  out->mode = status_mode();
  out->shown = g_progress && !(g_progress->flags & A_HIDDEN);
}

void restore_status(const StatusRecord* record) {
  if (!g_progress) return;
  copy_text(g_progress->text, record->text);
  g_progress->mode = record->mode;
  // Visibility follows the saved flag, not the mode, and unlike set_status this leaves the
  // throttle as it was.
  if (record->shown) {
    a_show(g_progress);
    repaint();
  } else {
    a_hide(g_progress);
  }
}
