// The circuit the PCB export reads, answered through the program's
// extension interface, and its messages added to the error list.
#pragma once
#include "converters/vyrtopcb/circuit_view.h"

namespace pcb {

class HostView : public CircuitView {
 public:
  Handle first(Handle instance) override;
  Handle next(Handle element) override;
  int kind(Handle element) override;
  std::string type(Handle element) override;
  std::string label(Handle element) override;
  std::string model(Handle element) override;
  double param(Handle element, int index) override;
  int terminals(Handle element) override;
  Handle attached(Handle element, int terminal) override;
  int attached_terminal(Handle element, int terminal) override;
  int contact_pin(Handle contact) override;
  int x(Handle element) override;
  int y(Handle element) override;
  int orientation(Handle element) override;
  void unselect(Handle element) override;
  bool is_instrument(Handle element) override;
};

// Formats message n with its subject into the error list.
class ErrorListMessages : public Messages {
 public:
  void report(int number, Handle component, const std::string& subject) override;
};

}  // namespace pcb
