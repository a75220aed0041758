// The import's sink over the program's extension interface: every part
// becomes a component of the main circuit at its start position; at the
// end of each level the parts are laid out, wired and, for a subcircuit,
// turned into the program's subcircuit through "macro tab" connectors.
#pragma once

#include <string>
#include <vector>

#include "converters/spicevyr/import_sink.h"
#include "converters/spicevyr/layout.h"

namespace spice {

// A message's text with its subject put in place of the "%s" (the other
// "%" stay as they are: message texts are not trusted as formats).
std::string format_message(const char* text, std::string_view subject);

class HostSink : public ImportSink {
 public:
  explicit HostSink(Layout& layout) : layout_(layout) {}

  std::string message_text(int n) override;
  void report(int number, std::string_view text) override;
  PartId create_part(const PartRecord& record) override;
  int part_kind(PartId part) override;
  void connect(PartId part, int terminal, const std::string& net) override;
  void set_model(PartId part, const std::string& model) override;
  void set_value(PartId part, int param, double value) override;
  void set_label(PartId part, const std::string& label) override;
  std::vector<int> define_subcircuit(const std::string& name,
                                     const std::vector<std::string>& pin_nets) override;
  void set_global(int index, double value) override;

  // Lays out and wires the circuit's own parts (the last level).
  void finish();

 private:
  void* component(PartId part) const;
  bool add_record(PartRecord record);
  void place_level();
  void delete_level();

  Layout& layout_;
  std::vector<PartRecord> level_;
  std::vector<void*> components_;  // of level_, null for the connectors not made yet
};

}  // namespace spice
