// What the PCB export reads of a circuit: the elements of the main circuit
// or of an instance's subcircuit, their kinds, texts, parameters, wiring
// and placement. The extension frame answers it through the program's
// interface; tests answer it from a circuit in memory.
#pragma once
#include <string>

#include "converters/common/netlist_kinds.h"

namespace pcb {

using Handle = void*;

// Kind numbers the export treats specially.
using netlist::kKindBattery;
using netlist::kKindConnector;
using netlist::kKindContact;
using netlist::kKindGround;
using netlist::kKindInstrumentLast;
using netlist::kKindOpAmp3;
using netlist::kKindOpAmp5;
constexpr int kKindInstrumentFirst = netlist::kKindInstrument;
constexpr int kKindInstance = netlist::kKindSubcircuit;

class CircuitView {
 public:
  virtual ~CircuitView() = default;
  // The first element of the main circuit (instance null) or of the
  // subcircuit an instance shows; null when there is none.
  virtual Handle first(Handle instance) = 0;
  virtual Handle next(Handle element) = 0;
  virtual int kind(Handle element) = 0;
  virtual std::string type(Handle element) = 0;
  virtual std::string label(Handle element) = 0;
  virtual std::string model(Handle element) = 0;
  virtual double param(Handle element, int index) = 0;
  virtual int terminals(Handle element) = 0;
  // The element and terminal at the far end of a terminal's wire (null and
  // -1 when unwired).
  virtual Handle attached(Handle element, int terminal) = 0;
  virtual int attached_terminal(Handle element, int terminal) = 0;
  // The instance terminal a subcircuit contact stands for.
  virtual int contact_pin(Handle contact) = 0;
  virtual int x(Handle element) = 0;
  virtual int y(Handle element) = 0;
  virtual int orientation(Handle element) = 0;
  virtual void unselect(Handle) {}
  // An instrument, which is no part of the board.
  virtual bool is_instrument(Handle element) {
    const int k = kind(element);
    return k >= kKindInstrumentFirst && k <= kKindInstrumentLast;
  }
};

// Where the export's messages go: the message number, the component it
// concerns (or null) and the text its "%s" stands for. Number -1 is a
// plain text shown as it is.
class Messages {
 public:
  virtual ~Messages() = default;
  virtual void report(int number, Handle component, const std::string& subject) = 0;
};

}  // namespace pcb
