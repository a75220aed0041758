// Components: elements of the 39 built-in kinds (and of extension kinds),
// with rotation, model, label, fault and the texts shown beside them.
#pragma once
#include <cstdint>

#include "app/circuit/element.h"
#include "app/circuit/part_kinds.h"

struct ModelRec;
struct GPort;

constexpr int COMPONENT_LABEL_MAX = 14;  // characters; the block holds 15 bytes
constexpr int COMPONENT_TEXT_SIZE = 128;  // buffers of label and value texts

struct Component : Element {
  int32_t rotation;  // 0..3: index into the kind's pictures and terminal tables
  PartKind* kind;
  ModelRec* model;  // the component holds one use of it; NULL when none
  int16_t state;  // key switch: position 1 or 2; 1 for every other kind
  int16_t shown_state;  // what the live display last drew (meters: readout status)
  double last_reading;  // meters
  char* label;  // at most 14 characters (tag "setComponentLabel"), or NULL
  int16_t fault_flags;  // travels with the fault string
  char* fault;  // the fault string, or NULL
  void* device;  // the simulated device during a run
};

extern ElementClass Component_class;
void component_class_init(ClassRec* rec);

int is_component(Object* obj);
// The kind number of a component; -1 for NULL, non-components and
// components without a kind.
int get_component_kind(Object* obj);
// A component of kind 9.
int is_connector(Element* element);

// A component in the parent at (x, y): the first rotation from the given one,
// stepping by 3 modulo 4, that has a picture; one terminal per entry of that
// rotation's table. NULL when the kind has no picture or memory runs out.
Component* create_component(ElementClass* cls, Area* parent, int x, int y, PartKind* kind,
                            int rotation);
// The first rotation from r (negative: 3), stepping by 3 modulo 4, that has
// a picture; -1 when the kind has none.
int first_component_rotation(const PartKind* kind, int r);
// Turns the component to that rotation (as above): resized about its centre,
// terminals placed from the new table. 1 when the rotation changed.
int set_component_rotation(Component* component, int rotation);
// Copies a non-empty text (at most 14 characters kept) as the label; NULL or
// "" removes it. Bounds are recomputed. 0 when memory runs out.
int setComponentLabel(Component* component, const char* text);
// Sets (a copy of) the fault string; NULL or "" removes it. 0 without memory.
int set_component_fault(Component* component, const char* text);
// Gives the component another model (its texts taken off and drawn again).
void set_component_model(Component* component, ModelRec* model);
// The SI value of parameter 0; 0.0 without a model.
double get_component_value(Component* component);
// A copy of the source component's model for the new component: a named
// model is shared, a private block is copied into a new unnamed model of the
// same library; the new component then uses it. 0 when the copy fails.
int copy_component_model(Component* source, Component* copy);

// The label and value texts (buffers of COMPONENT_TEXT_SIZE) and their rects
// relative to the component's origin; 1 when either text is not empty.
int layout_component_texts(Component* component, char* label, Rect* label_rect, char* value,
                           Rect* value_rect);
// The value text alone (options and restrictions applied).
void component_value_text(Component* component, char* out, int size);
// Draws the texts in exclusive-or, so that a second call removes them.
void toggle_component_texts(Component* component);
