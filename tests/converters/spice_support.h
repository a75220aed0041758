// Test helpers of the SPICE import: netlists held in memory, and a sink
// that records what the import makes, level by level, with the nets it
// joins as groups of terminals.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "converters/spicevyr/file_source.h"
#include "converters/spicevyr/import_sink.h"
#include "gprim/core/messages.h"

namespace spice_test {

class MemoryFiles : public spice::FileSource {
 public:
  std::map<std::string, std::string> files;
  std::unique_ptr<std::istream> open(const std::string& path) override {
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    return std::make_unique<std::istringstream>(it->second);
  }
};

struct Part {
  std::string type, label, model;
  std::map<int, std::string> nets;
  std::map<int, double> values;
  // The label, or for a part without one its type and number.
  std::string name;
};

struct Level {
  std::string name;  // "" for the circuit itself
  std::vector<Part> parts;
  std::vector<std::string> pins;
};

// Groups of "name.terminal" that one net joins; every net a ground part
// sits on is the one ground group (the ground parts themselves left out).
inline std::set<std::set<std::string>> net_groups(const Level& level,
                                                  const std::string& ground_type) {
  std::map<std::string, std::set<std::string>> by_net;
  std::set<std::string> ground_nets;
  for (const Part& p : level.parts) {
    if (p.type == ground_type) {
      for (auto& [t, net] : p.nets) ground_nets.insert(net);
      continue;
    }
    for (auto& [t, net] : p.nets) by_net[net].insert(p.name + "." + std::to_string(t));
  }
  std::set<std::string> ground;
  std::set<std::set<std::string>> groups;
  for (auto& [net, members] : by_net) {
    if (ground_nets.count(net)) ground.insert(members.begin(), members.end());
    else groups.insert(members);
  }
  if (!ground.empty()) groups.insert(ground);
  return groups;
}

class Recorder : public spice::ImportSink {
 public:
  std::vector<std::string> messages_text;  // the texts of the message table
  std::vector<std::pair<int, std::string>> messages;
  std::vector<Level> done;  // defined subcircuits
  Level current;
  std::map<int, double> globals;
  std::set<std::string> refused;  // types that cannot be made
  std::map<std::string, int> type_count;  // of the current level

  std::string message_text(int n) override {
    return n >= 0 && (size_t)n < messages_text.size() ? messages_text[(size_t)n] : "";
  }
  void report(int number, std::string_view text) override {
    messages.emplace_back(number, std::string(text));
  }
  spice::PartId create_part(const spice::PartRecord& r) override {
    if (refused.count(r.type) || r.type.empty()) return spice::kNoPart;
    Part p;
    p.type = r.type;
    p.name = r.type + "#" + std::to_string(type_count[r.type]++);
    current.parts.push_back(p);
    return (spice::PartId)current.parts.size() - 1;
  }
  int part_kind(spice::PartId) override { return 0; }
  void connect(spice::PartId id, int terminal, const std::string& net) override {
    current.parts[(size_t)id].nets[terminal] = net;
  }
  void set_model(spice::PartId id, const std::string& model) override {
    current.parts[(size_t)id].model = model;
  }
  void set_value(spice::PartId id, int param, double value) override {
    current.parts[(size_t)id].values[param] = value;
  }
  void set_label(spice::PartId id, const std::string& label) override {
    current.parts[(size_t)id].label = label;
    current.parts[(size_t)id].name = label;
  }
  std::vector<int> define_subcircuit(const std::string& name,
                                     const std::vector<std::string>& pins) override {
    current.name = name;
    current.pins = pins;
    done.push_back(std::move(current));
    current = Level{};
    type_count.clear();
    std::vector<int> terminals;
    for (size_t i = 0; i < pins.size(); i++) terminals.push_back((int)i);
    return terminals;
  }
  void set_global(int index, double value) override { globals[index] = value; }

  int count(int number) const {
    int n = 0;
    for (auto& m : messages) n += m.first == number;
    return n;
  }
  const Part* part(const std::string& name) const {
    for (const Part& p : current.parts)
      if (p.name == name) return &p;
    return nullptr;
  }
  const Level* subcircuit(const std::string& name) const {
    for (const Level& l : done)
      if (l.name == name) return &l;
    return nullptr;
  }
};

// The message file's texts, through the program's reader.
inline std::vector<std::string> load_message_texts(const std::string& path) {
  std::vector<std::string> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  MsgTable table = load_messages(f);
  std::fclose(f);
  if (!table) return out;
  for (int i = 0; i < m_count(table); i++) {
    const char* t = m_text(table, i);
    out.push_back(t ? t : "");
  }
  m_free(table);
  return out;
}

}  // namespace spice_test
