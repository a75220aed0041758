// The element handles extensions hand back: looked up among the live
// elements before anything is read through them.
#pragma once

struct Area;
struct Component;
struct Element;

// The element a handle names: a live extension component, or an element of
// the main circuit (or of a subcircuit definition or parts bin below it);
// NULL for anything else.
Element* api_element(const void* handle);
// The same when it is a component.
Component* api_component(const void* handle);
// The main circuit's workspace (NULL when none).
Area* api_main_circuit();
