// Terminals: making and placing them from a kind's terminal table, and the
// slots that keep their wires with them.
#include "app/circuit/terminal.h"

#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "gprim/core/internal_error.h"
#include "platform/user_keyboard.h"
#include "platform/user_types.h"
#include "app/circuit/app_services.h"

namespace {

// Defines two area classes for the connection points of elements and builds such terminals from a
// kind's table. make_terminals chooses the class and calls create_terminal for each usable entry,
// which leaves the geometry to place_terminal. Wiring, highlighting and wire ownership are reached
// through optional app_services hooks, so without them a terminal still exists but does not react.
// The connection point is the rectangle's corner plus dx and dy, and terminal_point_in relies on
// this.
constexpr const char* MOD = "terminal";

void terminal_destroy(Object* obj) {
  auto* t = static_cast<Terminal*>(obj);
  // The wire is released while the terminal is still whole, because the hook receives the terminal
  // itself; area_destroy must come last.
  if (t->wire && app_services.release_wire) app_services.release_wire(t);
  t->wire = nullptr;
  area_destroy(obj);
}

Object* terminal_clone(Object* obj) {
  auto* t = static_cast<Terminal*>(obj);
  auto* copy = static_cast<Terminal*>(area_clone(obj));
  if (!copy) return nullptr;
  copy->dx = t->dx;
  copy->dy = t->dy;
  copy->side = t->side;
  copy->id = t->id;
  copy->global_number = t->global_number;
  // The copy starts without wire or node, so it does not share the source's. A wire can only come
  // from clone_wire; if that fails the whole copy is given up, and if the hook is not set the copy
  // stays unwired.
  copy->wire = nullptr;
  copy->node = nullptr;
  if (t->wire && app_services.clone_wire && !app_services.clone_wire(t, copy)) {
    o_free(copy);
    return nullptr;
  }
  return copy;
}

// Alt lets presses through to the element (moving it instead of wiring).
int terminal_hit(Area* area, int x, int y) {
  if (GetKeyState(VK_MENU) & 0x8000) return 0;
  return area_hit(area, x, y);
}

// Ignores events, so a press on a contact terminal does not reach the wiring hook. Hit test and
// highlight stay those of a normal terminal.
int contact_event(Area*, Event*) { return 0; }

// Presses start hand wiring; the pointer entering lights the terminal up.
int terminal_event(Area* area, Event* ev) {
  auto* t = static_cast<Terminal*>(area);
  return app_services.terminal_event ? app_services.terminal_event(t, ev) : 0;
}
void terminal_highlight(Area* area, int on) {
  if (app_services.terminal_highlight)
    app_services.terminal_highlight(static_cast<Terminal*>(area), on);
}

void contact_class_init(ClassRec* rec) {
  // The base setup runs first because it also sets the event handler; in the reverse order it
  // would overwrite contact_event.
  terminal_class_init(rec);
  static_cast<AreaClass*>(rec)->event = contact_event;
}

int side_dx(uint8_t side) { return side == SIDE_RIGHT ? 1 : side == SIDE_LEFT ? -1 : 0; }
// The y axis points up in this frame: the top side is +1.
int side_dy(uint8_t side) { return side == SIDE_TOP ? 1 : side == SIDE_BOTTOM ? -1 : 0; }

}  // namespace

AreaClass Terminal_class = {{&Area_class, terminal_class_init, sizeof(Terminal), "Terminal",
                             nullptr, nullptr, nullptr, nullptr, 0},
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};
AreaClass ContactTerminal_class = {{&Terminal_class, contact_class_init, sizeof(Terminal),
                                    "ContactTerminal", nullptr, nullptr, nullptr, nullptr, 0},
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};

void terminal_class_init(ClassRec* rec) {
  area_class_init(rec);
  rec->destroy = terminal_destroy;
  rec->clone = terminal_clone;
  static_cast<AreaClass*>(rec)->hit = terminal_hit;
  static_cast<AreaClass*>(rec)->event = terminal_event;
  static_cast<AreaClass*>(rec)->highlight = terminal_highlight;
}

int is_terminal(Area* area) { return area && area->cls && cl_is_a(area->cls, &Terminal_class); }

void place_terminal(Terminal* t, const TermEntry* entry) {
  int x = entry->x - 2, y = entry->y - 2;
  auto* e = static_cast<Element*>(t->parent);
  // On a connector the rectangle moves 2 units outwards, towards the wire side, while the
  // connection point stays put. An entry at (10, 6) with the right side normally gives a corner of
  // (8, 4) with dx = 2 and dy = 2; on a connector it gives (10, 4) with dx = 0 and dy = 2.
  if (e && is_connector(e)) {
    x += 2 * side_dx(entry->side);
    y += 2 * side_dy(entry->side);
  }
  t->rect.x = x;
  t->rect.y = y;
  t->rect.w = TERMINAL_SIZE;
  t->rect.h = TERMINAL_SIZE;
  t->dx = int8_t(entry->x - x);
  t->dy = int8_t(entry->y - y);
  t->side = entry->side;
}

// Returns 0 when the terminal sits exactly where the entry would put it and 1 when anything
// differs. The entry is placed on a local copy, which has the same parent and so gets the same
// connector shift, and the real terminal is not touched.
int terminal_matches_entry(Terminal* t, const TermEntry* entry) {
  Terminal probe = *t;
  place_terminal(&probe, entry);
  return probe.rect.x == t->rect.x && probe.rect.y == t->rect.y && probe.dx == t->dx &&
                 probe.dy == t->dy && probe.side == t->side
             ? 0
             : 1;
}

Terminal* create_terminal(AreaClass* cls, Element* element, const TermEntry* entry, int id) {
  Rect r{0, 0, TERMINAL_SIZE, TERMINAL_SIZE};
  auto* t = static_cast<Terminal*>(a_create(cls, element, &r));
  if (!t) return nullptr;
  // place_terminal looks at the parent to recognise connectors, so the terminal joins the element
  // before it is placed. The position in r is only provisional.
  a_append(t, element);
  t->id = id;
  place_terminal(t, entry);
  t->flags &= ~A_HIDDEN;
  return t;
}

int make_terminals(Element* element, const TermEntry* table, int count) {
  AreaClass* cls =
      app_services.is_subcircuit_connector && app_services.is_subcircuit_connector(element)
          ? &ContactTerminal_class
          : &Terminal_class;
  for (int i = 0; i < count; i++) {
    // The id is the table index, and skipped entries still use up theirs: sides 1, 0, 4 give
    // terminals with ids 0 and 2.
    if (!table[i].side) continue;
    // Terminals made before a failure stay attached to the element.
    if (!create_terminal(cls, element, &table[i], i)) return 0;
  }
  return 1;
}

void terminal_point_in(Terminal* t, Area* frame, int* x, int* y) {
  if (!c_shift(t, t->dx, t->dy, frame, x, y)) internal_error("", MOD, __LINE__);
}

// Searches the direct children only and passes over those that are not terminals. An id whose
// table entry had side 0 gives null, so callers must test the result.
Terminal* find_terminal(Element* element, int id) {
  for (Area* a = element->children; a; a = static_cast<Area*>(a->next))
    if (is_terminal(a) && static_cast<Terminal*>(a)->id == id) return static_cast<Terminal*>(a);
  return nullptr;
}
