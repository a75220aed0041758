// The text pane's input: presses and drags that select, double presses that
// select words, typing gathered into bursts, cursor and deleting keys, the
// Tab keys offered to the tab slot, and the caret's blinking on ticks.
#include <algorithm>
#include <cctype>

#include "gprim/area/event.h"
#include "gprim/drag/drag.h"
#include "gprim/draw/font.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/startup/startup.h"
#include "gprim/text/xlayout.h"
#include "gprim/text/xpane_internal.h"
#include "platform/user_message.h"

namespace {
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_CR = 13;
constexpr int KEY_PAGE_UP = 0x121, KEY_PAGE_DOWN = 0x122;
constexpr int KEY_END = 0x123, KEY_HOME = 0x124;
constexpr int KEY_LEFT = 0x125, KEY_UP = 0x126, KEY_RIGHT = 0x127, KEY_DOWN = 0x128;
constexpr int KEY_DELETE = 0x12E;
constexpr int KEY_SHIFT_TAB = 0x209;

int32_t last_change = 0;

XPaneClass* class_of(XPane* pane) { return static_cast<XPaneClass*>(pane->cls); }

bool word_char(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

// The word at an offset; between words the one before it.
XRange word_at(XPane* pane, int offset) {
  const char* t = pane->text->data;
  const int n = pane->text->length;
  int at = offset;
  if (at >= n || !word_char(t[at])) {
    while (at > 0 && !word_char(t[at - 1])) --at;
    if (at == 0) return {offset, offset};
    --at;
  }
  int start = at, end = at;
  while (start > 0 && word_char(t[start - 1])) --start;
  while (end < n && word_char(t[end])) ++end;
  return {start, end};
}

// The end of the selection that moves when it is extended.
int moving_end(XPane* pane) {
  return pane->anchor == pane->sel.start ? pane->sel.end : pane->sel.start;
}

// Selects between the anchor and the offset.
void extend_to(XPane* pane, int anchor, int offset) {
  xpane_set_selection(pane, {std::min(anchor, offset), std::max(anchor, offset)});
  pane->anchor = anchor;
}

// Keeps the drag-running mark however the tracking ends.
struct Tracking {
  Tracking() { drag_set_running(1); }
  ~Tracking() { drag_set_running(0); }
};

void left_press(XPane* pane, Event* ev) {
  focus_set(pane);
  if (!pane->active) return;
  const int at = xpane_offset_at(pane, ev->x, ev->y);
  xpane_touch(pane);
  if (ev->detail == 1) {
    const XRange w = word_at(pane, at);
    extend_to(pane, w.start, w.end);
    a_flush_damage();
    return;
  }
  extend_to(pane, at, at);
  a_flush_damage();
  Tracking tracking;
  for (;;) {
    Event m;
    e_event(pane, E_MOTION | E_LEFT_UP, &m);
    extend_to(pane, at, xpane_offset_at(pane, m.x, m.y));
    a_flush_damage();
    if (m.type == E_LEFT_UP) break;
  }
  xpane_touch(pane);
}

void right_press(XPane* pane, Event* ev) {
  focus_set(pane);
  if (!pane->active) return;
  int at = xpane_offset_at(pane, ev->x, ev->y);
  const XRange s = pane->sel;
  // The far end stays.
  const int far = std::abs(at - s.start) > std::abs(at - s.end) ? s.start : s.end;
  if (ev->detail == 1) {
    const XRange w = word_at(pane, at);
    at = at < far ? w.start : w.end;
  }
  extend_to(pane, far, at);
  xpane_touch(pane);
}

// The offset in a line nearest to x.
int offset_in_line(XPane* pane, int line, int x) {
  const XLine& l = pane->layout->lines[line];
  const int y = pane->rect.h - l.y - l.height / 2 - 1;
  return std::clamp(xpane_offset_at(pane, x, y), l.start, l.start + l.length);
}

// Where a cursor key takes the caret; -1 when it is no cursor key.
int cursor_target(XPane* pane, int key) {
  const XLayout& l = *pane->layout;
  const int from = moving_end(pane);
  const int line = xlayout_line_of(l, from);
  const int last = static_cast<int>(l.lines.size()) - 1;
  int x, y;
  xpane_point_of(pane, from, &x, &y);
  switch (key) {
    case KEY_LEFT: return std::max(0, from - 1);
    case KEY_RIGHT: return std::min<int>(pane->text->length, from + 1);
    case KEY_UP: return line > 0 ? offset_in_line(pane, line - 1, x) : from;
    case KEY_DOWN: return line < last ? offset_in_line(pane, line + 1, x) : from;
    case KEY_HOME: return l.lines[line].start;
    case KEY_END: return l.lines[line].start + l.lines[line].length;
    case KEY_PAGE_UP:
    case KEY_PAGE_DOWN: {
      Area* parent = pane->parent;
      if (!parent || !o_is_a(parent, &ScrollPane_class)) return from;
      const int page = parent->rect.h;
      return xpane_offset_at(pane, x, key == KEY_PAGE_UP ? y + page : y - page);
    }
    default: return -1;
  }
}

int move_caret(XPane* pane, int key) {
  const bool extend = (key & KEY_SHIFT) && key >= KEY_SHIFT + KEY_VK;
  const int base = extend ? key - KEY_SHIFT : key;
  const int to = cursor_target(pane, base);
  if (to < 0) return 0;
  xpane_touch(pane);
  if (extend) extend_to(pane, pane->anchor, to);
  else extend_to(pane, to, to);
  xpane_touch(pane);
  xscroll(pane);
  return 1;
}

int delete_key(XPane* pane, int key) {
  XRange s = pane->sel;
  if (s.start == s.end) {
    if (key == KEY_BACKSPACE && s.start == 0) return 1;
    if (key == KEY_DELETE && s.end == pane->text->length) return 1;
    if (key == KEY_BACKSPACE) --s.start;
    else ++s.end;
    xpane_set_selection(pane, s);
  }
  xpane_replace(pane, "");
  return 1;
}

bool keys_waiting() {
  MSG m;
  return PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != 0;
}

// A key that may join a burst of typing: a plain character.
bool burst_key(int key) { return key >= 0x20 && key <= 0xFF && key != 0x7F; }

// Gathers the characters of the keys already waiting behind the first one
// (at most XPANE_BURST in all) and replaces the selection by them at once.
int type_keys(XPane* pane, int first) {
  char buffer[XPANE_BURST + 1];
  int n = 0;
  buffer[n++] = static_cast<char>(first);
  while (n < XPANE_BURST && queue_count() == 0) {
    Event next;
    i_get_event(E_ALL, &next, 0);
    // The pump makes a null event for every message it hands on (a key's
    // release, its character): the burst goes on while keys still wait.
    if (next.type == E_NULL) {
      if (keys_waiting()) continue;
      break;
    }
    const int c = next.type == E_KEY && burst_key((uint16_t)next.detail)
                      ? pane->filter(pane, (uint16_t)next.detail)
                      : 0;
    if (!c) {
      queue_event(&next);
      break;
    }
    buffer[n++] = static_cast<char>(c);
  }
  buffer[n] = '\0';
  xpane_replace(pane, buffer);
  return 1;
}

int tab_key(XPane* pane, int key) {
  auto tab = class_of(pane)->tab;
  XPane* next = nullptr;
  if (!tab || !tab(pane, &next, key) || !next) return 0;
  xpane_select_all(next);
  return 1;
}

int key_event(XPane* pane, Event* ev) {
  const int key = (uint16_t)ev->detail;
  xpane_touch(pane);
  if ((key == KEY_TAB || key == KEY_SHIFT_TAB || key == KEY_HOME || key == KEY_END) &&
      tab_key(pane, key))
    return 1;
  if (key == KEY_BACKSPACE || key == KEY_DELETE) return delete_key(pane, key);
  if (move_caret(pane, key)) return 1;
  const int c = pane->filter(pane, key);
  if (!c) return 0;
  if (c == '\n') return xpane_replace(pane, "\n"), 1;
  return type_keys(pane, c);
}

int tick_event(XPane* pane, Event*) {
  if (!pane->active || pane->sel.start != pane->sel.end) return 0;
  if (gb_time(nullptr) - last_change > XPANE_BLINK_CS) xpane_show_caret(pane, !pane->caret_shown);
  return 0;
}
}  // namespace

void xpane_note_change() { last_change = gb_time(nullptr); }

void xpane_touch(XPane* pane) {
  xpane_show_caret(pane, 1);
  xpane_note_change();
}

int xpane_default_filter(XPane* pane, int key) {
  if (key == KEY_CR || key == '\n') return '\n';
  if (key > 0xFF || (key < 0x20 && key != KEY_TAB) || key == 0x7F) return 0;
  if (pane->font && f_char_width(pane->font, key) <= 0) return 0;
  return key;
}

int xpane_event(Area* area, Event* ev) {
  auto* pane = static_cast<XPane*>(area);
  switch (ev->type) {
    case E_LEFT_DOWN: left_press(pane, ev); return 1;
    case E_RIGHT_DOWN: right_press(pane, ev); return 1;
    case E_KEY: return pane->active ? key_event(pane, ev) : 0;
    case E_TICK: return tick_event(pane, ev);
    default: return area_event(area, ev);
  }
}
