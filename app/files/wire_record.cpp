// Writing and reading the U and W wire records.
#include "app/files/wire_record.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "gprim/area/area.h"
#include "app/circuit/app_services.h"

namespace {

// Describes the latest read only. Each read sets it back to WRS_OK at its start, so it must be
// looked at before the next record is read.
WireReadStatus last_status = WRS_OK;

// Returns 0 so that a reader can record the reason and leave in one statement.
int fail(WireReadStatus s) {
  last_status = s;
  return 0;
}

// The place of the area in its parent's child list, from 0; -1 when it has
// no parent.
int child_position(Area* area) {
  // Counts every child, not just the elements. element_at counts the same way, and the two must
  // stay in step or wires would join other parts after a save and load.
  if (!area->parent) return -1;
  int i = 0;
  for (Area* a = area->parent->children; a; a = static_cast<Area*>(a->next), i++)
    if (a == area) return i;
  return -1;
}

// A position that holds a child other than an element gives NULL, just like one past the end of
// the list.
Element* element_at(Area* ws, int32_t pos) {
  if (pos < 0) return nullptr;
  int i = 0;
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next), i++)
    if (i == pos) return is_element(a) ? static_cast<Element*>(a) : nullptr;
  return nullptr;
}

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// One decimal number as "%d" reads it (white space skipped, a sign, digits),
// bounded: WRS_OK, WRS_MISSING_NUMBER or WRS_NUMBER_TOO_LONG.
WireReadStatus read_number(FILE* f, int32_t* out) {
  // The character that ends the number goes back to the stream, so the next call, or the reader of
  // the next record, starts on it.
  int c;
  do c = getc(f);
  while (is_space(c));
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    c = getc(f);
  }
  if (c < '0' || c > '9') {
    if (c != EOF) ungetc(c, f);
    return WRS_MISSING_NUMBER;
  }
  int64_t v = 0;
  int digits = 0;
  bool too_long = false;
  for (; c >= '0' && c <= '9'; c = getc(f)) {
    // Leading zeros do not count as digits: 0000000000012 has two. With at most 10 counted digits
    // v stays below 10^10, so the 64-bit sum cannot overflow; further digits are read but not
    // added.
    if (digits > 0 || c != '0') digits++;
    if (digits > WIRE_NUMBER_MAX_DIGITS) too_long = true;
    else v = v * 10 + (c - '0');
  }
  if (c != EOF) ungetc(c, f);
  if (negative) v = -v;
  // Ten digits can still lie outside 32 bits: 2147483648 is refused, -2147483648 is accepted. The
  // caller's variable is set only on success.
  if (too_long || v < INT32_MIN || v > INT32_MAX) return WRS_NUMBER_TOO_LONG;
  *out = int32_t(v);
  return WRS_OK;
}

struct Pair {
  int32_t direction, length;
};

}  // namespace

WireReadStatus wire_read_status() { return last_status; }

const char* wire_read_status_text(WireReadStatus s) {
  switch (s) {
    case WRS_OK: return "";
    case WRS_MISSING_NUMBER: return "wire record: a number is missing";
    case WRS_NUMBER_TOO_LONG: return "wire record: a number is too long";
    case WRS_BAD_COLOUR: return "wire record: colour out of range";
    case WRS_NO_ELEMENT: return "wire record: no such element";
    case WRS_SKIPPED_ELEMENT: return "wire record: its element was not read";
    case WRS_NO_TERMINAL: return "wire record: no such terminal";
    case WRS_TERMINAL_WIRED: return "wire record: the terminal already has a wire";
    case WRS_BAD_SEGMENT: return "wire record: bad segment";
    case WRS_TOO_MANY_SEGMENTS: return "wire record: too many segments";
    case WRS_NO_MEMORY: return "wire record: out of memory";
  }
  return "wire record: error";
}

// A wire of colour 3 from child 0, terminal 1 to child 2, terminal 4 with one segment of direction
// 1 and length 40 gives "U 3 0 1 2 4  1 40 0 0" and a line feed.
int format_wire_record(WireRec* wire, char* out, int size) {
  Terminal* t0 = wire->ends[0];
  Terminal* t1 = wire->ends[1];
  if (!t0 || !t1 || size <= 0) return 0;
  Element* e0 = terminal_element(t0);
  Element* e1 = terminal_element(t1);
  // Positions are counted within one parent, so a wire between two parents has no form in this
  // record.
  if (!e0 || !e1 || !e0->parent || e0->parent != e1->parent) return 0;
  int used = snprintf(out, size_t(size), "U %d %d %d %d %d  ", int(wire->colour),
                      child_position(e0), int(t0->id), child_position(e1), int(t1->id));
  if (used < 0 || used >= size) return 0;
  for (auto* s = wire->segments; s; s = static_cast<WireSegment*>(s->next)) {
    int n = snprintf(out + used, size_t(size - used), "%d %d ", int(s->direction), int(s->length));
    if (n < 0 || n >= size - used) return 0;
    used += n;
  }
  int n = snprintf(out + used, size_t(size - used), "0 0\n");
  return n >= 0 && n < size - used;
}

int write_wire_records(Element* element, FILE* stream) {
  for (Area* a = element->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_terminal(a)) continue;
    WireRec* w = own_wire(static_cast<Terminal*>(a));
    if (!w) continue;
    // Head, then each segment, so that no buffer limits the length.
    int segments = wire_segment_count(w);
    // A segment takes at most 24 characters, two numbers of up to 11 and two spaces; 128 covers
    // the head, the closing "0 0" and the zero byte.
    std::vector<char> line(size_t(128 + 24 * segments));
    if (!format_wire_record(w, line.data(), int(line.size()))) continue;
    if (fputs(line.data(), stream) < 0) return 0;
  }
  // Also catches an error an earlier write left on the stream.
  return ferror(stream) ? 0 : 1;
}

int read_wire_record(Area* workspace, FILE* stream, int with_colour) {
  return read_wire_record_mapped(workspace, stream, with_colour, nullptr);
}

int read_wire_record_mapped(Area* ws, FILE* stream, int with_colour, const WireElementMap* map) {
  last_status = WRS_OK;
  if (!ws && !map) return fail(WRS_NO_ELEMENT);
  // The colour a W record gets; a U record overwrites it.
  int32_t colour = current_wire_colour();
  WireReadStatus st;
  if (with_colour) {
    if ((st = read_number(stream, &colour)) != WRS_OK) return fail(st);
    if (colour < 0 || colour >= WIRE_COLOURS) return fail(WRS_BAD_COLOUR);
  }
  int32_t head[4];
  for (int32_t& v : head)
    if ((st = read_number(stream, &v)) != WRS_OK) return fail(st);
  // The whole path first, so that a record dropped later leaves the stream
  // at its end.
  std::vector<Pair> pairs;
  // Keeps the first fault in the path while the loop reads on to the closing pair. A missing or
  // too long number ends the read at once instead, with the stream still inside the record.
  WireReadStatus bad = WRS_OK;
  for (;;) {
    Pair p;
    if ((st = read_number(stream, &p.direction)) != WRS_OK) return fail(st);
    if ((st = read_number(stream, &p.length)) != WRS_OK) return fail(st);
    // The direction alone ends the path, but the length after it has been read by then, so both
    // closing zeros are off the stream.
    if (p.direction == 0) break;
    if (!dir_valid(p.direction) || p.length < 0 || p.length > WIRE_MAX_LENGTH) {
      if (bad == WRS_OK) bad = WRS_BAD_SEGMENT;
      continue;
    }
    if (pairs.size() >= size_t(WIRE_MAX_SEGMENTS)) {
      if (bad == WRS_OK) bad = WRS_TOO_MANY_SEGMENTS;
      continue;
    }
    pairs.push_back(p);
  }
  if (bad != WRS_OK) return fail(bad);

  Element* ends[2];
  for (int i = 0; i < 2; i++) {
    int32_t pos = head[2 * i];
    if (map) {
      if (pos < 0 || pos >= map->count) return fail(WRS_NO_ELEMENT);
      ends[i] = map->elements[pos];
      // The path is already read, so the next record can follow. The result is 1 because dropping
      // this wire must not fail the whole file.
      if (!ends[i]) {
        last_status = WRS_SKIPPED_ELEMENT;
        return 1;
      }
    } else {
      ends[i] = element_at(ws, pos);
      if (!ends[i]) return fail(WRS_NO_ELEMENT);
    }
  }
  Terminal* t0 = find_terminal(ends[0], head[1]);
  Terminal* t1 = find_terminal(ends[1], head[3]);
  if (!t0 || !t1) return fail(WRS_NO_TERMINAL);
  // A terminal carries at most one wire: a second one would leave the first
  // record owned by one end only.
  if (t0 == t1 || t0->wire || t1->wire) return fail(WRS_TERMINAL_WIRED);

  WireRec* wire = new_wire(int16_t(colour), "U");
  if (!wire) return fail(WRS_NO_MEMORY);
  int x, y;
  terminal_point(t0, &x, &y);
  // 64 bits because a path of 4096 segments of 1048576 units spans 2^32, more than an int holds.
  int64_t px = x, py = y;
  for (const Pair& p : pairs) {
    if (!add_segment(wire, p.direction, p.length, 1)) {
      free_wire(wire);
      return fail(WRS_NO_MEMORY);
    }
    px += int64_t(dir_dx(p.direction)) * p.length;
    py += int64_t(dir_dy(p.direction)) * p.length;
  }
  int x1, y1;
  terminal_point(t1, &x1, &y1);
  // The path must end exactly on the second terminal's point; being off by one unit counts as no
  // fit.
  bool fits = !wire->segments || (px == x1 && py == y1);
  // The hook may be unset, and then a path that does not fit is routed afresh.
  if (!fits && app_services.is_subcircuit_definition && ends[0]->parent && ends[1]->parent &&
      app_services.is_subcircuit_definition(ends[0]->parent) &&
      app_services.is_subcircuit_definition(ends[1]->parent)) {
    clear_wire_segments(wire);
    fits = true;
  }
  if (fits) {
    attach_wire(wire, t0, t1);
    draw_wire(wire, 1);
    return 1;
  }
  // The stored path no longer ends on its terminal: route the connection.
  free_wire(wire);
  // The wire just freed was never attached, so both terminals are still free for the new route.
  route_wire(t0, t1, int16_t(colour));
  return 1;
}
