// Elements: everything placed in a circuit, a subcircuit definition or a
// parts bin is an Element, an area that owns its Terminal children.
// Components, instruments, subcircuit instances and subcircuit connectors are
// its subclasses.
#pragma once
#include <cstdint>
#include <cstdio>

#include "gprim/area/area.h"
#include "app/circuit/part_kinds.h"

struct Element;

// Area flags with an editor meaning.
constexpr int32_t E_SELECTED = 0x200;
constexpr int32_t E_PLACED = 0x110;  // 0x100 and 0x10, always set and cleared together
constexpr int32_t E_WORK_MARK = 0x800;  // rotating, selection walks

struct Element : Area {
  Rect bounds;  // parent's frame: own rect, texts and the wires that start here
  Element* copy_source;  // the element this one was cloned from
  int32_t copy_mark;  // taken over from the source by clone
};

// The element branch of the class records: the area slots, then these.
struct ElementClass : AreaClass {
  // Draws (on 1) or removes (on 0) the selection mark.
  void (*selected)(Element* element, int on);
  // Double press; NULL when the element opens nothing.
  void (*open)(Element* element);
  void (*context_help)(Element* element);
  // Writes the element's circuit-file record; 0 when the write failed.
  int (*save)(Element* element, FILE* stream);
  // Opens the properties dialog.
  void (*properties)(Element* element, int mode, Area* window);
};

extern ElementClass Element_class;

// Slots and initialiser of Element, for subclasses that chain to them.
void element_class_init(ClassRec* rec);
void element_destroy(Object* obj);
Object* element_clone(Object* obj);
int element_cursor(Area* area);
void element_outline(Area* area, Region* clip, int x, int y);

inline ElementClass* e_class(Element* e) { return static_cast<ElementClass*>(e->cls); }
int is_element(Object* obj);

// A new element (frontmost child of the parent, overlay flag set) with one
// terminal for each table entry whose side is not 0 (a ContactTerminal on a
// subcircuit connector); NULL, with nothing left behind, on any failure.
Element* create_element(ElementClass* cls, Area* parent, const Rect* rect, const TermEntry* table,
                        int count);

// bounds := own rect, united with the label and value texts of a component
// and with the box of every wire whose end 0 is one of its terminals.
void update_element_bounds(Element* element);

// The common tail of drawing an element: the selection mark when selected and
// the wires that begin at it when placed.
void element_draw_tail(Element* element);
