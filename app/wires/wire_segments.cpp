// Wire records and their segment lists, and the wire colours. Nothing here
// touches elements, so the router can be built and tested on plain data.
#include <cstdint>

#include "app/circuit/display_settings.h"
#include "app/wires/wire.h"
#include "gprim/core/list.h"
#include "gprim/core/memory.h"
#include "gprim/draw/port.h"

namespace {

constexpr int palette_of_colour[WIRE_COLOURS] = {0, 5, 0,  10, 10, 10, 0, 0,
                                                 0, 0, 12, 12, 6,  9,  9, 0};
constexpr int choice_palette[WIRE_COLOUR_CHOICES] = {0, 9, 10, 12, 6, 5};
constexpr int16_t choice_colour[WIRE_COLOUR_CHOICES] = {0, 14, 5, 11, 12, 1};
constexpr int choice_of_colour[WIRE_COLOURS] = {0, 5, 0, 2, 2, 2, 0, 0, 0, 0, 0, 3, 3, 4, 1, 1};

int16_t current_colour = -1;  // -1 until the first new wire

WireSegment* new_segment(int direction, int32_t length, const char* tag) {
  auto* s = static_cast<WireSegment*>(mem_alloc(sizeof(WireSegment), tag));
  if (!s) return nullptr;
  s->cls = nullptr;
  s->next = nullptr;
  s->length = length;
  s->direction = uint8_t(direction);
  return s;
}

}  // namespace

WireRec* new_wire(int16_t colour, const char* tag) {
  auto* w = static_cast<WireRec*>(mem_alloc(sizeof(WireRec), tag));
  if (!w) return nullptr;
  w->ends[0] = w->ends[1] = nullptr;
  w->segments = nullptr;
  w->colour = colour;
  return w;
}

void clear_wire_segments(WireRec* wire) {
  if (!wire) return;
  l_free(wire->segments);
  wire->segments = nullptr;
}

void free_wire(WireRec* wire) {
  if (!wire) return;
  clear_wire_segments(wire);
  mem_free(wire);
}

int add_segment(WireRec* wire, int direction, int32_t length, int at_end) {
  if (length == 0) return 1;
  if (at_end) {
    WireSegment* s = new_segment(direction, length, "wire");
    if (!s) return 0;
    wire->segments = static_cast<WireSegment*>(l_append(wire->segments, s));
    return 1;
  }
  WireSegment* first = wire->segments;
  if (first && first->direction == direction) {
    first->length += length;
    return 1;
  }
  if (first && first->direction == dir_opposite(direction)) {
    if (first->length > length) {
      first->length -= length;
    } else if (first->length < length) {
      first->length = length - first->length;
      first->direction = uint8_t(direction);
    } else {
      wire->segments = static_cast<WireSegment*>(first->next);
      mem_free(first);
    }
    return 1;
  }
  WireSegment* s = new_segment(direction, length, "wire");
  if (!s) return 0;
  wire->segments = static_cast<WireSegment*>(l_add(wire->segments, s));
  return 1;
}

int wire_segment_count(const WireRec* wire) {
  int n = 0;
  for (auto* s = wire->segments; s; s = static_cast<WireSegment*>(s->next)) n++;
  return n;
}

WireRec* copy_wire(const WireRec* wire) {
  WireRec* c = new_wire(wire->colour, "copy");
  if (!c) return nullptr;
  c->ends[0] = wire->ends[0];
  c->ends[1] = wire->ends[1];
  WireSegment* tail = nullptr;
  for (auto* s = wire->segments; s; s = static_cast<WireSegment*>(s->next)) {
    WireSegment* n = new_segment(s->direction, s->length, "copy");
    if (!n) {
      free_wire(c);
      return nullptr;
    }
    // Linked by hand: appending through the list would walk it each time.
    if (tail) tail->next = n;
    else c->segments = n;
    tail = n;
  }
  return c;
}

void wire_path_end(const WireRec* wire, int x, int y, int* ex, int* ey) {
  for (auto* s = wire->segments; s; s = static_cast<WireSegment*>(s->next)) {
    x += dir_dx(s->direction) * s->length;
    y += dir_dy(s->direction) * s->length;
  }
  *ex = x;
  *ey = y;
}

int wire_palette_entry(int colour) {
  return colour >= 0 && colour < WIRE_COLOURS ? palette_of_colour[colour] : 0;
}

int wire_choice_palette_entry(int choice) {
  return choice >= 0 && choice < WIRE_COLOUR_CHOICES ? choice_palette[choice] : 0;
}

int16_t wire_choice_colour(int choice) {
  return choice >= 0 && choice < WIRE_COLOUR_CHOICES ? choice_colour[choice] : 0;
}

int wire_choice_for_colour(int colour) {
  return colour >= 0 && colour < WIRE_COLOURS ? choice_of_colour[colour] : 0;
}

namespace {
// An unset or out-of-range C_Fg gives colour 0.
int16_t option_colour() { return C_Fg >= 0 && C_Fg < WIRE_COLOURS ? int16_t(C_Fg) : 0; }
}  // namespace

int16_t new_wire_colour() {
  current_colour = option_colour();
  return current_colour;
}

int16_t current_wire_colour() { return current_colour < 0 ? option_colour() : current_colour; }

int wire_pen(int colour) {
  int ws = C_Ws >= 0 ? (C_Ws & 0xFF) : 0;
  return pen_xor(wire_palette_entry(colour), ws);
}
