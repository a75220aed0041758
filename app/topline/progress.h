// The status display of the top line: one global area that shows a text of
// up to 16 characters, the state of a run and its simulated time or
// frequency. Times and frequencies are shown at most once per 25
// centiseconds; any other change is shown at once.
#pragma once
#include <cstdint>

#include "app/topline/status_format.h"
#include "gprim/area/area.h"

struct Font;

// Modes of the display.
constexpr int PROGRESS_SHOWN = 2;
constexpr int PROGRESS_HIDDEN = 3;
// Centiseconds that must pass between two times or frequencies shown.
constexpr int PROGRESS_THROTTLE_CS = 25;

struct Progress : Area {
  char text[STATUS_TEXT_MAX + 1];
  int32_t mode;
};
extern AreaClass Progress_class;
void progress_class_init(ClassRec* rec);

// The colour the display is filled with (-1: the default pen).
extern int32_t C_ProgBody;

// A display (opaque, mode shown, empty); it becomes the global one. NULL
// when memory runs out.
Progress* create_progress(AreaClass* cls, Area* parent, const Rect* rect);
Progress* get_progress();
// Forgets the global display (it is being destroyed).
void forget_progress(Progress* progress);
// The font of the text (NULL: the toolkit's font).
void set_status_font(Font* font);
// The font the text is drawn in (NULL when there is none yet).
Font* get_status_font();

// Mode and text (cut to 16 characters) stored, the throttle reset; hidden
// in mode 3, shown in mode 2, repainted at once.
void set_status(int mode, const char* text);
// The text, when it differs, replaces the display's and is repainted.
void set_status_value(const char* text);
void show_status_time(double seconds);
void show_status_time_throttled(double seconds);
void show_status_frequency(double hertz);
// The display's text ("" without a display) and mode.
const char* status_text();
int status_mode();

// What save_status keeps and restore_status puts back.
struct StatusRecord {
  char text[STATUS_TEXT_MAX + 1];
  int32_t mode;
  int32_t shown;
};
void save_status(StatusRecord* out);
void restore_status(const StatusRecord* record);
