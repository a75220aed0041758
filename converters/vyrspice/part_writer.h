// One part's element text and model text: the kinds written by code of
// their own (meters, transformer, op-amps, time-delay switch, instruments,
// subcircuits) and the template expansion for every other kind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "converters/vyrspice/netlist_export.h"
#include "converters/vyrspice/part_table.h"
#include "converters/vyrspice/spice_text.h"

namespace vyrspice {

struct PartText {
  const netlist::PartEntry& part;
  int index;  // the part's position among its record's writes
  ExportLog& log;
  bool transient_written;  // a chunk holding ".TRAN" exists already
  std::string element;
  std::string model;

  double param(int k) const;
  std::string label() const;
  std::string num(double v) const;  // the number format
  std::string model_name() const;  // cleaned, or the index without a model
  void add(std::string_view text) { append_capped(&element, text); }
  void add_model(std::string_view text) { append_capped(&model, text); }
  void say(int message, const std::vector<std::string>& args = {}) const;
};

// True when the kind (and, above 50, the type) has a writer of its own.
bool has_own_writer(const netlist::PartEntry& part, ExportLog& log);
void write_own(PartText& t);

// The template codes expanded for the part: 0, or -1 when a code fails.
int expand_spec(PartText& t, std::string_view spec, std::string* out);

// The label as an element name may hold it: cleaned, with a message when
// it changed.
std::string element_label(const PartText& t);

}  // namespace vyrspice
