// The package database and format list: one text resource whose first
// lines list the netlist formats and whose entries give, per component
// kind, type and model, a package for every format: designator prefix,
// footprint, pins, the gates and their pads, and power pins.
#pragma once
#include <string>
#include <vector>

#include "converters/vyrtopcb/circuit_view.h"

namespace pcb {

struct Format {
  std::string name;
  std::string extension;
  std::string file_type;  // the save dialog's filter piece
  int writer = 0;  // 0..8
  std::string second_extension;  // writers 7 and 8: the second file's
};

// The parts of a text format list line by line up to the end or a line
// that begins with "%". Malformed lines are left out.
std::vector<Format> read_formats(const std::string& text);

// 0 when the pattern matches the whole text ("?" one character, "*" any
// run), else 1. Case-sensitive.
int wildcard_match(const char* pattern, const char* text);

// A number with an engineering suffix ("%lg%s"), or "%le" outside them.
std::string format_number(double v);

// A template with "#k" (model parameter k), "#l" (label) and "#m" (model
// name after its first ":") replaced; false on another "#" code.
bool expand_value(CircuitView& view, Handle component, const std::string& text, std::string* out);

enum PinState { PIN_FREE = 0, PIN_POWER = 1, PIN_GATE = 2, PIN_NODE = 3, PIN_NAMED = 4 };

struct PackagePin {
  std::string pad;
  PinState state = PIN_FREE;
  double volts = 0;  // PIN_POWER
  int gate = 0, position = 0;  // PIN_GATE
  int node = 0;  // PIN_NODE
  std::string net;  // PIN_NAMED
};

struct Package {
  Handle component = nullptr;  // the first one assigned
  std::string prefix;  // designator prefix
  std::string footprint;
  std::string designator;
  std::string value;
  bool labelled = false;
  int gates_left = 0;
  int kind = 0;
  std::string type;
  std::string model;
  std::vector<PackagePin> pins;
};

class PackageDb {
 public:
  // Keeps the lines up to ":EOF", without comments.
  void load(const std::string& text);
  // The body line of the entry for a component in a format and the
  // entry's value template; false when there is none.
  bool find(int kind, const std::string& type, const std::string& model, int format,
            std::string* body, std::string* value_template) const;

 private:
  std::vector<std::string> lines_;
};

// A package from a body line (footprint and pins; value and designator
// are the caller's). false with the message's number in *message.
bool read_body_line(CircuitView& view, Handle component, const std::string& line, Package* package,
                    int* message);

}  // namespace pcb
