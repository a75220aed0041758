// The records of subcircuits: M (an instance), F (a definition and its
// body up to its "$") and N (a contact inside a definition).
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/circuit/app_services.h"
#include "app/circuit/terminal.h"
#include "app/files/circuit_records.h"
#include "app/files/component_record.h"
#include "app/subcircuit/macro.h"
#include "app/wires/wire.h"

namespace {

constexpr long kCoordinateLimit = 1000000;

bool take_long(const char** p, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(*p, &end, 10);
  if (end == *p || v < lo || v > hi) return false;
  *p = end;
  *out = v;
  return true;
}

bool fail(const char* why) {
  set_read_error_detail(why);
  return false;
}

// The first library's window holds an instance of the definition.
bool in_first_library(MacroFace* face) {
  Area* lib = app_services.first_library_window ? app_services.first_library_window() : nullptr;
  if (!lib) return false;
  for (MacroIcon* i = face->first_instance; i; i = i->next_instance)
    if (i->parent == lib) return true;
  return false;
}

// The first instance of the definition in the window's child order.
bool first_in_window(MacroIcon* icon) {
  for (Area* a = icon->parent ? icon->parent->children : nullptr; a;
       a = static_cast<Area*>(a->next))
    if (is_macro_icon(a) && static_cast<MacroIcon*>(a)->face == icon->face) return a == icon;
  return false;
}

int write_definition(MacroFace* face, FILE* stream) {
  Area* root = a_root_area();
  Rect wr = face->rect, pr = face->parent ? face->parent->rect : face->rect;
  if (root) {
    a_get_rect(face, root, &wr);
    if (face->parent) a_get_rect(face->parent, root, &pr);
  }
  if (std::fprintf(stream, "F %d %d %d %d %d %d %d %d %d \"%s\"\r\n", -2, wr.x, wr.y, wr.w, wr.h,
                   pr.x, pr.y, pr.w, pr.h, face->name) < 0)
    return 0;
  return WriteWindowRecords(face, stream);
}

}  // namespace

int macro_icon_save(Element* e, FILE* stream) {
  auto* icon = static_cast<MacroIcon*>(e);
  MacroFace* face = macro_of_component(icon);
  if (std::fprintf(stream, "M %d %d %d %d \"%s\" ", -1, 0, icon->rect.x, icon->rect.y, icon->name) <
      0)
    return 0;
  for (int i = 0; i < MACRO_SLOTS; i++) {
    const TermEntry& t = face->entries[i];
    if (t.side && std::fprintf(stream, " %d %d %d %d ", i, t.side, t.x - 3, t.y - 2) < 0) return 0;
  }
  if (std::fputs(" 0 0 0 0\r\n", stream) < 0) return 0;
  // The definition is written once: in the first library when it holds an
  // instance, else after the first instance of it in each window.
  Area* lib = app_services.first_library_window ? app_services.first_library_window() : nullptr;
  if (icon->parent != lib && in_first_library(face)) return 1;
  if (!first_in_window(icon)) return 1;
  return write_definition(face, stream);
}

int macro_contact_save(Element* e, FILE* stream) {
  auto* c = static_cast<MacroContact*>(e);
  Terminal* t = find_terminal(c, 0);
  return std::fprintf(stream, "N %d 0 %d %d  %d\r\n", c->index, c->rect.x, c->rect.y,
                      t ? t->side : 0) >= 0;
}

Element* read_macro_instance(Area* window, FILE* stream, int letter, int) {
  std::string rest;
  if (!read_record_line(stream, letter, &rest)) return nullptr;
  const char* p = rest.c_str();
  long v[4];
  for (long& x : v)
    if (!take_long(&p, -kCoordinateLimit, kCoordinateLimit, &x))
      return fail("an M record does not begin with four numbers"), nullptr;
  char name[64];
  if (read_token_text(&p, name, sizeof name) <= 0 || std::strlen(name) > size_t(MACRO_NAME_MAX))
    return fail("an M record's subcircuit name is missing or longer than 8 characters"), nullptr;
  TermEntry entries[MACRO_SLOTS] = {};
  for (;;) {
    long i, side, x, y;
    if (!take_long(&p, -kCoordinateLimit, kCoordinateLimit, &i) ||
        !take_long(&p, -kCoordinateLimit, kCoordinateLimit, &side) ||
        !take_long(&p, -kCoordinateLimit, kCoordinateLimit, &x) ||
        !take_long(&p, -kCoordinateLimit, kCoordinateLimit, &y))
      return fail("an M record's terminal list ends early"), nullptr;
    if (side == 0) break;
    if (i < 0 || i >= MACRO_SLOTS || !dir_valid(int(side))) continue;
    entries[i] = TermEntry{int32_t(x + 3), int32_t(y + 2), uint8_t(side)};
  }
  MacroIcon* icon = make_instance(window, int(v[2]), int(v[3]), name, entries, find_macro(name));
  if (!icon) fail("no memory for a subcircuit instance");
  return icon;
}

Element* read_macro_contact(Area* window, FILE* stream, int letter, int) {
  std::string rest;
  if (!read_record_line(stream, letter, &rest)) return nullptr;
  if (!is_macro_face(window))
    return fail("an N record stands outside a subcircuit definition"), nullptr;
  auto* face = static_cast<MacroFace*>(window);
  const char* p = rest.c_str();
  long index, zero, x, y, side;
  if (!take_long(&p, -kCoordinateLimit, kCoordinateLimit, &index) ||
      !take_long(&p, -kCoordinateLimit, kCoordinateLimit, &zero) ||
      !take_long(&p, -kCoordinateLimit, kCoordinateLimit, &x) ||
      !take_long(&p, -kCoordinateLimit, kCoordinateLimit, &y) ||
      !take_long(&p, -kCoordinateLimit, kCoordinateLimit, &side))
    return fail("an N record does not hold five numbers"), nullptr;
  // A definition has 128 contact slots: another index cannot be stored.
  if (index < 0 || index >= MACRO_SLOTS)
    return fail("an N record's contact index is outside 0..127"), nullptr;
  if (side < 1 || side > 8 || !dir_valid(int(side)))
    return fail("an N record's side is not 1, 2, 4 or 8"), nullptr;
  if (face->contacts[index]) return fail("two N records name the same contact"), nullptr;
  MacroContact* c = make_contact(face, int(x), int(y), dir_opposite(int(side)), int(index));
  if (!c) return fail("no memory for a subcircuit contact"), nullptr;
  compute_entries(face);
  return c;
}

Element* read_macro_definition(Area* window, FILE* stream, int letter, int) {
  std::string rest;
  if (!read_record_line(stream, letter, &rest)) return nullptr;
  const char* p = rest.c_str();
  long v[9];
  int count = 5;
  for (int i = 0; i < count; i++) {
    if (!take_long(&p, -kCoordinateLimit, kCoordinateLimit, &v[i]))
      return fail("an F record does not hold its rectangles"), nullptr;
    if (i == 0 && v[0] == -2) count = 9;
  }
  char name[64];
  if (read_token_text(&p, name, sizeof name) <= 0 || std::strlen(name) > size_t(MACRO_NAME_MAX))
    return fail("an F record's subcircuit name is missing or longer than 8 characters"), nullptr;
  // The older form's one rectangle is both the workspace's and the pane's.
  const long* ws = v[0] == -2 ? &v[1] : &v[1];
  const long* pane = v[0] == -2 ? &v[5] : &v[1];
  if (ws[2] <= 0 || ws[3] <= 0 || pane[2] <= 0 || pane[3] <= 0)
    return fail("an F record's rectangle is empty"), nullptr;
  Rect pr{int(pane[0]), int(pane[1]), int(pane[2]), int(pane[3])};
  MacroFace* face = make_definition_window_sized(&pr, int(ws[2]), int(ws[3]), name, nullptr);
  if (!face) return fail("no memory for a subcircuit definition"), nullptr;
  face->flags |= MACRO_FLAG_REROUTE;
  const int body = read_records(face, stream, nullptr, CIRCUIT_FORM_SUBCIRCUIT);
  // The record loop also stops at the end of the text: a body without its
  // "$" is cut short.
  if (!body || std::feof(stream)) {
    if (body) fail("a subcircuit definition ends before its \"$\"");
    destroy_definition_window(face);
    return nullptr;
  }
  // The icon is laid out from the contacts (the file keeps no icon size).
  layout_icon(face);
  // Only now the definition of that name is replaced: a failed body
  // leaves the old one and its instances as they were.
  MacroFace* old = find_other_macro(name, face);
  if (old) {
    TermEntry entries[MACRO_SLOTS];
    std::memcpy(entries, face->entries, sizeof entries);
    const int w = face->icon_w, h = face->icon_h;
    take_over_definition(face, old);
    // The file's definition decides the icon; the old one only its instances.
    face->icon_w = w;
    face->icon_h = h;
    std::memcpy(face->entries, entries, sizeof entries);
    rebuild_instance_terminals(face);
    destroy_definition_window(old);
  }
  MacroIcon* icon = make_instance(window, 0, 0, name, nullptr, face);
  if (!icon) {
    if (!face->instance_count) destroy_definition_window(face);
    return fail("no memory for a subcircuit instance"), nullptr;
  }
  return icon;
}

void install_macro_records() {
  set_element_record_owner('M', read_macro_instance);
  set_element_record_owner('N', read_macro_contact);
  set_element_record_owner('F', read_macro_definition);
}
