// Elements: creation with terminals, bounds, and the slots shared by every
// element class.
#include "app/circuit/element.h"

#include "app/circuit/component.h"
#include "app/circuit/terminal.h"
#include "gprim/draw/region.h"
#include "app/circuit/app_services.h"

namespace {

// Supplies the behaviour shared by whatever is placed in a circuit: creation with terminals,
// copying, destruction, clipping, covered area and the end of drawing. element_class_init installs
// it, and subclasses call that first and then replace slots. Wires and mouse presses are left to
// app_services hooks, each tested before use, so elements also work without them. The bounds field
// is a stored result: update_element_bounds must run again after a change of position, size, text
// or wires, because element_outline clips placed elements by it.
void element_selected_nop(Element*, int) {}
void element_context_help_nop(Element*) {}
int element_save_nop(Element*, FILE*) { return 1; }
void element_properties_nop(Element*, int, Area*) {}
// The editing module handles presses on elements.
int element_event_slot(Area* area, Event* ev) {
  return app_services.element_event ? app_services.element_event(area, ev) : 0;
}

}  // namespace

ElementClass Element_class = {{{&Area_class, element_class_init, sizeof(Element), "Element",
                                nullptr, nullptr, nullptr, nullptr, 0},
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

void element_class_init(ClassRec* rec) {
  area_class_init(rec);
  auto* c = static_cast<ElementClass*>(rec);
  rec->destroy = element_destroy;
  rec->clone = element_clone;
  rec->cursor = element_cursor;
  c->outline = element_outline;
  c->event = element_event_slot;
  c->selected = element_selected_nop;
  c->open = nullptr;
  c->context_help = element_context_help_nop;
  c->save = element_save_nop;
  c->properties = element_properties_nop;
}

int is_element(Object* obj) { return obj && obj->cls && cl_is_a(obj->cls, &Element_class); }

void element_destroy(Object* obj) {
  auto* e = static_cast<Element*>(obj);
  // Wires are detached while the element is still whole and marked as placed; area_destroy has to
  // come last.
  if ((e->flags & E_PLACED) && app_services.detach_wires) app_services.detach_wires(e);
  e->flags &= ~E_PLACED;
  area_destroy(obj);
}

Object* element_clone(Object* obj) {
  auto* e = static_cast<Element*>(obj);
  auto* copy = static_cast<Element*>(area_clone(obj));
  if (!copy) return nullptr;
  copy->bounds = e->bounds;
  // A plain pointer to the immediate source, valid only as long as that element lives.
  copy->copy_source = e;
  copy->copy_mark = e->copy_mark;
  return copy;
}

// The move cursor.
int element_cursor(Area*) { return 1; }

void element_outline(Area* area, Region* clip, int x, int y) {
  auto* e = static_cast<Element*>(area);
  Rect r;
  // A placed element is clipped by its bounds, shifted by the distance from its own position to
  // (x, y), so texts and wires outside the rect still show. With rect.x at 10 and x at 15, the
  // bounds move by 5.
  if (e->flags & E_PLACED) r_move_by(&e->bounds, &r, x - e->rect.x, y - e->rect.y);
  else r = Rect{x, y, e->rect.w, e->rect.h};
  // Without memory the clip stays as it is: the element is merely drawn
  // with a wider clip.
  rgn_intersect_rect(clip, &r, &clip);
}

Element* create_element(ElementClass* cls, Area* parent, const Rect* rect, const TermEntry* table,
                        int count) {
  auto* e = static_cast<Element*>(a_create(cls, parent, rect));
  if (!e) return nullptr;
  // Set for each new element; create_component clears it again for full-colour pictures.
  e->flags |= A_OVERLAY;
  e->bounds = e->rect;
  if (table && !make_terminals(e, table, count)) {
    o_free(e);
    return nullptr;
  }
  return e;
}

void update_element_bounds(Element* e) {
  // The union grows in a local copy, and e->bounds keeps its old value until the wire hook has
  // added its share.
  Rect b = e->rect;
  if (is_component(e)) {
    char label[COMPONENT_TEXT_SIZE], value[COMPONENT_TEXT_SIZE];
    Rect lr, vr;
    auto* c = static_cast<Component*>(e);
    // Each text is tested separately because an empty one still has a zero-size rect lying outside
    // the part.
    if (layout_component_texts(c, label, &lr, value, &vr)) {
      // The text rects are relative to the component's origin.
      if (label[0]) {
        r_move_by(&lr, &lr, e->rect.x, e->rect.y);
        r_union(&b, &lr, &b);
      }
      if (value[0]) {
        r_move_by(&vr, &vr, e->rect.x, e->rect.y);
        r_union(&b, &vr, &b);
      }
    }
  }
  if (app_services.wire_bounds) app_services.wire_bounds(e, &b);
  e->bounds = b;
}

void element_draw_tail(Element* e) {
  // The mark comes after the picture, since in exclusive-or it has to combine with what is already
  // drawn.
  if (e->flags & E_SELECTED) e_class(e)->selected(e, 1);
  if ((e->flags & E_PLACED) && app_services.draw_wires) app_services.draw_wires(e);
}
