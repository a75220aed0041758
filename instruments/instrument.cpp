/*
 * Keeps a single object per instrument and moves it between the shelf and the circuit windows
 * instead of duplicating it. create_instruments has to run first: it fills the table g_instruments
 * that the other functions look in, using a private area when no shelf is given.
 * give_instrument_icon refits size and terminals once the pictures have been read. Placing,
 * shelving and reading a record detach the object from its old parent before it gets a new one. A
 * saved record holds the type and position, and reading it moves the existing object.
 */
#include "instruments/instrument.h"

#include <cstring>
#include <string>

#include "app/circuit/display_settings.h"
#include "app/files/circuit_records.h"
#include "app/wires/wire.h"
#include "app/workspace/workspace.h"
#include "app/circuit/terminal.h"
#include "gprim/draw/bitmap.h"
#include "gprim/window/window.h"
#include "instruments/inst_face.h"
#include "gprim/draw/port.h"
#include "instruments/instrument_files.h"

namespace {

// A null slot means not created yet, or destroyed along with its window; the next
// create_instruments call fills it again.
Instrument* g_instruments[INSTRUMENT_COUNT] = {};
Area* g_shelf = nullptr;
// True while g_shelf is the area made here, which create_instruments must free when a real shelf
// arrives.
bool g_own_shelf = false;

// Icon size and terminal places from the instrument icon file; without it
// (the driver and tools read no pictures) terminals 10 apart along the
// bottom edge of a plain icon.
constexpr int kIconHeight = 40;
// Without a picture the width leaves 10 pixels beside the outer terminals: 4 terminals give 50,
// with the terminals at 10, 20, 30 and 40.
int icon_width(int index) {
  const InstrumentKind* k = instrument_kind(index);
  return k && k->icon ? k->icon->width : 10 * (instrument_row(index)->terminals + 1);
}
int icon_height(int index) {
  const InstrumentKind* k = instrument_kind(index);
  return k && k->icon ? k->icon->height : kIconHeight;
}

// Static, so the pointer from terminal_table stays valid after the call. A table row may have at
// most ten terminals.
TermEntry g_terms[INSTRUMENT_COUNT][10];

const TermEntry* terminal_table(int index) {
  if (const InstrumentKind* k = instrument_kind(index)) return k->terminals;
  const int n = instrument_row(index)->terminals;
  for (int i = 0; i < n; ++i) g_terms[index][i] = TermEntry{10 * (i + 1), 0, SIDE_BOTTOM};
  return g_terms[index];
}

// The row is assigned only after create_element has returned, so an instrument can exist without
// one and then has no kind.
const InstrumentKind* kind_of(Area* area) {
  const auto* in = static_cast<Instrument*>(area);
  return in->row ? instrument_kind(in->row->index) : nullptr;
}

// The icon, or a frame while it is carried, then the element's marks.
void instrument_draw(Area* area, int) {
  auto* in = static_cast<Instrument*>(area);
  const InstrumentKind* k = kind_of(area);
  if (in->outline || !k || !k->icon) a_frame(in, PEN_INVERT);
  else a_stencil(in, 0, 0, k->icon, nullptr, PEN_INVERT);
  element_draw_tail(in);
}

// The highlight over the icon less 2 pixels each side, in the highlight
// colour when one is set.
void instrument_selected(Element* element, int) {
  const InstrumentKind* k = kind_of(element);
  if (!k || !k->highlight) {
    // Without a highlight picture a frame stands in: a 40 by 40 icon gets one of 36 by 36 at (2,
    // 2), and an icon 4 pixels wide or less gets none.
    Rect r{2, 2, element->rect.w - 4, element->rect.h - 4};
    if (r.w > 0 && r.h > 0) a_frame_rect(element, &r, PEN_INVERT);
    return;
  }
  // A negative colour means not set. The highlight colour is combined with the face colour beneath
  // it, 15 when that is not set; without a highlight colour the pen inverts.
  const int pen =
      C_InstSelect >= 0 ? pen_xor(C_InstFace >= 0 ? C_InstFace : 15, C_InstSelect) : PEN_INVERT;
  a_stencil(element, 2, 2, k->highlight, nullptr, pen);
}

void instrument_destroy(Object* obj) {
  auto* in = static_cast<Instrument*>(obj);
  // A window freed with an instrument in it takes the instrument along;
  // the table must not keep pointing to it.
  for (Instrument*& slot : g_instruments)
    if (slot == in) slot = nullptr;
  // Comes last, because the object must not be used once its base part is destroyed.
  element_destroy(obj);
}

// An instrument is never copied: a copy taken on the shelf takes the icon
// itself off the shelf, hidden, into the main area where it stood (the
// drop that asked for the copy goes on from there); anywhere else there is
// no copy.
Object* instrument_clone(Object* obj) {
  auto* in = static_cast<Instrument*>(obj);
  if (!g_shelf || in->parent != g_shelf) return nullptr;
  a_hide(in);
  a_shift(in, a_root(in), nullptr);
  return in;
}

// A double press on the icon: a hidden face zooms out of the icon, an open
// one comes to the front.
void instrument_open(Element* element) {
  auto* in = static_cast<Instrument*>(element);
  Window* win = face_window(in->face);
  if (!win) return;
  if (win->flags & A_HIDDEN) sgroup(win, in);
  else win_restack(win);
}

// The element's slots are filled first and then replaced where instruments differ; the other way
// round the base would overwrite these.
void instrument_class_init(ClassRec* rec) {
  element_class_init(rec);
  auto* c = static_cast<ElementClass*>(rec);
  rec->destroy = instrument_destroy;
  rec->clone = instrument_clone;
  c->draw = instrument_draw;
  c->selected = instrument_selected;
  c->open = instrument_open;
  c->save = save_instrument;
}

Area* area_parent(Area* a) { return a ? static_cast<Area*>(a->parent) : nullptr; }

}  // namespace

ElementClass Instrument_class = {{{&Element_class, instrument_class_init, sizeof(Instrument),
                                   "Instrument", nullptr, nullptr, nullptr, nullptr, 0},
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr},
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};

int is_instrument(Object* obj) { return obj && obj->cls && cl_is_a(obj->cls, &Instrument_class); }

// With icons 50 and 30 wide in front, index 2 gets x = 2 + 52 + 32 = 86. Index 0 gets x = 2.
void shelf_position(int index, int* x, int* y) {
  int at = 2;
  for (int j = 0; j < index && j < INSTRUMENT_COUNT; ++j) at += icon_width(j) + 2;
  *x = at;
  *y = 23;
}

int create_instruments(Area* shelf) {
  if (shelf && shelf != g_shelf) {
    // The instruments are detached before the private shelf is freed, or they would be destroyed
    // with it. Being without a parent, they are then put on the new shelf by the loop below.
    if (g_own_shelf) {
      // Instruments on the old private shelf move to the real one.
      for (Instrument* in : g_instruments)
        if (in && area_parent(in) == g_shelf) a_orphan(in);
      o_free(g_shelf);
    }
    g_shelf = shelf;
    g_own_shelf = false;
  }
  if (!g_shelf) {
    Rect r{0, 0, 1000, 100};
    g_shelf = a_create(&Area_class, nullptr, &r);
    if (!g_shelf) return 0;
    g_own_shelf = true;
  }
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
    if (g_instruments[i]) {
      // Only an instrument without a parent is shelved; one standing in a circuit stays there.
      if (!area_parent(g_instruments[i])) shelve_instrument(g_instruments[i]);
      continue;
    }
    int x, y;
    shelf_position(i, &x, &y);
    Rect r{x, y, icon_width(i), icon_height(i)};
    auto* in = static_cast<Instrument*>(create_element(
        &Instrument_class, g_shelf, &r, terminal_table(i), instrument_row(i)->terminals));
    if (!in) return 0;
    in->flags &= ~0x40;
    in->row = instrument_row(i);
    in->face = nullptr;
    in->outline = 0;
    in->shelf_x = x;
    in->shelf_y = y;
    g_instruments[i] = in;
    a_show(in);
  }
  return 1;
}

Area* instrument_shelf() { return g_shelf; }

void give_instrument_icon(Instrument* in) {
  if (!in || !in->row) return;
  const int index = in->row->index;
  const InstrumentKind* k = instrument_kind(index);
  if (!k || !k->icon) return;
  Rect r{in->rect.x, in->rect.y, k->icon->width, k->icon->height};
  a_shape(in, &r);
  // The terminal's id is its index in the icon's table. A terminal whose id lies outside the table
  // keeps its place.
  for (Area* t = in->children; t; t = static_cast<Area*>(t->next))
    if (is_terminal(t)) {
      auto* term = static_cast<Terminal*>(t);
      if (term->id >= 0 && term->id < k->terminal_count)
        place_terminal(term, &k->terminals[term->id]);
    }
  shelf_position(index, &in->shelf_x, &in->shelf_y);
  // An icon in a circuit does not move; it just takes the new shelf position for its return. The
  // bounds follow last because size and terminals have changed.
  if (area_parent(in) == g_shelf) a_move(in, in->shelf_x, in->shelf_y);
  update_element_bounds(in);
}

Instrument* instrument_at(int index) {
  return index >= 0 && index < INSTRUMENT_COUNT ? g_instruments[index] : nullptr;
}

int instrument_index(Element* element) {
  if (!is_instrument(element)) return -1;
  const InstrumentRow* r = static_cast<Instrument*>(element)->row;
  return r ? r->index : -1;
}

Instrument* place_instrument(int index, Area* window, int x, int y) {
  Instrument* in = instrument_at(index);
  if (!in || !window) return nullptr;
  // Hidden throughout the move and shown again only when parent, position and bounds are all set.
  a_hide(in);
  in->flags &= ~E_SELECTED;
  if (area_parent(in)) a_orphan(in);
  a_add(in, window);
  a_move(in, x, y);
  in->flags |= E_PLACED;
  update_element_bounds(in);
  a_show(in);
  return in;
}

namespace {

constexpr int32_t RESTRICT_HIDE_INSTRUMENTS = 0x8;

bool icons_hidden() { return (restriction_flags & RESTRICT_HIDE_INSTRUMENTS) != 0; }

}  // namespace

void update_shelf_instruments() {
  for (Instrument* in : g_instruments) {
    // Icons in circuits are left alone, so the restriction affects just those on the shelf.
    if (!in || !g_shelf || area_parent(in) != g_shelf) continue;
    if (icons_hidden()) a_hide(in);
    else a_show(in);
  }
}

void shelve_instrument(Instrument* in) {
  if (!in || !g_shelf) return;
  a_hide(in);
  in->flags &= ~(E_SELECTED | E_PLACED);
  if (area_parent(in)) a_orphan(in);
  a_add(in, g_shelf);
  a_move(in, in->shelf_x, in->shelf_y);
  // Under the restriction the icon returns to the shelf but stays hidden until
  // update_shelf_instruments finds the bit cleared.
  if (!icons_hidden()) a_show(in);
  // An icon back on the shelf takes its open face along.
  Window* win = face_window(in->face);
  if (win && !(win->flags & A_HIDDEN)) a_hide(win);
}

void shelve_all_instruments(Area* window) {
  if (!window) return;
  for (Instrument* in : g_instruments) {
    if (!in || area_parent(in) != window) continue;
    // The wires go while the icon is still in the window, since shelve_instrument does not delete
    // them.
    for (Area* t = in->children; t; t = static_cast<Area*>(t->next))
      if (auto* term = static_cast<Terminal*>(t); term->wire) delete_wire(term->wire);
    shelve_instrument(in);
  }
}

int save_instrument(Element* element, FILE* stream) {
  auto* in = static_cast<Instrument*>(element);
  if (!in->row || area_parent(in) == g_shelf) return 1;  // only an icon in a circuit is written
  return std::fprintf(stream, "I %d %d %d %d\r\n", in->row->type_code, 0, int(in->rect.x),
                      int(in->rect.y)) > 0;
}

// Takes the text after the letter I. The second number is read and dropped, matching the 0 that
// save_instrument writes. On failure the outputs may already have been changed, so callers must
// test the result first.
int parse_instrument_record(const char* text, int* index, int* x, int* y) {
  int code, ignored;
  if (std::sscanf(text, "%d %d %d %d", &code, &ignored, x, y) != 4) return 0;
  *index = instrument_index_of_code(code);
  return *index >= 0;
}

Element* read_instrument_record(Area* window, FILE* stream, int, int) {
  char line[256];
  if (!std::fgets(line, sizeof line, stream)) {
    set_read_error_detail("the instrument record \"I\" is empty");
    return nullptr;
  }
  int index, x, y;
  if (!parse_instrument_record(line, &index, &x, &y)) {
    const std::string why = std::string("the instrument record \"I") +
                            std::string(line).substr(0, 40) +
                            "\" holds fewer than four numbers or no instrument type";
    set_read_error_detail(why.c_str());
    return nullptr;
  }
  // Makes whichever instruments are still absent; those that exist keep their places, so this can
  // run for each record.
  if (!create_instruments(nullptr) || !instrument_at(index)) {
    set_read_error_detail("no memory for the instruments");
    return nullptr;
  }
  Instrument* in = instrument_at(index);
  // The instrument of an earlier record is by now a child of this window, so a second record for
  // the same type is refused instead of moving it.
  if (area_parent(in) == window) {
    set_read_error_detail("an instrument is placed twice");
    return nullptr;
  }
  a_hide(in);
  in->flags &= ~E_SELECTED;
  if (area_parent(in)) a_orphan(in);
  a_move(in, x, y);
  return in;
}
