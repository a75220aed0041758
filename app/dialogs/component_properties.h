// A component's properties: its label (page 1), its model (page 2) and its
// own parameter values (page 4); the values chosen go to every selected
// component of the window.
#pragma once

struct Area;
struct Component;
struct Element;

constexpr int PAGE_LABEL = 1;
constexpr int PAGE_MODEL = 2;
constexpr int PAGE_VALUES = 4;
constexpr int PAGES_ALL = 7;  // the fitting one of the model and the values

// With a window the target is its last selected component (the values go to
// every selected one, all of the target's kind); without one, component
// alone. 1 when something changed (the circuit is marked modified: level 1
// for a label, 3 for values and models).
int component_properties(Component* component, int unused, int pages, Area* window);
// The pages actually offered for a request (see component_properties).
int component_pages(Component* component, int pages);
// The component class's properties slot.
void component_properties_slot(Element* element, int pages, Area* window);
