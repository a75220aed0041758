// Components of extension types (class ExtComp): the component data, the
// overlay mask, the info word, the digital pins and the owned subcircuit;
// making them by type name; the live set that checks the handles that
// extensions hand back.
#pragma once
#include <cstdint>

#include "app/circuit/component.h"
#include "ext/include/vyrext.h"

struct ExtCompType;
struct dinfo;

struct ExtComp : Component {
  ExtCompType* type;
  char* data;  // component data (tag "ExtComp"), never NULL once made
  int32_t mask;  // bit i shows overlay i
  int32_t info;  // free for the extension
  dinfo* digital;  // the digital pins, made on first use
  Element* subcircuit;  // the clone of the type's subcircuit, or NULL
};

extern ElementClass ExtComp_class;
void ext_comp_class_init(ClassRec* rec);

// Whether a pointer an extension handed back is a live ExtComp; handles
// are looked up, never followed before.
int is_live_ext_comp(const void* handle);
// The libraries are about to be unloaded: every live component's Destroy
// runs now, while its code is still there; the components stay (the area
// tree frees them later) but call into no library any more.
void ext_release_components();
ExtComp* as_live_ext_comp(const void* handle);

// A component of the type in the parent (create_ext_comp by name). An
// instrument type's one component is moved there from the shelf.
Element* create_ext_comp_of(ExtCompType* type, Area* parent, int x, int y, int orientation);
Element* create_ext_comp(ElementClass* cls, Area* parent, const char* type, int x, int y,
                         int orientation);
// Sets (a copy of) the component data; 0 when memory runs out.
int set_ext_comp_data(ExtComp* comp, const char* text);

// The live-state hook of extension kinds: the overlays of the mask bits,
// inverted, so that drawing a bit again removes it.
void ext_comp_live_state(Component* component);
// Draws the overlays of the bits in changed (inverting).
void toggle_ext_overlays(ExtComp* comp, int32_t changed);

// Puts an extension instrument back on the instrument shelf.
void shelve_ext_instrument(ExtComp* comp);
// The shelf position for the next extension instrument.
int ext_shelf_position();
void ext_advance_shelf(int dx);
