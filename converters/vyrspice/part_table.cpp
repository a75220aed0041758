#include "converters/vyrspice/part_table.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "ext/include/vyrext.h"

namespace netlist {

namespace {

// Floods the node of one terminal to everything its wire reaches; a stack
// instead of recursion, as a long chain of connectors is deep.
class Flooder {
 public:
  Flooder(PartTable& table, NumberingLog& log, const NumberingMessages& m)
      : table_(table), log_(log), m_(m) {
    for (size_t i = 0; i < table.parts.size(); i++) index_[table.parts[i].comp] = int(i);
  }

  // The caller numbers the starting terminal itself; this numbers what lies beyond it. If the wire
  // leads to a connector that also joins two resistors, the whole connector and both resistor
  // terminals get node. An ordinary part ends the flood, as its other terminals are different
  // nodes. A broken wire is reported and the rest still flooded.
  bool flood(int entry, int terminal, int node) {
    bool ok = true;
    std::vector<std::pair<int, int>> todo{{entry, terminal}};
    while (!todo.empty()) {
      auto [e, t] = todo.back();
      todo.pop_back();
      void* comp = table_.parts[size_t(e)].comp;
      void* far = VyrGetAttachedComp(comp, t);
      if (!far) continue;
      auto it = index_.find(far);
      if (it == index_.end()) {
        log_.report(m_.missing_part, far);
        ok = false;
        continue;
      }
      PartEntry& p = table_.parts[size_t(it->second)];
      const int ft = VyrGetAttachedTab(comp, t);
      if (ft < 0 || ft >= p.terminals()) {
        log_.report(m_.missing_terminal, far);
        ok = false;
        continue;
      }
      // Stops at numbered terminals, which also ends loops of connectors: a connector is filled
      // completely before its terminals go on the stack.
      if (p.nodes[size_t(ft)] != -1) continue;
      if (p.kind == kKindConnector) {
        std::fill(p.nodes.begin(), p.nodes.end(), node);
        for (int k = p.terminals() - 1; k >= 0; k--) todo.emplace_back(it->second, k);
      } else {
        p.nodes[size_t(ft)] = node;
      }
    }
    return ok;
  }

 private:
  PartTable& table_;
  NumberingLog& log_;
  const NumberingMessages& m_;
  std::unordered_map<void*, int> index_;
};

bool wired(const PartEntry& p, int t) { return VyrGetAttachedComp(p.comp, t) != nullptr; }

bool has_ground(void* level, int depth) {
  // Bounds the recursion; levels nested more than 64 deep count as having no ground.
  if (depth > 64) return false;
  for (void* e = VyrFirstComp(level); e; e = VyrNextComp(e)) {
    const int kind = VyrGetCompNum(e);
    if (kind == kKindGround) return true;
    if (kind == kKindSubcircuit && has_ground(e, depth + 1)) return true;
  }
  return false;
}

}  // namespace

int PartTable::find(void* comp) const {
  for (size_t i = 0; i < parts.size(); i++)
    if (parts[i].comp == comp) return int(i);
  return -1;
}

PartTable build_part_table(void* level) {
  PartTable table;
  for (void* e = VyrFirstComp(level); e; e = VyrNextComp(e)) {
    VyrUnSelect(e);
    PartEntry p;
    p.comp = e;
    p.kind = VyrGetCompNum(e);
    p.type = VyrGetCompType(e);
    // A negative terminal count is taken as zero.
    p.nodes.assign(size_t(std::max(0, int(VyrGetNumTabs(e)))), -1);
    table.parts.push_back(std::move(p));
  }
  return table;
}

bool level_has_ground(void* level) { return has_ground(level, 0); }

bool number_nodes(PartTable& table, bool subcircuit_level, bool* grounded, NumberingLog& log,
                  const NumberingMessages& messages) {
  Flooder flooder(table, log, messages);
  bool ok = true;
  auto& parts = table.parts;
  // Ground symbols: node 0 on both ends of their wire.
  for (size_t i = 0; i < parts.size(); i++) {
    PartEntry& p = parts[i];
    // A ground symbol without a wire is passed over here, and its terminal is later treated as an
    // open one.
    if (p.kind != kKindGround || p.terminals() < 1 || !wired(p, 0)) continue;
    ok = flooder.flood(int(i), 0, 0) && ok;
    p.nodes[0] = 0;
    *grounded = true;
  }
  // Contacts: pin p is node p + 1.
  int highest = 0;
  if (subcircuit_level)
    for (size_t i = 0; i < parts.size(); i++) {
      PartEntry& p = parts[i];
      if (p.kind != kKindContact || p.terminals() < 1) continue;
      // The contact's terminal 1 tells the pin, counted from 0, so pin 0 becomes node 1. Node 0
      // stays reserved for ground.
      const int node = VyrGetAttachedTab(p.comp, 1) + 1;
      if (node < 1) continue;
      // Raised even if the contact already sits on ground, so that no inner node takes a pin's
      // number.
      highest = std::max(highest, node);
      if (p.nodes[0] == -1) {
        p.nodes[0] = node;
        ok = flooder.flood(int(i), 0, node) && ok;
      }
    }
  // No ground anywhere: the negative terminal of the first source, else
  // the first terminal of the first part, stands for it.
  if (!*grounded) {
    log.report(messages.no_ground, nullptr);
    int pick = -1, terminal = 0;
    for (size_t i = 0; i < parts.size() && pick < 0; i++) {
      const PartEntry& p = parts[i];
      // A terminal that already has a number, such as a pin's, cannot become ground, so the search
      // moves on to the next source.
      if ((p.kind == kKindAcSource || p.kind == kKindBattery) && p.terminals() > 1 &&
          p.nodes[1] == -1) {
        pick = int(i);
        terminal = 1;
      }
    }
    for (size_t i = 0; i < parts.size() && pick < 0; i++) {
      const PartEntry& p = parts[i];
      if (p.kind != kKindConnector && p.terminals() > 0 && p.nodes[0] == -1) pick = int(i);
    }
    if (pick >= 0) {
      parts[size_t(pick)].nodes[size_t(terminal)] = 0;
      ok = flooder.flood(pick, terminal, 0) && ok;
      *grounded = true;
    }
  }
  // Every other wired terminal: the next number.
  int next = highest + 1;
  for (size_t i = 0; i < parts.size(); i++) {
    PartEntry& p = parts[i];
    if (p.kind == kKindConnector) continue;
    for (int t = 0; t < p.terminals(); t++) {
      if (p.nodes[size_t(t)] != -1 || !wired(p, t)) continue;
      p.nodes[size_t(t)] = next;
      ok = flooder.flood(int(i), t, next) && ok;
      next++;
    }
  }
  // What is left: connectors on nothing join ground; open terminals get
  // their own negative numbers.
  int open = -1;
  for (PartEntry& p : parts)
    for (int& n : p.nodes)
      if (n == -1) n = p.kind == kKindConnector ? 0 : open--;
  return ok;
}

}  // namespace netlist
