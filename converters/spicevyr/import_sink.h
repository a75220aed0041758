// What the SPICE import asks of the program it imports into. The extension
// frame implements it over the program's extension interface; tests record
// the calls.
//
// Parts are made level by level: the parts of a subcircuit are created,
// then define_subcircuit turns every part created since the last
// definition into that subcircuit. The parts created after the last
// definition are the imported circuit itself.
#pragma once

#include <string>
#include <vector>

#include "converters/spicevyr/message_log.h"
#include "converters/spicevyr/part_record.h"

namespace spice {

using PartId = int;
constexpr PartId kNoPart = -1;

class ImportSink : public MessageLog {
 public:
  // The text of message n of the library's table ("" when there is none):
  // the program's part types are named by them.
  virtual std::string message_text(int n) = 0;
  // A part of record.type (positions and nets as the record has them);
  // kNoPart when the type cannot be made.
  virtual PartId create_part(const PartRecord& record) = 0;
  // The part's kind number (the program's component numbers).
  virtual int part_kind(PartId part) = 0;
  virtual void connect(PartId part, int terminal, const std::string& net) = 0;
  virtual void set_model(PartId part, const std::string& model) = 0;
  // A part's parameter, or an instrument's setting.
  virtual void set_value(PartId part, int param, double value) = 0;
  virtual void set_label(PartId part, const std::string& label) = 0;
  // Makes the parts created since the last definition the subcircuit name,
  // whose pin i is the net pin_nets[i]. Returns the instance terminal of
  // every pin (empty when the subcircuit could not be made).
  virtual std::vector<int> define_subcircuit(const std::string& name,
                                             const std::vector<std::string>& pin_nets) = 0;
  // One of the program's analysis settings (0 initial conditions,
  // 4 tolerance, 5 transient points, 6 AC points).
  virtual void set_global(int index, double value) = 0;
};

}  // namespace spice
