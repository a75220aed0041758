// A circuit in memory for the PCB export's tests: levels of parts wired
// terminal to terminal, subcircuit instances showing other levels; the
// groups of terminals its wiring joins (worked out here, apart from the
// export); and readers that take the nets back out of every layout.
#pragma once
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "converters/vyrtopcb/circuit_view.h"
#include "converters/vyrtopcb/pcb_messages.h"
#include "tests/platform/temp_dir.h"

namespace pcb_test {

using pcb::Handle;

struct Level;

struct Part {
  int kind = 1;
  std::string type, label, model;
  std::vector<double> params;
  std::vector<std::pair<Part*, int>> wires;  // per terminal: far part and terminal
  int x = 0, y = 0, dir = 0;
  int pin = -1;  // a contact's instance terminal
  Level* level = nullptr;
  size_t index = 0;
  Level* shows = nullptr;  // an instance's subcircuit
  // What the test expects on the board: the designator and the pad of each
  // terminal ("" none), and power pads with their net.
  std::string designator;
  std::vector<std::string> pads;
  std::vector<std::pair<std::string, std::string>> power;  // net, pad
};

struct Level {
  std::vector<Part*> parts;
};

class Circuit : public pcb::CircuitView {
 public:
  Level* main() { return &levels_.front(); }
  Level* level() { return &levels_.emplace_back(); }

  Part* add(Level* l, int kind, int terminals, const std::string& type = "",
            const std::string& label = "", const std::string& model = "") {
    Part& p = parts_.emplace_back();
    p.kind = kind;
    p.type = type.empty() ? "SIOPART" + std::to_string(kind) : type;
    p.label = label;
    p.model = model;
    p.wires.assign(size_t(terminals), {nullptr, -1});
    p.level = l;
    p.index = l->parts.size();
    p.x = 750 + 80 * int(parts_.size());
    p.y = 150 + 40 * int(parts_.size() % 7);
    l->parts.push_back(&p);
    return &p;
  }
  void wire(Part* a, int ta, Part* b, int tb) {
    a->wires[size_t(ta)] = {b, tb};
    b->wires[size_t(tb)] = {a, ta};
  }

  Handle first(Handle instance) override {
    Level* l = instance ? part(instance)->shows : main();
    return l && !l->parts.empty() ? l->parts.front() : nullptr;
  }
  Handle next(Handle e) override {
    Part* p = part(e);
    return p->index + 1 < p->level->parts.size() ? p->level->parts[p->index + 1] : nullptr;
  }
  int kind(Handle e) override { return part(e)->kind; }
  std::string type(Handle e) override { return part(e)->type; }
  std::string label(Handle e) override { return part(e)->label; }
  std::string model(Handle e) override { return part(e)->model; }
  double param(Handle e, int i) override {
    Part* p = part(e);
    return i >= 0 && size_t(i) < p->params.size() ? p->params[size_t(i)] : 0;
  }
  int terminals(Handle e) override { return int(part(e)->wires.size()); }
  Handle attached(Handle e, int t) override { return part(e)->wires[size_t(t)].first; }
  int attached_terminal(Handle e, int t) override { return part(e)->wires[size_t(t)].second; }
  int contact_pin(Handle c) override { return part(c)->pin; }
  int x(Handle e) override { return part(e)->x; }
  int y(Handle e) override { return part(e)->y; }
  int orientation(Handle e) override { return part(e)->dir; }

  // The groups of "designator.pad" that the wiring joins: wires, connectors,
  // grounds (one net "GND"), contacts to their instance terminals, and the
  // power pads by net name. Only wired terminals are on a net.
  std::set<std::set<std::string>> expected_nets() {
    std::map<std::string, std::string> parent;
    std::function<std::string(const std::string&)> find = [&](const std::string& k) {
      if (!parent.count(k)) parent[k] = k;
      return parent[k] == k ? k : parent[k] = find(parent[k]);
    };
    auto join = [&](const std::string& a, const std::string& b) { parent[find(a)] = find(b); };
    std::vector<std::pair<std::string, std::string>> members;  // key, "D.P"
    walk(main(), "", "", find, join, members);
    std::map<std::string, std::set<std::string>> groups;
    for (auto& [key, name] : members) groups[find(key)].insert(name);
    std::set<std::set<std::string>> out;
    for (auto& [k, g] : groups) out.insert(g);
    return out;
  }

 private:
  static Part* part(Handle h) { return static_cast<Part*>(h); }
  static std::string key(const std::string& path, Part* p, int t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%p.%d", static_cast<void*>(p), t);
    return path + "/" + buf;
  }
  template <class Find, class Join>
  void walk(Level* l, const std::string& path, const std::string& up, Find& find, Join& join,
            std::vector<std::pair<std::string, std::string>>& members) {
    for (Part* p : l->parts) {
      for (int t = 0; t < int(p->wires.size()); t++) {
        find(key(path, p, t));
        if (p->wires[size_t(t)].first)
          join(key(path, p, t), key(path, p->wires[size_t(t)].first, p->wires[size_t(t)].second));
        if (p->kind == pcb::kKindConnector) join(key(path, p, t), key(path, p, 0));
        if (p->kind == pcb::kKindGround) join(key(path, p, t), "net:GND");
        if (size_t(t) < p->pads.size() && !p->pads[size_t(t)].empty() && p->wires[size_t(t)].first)
          members.push_back({key(path, p, t), p->designator + "." + p->pads[size_t(t)]});
      }
      if (p->kind == pcb::kKindContact && !up.empty())
        join(key(path, p, 0), up + std::to_string(p->pin));
      for (auto& [net, pad] : p->power) {
        find("net:" + net);
        members.push_back({"net:" + net, p->designator + "." + pad});
      }
      if (p->shows) {
        const std::string inner = path + "/" + key("", p, 0);
        for (int t = 0; t < int(p->wires.size()); t++)
          join(key(path, p, t), inner + ":pin" + std::to_string(t));
        walk(p->shows, inner, inner + ":pin", find, join, members);
      }
    }
  }

  std::deque<Level> levels_ = std::deque<Level>(1);
  std::deque<Part> parts_;
};

// Keeps the export's messages: "number subject".
class Log : public pcb::Messages {
 public:
  std::vector<std::pair<int, std::string>> all;
  void report(int number, Handle, const std::string& subject) override {
    all.push_back({number, subject});
  }
  bool has(int number) const {
    for (auto& [n, s] : all)
      if (n == number) return true;
    return false;
  }
};

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A private folder for a test's files, removed with everything in it.
struct TempFolder {
  std::string path = make_temp_dir("/tmp/pcbtest");
  ~TempFolder() { remove_temp_dir(path); }
};

inline std::string database() { return read_text(VYR_SOURCE_DIR "/data/VYRTOPCB.PKG"); }

}  // namespace pcb_test
