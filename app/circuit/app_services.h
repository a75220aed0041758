// What the editor's modules call across to each other and to modules that
// come later (workspace, subcircuits, instruments), in one record. The
// editor fills its own entries once with app_install_services at start-up
// (the driver and the tools do it too); each later module sets its entries
// there. A NULL entry means the default its comment names.
#pragma once

struct Area;
struct Component;
struct PartKind;
struct Element;
struct Rect;
struct Terminal;
struct Event;
struct WireRec;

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
  // The workspace: closes the current circuit (asks about saving first)
  // and titles the empty one, 1 cleared, 0 cancelled (NULL: nothing is
  // cleared, 1); the current workspace (NULL: the circuit workspace the
  // files modules were given); lays the windows out again (NULL: nothing).
  int (*clear_circuit)(const char* title);
  Area* (*current_workspace)();
  void (*layout_windows)();
  // Deselects every element (NULL: nothing); moves an element onto the
  // grid (NULL: it is not moved).
  void (*deselect_all)();
  void (*snap_element)(Element* element, Area* workspace);
  // The instruments are put on the top line's shelf: 1, 0 when they could
  // not be made (NULL: the shelf stays empty, 1).
  int (*create_shelf_instruments)(Area* shelf);
  // ---- Entries the workspace and the editing modules call ----------------
  // Saves the circuit to its file (asking for a name when it has none): 1
  // saved, 0 failed or cancelled. NULL: 0 (nothing can be saved).
  int (*save_circuit)();
  // Sets the circuit title shown in the top line and the window caption;
  // forgets the current circuit file name. NULL: nothing.
  void (*set_circuit_title)(const char* title);
  void (*clear_file_name)();
  // The circuit title the top line shows. NULL (or a NULL answer): "".
  const char* (*circuit_title)();
  // Starts a run (the power switch's start). NULL: nothing.
  void (*start_simulation)();
  // The menu's hot keys: 1 when the key was taken. NULL: 0.
  int (*key_switch)(Event* ev);
  // The description window: its text taken into the circuit, cleared, and
  // whether it is shown. NULL: nothing / 0.
  void (*description_take_text)();
  void (*description_clear)();
  int (*description_shown)();
  // Every instrument back to the shelf; every instrument display and store
  // reset. NULL: nothing.
  void (*instruments_to_shelf)();
  void (*reset_instrument_displays)();
  // 0 when the element is no instrument, else 1 + its index (1 multimeter,
  // 3 oscilloscope, 4 Bode plotter...; 8 an extension instrument). NULL: 0.
  int (*is_instrument)(Element* element);
  // 1 when the element is a multimeter set to measure volts. NULL: 0.
  int (*multimeter_measures_voltage)(Element* element);
  // The colour dialog of a wire (it recolours the wire). NULL: nothing.
  void (*choose_wire_colour)(WireRec* wire);
  // The circuit's restrictions (options dialog): 1 when the restriction
  // bit `what` allows the action. NULL: everything is allowed.
  int (*restriction_allows)(int what);
  // The instrument shelf area of the top line. NULL: none.
  Area* (*instrument_shelf)();
  // One instrument back to its place on the shelf (hidden, unwired, shown
  // there). NULL: it stays hidden where it is.
  void (*instrument_to_shelf)(Element* instrument);
  // The element's event slot (the editing module). NULL: not handled.
  int (*element_event)(Area* element, Event* ev);
  // A terminal's press, highlight (hand wiring). NULL: nothing.
  int (*terminal_event)(Terminal* terminal, Event* ev);
  void (*terminal_highlight)(Terminal* terminal, int on);
  // The description window, for the window layout. NULL: none.
  Area* (*description_window)();
  // Extension component types (the extension host). NULL: no extension
  // type exists; X records name unknown types and such circuits do not run.
  // The kind record of a number of 50 and above (NULL when unknown).
  PartKind* (*ext_kind_record)(int kind);
  // A component of the named type ("extname:type", "ext:type" or a plain
  // type name) in the parent; NULL when the type is unknown or not made.
  Component* (*ext_create_component)(Area* parent, const char* type, int x, int y, int rotation);
  // The name the component's type is saved under; 0 when out is too small.
  int (*ext_type_label)(Component* component, char* out, int size);
  // The component data text (NULL when none); its setter stores a copy (0
  // when memory runs out).
  const char* (*ext_component_data)(Component* component);
  int (*ext_set_component_data)(Component* component, const char* text);
  // Builds the device of an extension component from its terminals' nodes
  // (context and index: the subcircuit path, as is_device_of takes them).
  void (*make_ext_device)(const int* nodes, int count, Component* component, void* context,
                          int index);
  // An extension part's Reset callback when the part states are reset.
  void (*ext_reset)(Component* component);
  // Parts bins (the bins module): the bin of a title (made when there is
  // none and create is set; else NULL); the first bin; a sample element put
  // into a bin (which is then rearranged); whether an area is a bin. NULL:
  // there are no parts bins, and samples are not kept.
  Area* (*parts_bin_by_title)(const char* title, int create);
  Area* (*first_parts_bin)();
  void (*add_bin_sample)(Area* bin, Element* sample);
  int (*is_parts_bin)(Area* area);
  // The circuit as a whole (the workspace module): open a circuit file
  // (the current one closed first; 1 done or cancelled, 0 failed), close
  // the circuit and name the new one (0 when the user cancels), the full
  // path of the circuit's file into out (FS_PATH_SIZE bytes; 0 when none).
  // NULL: the extension interface answers 0.
  int (*open_circuit)(const char* path);
  int (*circuit_path)(char* out);
  // The subcircuits module: the definition window of a subcircuit name
  // (NULL when none).
  Area* (*subcircuit_definition)(const char* name);
  // The circuit's description text; NULL (or a NULL answer): no description.
  const char* (*description_text)();
  // The definition of a subcircuit instance: its workspace, and its name in
  // *name. NULL (or a NULL answer): the instance shows no definition.
  Area* (*instance_definition)(Element* instance, const char** name);
  // The instruments' print sections (0..6 the faces by instrument index, 7
  // and 8 the logic converter's two parts, 9 the oscilloscope's data, 10
  // both converter parts together, laid out as one):
  // whether the section has something to print (print 0), or prints it
  // (print 1; 0 when printing failed). NULL: no section has anything.
  int (*instrument_print)(int section, int print);
  // The circuit was closed: its restriction password is forgotten and its
  // restrictions lifted (the options module). NULL: only the flags are cleared.
  void (*restrictions_cleared)();
  // The Circuit menu's dialogs of modules that come later: the properties
  // dialog on a page (1 label, 2 model, 4 values, 7 open) for a selection
  // of several elements; the faults dialog of the selection; the Create
  // subcircuit dialog. NULL: the menu item is disabled.
  void (*properties_dialog)(Area* window, int page);
  void (*faults_dialog)(Area* window);
  void (*make_subcircuit)(Area* window);
  // The parts bins in bin order, the first library first (the bins
  // module): how many there are, the window of one (NULL when it has
  // none), and opening that bin alone. NULL: the Window menu lists no bins.
  int (*parts_bin_count)();
  Area* (*parts_bin_window)(int index);
  void (*open_parts_bin)(int index);
  // The message table of an extension kind's parameter rows (the extension
  // host). NULL (or a NULL answer): the program's table.
  char** (*ext_kind_messages)(int kind);
  // A subcircuit connector about to be deleted or dragged out: 1 when it
  // may go (the subcircuits module asks when an instance has it wired).
  // NULL: it may.
  int (*confirm_contact_removal)(Element* contact);
  // The restriction flags 0x40 (first) and 0x80 (others) hide the first
  // library or the other bins (the bins module: closing an open one and
  // opening an allowed one). NULL: the options module hides the windows.
  void (*restrict_parts_bins)(int first_hidden, int others_hidden);
  // Extension instruments (the extension host): whether the element is
  // one, and putting one back on the instrument shelf. NULL: no element is
  // one / it stays where it is.
  int (*is_ext_instrument)(Element* element);
  void (*shelve_ext_instrument)(Element* element);
};

extern AppServices app_services;

// Fills the entries the editor provides itself (the wire module's).
void app_install_services();
// The names of the entries still unset, at most max of them, and how many
// are unset in all. The program's start-up reports those it relies on.
int app_missing_services(const char** names, int max);
