// The example circuits delivered in examples/, built in a workspace with the
// editor's own component, model and wire functions, and written with the
// circuit-file writer; and a generated circuit of any size for the
// benchmarks.
#pragma once
#include <initializer_list>
#include <string>

struct Area;
struct Component;
struct Element;
struct SimSettings;

// Where a sheet's origin lies in the workspace: the examples stand in the
// middle of it, where the program's circuit window opens.
constexpr int EXAMPLE_SHEET_X = 680, EXAMPLE_SHEET_Y = 120;

// A placed part at (x, y) with a label (NULL: none) and a private model of
// the given SI values (the rest 0), each shown with the prefix that suits
// it; NULL when it cannot be made.
Component* example_part(Area* workspace, int kind, int x, int y, const char* label,
                        std::initializer_list<double> si, int rotation = 0);
// The examples' analysis options: the first analysis type, the end on
// a steady state, 0.1 % tolerance and time_points per screen.
void example_options(SimSettings* options, int time_points);
// A routed wire between terminal ta of a and terminal tb of b; 0 when either
// terminal is missing or taken.
int example_wire(Element* a, int ta, Element* b, int tb);

struct ExampleCircuit {
  const char* file;  // file name in examples/
  const char* title;
  // Builds the circuit into the empty workspace and sets its analysis
  // options; 0 when a part or wire could not be made.
  int (*build)(Area* workspace, SimSettings* options);
};

// The examples, in the order a new user meets them.
const ExampleCircuit* example_circuits(int* count);
const ExampleCircuit* find_example(const std::string& file);
// Builds an example into the empty workspace (routing independent of the
// machine's speed); 0 on failure.
int build_example(const ExampleCircuit* example, Area* workspace, SimSettings* options);

// A ladder of `components` parts (resistor and capacitor rungs fed by an AC
// source, grounds and junctions included in the count); 0 on failure.
int build_generated_circuit(Area* workspace, SimSettings* options, int components);

// Writes the workspace's circuit to path with the options; 1 on success,
// else 0 with *why set.
int write_example(Area* workspace, const SimSettings& options, const std::string& path,
                  std::string* why);
