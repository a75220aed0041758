// What the editor's modules call across to each other and to modules that
// come later (workspace, subcircuits, instruments), in one record. The
// editor fills its own entries once with app_install_services at start-up
// (the driver and the tools do it too); each later module sets its entries
// there. A NULL entry means the default its comment names.
#pragma once

struct Area;
struct Component;
struct Element;
struct Rect;
struct Terminal;

struct AppServices {
  // The wire module: detach and free a terminal's wire before the terminal
  // goes; give a cloned terminal its wire (0 when that fails, and the clone
  // is destroyed). NULL: terminals carry no wires.
  void (*release_wire)(Terminal* terminal);
  int (*clone_wire)(Terminal* from, Terminal* copy);
  // Erase and detach the wires of a placed element that is being destroyed;
  // unite *bounds with the box of every wire whose end 0 is one of its
  // terminals; draw the wires that begin at the element.
  void (*detach_wires)(Element* element);
  void (*wire_bounds)(Element* element, Rect* bounds);
  void (*draw_wires)(Element* element);
  // Whether an area is a circuit workspace (NULL: no area is one, and part
  // texts are not drawn).
  int (*is_workspace)(Area* area);
  // Subcircuits: a connector element, an instance element (the router keeps
  // 3 units less clear of its sides), a definition window, and the first
  // library window (the circuit's subcircuit bin). NULL: none is / none.
  int (*is_subcircuit_connector)(Element* element);
  int (*is_subcircuit_instance)(Element* element);
  int (*is_subcircuit_definition)(Area* area);
  Area* (*first_library_window)();
  // The instruments and meters are told that an element's wiring changed
  // (ammeter and voltmeter readings too when meters is set). NULL: nobody.
  void (*wiring_changed)(Element* element, int meters);
  // The multimeter's mode for the oldest circuit form (2 is its AC mode);
  // NULL: no multimeter, its DC mode.
  int (*multimeter_mode)();
  // The text of a program message by number; NULL (or a NULL answer) when
  // there is none.
  const char* (*program_message)(int number);
  // Paints a part's state picture of the given set for its rotation in
  // exclusive-or (the module that loads the state pictures); NULL: nothing
  // is painted.
  void (*state_picture)(Component* component, int set);
  // The circuit's description text; NULL (or a NULL answer): no description.
  const char* (*description_text)();
  // The circuit's title (its file's name); NULL (or a NULL answer): the
  // circuit has none and message 158 stands for it.
  const char* (*circuit_title)();
  // The definition of a subcircuit instance: its workspace, and its name in
  // *name. NULL (or a NULL answer): the instance shows no definition.
  Area* (*subcircuit_definition)(Element* instance, const char** name);
  // The instruments' print sections (0..6 the faces by instrument index, 7
  // and 8 the logic converter's two parts, 9 the oscilloscope's data):
  // whether the section has something to print (print 0), or prints it
  // (print 1; 0 when printing failed). NULL: no section has anything.
  int (*instrument_print)(int section, int print);
};

extern AppServices app_services;

// Fills the entries the editor provides itself (the wire module's).
void app_install_services();
// The names of the entries still unset, at most max of them, and how many
// are unset in all. The program's start-up reports those it relies on.
int app_missing_services(const char** names, int max);
