// Components: creation, rotation, label, fault, model, the texts beside the
// part, drawing and the selection mark.
#include "app/circuit/component.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "app/files/component_record.h"
#include "app/circuit/display_settings.h"
#include "app/models/model_record.h"
#include "app/circuit/param_text.h"
#include "app/help/context_help.h"
#include "app/dialogs/component_properties.h"
#include "app/circuit/terminal.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/core/internal_error.h"
#include "gprim/window/keynames.h"
#include "gprim/core/memory.h"
#include "gprim/misc/strings.h"
#include "gprim/draw/port.h"
#include "app/circuit/app_services.h"

namespace {

// Builds, copies, turns, labels, draws and frees the parts of a circuit. component_class_init
// stores the slot functions in the class record, through which the shared element code reaches
// them. Pictures and terminal tables come from the part's kind, indexed by rotation. Label and
// model become text in layout_component_texts, which serves both draw_texts and
// update_element_bounds, so the drawn text and the covered area agree. Texts are drawn in
// exclusive-or and removed by drawing them again, so they must come off before the label, model or
// options behind them change.
constexpr const char* MOD = "comp";

Component* as_component(Object* obj) { return static_cast<Component*>(obj); }

// False for a part without a parent, and also while no is_workspace hook is installed; draw_texts
// then shows no texts.
bool in_workspace(Component* c) {
  return c->parent && app_services.is_workspace && app_services.is_workspace(c->parent);
}

bool has_fault(const Component* c) { return c->fault && c->fault[0]; }

bool two_colour(Bitmap* b) { return b && b_colours(b) == 1; }

// ---- Slots ---------------------------------------------------------------

void component_destroy(Object* obj) {
  // The component's own fields are released and nulled before element_destroy, because the base
  // teardown may still hand the element to the wire hook.
  Component* c = as_component(obj);
  mem_free(c->label);
  c->label = nullptr;
  mem_free(c->fault);
  c->fault = nullptr;
  if (c->model) release_model(c->model);
  c->model = nullptr;
  element_destroy(obj);
}

Object* component_clone(Object* obj) {
  Component* c = as_component(obj);
  // The label and fault of the fresh copy must not point at the source's blocks: setComponentLabel
  // writes into an existing block, and o_free on failure frees whatever the copy holds.
  auto* copy = static_cast<Component*>(element_clone(obj));
  if (!copy) return nullptr;
  copy->rotation = c->rotation;
  copy->kind = c->kind;
  copy->state = c->state;
  copy->shown_state = c->shown_state;
  copy->fault_flags = c->fault_flags;
  copy->flags &= ~E_SELECTED;
  // The model comes before the label because setComponentLabel recomputes the bounds, and those
  // include the value text read from the model. Once a step fails, the later ones are skipped.
  bool ok = copy_component_model(c, copy);
  if (ok && c->fault) ok = (copy->fault = strdup(c->fault)) != nullptr;
  if (ok && c->label) ok = setComponentLabel(copy, c->label);
  if (!ok) {
    o_free(copy);
    return nullptr;
  }
  return copy;
}

// The pen of the part's picture: inverting, or turning the background into
// the fault colour.
int picture_pen(Component* c, GPort* port) {
  if (has_fault(c) && fault_colouring_allowed()) return pen_xor(port->background, C_CompFault);
  return PEN_INVERT;
}

// draw_texts passes fault as true only when C_CompFault is set, so a faulty part's text never
// falls back to the inverting pen.
int text_pen(int colour, bool fault) {
  if (fault) colour = C_CompFault;
  return colour == -1 ? PEN_INVERT : pen_xor(C_Ws, colour);
}

// Draws the texts through a begun port (draw slot) or, with port NULL,
// through the area's own drawing calls.
void draw_texts(Component* c, GPort* port) {
  if (!in_workspace(c) || !part_font) return;
  if (!show_labels && !show_models && !show_values) return;
  char label[COMPONENT_TEXT_SIZE], value[COMPONENT_TEXT_SIZE];
  Rect lr, vr;
  if (!layout_component_texts(c, label, &lr, value, &vr)) return;
  // Unlike fault_colouring_allowed, this test ignores C_CompSelect: texts keep the fault colour
  // even when a selection colour turns it off for the picture.
  bool fault = has_fault(c) && C_CompFault != -1 && !(restriction_flags & RESTRICT_HIDE_FAULTS);
  struct {
    const char* text;
    const Rect* r;
    int pen;
  } texts[2] = {{label, &lr, text_pen(C_Label, fault)}, {value, &vr, text_pen(C_Value, fault)}};
  for (auto& t : texts) {
    int n = int(std::strlen(t.text));
    if (!n) continue;
    if (port) gp_text(port, t.r->x, t.r->y, part_font, t.text, n, t.pen);
    else a_text(c, t.r->x, t.r->y, part_font, t.text, n, t.pen);
  }
}

void component_draw(Area* area, int) {
  Component* c = as_component(area);
  GPort* port = area->port;
  // The mask keeps the index within the four pictures whatever the rotation field holds.
  Bitmap* b = c->kind ? c->kind->bitmaps[c->rotation & 3] : nullptr;
  if (b && port) {
    // A one-bit picture is only a stencil and takes its colour from the pen; any other picture is
    // copied with its own colours. The offset of 2 centres it in a rect made 4 larger than the
    // bitmap.
    if (two_colour(b)) gp_stencil(port, 2, 2, b, nullptr, picture_pen(c, port));
    else gp_copy_bitmap(port, 2, 2, b, nullptr);
  }
  // Runs even when there is no port, so a hook can't rely on c->port.
  if (c->kind) c->kind->live_hook(c);
  if (port) draw_texts(c, port);
  element_draw_tail(c);
}

// Uses the part's port when drawing has already begun on it, as during component_draw, and the
// area's own call otherwise. A missing bitmap is skipped, so callers needn't test for one.
void stencil(Component* c, Bitmap* b, int pen) {
  if (!b) return;
  if (c->port && c->port->begin_count) gp_stencil(c->port, 2, 2, b, nullptr, pen);
  else a_stencil(c, 2, 2, b, nullptr, pen);
}

// The on/off argument is ignored: the pens work in exclusive-or, so a second call with the same
// settings takes the mark off again.
void component_selected(Element* e, int) {
  Component* c = static_cast<Component*>(e);
  if (!c->kind) return;
  Bitmap* pic = c->kind->bitmaps[c->rotation & 3];
  Bitmap* mark = c->kind->select_bitmaps[c->rotation & 3];
  int background = c->port ? c->port->background : 0;
  if (C_CompSelect == -1) {
    int pen =
        has_fault(c) && fault_colouring_allowed() ? pen_xor(background, C_CompFault) : PEN_INVERT;
    stencil(c, mark, pen);
    return;
  }
  // A one-bit picture is itself recoloured from C_Fg to C_CompSelect before the mark is drawn. A
  // full-colour picture can't be recoloured this way and gets the mark alone, in C_InstSelect when
  // that is set.
  if (two_colour(pic)) {
    stencil(c, pic, pen_xor(C_Fg, C_CompSelect));
    stencil(c, mark, pen_xor(background, C_CompSelect));
  } else if (C_InstSelect != -1) {
    stencil(c, mark, pen_xor(C_InstFace, C_InstSelect));
  } else {
    stencil(c, mark, pen_xor(background, C_CompSelect));
  }
}

int component_save(Element* e, FILE* stream) {
  return write_component_record(static_cast<Component*>(e), stream);
}

// Appends text to out (size bytes), never past its end.
void append(char* out, int size, int* len, const char* text) {
  while (*text && *len < size - 1) out[(*len)++] = *text++;
  // The loop stops at size - 1, which leaves room for the terminator: with size 4, "abcde" becomes
  // "abc".
  out[*len] = 0;
}

int text_width(const char* text) {
  int n = int(std::strlen(text));
  return n && part_font ? f_text_width(part_font, text, n) : 0;
}

// An empty text or a missing font gives 0, without the extra line, so an absent text takes no room
// in the layout.
int text_height(const char* text) { return text[0] && part_font ? part_font->height + 1 : 0; }

// Rounding toward zero lets set_component_rotation undo itself: half(21) is 10 and half(-21) is
// -10, whereas rounding down would give -11 and shift the part at each round trip.
int half(int v) { return v / 2; }  // toward zero

}  // namespace

// Only the base class, initialiser, size and name are given here; component_class_init supplies
// the slots.
ElementClass Component_class = {{{&Element_class, component_class_init, sizeof(Component),
                                  "Component", nullptr, nullptr, nullptr, nullptr, 0},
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

namespace {
// Help on a part is found by its kind's name.
void component_context_help(Element* e) {
  auto* c = static_cast<Component*>(e);
  help_keyword(c->kind ? c->kind->name : nullptr);
}
}  // namespace

void component_class_init(ClassRec* rec) {
  // Must run first: it fills the inherited slots, and called later it would overwrite the ones set
  // below. Cursor, outline and event stay as Element set them.
  element_class_init(rec);
  auto* c = static_cast<ElementClass*>(rec);
  rec->destroy = component_destroy;
  rec->clone = component_clone;
  c->draw = component_draw;
  c->selected = component_selected;
  c->save = component_save;
  c->context_help = component_context_help;
  c->properties = component_properties_slot;
}

int is_component(Object* obj) { return obj && obj->cls && cl_is_a(obj->cls, &Component_class); }

int get_component_kind(Object* obj) {
  if (!is_component(obj)) return -1;
  Component* c = as_component(obj);
  return c->kind ? c->kind->kind : -1;
}

int is_connector(Element* e) { return get_component_kind(e) == KIND_CONNECTOR; }

int first_component_rotation(const PartKind* kind, int r) {
  if (!kind) return -1;
  // A negative request starts at 3, while a larger one wraps: 5 becomes 1. If only picture 0
  // exists, a request for 2 tries 2, 1, 0 and returns 0.
  if (r < 0) r = 3;
  r &= 3;
  for (int i = 0; i < 4; i++, r = (r + 3) % 4)
    if (kind->bitmaps[r]) return r;
  return -1;
}

Component* create_component(ElementClass* cls, Area* parent, int x, int y, PartKind* kind,
                            int rotation) {
  // A negative rotation means 0 here, not the 3 that first_component_rotation would make of it.
  int r = first_component_rotation(kind, rotation < 0 ? 0 : rotation);
  if (r < 0) return nullptr;
  Bitmap* b = kind->bitmaps[r];
  Rect rect{x, y, b->width + 4, b->height + 4};
  auto* c = static_cast<Component*>(
      create_element(cls, parent, &rect, kind->terms[r], kind->terms[r] ? kind->term_count : 0));
  if (!c) return nullptr;
  c->rotation = r;
  c->kind = kind;
  if (kind->kind == KIND_CONNECTOR) {
    // The terminals were placed before the kind was known; a connector's
    // terminal areas sit further out.
    for (Area* a = c->children; a;) {
      // The link is read first because o_free destroys the area that holds it.
      Area* next = static_cast<Area*>(a->next);
      if (is_terminal(a)) o_free(a);
      a = next;
    }
    if (kind->terms[r] && !make_terminals(c, kind->terms[r], kind->term_count)) {
      o_free(c);
      return nullptr;
    }
  }
  c->state = 1;
  c->shown_state = 1;
  // create_element sets the overlay flag on each element; a part whose picture is copied in full
  // colour must drop it.
  if (!two_colour(b)) c->flags &= ~A_OVERLAY;
  // With no label or model yet there is no text to cover, so the part's rect is enough.
  c->bounds = c->rect;
  return c;
}

// Returns 0 both when the kind has no picture and when the search ends at the current rotation. It
// neither redraws nor recomputes the bounds itself.
int set_component_rotation(Component* c, int rotation) {
  int r = first_component_rotation(c->kind, rotation);
  if (r < 0 || r == c->rotation) return 0;
  Bitmap* b = c->kind->bitmaps[r];
  Rect nr = c->rect;
  int w = b->width + 4, h = b->height + 4;
  // Half the size difference goes to each side: turning 44 by 24 into 24 by 44 moves x by 10 and y
  // by -10. Both shifts need the old size, so c->rect is replaced only afterwards.
  nr.x += half(c->rect.w - w);
  nr.y += half(c->rect.h - h);
  nr.w = w;
  nr.h = h;
  c->rect = nr;
  c->rotation = r;
  const TermEntry* table = c->kind->terms[r];
  for (Area* a = c->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_terminal(a)) continue;
    auto* t = static_cast<Terminal*>(a);
    // Terminals are matched to the new table by id, not by their order among the children. An id
    // outside the table leaves its terminal where it was.
    if (table && t->id >= 0 && t->id < c->kind->term_count) place_terminal(t, &table[t->id]);
  }
  return 1;
}

int setComponentLabel(Component* c, const char* text) {
  if (!is_component(c)) internal_error("", MOD, __LINE__);
  if (!text || !text[0]) {
    mem_free(c->label);
    c->label = nullptr;
  } else {
    if (!c->label) {
      // The block has its full fixed size from the start, so a later label of any length is
      // written in place without allocating.
      c->label = static_cast<char*>(mem_alloc(COMPONENT_LABEL_MAX + 1, "setComponentLabel"));
      if (!c->label) return 0;
    }
    std::strncpy(c->label, text, COMPONENT_LABEL_MAX);
    // strncpy adds no terminator when the text has 14 characters or more.
    c->label[COMPONENT_LABEL_MAX] = 0;
  }
  // Only the bounds follow the new label; nothing is redrawn here.
  update_element_bounds(c);
  return 1;
}

int set_component_fault(Component* c, const char* text) {
  if (!is_component(c)) internal_error("", MOD, __LINE__);
  char* copy = nullptr;
  // Copying before freeing keeps the old fault when memory runs out, and lets the caller pass the
  // component's own fault string.
  if (text && text[0] && !(copy = strdup(text))) return 0;
  mem_free(c->fault);
  c->fault = copy;
  return 1;
}

void set_component_model(Component* c, ModelRec* model) {
  if (!is_component(c)) internal_error("", MOD, __LINE__);
  // Also protects the model: releasing the old one first could drop the last use of the very model
  // about to be used.
  if (c->model == model) return;
  // Must come before the model changes, since exclusive-or removes the old texts only if they are
  // laid out exactly as they were drawn.
  toggle_component_texts(c);
  if (c->model) release_model(c->model);
  if (model) use_model(model);
  c->model = model;
  // The value text changed, and with it what the element covers.
  update_element_bounds(c);
  toggle_component_texts(c);
}

int copy_component_model(Component* source, Component* copy) {
  ModelRec* m = source->model;
  // Overwritten without a release, so the copy must not hold a use of a model when this is called.
  copy->model = nullptr;
  if (!m) return 1;
  if (m->name && m->name[0]) {
    use_model(m);
    copy->model = m;
    return 1;
  }
  ModelRec* own = create_model(m->kind, m, m->library, "");
  if (!own) return 0;
  // Takes the one use that component_destroy later gives back, just as for a shared model.
  use_model(own);
  copy->model = own;
  return 1;
}

double get_component_value(Component* c) { return c->model ? get_param_value(c->model, 0) : 0.0; }

void component_value_text(Component* c, char* out, int size) {
  out[0] = 0;
  ModelRec* m = c->model;
  if (!m || (restriction_flags & RESTRICT_HIDE_VALUES)) return;
  bool named = m->name && m->name[0];
  // A named model shows its name or nothing: with show_models off, or for "ideal" in any letter
  // case, the test on named below ends the function with empty text.
  if (show_models && named && strcasecmp(m->name, "ideal") != 0) {
    std::strncpy(out, m->name, size_t(size - 1));
    out[size - 1] = 0;
    return;
  }
  int kind = c->kind ? c->kind->kind : -1;
  if (!show_values || named || kind == KIND_AMMETER || kind == KIND_VOLTMETER) return;
  const ParamBlock* block = get_kind_params(m->kind);
  if (!block) return;
  int len = 0;
  int written = 0;
  for (int i = 0; i < block->count; i++) {
    const ParamRow& row = block->rows[i];
    if (row.flags & (PF_HIDDEN | PF_NOT_IN_TEXT)) continue;
    // The first row that yields text needs no special flag; later ones need PF_ALSO_IN_TEXT. A key
    // row without a name doesn't count as written, so the next row can take its place.
    if (written && !(row.flags & PF_ALSO_IN_TEXT)) continue;
    char piece[64];
    double v = m->values[i];
    if (row.flags & PF_PERCENT) {
      // Values outside 0 to 100, and NaN, show as 0%; fractions are cut, so 45.7 shows as 45%.
      std::snprintf(piece, sizeof piece, "%d%%", v >= 0 && v <= 100 ? int(v) : 0);
      to_local_decimal(piece);
    } else if (row.flags & PF_KEY) {
      // Values from files may be anything: only key codes have names.
      const char* name = v >= 1 && v <= 0xFFFF ? ip_key_name(KeyCode(int(v))) : nullptr;
      if (!name || !name[0]) continue;
      std::snprintf(piece, sizeof piece, "[%s]", name);
      to_local_decimal(piece);
    } else {
      format_param_value(piece, sizeof piece, v, m->info->prefix[i] + row.base, row.unit_symbol);
    }
    if (written) append(out, size, &len, "/");
    append(out, size, &len, piece);
    written++;
  }
}

int layout_component_texts(Component* c, char* label, Rect* lr, char* value, Rect* vr) {
  label[0] = 0;
  if (show_labels && c->label) {
    std::strncpy(label, c->label, COMPONENT_TEXT_SIZE - 1);
    label[COMPONENT_TEXT_SIZE - 1] = 0;
  }
  component_value_text(c, value, COMPONENT_TEXT_SIZE);
  int lw = text_width(label), lh = text_height(label);
  int vw = text_width(value), vh = text_height(value);
  int sides = 0;
  for (Area* a = c->children; a; a = static_cast<Area*>(a->next))
    if (is_terminal(a)) sides |= static_cast<Terminal*>(a)->side;
  // The first side without terminals wins, in the order of the list; when all four are taken,
  // SIDE_TOP stays.
  int side = SIDE_TOP;
  for (int s : {SIDE_TOP, SIDE_RIGHT, SIDE_LEFT, SIDE_BOTTOM})
    if (!(sides & s)) {
      side = s;
      break;
    }
  int W = c->rect.w, H = c->rect.h;
  // The wider text sets the column, and the narrower one is centred in it. With W 40, H 20, label
  // 30 by 11 and value 20 by 11 on the right, t is -1, the value starts at (46, -1) and the label
  // at (41, 10).
  int l = lw > vw ? lw : vw;
  int t = half(H - lh - vh);
  switch (side) {
    case SIDE_TOP:
      *vr = Rect{half(W - vw), H + 1, vw, vh};
      *lr = Rect{half(W - lw), H + 1 + vh, lw, lh};
      break;
    case SIDE_RIGHT:
      *vr = Rect{W + 1 + half(l - vw), t, vw, vh};
      *lr = Rect{W + 1 + half(l - lw), t + vh, lw, lh};
      break;
    // Offsets run back from the left edge: with the same sizes the value spans -26 to -6 and the
    // label -31 to -1, both centred on -16.
    case SIDE_LEFT:
      *vr = Rect{-vw - 1 - half(l - vw), t, vw, vh};
      *lr = Rect{-lw - 1 - half(l - lw), t + vh, lw, lh};
      break;
    default:
      *lr = Rect{half(W - lw), -lh - 1, lw, lh};
      *vr = Rect{half(W - vw), -lh - 1 - vh, vw, vh};
      break;
  }
  // Both rects are filled in even when this is 0; an empty text has a rect of zero size.
  return label[0] || value[0];
}

void toggle_component_texts(Component* c) { draw_texts(c, nullptr); }
