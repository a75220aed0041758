#include "converters/vyrtopcb/part_tree.h"

#include <algorithm>

#include "converters/vyrtopcb/pcb_messages.h"

namespace pcb {

PartEntry* PartTable::find(Handle component) {
  auto it = std::lower_bound(by_handle.begin(), by_handle.end(), component,
                             [&](size_t i, Handle c) { return entries[i].component < c; });
  if (it == by_handle.end() || entries[*it].component != component) return nullptr;
  return &entries[*it];
}

std::unique_ptr<PartTable> build_part_table(CircuitView& view, Handle instance, PartTable* parent) {
  auto table = std::make_unique<PartTable>();
  table->parent = parent;
  table->instance = instance;
  for (Handle c = view.first(instance); c; c = view.next(c)) {
    view.unselect(c);
    PartEntry e;
    e.component = c;
    e.kind = view.kind(c);
    e.instrument = view.is_instrument(c);
    e.type = view.type(c);
    e.terminals = std::max(0, view.terminals(c));
    e.nodes.assign(size_t(e.terminals), -1);
    table->entries.push_back(std::move(e));
  }
  // The sub-tables once the entries stay where they are.
  for (PartEntry& e : table->entries)
    if (e.kind == kKindInstance) e.sub = build_part_table(view, e.component, table.get());
  table->by_handle.resize(table->entries.size());
  for (size_t i = 0; i < table->by_handle.size(); i++) table->by_handle[i] = i;
  std::sort(table->by_handle.begin(), table->by_handle.end(), [&](size_t a, size_t b) {
    return table->entries[a].component < table->entries[b].component;
  });
  return table;
}

namespace {

struct Spot {
  PartTable* table;
  PartEntry* entry;
  int terminal;
};

// Floods node numbers through wires, connectors and subcircuit contacts.
// A worklist instead of recursion: long chains of connectors are common.
class Flood {
 public:
  Flood(CircuitView& view, Messages& messages) : view_(view), messages_(messages) {}

  // Gives the terminal node n and everything joined to it.
  bool run(PartTable* table, PartEntry* entry, int terminal, int n) {
    set(table, entry, terminal, n);
    while (!todo_.empty()) {
      Spot s = todo_.back();
      todo_.pop_back();
      if (!spread(s, n)) {
        todo_.clear();
        return false;
      }
    }
    return true;
  }

 private:
  void set(PartTable* table, PartEntry* entry, int terminal, int n) {
    entry->nodes[size_t(terminal)] = n;
    todo_.push_back({table, entry, terminal});
  }
  void offer(PartTable* table, PartEntry* entry, int terminal, int n) {
    if (terminal >= 0 && terminal < entry->terminals && entry->nodes[size_t(terminal)] == -1)
      set(table, entry, terminal, n);
  }

  bool spread(const Spot& s, int n) {
    PartEntry& e = *s.entry;
    if (e.kind == kKindConnector)
      for (int t = 0; t < e.terminals; t++) offer(s.table, s.entry, t, n);
    if (e.kind == kKindInstance && e.sub) {
      for (PartEntry& c : e.sub->entries)
        if (c.kind == kKindContact && c.terminals > 0 &&
            view_.contact_pin(c.component) == s.terminal)
          offer(e.sub.get(), &c, 0, n);
    }
    if (e.kind == kKindContact && s.terminal == 0 && s.table->parent) {
      PartEntry* inst = s.table->parent->find(s.table->instance);
      if (!inst) {
        messages_.report(MSG_NOT_IN_TABLE, s.table->instance, "");
        return false;
      }
      const int pin = view_.contact_pin(e.component);
      if (pin < 0 || pin >= inst->terminals) {
        messages_.report(MSG_BAD_TERMINAL, inst->component, "");
        return false;
      }
      offer(s.table->parent, inst, pin, n);
    }
    // A contact's other terminals only carry its pin number.
    if (e.kind == kKindContact && s.terminal != 0) return true;
    Handle far = view_.attached(e.component, s.terminal);
    if (!far) return true;
    PartEntry* f = s.table->find(far);
    if (!f) {
      messages_.report(MSG_NOT_IN_TABLE, far, "");
      return false;
    }
    const int ft = view_.attached_terminal(e.component, s.terminal);
    if (ft < 0 || ft >= f->terminals) {
      messages_.report(MSG_BAD_TERMINAL, far, "");
      return false;
    }
    offer(s.table, f, ft, n);
    return true;
  }

  CircuitView& view_;
  Messages& messages_;
  std::vector<Spot> todo_;
};

// Grounds of every level first, so that a net grounded inside a
// subcircuit is ground wherever it goes.
bool number_grounds(Flood& flood, PartTable& table) {
  for (PartEntry& e : table.entries) {
    if (e.kind == kKindGround && e.terminals > 0 && e.nodes[0] == -1 &&
        !flood.run(&table, &e, 0, 0))
      return false;
    if (e.sub && !number_grounds(flood, *e.sub)) return false;
  }
  return true;
}

bool number_level(CircuitView& view, Flood& flood, PartTable& table, int* counter) {
  for (PartEntry& e : table.entries) {
    if (e.kind == kKindConnector || e.kind == kKindContact) continue;
    if (e.sub && !number_level(view, flood, *e.sub, counter)) return false;
    for (int t = 0; t < e.terminals; t++) {
      if (e.nodes[size_t(t)] != -1 || !view.attached(e.component, t)) continue;
      if (!flood.run(&table, &e, t, *counter)) return false;
      ++*counter;
    }
  }
  return true;
}

void gather(PartTable& table, std::vector<PartEntry>* out) {
  // A level's own parts, then each instance's, in element order.
  for (PartEntry& e : table.entries) {
    const bool board = !(e.kind == kKindGround || e.kind == kKindConnector ||
                         e.kind == kKindInstance || e.kind == kKindContact || e.instrument);
    if (board) out->push_back(std::move(e));
  }
  for (PartEntry& e : table.entries)
    if (e.sub) gather(*e.sub, out);
}

}  // namespace

bool number_nodes(CircuitView& view, PartTable& top, Messages& messages) {
  Flood flood(view, messages);
  int counter = 1;
  return number_grounds(flood, top) && number_level(view, flood, top, &counter);
}

std::vector<PartEntry> flatten(PartTable& top) {
  std::vector<PartEntry> out;
  gather(top, &out);
  std::stable_sort(out.begin(), out.end(),
                   [](const PartEntry& a, const PartEntry& b) { return a.kind < b.kind; });
  return out;
}

}  // namespace pcb
