// The circuit of a postfix expression: input connectors labelled A to H at
// the top, inverters for negated inputs, and a tree of two-input gates laid
// out from left to right, all wired. The layout is worked out as data
// first; placing puts it on the workspace, wired and selected.
#pragma once
#include <string>
#include <vector>

// A part of the layout: an extension type by name ("Not", "Nand2", "Nor2",
// "Or2", "And2", "Volt"), or a built-in kind (a connector or a ground) when
// type is empty.
struct GatePart {
  std::string type;
  int kind = -1;
  int x = 0, y = 0;
  int rotation = 0;
  char label = 0;  // an input connector's letter
  int level = 0;  // gate column (0 inputs and taps)
};
// A wire between terminal from_terminal of part from and to_terminal of part to.
// When placed, align 1 moves part from vertically so that its terminal lines
// up with the one it feeds (a tap into a gate of column 1); align 2 moves
// part to so that its input lines up with the output feeding it (an
// inverter).
struct GateWire {
  int from, from_terminal, to, to_terminal;
  int align = 0;
};
struct GateCircuit {
  std::vector<GatePart> parts;
  std::vector<GateWire> wires;
  int output = -1, output_terminal = 0;  // the part that gives the expression's value
  int width = 0, height = 0;
};

// Terminals the layout assumes: connectors 0..3 on one node, a ground's 0
// and a "Volt"'s 0; "Not" input 0, output 1; two-input gates inputs 0 and
// 1, output 2.
constexpr int GATE_OUTPUT = 2;
constexpr int NOT_OUTPUT = 1;
constexpr int NAND_OPERAND_LIMIT = 30;

// The NAND-only form of a postfix string: '&' becomes "$'", "&'" becomes
// '$', '+' becomes '$' of both operands negated. 0 when the operand stack
// would pass 30 entries or the string is not well formed.
int rpn_to_nand(const std::string& postfix, std::string* out);

// The layout of a postfix string (NAND mode: the string is the NAND form and
// a negation is a NAND with both inputs joined). 0 when the string is not
// well formed (an operator without its operands, a letter beyond H).
int layout_gates(const std::string& postfix, int nand, GateCircuit* out);
// The layout fits the workspace: at most 2000 wide and 640 high.
int gates_fit(const GateCircuit& circuit);

// Builds the circuit on the current workspace, every other element
// deselected and the new parts selected. Shows message 317 when it does not
// fit, and names the gate type that is missing; 1 when placed.
int rpn_to_circuit(const std::string& postfix, int nand);
