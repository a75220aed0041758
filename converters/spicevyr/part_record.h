// One part to create: what an element line, a statement or a generated
// subcircuit turns into, before the frame makes it a component.
#pragma once

#include <string>
#include <vector>

namespace spice {

struct Connection {
  std::string net;
  int net_number = 0;  // the placement's
  int terminal = 0;
};

struct Value {
  int param = 0;
  double value = 0;
};

struct PartRecord {
  int fixed = 0;  // 0 for records of the level being built
  bool instance = false;  // a subcircuit instance (an X line or a POLY source)
  bool poly = false;  // the instance is a POLY source
  std::string label;
  std::string type;
  std::string model;
  std::string family;  // digital I/O model
  std::string control;  // controlling source, or "POLY:MACRO"
  std::string poly_text;  // the statement, then the coefficient list
  std::string poly_nodes;
  double prev_x = 0, prev_y = 0;
  double x = 0, y = 0;
  std::vector<Connection> connections;  // one per terminal at most
  std::vector<Value> values;  // one per parameter at most

  // Setting a terminal or parameter that already has one replaces it.
  void connect(int terminal, const std::string& net);
  void set_value(int param, double value);
  const Connection* connection(int terminal) const;
  const Value* value(int param) const;
  void remove_connection(int terminal);
};

}  // namespace spice
