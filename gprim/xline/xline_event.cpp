// The input of one-line fields: a press places the cursor; keys move it
// within and between the fields, type, and delete.
#include <algorithm>
#include <cstring>

#include "gprim/area/event.h"
#include "gprim/startup/startup.h"
#include "gprim/xline/xline.h"

namespace {
constexpr int KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_SHIFT_TAB = 0x209;
constexpr int KEY_END = 0x123, KEY_HOME = 0x124;
constexpr int KEY_LEFT = 0x125, KEY_UP = 0x126, KEY_RIGHT = 0x127, KEY_DOWN = 0x128;
constexpr int KEY_DELETE = 0x12E;

int length_of(const Xline* line) { return int(std::strlen(line->text)); }

// A field's own list replaces the default range 32..127 instead of adding to it. The limits at the
// top must stay: strchr would find the terminator for key 0, and it compares the key as a char, so
// 0x141 would pass for 'A'.
bool allowed(const Xline* line, int key) {
  if (key <= 0 || key > 0xFF) return false;
  if (line->allowed) return std::strchr(line->allowed, key) != nullptr;
  return key >= 32 && key <= 127;
}

// The cursor to a column of this field (at most its text's end).
void place(Xline* line, int column) {
  set_xcursor(line->cursor, line, column * xline_cell_width(line), line->cursor->rect.y);
}

// To a column of another field, which takes the focus; false when none.
bool go_to(Xline* field, int column) {
  if (!field || !field->cursor) return false;
  // The column is cut to the other field's text: Down from column 12 into a field holding 5
  // characters lands on column 5.
  xline_set(field, -1, std::min(column, length_of(field)));
  return true;
}

void remove_at(Xline* line, int at) {
  const int n = length_of(line);
  if (at < 0 || at >= n) return;
  // Moves the tail with its terminator: removing column 1 of "abcd" moves 3 bytes and gives "acd".
  // With the fill character '_' the length is kept, giving "acd_", so the terminator is written
  // again at n.
  std::memmove(line->text + at, line->text + at + 1, size_t(n - at));
  if (line->fill) {
    line->text[n - 1] = char(line->fill);
    line->text[n] = 0;
  }
  a_damage_all(line);
  xline_set(line, length_of(line), -1);
  place(line, at);
}

void type_char(Xline* line, int column, int key) {
  const int n = length_of(line);
  const int last = line->max_length - 1;
  char* t = line->text;
  if ((line->flags & XL_INSERT) && column < last) {
    std::memmove(t + column + 1, t + column, size_t(n - column) + 1);
    t[column] = char(key);
    t[line->max_length] = 0;  // the character pushed past the end goes
  } else {
    t[column] = char(key);
    // At the text's end the character has replaced the terminator, so a new one follows it.
    if (column == n) t[column + 1] = 0;
  }
  a_damage_all(line);
  xline_set(line, length_of(line), -1);
  place(line, column < last ? column + 1 : column);
}

// A key while the field holds the shown cursor and the focus; 0 when the
// key is none of the field's.
int field_key(Xline* line, int key) {
  Xcursor* c = line->cursor;
  // Hidden before the text or position changes under it. The paths that stay in this field show it
  // again; after a move to another field it is not shown from here.
  xcursor_off(c);
  const int column = c->rect.x / xline_cell_width(line);
  const int n = length_of(line);
  const int last = line->max_length - 1;
  bool moved = false;
  switch (key) {
    case KEY_TAB: moved = go_to(xline_neighbour(line, 1, 1), 0); break;
    case KEY_SHIFT_TAB: moved = go_to(xline_neighbour(line, -1, 1), 0); break;
    case KEY_UP: moved = go_to(xline_neighbour(line, -1, 0), column); break;
    case KEY_DOWN: moved = go_to(xline_neighbour(line, 1, 0), column); break;
    case KEY_LEFT:
      if (column > 0) place(line, column - 1);
      break;
    case KEY_RIGHT:
      // Right and End stop on the last character, not behind it: column 2 for "abc".
      if (column < n - 1) place(line, column + 1);
      break;
    case KEY_HOME: place(line, 0); break;
    case KEY_END: place(line, std::max(n - 1, 0)); break;
    case KEY_DELETE: remove_at(line, column); break;
    case KEY_BACKSPACE:
      if (column > 0) remove_at(line, column - 1);
      break;
    default:
      // In the last column a space does what Tab does, even where spaces are allowed.
      if (key == ' ' && column == last) {
        moved = go_to(xline_neighbour(line, 1, 1), 0);
      } else if (key == ' ' && !allowed(line, ' ') && line->fill) {
        if (column < std::min(n, last)) place(line, column + 1);
      } else if (allowed(line, key)) {
        type_char(line, column, key);
      } else {
        xcursor_on(c);
        return 0;
      }
  }
  if (!moved) xcursor_on(c);
  return 1;
}
}  // namespace

int xline_event(Area* area, Event* ev) {
  auto* line = static_cast<Xline*>(area);
  switch (ev->type) {
    case E_LEFT_DOWN:
      if (!line->cursor) return 1;
      // With cells 8 wide, x = 50 gives column 6, cut to 3 in a field holding "abc"; a negative x
      // counts as 0.
      xline_set(line, -1, std::min(std::max(ev->x, 0) / xline_cell_width(line), length_of(line)));
      return 1;
    case E_KEY:
      // The cursor records the field it stands in, which need not be this one. A key that
      // field_key answers with 0 goes on to area_event.
      if (line->cursor && line->cursor->line == line && line->cursor->shown && is_focus(line) &&
          field_key(line, (uint16_t)ev->detail))
        return 1;
      return area_event(area, ev);
    case E_TICK:
      if (is_focus(line)) blink_xcursor(line->cursor, line, gb_time(nullptr));
      return 0;
    default: return area_event(area, ev);
  }
}
