// The import's working state, shared by its passes (netlist_import.cpp),
// the element translation (translate.cpp) and the statement translation
// (statements.cpp).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "converters/spicevyr/netlist_import.h"
#include "converters/spicevyr/netlist_reader.h"
#include "converters/spicevyr/part_record.h"
#include "converters/spicevyr/spice_value.h"
#include "converters/spicevyr/tokens.h"

namespace spice {

using Records = std::vector<PartRecord>;

// Counters of one circuit level.
struct LevelCounters {
  // Both counters travel by reference through the functions that build a level, so one numbering
  // can run through all of them.
  int ground = 0;  // Gd_k
  int sensing = 0;  // CDV_k
};

class Importer {
 public:
  // Keeps references and a plain pointer and owns none of them, so the caller's objects must
  // outlive the importer.
  Importer(FileSource& files, const Templates* templates, ImportState& state, ImportSink& sink)
      : files_(files), templates_(templates), state_(state), sink_(sink) {}
  bool run(const std::string& path);

 private:
  enum class Block { Models, Top, Subcircuit, FirstSubcircuit };
  struct BlockState {
    Block kind = Block::Top;
    std::string name;
    bool inside = false;  // within .SUBCKT ... .ENDS
    bool done = false;
    std::vector<std::string> out;
  };

  // Passes (netlist_import.cpp).
  void walk(const std::string& file, int depth, bool loud, NetlistReader& reader,
            const std::function<void(const std::string&)>& take);
  std::vector<std::string> collect(Block kind, const std::string& name, bool loud);
  void resolve_ako();
  void definition_pass();
  void add_params(std::string_view statement);
  // Success comes back through ok because the return value holds the records; an empty list alone
  // does not tell a failure.
  Records build_level(const std::string& name, const std::vector<std::string>& lines,
                      LevelCounters& counters, bool& ok);
  void build_instances(Records& records, int depth);
  // Takes the instance by reference, so it can be changed in place.
  bool build_subcircuit(PartRecord& instance, int depth);
  void emit(const Records& records);
  std::string program_name(const std::string& name);
  void map_pins(PartRecord& instance, const std::vector<int>& terminals);
  void add_grounds(Records& records, LevelCounters& counters, size_t from);

  // Elements (translate.cpp).
  Records translate(const std::vector<std::string>& lines, LevelCounters& counters);
  bool translate_line(const std::string& line, Records& out);
  bool translate_source(const Tokens& t, Records& out);
  bool translate_poly(const Tokens& t, Records& out);
  bool translate_gate(const Tokens& t, Records& out);
  bool translate_transmission_line(const Tokens& t, Records& out);
  void insert_sensing(Records& records, LevelCounters& counters);
  // Leaves source unchanged and returns the resulting records as a new list, which the caller has
  // to put in its place.
  Records expand_poly(const PartRecord& source);
  // Names in the text are looked up in defs_, and problems are reported through the sink.
  double value(std::string_view text) { return read_value(text, defs_, sink_); }
  // Part types are compared and created by these texts, so "" means the table has no such type.
  std::string msg_type(int n) { return sink_.message_text(n); }

  // Statements (statements.cpp).
  void add_instruments(Records& top);
  bool add_probe(Records& top, const std::string& probe, std::vector<std::string>& nets);
  // The reference points into top: adding another record can move the vector's storage and leave
  // it dangling, so finish with it first.
  PartRecord& instrument(Records& top, const char* type);

  FileSource& files_;
  // Null when the template resource could not be read, so test it before use.
  const Templates* templates_;
  // Belongs to the caller, so changes outlast the run; a trial has to pass a copy.
  ImportState& state_;
  ImportSink& sink_;
  std::string path_;

  Definitions defs_;
  std::vector<std::string> directives_;
  std::vector<std::string> models_;
  std::vector<Tokens> model_tokens_;
  // The upper-case key lets names that differ only in case meet, so fold a name before looking it
  // up.
  std::map<std::string, std::vector<int>> pin_maps_;  // by upper-case name
  // The name each subcircuit was defined under (SPICE names ignore case,
  // the program's do not), by upper-case name.
  std::map<std::string, std::string> defined_names_;
  std::set<std::string> program_names_;  // given to subcircuits so far
  std::set<std::string> building_;
  bool said_funcs_ = false, said_params_ = false, said_directives_ = false;
  // A member here and not in LevelCounters, so the numbering is not tied to one level.
  int probe_nets_ = 0;  // SCO_k
};

}  // namespace spice
