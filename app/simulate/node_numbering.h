// Node numbering: before every run the drawn circuit becomes numbered nodes.
// The flood runs from terminal to terminal along wires and through
// connectors, descends into subcircuit instances and joins their inside to
// the outside through their contacts, decides for each node whether it is
// digital, analog or ground, merges every node touching a ground part into
// the ground node and numbers the nodes: digital first, then analog, ground
// last. It leaves the node list (which the device builder walks), a node
// pointer in every terminal and the result store with its terminal map.
#pragma once
#include <cstdint>

struct Area;
struct Element;
struct Terminal;

// The visited mark of terminals and elements (the device builder's built mark).
constexpr int32_t NODE_MARK = 0x800;
constexpr int32_t NODE_MARK2 = 0x400;

enum NodeKind : int32_t { NODE_DIGITAL = 0, NODE_ANALOG = 1, NODE_GROUND = 2 };

// One element terminal joined in a node (plain list record, tag "NFL").
struct NetEntry {
  void* cls;  // 0
  NetEntry* next;
  int32_t path;  // -1 in the main circuit, else the subcircuit path index
  Element* instance;  // the top-level subcircuit instance, null in the main circuit
  Element* element;  // the component (or instrument)
  Terminal* terminal;
};

// A node (plain list record).
struct NetNode {
  void* cls;  // 0
  NetNode* next;  // link in the digital, analog or node list
  NetEntry* terminals;  // every element terminal joined in this node
  int32_t kind;  // NodeKind
  int32_t queued;  // on the digital or analog list
  int32_t connections;  // element terminals joined (logic instruments count twice)
  int32_t number;  // position in the node list once numbered, else -1
};

// The numbering tables of a subcircuit instance, kept in the instance by the
// subcircuit module.
struct MacroNumbering {
  int32_t* path_offsets;  // one per instance of its tree, itself first
  int32_t path_count;  // entries of path_offsets
  int32_t slot_count;  // terminal slots of its whole inner tree
  NetNode** slot_nodes;  // node of each slot
  uint8_t* built;  // built flag of each slot (device builder)
  int32_t base_index;  // first slot in the result store's terminal map
  int32_t path_counter;
};

// What numbering asks of the modules that define subcircuits and
// instruments; a null entry answers "none".
struct NetElementHooks {
  // The numbering tables of a subcircuit instance; null for any other element.
  MacroNumbering* (*macro_numbering)(Element* element);
  // The area whose children are the elements of the instance's definition.
  Area* (*macro_definition)(Element* instance);
  // The contact element of the definition for the instance's pin; null when none.
  Element* (*macro_contact)(Element* instance, int pin);
  // A subcircuit contact (connector of a definition).
  int (*is_macro_contact)(Element* element);
  // The instrument index (0 multimeter, 1 function generator, 2
  // oscilloscope, 3 Bode plotter, 4 word generator, 5 logic analyzer, 6
  // logic converter); -1 for any other element.
  int (*instrument_index)(Element* element);
  // 1 when the extension part's kind is a digital type.
  int (*is_digital_ext_kind)(int kind);
  // After a build: the components of the shown subcircuit definitions get
  // the devices of the occurrence shown.
  void (*link_shown_devices)(Area* workspace);
};
extern NetElementHooks net_element_hooks;

enum InstrumentIndex : int {
  INST_MULTIMETER = 0,
  INST_FUNCTION_GENERATOR = 1,
  INST_OSCILLOSCOPE = 2,
  INST_BODE_PLOTTER = 3,
  INST_WORD_GENERATOR = 4,
  INST_LOGIC_ANALYZER = 5,
  INST_LOGIC_CONVERTER = 6,
};

// Classification helpers that the device builder shares.
MacroNumbering* macro_numbering_of(Element* element);
int is_macro_contact(Element* element);
int instrument_index_of(Element* element);

// Runs the whole numbering of the workspace's circuit: flags receives the run
// flags of the instruments (RUN_SCOPE, RUN_BODE, RUN_LOGIC), has_ground
// whether a ground node exists, node_count the nodes with the ground node.
// The result store is created (current_results) with its terminal map.
void sim_setup(Area* workspace, int* flags, int* has_ground, int* node_count);

// The node list (digital nodes first, ground last) and the digital count.
NetNode* node_list();
int digital_node_count();
// The node a terminal lies on: main circuit (path -1) from its node pointer,
// inside path k of top instance from the slot table; null when none.
NetNode* terminal_node(Terminal* terminal, int path, Element* top_instance);

// Frees every node and terminal entry and clears the digital count.
void free_node_lists();
// Sets the node pointer of every terminal of the main circuit to null.
void clear_terminal_nodes(Area* workspace);
// Frees the numbering tables of one instance, or of every instance of the
// main circuit.
void free_macro_node_arrays(Element* instance);
void free_circuit_node_arrays(Area* workspace);

// The terminals of an element in table order (by id); returns the count
// stored (at most max).
int element_terminals(Element* element, Terminal** out, int max);
