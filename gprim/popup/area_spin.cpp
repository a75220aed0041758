// The area-drawn spin field.
#include "gprim/popup/area_spin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gprim/area/cursor.h"
#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "gprim/popup/popup.h"

// Shows an integer kept in the caller's variable, or in the spin itself, and lets a left press
// change it between minimum and maximum. The press leads to a popup of the values, to a drag that
// turns motion into steps, or to a held press that repeats. Drag and press run their own event
// loops until the button comes up, calling live for each move that alters the value and change
// once at the end. The menu calls change only when a different value was picked.
int32_t spin_allowed_flags = SPIN_MENU;  // no embedded editor yet
int32_t spin_options = 0;

namespace {
constexpr const char* MODULE = "spin";
constexpr int TEXT_SIZE = 64;
constexpr int MENU_ROWS = 16;  // values the menu shows at once
constexpr int MAX_VALUES = 4096;  // values the menu lists at most
constexpr int DRAG_UNIT = 50;  // accumulated pixels per step
constexpr int FAST_MOTION = 30;  // a motion this long counts more
constexpr int FIRST_REPEAT_CS = 30, LATER_REPEAT_CS = 20;
constexpr int PRESS_ROWS_PER_STEP = 5;
constexpr int SHAPE_UP = 13, SHAPE_DOWN = 14, SHAPE_DEFAULT = -1;

bool derives_from(const ClassRec* cls, const ClassRec* base) {
  for (; cls; cls = cls->super)
    if (cls == base) return true;
  return false;
}

int clamp_value(Spin* s, int v) { return std::clamp(v, s->minimum, s->maximum); }

// The callback is handed only the spin, so the value to format is stored in it for the call and
// put back afterwards. The result may point into buf, which must hold TEXT_SIZE bytes and outlive
// it.
const char* text_of(Spin* s, int value, char* buf) {
  int saved = *s->value;
  *s->value = value;
  const char* t;
  if (s->text) {
    t = s->text(buf, s);
  } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(buf, TEXT_SIZE, s->format ? s->format : " % d ", value);
#pragma GCC diagnostic pop
    t = buf;
  }
  *s->value = saved;
  return t ? t : "";
}

void spin_draw(Area* a, int mode) {
  if (mode == 0) return;
  auto* s = static_cast<Spin*>(a);
  a_paint(a, PEN_BG);
  if (!s->font) return;
  char buf[TEXT_SIZE];
  const char* t = text_of(s, *s->value, buf);
  int n = std::min(int(strlen(t)), s->text_cap > 0 ? s->text_cap : TEXT_SIZE);
  a_text(a, s->text_x, s->text_y, s->font, t, n, PEN_FG);
}

// Moves the value by n steps; redraws when its text changed.
bool move_by(Spin* s, int steps) {
  int old = *s->value;
  // Computed in long long so that a large step cannot overflow. The limit wins over the step grid:
  // 8 plus a step of 5 with maximum 10 gives 10.
  int v = clamp_value(s, int(std::clamp<long long>((long long)old + (long long)steps * s->step,
                                                   INT32_MIN, INT32_MAX)));
  if (v == old) return false;
  char a[TEXT_SIZE], b[TEXT_SIZE];
  bool redraw = strcmp(text_of(s, old, a), text_of(s, v, b)) != 0;
  *s->value = v;
  if (redraw) a_draw(s);
  if (s->live) s->live(s);
  return true;
}

// ---- The menu of all values ---------------------------------------------------------------
Spin* menu_spin = nullptr;
char menu_text[TEXT_SIZE];

// The cookie counts steps above minimum: with minimum 10 and step 5, cookie 3 is the value 25.
// Returning 0 ends the list, once the next value would pass maximum or MAX_VALUES rows are made.
int32_t value_rows(MenuSpec* copy, void*, int32_t cookie, int) {
  Spin* s = menu_spin;
  int v = s->minimum + cookie * s->step;
  copy->flags = MK_COMMAND | (v == *s->value ? MF_ROW_CHECKED : 0);
  // Each row's text lives until the next is made: the popup measures and
  // draws through copies it refreshes by cookie.
  static char texts[MAX_VALUES][TEXT_SIZE];
  char* t = texts[size_t(cookie) % MAX_VALUES];
  snprintf(t, TEXT_SIZE, "%s", text_of(s, v, menu_text));
  copy->text = t;
  copy->context = reinterpret_cast<void*>(intptr_t(cookie));  // which value the row is
  copy->command = [](MenuSpec*, void*, MenuItem*) {};
  long long next = (long long)v + s->step;
  return next <= s->maximum && s->step > 0 && cookie + 1 < MAX_VALUES ? cookie + 1 : 0;
}

void choose_from_menu(Spin* s) {
  int old = *s->value;
  int x, y;
  a_get_position(s, a_root(s), &x, &y);
  MenuSpec rows[] = {{MK_LIST, "", MENU_ROWS, 0, nullptr, nullptr, {nullptr}, nullptr},
                     {MK_END, nullptr, 0, 0, nullptr, nullptr, {nullptr}, nullptr}};
  rows[0].sub.list = value_rows;
  // The list function gets no spin argument and finds it through menu_spin. The former value is
  // restored afterwards, so nested menus keep their own spin.
  Spin* outer = menu_spin;
  menu_spin = s;
  MenuSpec* chosen =
      menu_popup(a_root(s), x, y + s->rect.h, MENU_HANG_RIGHT, rows, s, 0, s->font, 0, s->rect.w);
  menu_spin = outer;
  if (!chosen) return;
  long long v = s->minimum + (long long)reinterpret_cast<intptr_t>(chosen->context) * s->step;
  *s->value = clamp_value(s, int(std::min<long long>(v, s->maximum)));
  if (*s->value != old) {
    a_draw(s);
    if (s->change) s->change(s);
  }
}

void drag(Spin* s) {
  t_shape_push(0);
  int acc = 0;
  // Hundreds of steps in the range, so that fast motion covers a long range sooner; 0 to 1000 by 1
  // gives 10.
  int range_steps = s->step > 0 ? (s->maximum - s->minimum) / s->step / 100 : 1;
  for (;;) {
    Event ev;
    a_flush_damage();
    i_get_event(E_MOTION | E_LEFT_UP, &ev, 0);
    if (ev.type == E_LEFT_UP) break;
    int d = ev.dx + ev.dy;
    // With range_steps 10, a motion of 65 counts as 65 * 2 * 10 = 1300, which is 26 steps.
    if (std::abs(d) >= FAST_MOTION) d = d * (std::abs(d) / FAST_MOTION) * std::max(1, range_steps);
    acc += d;
    if (std::abs(acc) >= DRAG_UNIT) {
      move_by(s, acc / DRAG_UNIT);
      // The remainder is dropped: 120 accumulated pixels make 2 steps and the other 20 are lost.
      acc = 0;
    }
  }
  t_shape_pop();
  if (s->change) s->change(s);
}

// The first step comes at once because delay starts at 0; the next waits FIRST_REPEAT_CS, later
// ones LATER_REPEAT_CS. Direction follows the half the pointer is in now, and distance from the
// start adds speed: 12 rows away gives 12 / 5 + 1 = 3 steps. The release itself makes no step.
void press(Spin* s, const Event& start) {
  int y0 = start.y;
  int32_t last = start.time;
  int delay = 0;
  int repeats = 0;
  Event ev = start;
  for (;;) {
    bool up = ev.y >= s->rect.h / 2;
    if (ev.time >= last + delay) {
      int n = std::abs(ev.y - y0) / PRESS_ROWS_PER_STEP + 1;
      move_by(s, up ? n : -n);
      last = ev.time;
      delay = repeats++ == 0 ? FIRST_REPEAT_CS : LATER_REPEAT_CS;
    }
    t_shape_set(up ? SHAPE_UP : SHAPE_DOWN);
    a_flush_damage();
    e_event(s, E_ALL, &ev);
    if (ev.type == E_LEFT_UP) break;
  }
  if (s->change) s->change(s);
}

int spin_event(Area* a, Event* ev) {
  auto* s = static_cast<Spin*>(a);
  if (ev->type != E_LEFT_DOWN) return 0;
  if (s->sflags & SPIN_EDITOR) return 0;
  if (s->sflags & SPIN_MENU) {
    choose_from_menu(s);
    return 1;
  }
  // Reached only without SPIN_MENU, so spin_options has no effect on a spin that opens a menu.
  if (!(spin_options & SPIN_PRESS_MODE)) drag(s);
  else press(s, *ev);
  return 1;
}

// The shape tells which way the half under the pointer would move the value, and falls back to the
// default when that limit is already reached.
int spin_cursor(Area* a) {
  auto* s = static_cast<Spin*>(a);
  int x, y, ax, ay;
  i_last_pos(&x, &y);
  a_get_position(s, a_root(s), &ax, &ay);
  bool up = y - ay >= s->rect.h / 2;
  if (up && *s->value < s->maximum) return SHAPE_UP;
  if (!up && *s->value > s->minimum) return SHAPE_DOWN;
  return SHAPE_DEFAULT;
}

void spin_class_init(ClassRec* rec) {
  // The inherited methods are filled in first; called later, this would overwrite the spin's own.
  area_class_init(rec);
  rec->cursor = spin_cursor;
  auto* c = static_cast<AreaClass*>(rec);
  c->draw = spin_draw;
  c->event = spin_event;
}
}  // namespace

AreaClass Spin_class = {
    {&Area_class, spin_class_init, sizeof(Spin), "Spin", nullptr, nullptr, nullptr, nullptr, 0},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// Swapped limits are put in order and a step of 0 or less becomes 1. A given value pointer is
// kept, so the variable must outlive the spin, and it is clamped here at once.
Spin* spin_create(AreaClass* cls, Area* parent, const Rect* rect, int text_x, int text_y, int min,
                  int max, int step, SpinTextFn text, int* value, Font* font, int text_cap,
                  int32_t flags, const char* format) {
  if (!cls) cls = &Spin_class;
  if (!derives_from(cls, &Spin_class)) internal_error("spin class is no Spin", MODULE, __LINE__);
  auto* s = static_cast<Spin*>(a_create(cls, parent, rect));
  if (!s) return nullptr;
  s->flags |= A_OPAQUE;
  s->minimum = std::min(min, max);
  s->maximum = std::max(min, max);
  s->step = step > 0 ? step : 1;
  s->value = value ? value : &s->own_value;
  s->text = text;
  s->format = format;
  s->font = font;
  s->text_x = text_x;
  s->text_y = text_y;
  s->text_cap = text_cap;
  s->sflags = flags & spin_allowed_flags;
  *s->value = clamp_value(s, *s->value);
  return s;
}

// Calls neither live nor change; those report mouse input only.
void spin_set(Spin* s, int value) {
  *s->value = clamp_value(s, value);
  spin_refresh(s);
}

void spin_refresh(Spin* s) { a_draw(s); }
