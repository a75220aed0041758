// The area-drawn numeric field Spin: a value between a minimum and a
// maximum in steps, shown through a text function, changed by dragging the
// mouse, by pressing in its upper or lower half, or (flag 1) by choosing
// from a popup of all values.
#pragma once

#include <cstdint>

#include "gprim/area/area.h"

struct Font;
struct Spin;

typedef char* (*SpinTextFn)(char* buffer, Spin* spin);
typedef void (*SpinFn)(Spin* spin);

// Flags.
constexpr int32_t SPIN_MENU = 1;  // a press opens a menu of all values
constexpr int32_t SPIN_EDITOR = 2;  // an embedded text editor
// Bit of the toolkit-wide spin options: press mode instead of drag mode.
constexpr int32_t SPIN_PRESS_MODE = 4;

struct Spin : Area {
  int32_t minimum, maximum, step;
  int32_t own_value;
  int* value;  // the caller's variable, or &own_value
  SpinTextFn text;  // NULL: the value in the format
  const char* format;  // NULL: " % d "
  Font* font;
  int32_t text_x, text_y;
  int32_t text_cap;  // most characters shown
  int32_t sflags;
  SpinFn live;  // after each change during a drag
  SpinFn change;  // when a change ends
};
extern AreaClass Spin_class;

// The flags spin fields may have (the rest are masked at creation), and the
// toolkit-wide spin options (SPIN_PRESS_MODE).
extern int32_t spin_allowed_flags;
extern int32_t spin_options;

Spin* spin_create(AreaClass* cls, Area* parent, const Rect* rect, int text_x, int text_y, int min,
                  int max, int step, SpinTextFn text, int* value, Font* font, int text_cap,
                  int32_t flags, const char* format);
// Clamps and stores the value and shows it.
void spin_set(Spin* spin, int value);
void spin_refresh(Spin* spin);
