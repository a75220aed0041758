// Node numbering: terminal numbering, the flood, subcircuit joins, ground
// merging and the result store's terminal map.
#include "app/simulate/node_numbering.h"

#include <cstdlib>

#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "app/simulate/live_state.h"
#include "engine/results/results.h"
#include "engine/analysis/run.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/sim_alloc.h"
#include "gprim/core/internal_error.h"

NetElementHooks net_element_hooks = {};

namespace {

constexpr const char* kModule = "node";
// Connectors chained wire to wire are followed recursively.
constexpr int kMaxFloodDepth = 20000;

NetNode* digital_list = nullptr;
NetNode* analog_list = nullptr;
NetNode* numbered_list = nullptr;  // digital list followed by analog list
int digital_count = 0;
Area* current_workspace = nullptr;  // the circuit being numbered (for merges)

bool marked(const Area* a) { return (a->flags & NODE_MARK) != 0; }
void mark(Area* a) { a->flags |= NODE_MARK; }
void unmark(Area* a) { a->flags &= ~(NODE_MARK | NODE_MARK2); }

// Walks the elements among an area's children.
template <class F>
void for_each_element(Area* parent, F&& visit) {
  if (!parent) return;
  for (Area* a = parent->children; a;) {
    Area* next = static_cast<Area*>(a->next);
    if (is_element(a)) visit(static_cast<Element*>(a));
    a = next;
  }
}

template <class F>
void for_each_terminal(Element* e, F&& visit) {
  for (Area* a = e->children; a; a = static_cast<Area*>(a->next))
    if (is_terminal(a)) visit(static_cast<Terminal*>(a));
}

Area* definition_of(Element* instance) {
  return net_element_hooks.macro_definition ? net_element_hooks.macro_definition(instance)
                                            : nullptr;
}

bool is_ground_part(Element* e) { return get_component_kind(e) == KIND_GROUND; }

bool has_fault(Element* e) {
  if (!is_component(e)) return false;
  const char* f = static_cast<Component*>(e)->fault;
  return f && f[0];
}

// A connector that only joins (no fault string of its own).
bool is_joining_connector(Element* e) {
  return get_component_kind(e) == KIND_CONNECTOR && !has_fault(e);
}

// A terminal without a wire that its part's model never uses (the fourth
// terminal of the time-delay switch) would be a node no device touches, a
// zero row that makes the matrix singular: it joins no node. A part with a
// fault text keeps the terminal, since a fault may name it.
bool unused_free_terminal(Element* e, Terminal* t) {
  return !t->wire && get_component_kind(e) == KIND_TIME_DELAY_SWITCH && t->id == 3 && !has_fault(e);
}

// Clears the marks of every element and terminal, through every definition.
void clear_marks(Area* parent, int depth) {
  if (depth > 64) return;  // a definition that contains itself
  for_each_element(parent, [&](Element* e) {
    unmark(e);
    for_each_terminal(e, [](Terminal* t) { unmark(t); });
    if (macro_numbering_of(e)) clear_marks(definition_of(e), depth + 1);
  });
}

// Whether instances nest deeper than the walks below follow (depth 0 is the
// main circuit's); in practice only a definition that contains itself does.
// The walk ends at the first such instance, so it stays short however often
// the definition holds itself; the walks below would repeat for every copy,
// and they stop at the limit in ways whose terminal numbers do not agree.
bool nesting_too_deep(Area* parent, int depth) {
  bool deep = false;
  for_each_element(parent, [&](Element* e) {
    if (!deep && macro_numbering_of(e))
      deep = depth > 64 || nesting_too_deep(definition_of(e), depth + 1);
  });
  return deep;
}

// The count of instances in a tree: the instance itself and every nested one.
int count_instances(Element* instance, int depth) {
  if (depth > 64) return 1;
  int n = 1;
  for_each_element(definition_of(instance), [&](Element* e) {
    if (macro_numbering_of(e)) n += count_instances(e, depth + 1);
  });
  return n;
}

// Numbers the tree of instance I inside top instance T at slot offset a;
// returns I's slot count.
int number_tree(Element* I, MacroNumbering* T, int a, int depth) {
  if (depth > 64 || !T->path_offsets) return 0;
  if (T->path_counter < T->path_count) T->path_offsets[T->path_counter] = a;
  T->path_counter++;
  int local = 0;
  for_each_element(definition_of(I), [&](Element* e) {
    if (macro_numbering_of(e)) local += number_tree(e, T, a + local, depth + 1);
    for_each_terminal(e, [&](Terminal* t) { t->global_number = local++; });
  });
  return local;
}

// Run step 5: instruments and unconnected parts.
void classify_terminals(Area* workspace, int* flags) {
  for_each_element(workspace, [&](Element* e) {
    const int inst = instrument_index_of(e);
    bool mark_all = false;
    if (inst == INST_OSCILLOSCOPE) {
      *flags |= RUN_SCOPE;
    } else if (inst == INST_BODE_PLOTTER) {
      *flags |= RUN_BODE;
      mark_all = true;  // the plotter's terminals never join a node
    } else if (inst == INST_LOGIC_ANALYZER) {
      *flags |= RUN_LOGIC;
    } else if (inst < 0) {
      bool wired = false;
      for_each_terminal(e, [&](Terminal* t) { wired = wired || t->wire; });
      mark_all = !wired;
    }
    for_each_terminal(e, [&](Terminal* t) {
      if (mark_all || unused_free_terminal(e, t)) mark(t);
      else unmark(t);
    });
    if (MacroNumbering* m = macro_numbering_of(e); m && m->built)
      for (int i = 0; i < m->slot_count; ++i) m->built[i] = 0;
  });
}

// Where a terminal's node pointer lives in a path.
NetNode** node_slot(Terminal* t, int path, Element* top) {
  if (path < 0) return reinterpret_cast<NetNode**>(&t->node);
  MacroNumbering* m = macro_numbering_of(top);
  if (!m || !m->slot_nodes || !m->path_offsets || path >= m->path_count) return nullptr;
  const int slot = m->path_offsets[path] + t->global_number;
  if (slot < 0 || slot >= m->slot_count) internal_error("slot", kModule, __LINE__);
  return &m->slot_nodes[slot];
}

void set_node(Terminal* t, NetNode* node, int path, Element* top) {
  if (NetNode** s = node_slot(t, path, top)) *s = node;
}

// Whether a digital extension part's fault string names this pin ("L" i ","
// j, "S" i "," j, "O" i).
bool fault_names_pin(const char* s, int pin) {
  if (!s) return false;
  for (const char* p = s; *p;) {
    const char c = *p++;
    if (c == 'L' || c == 'S') {
      char* end = nullptr;
      const long i = std::strtol(p, &end, 10);
      if (end == p) continue;
      p = end;
      if (i == pin) return true;
      if (*p != ',') continue;
      ++p;
      const long j = std::strtol(p, &end, 10);
      if (end == p) continue;
      p = end;
      if (j == pin) return true;
    } else if (c == 'O') {
      char* end = nullptr;
      const long i = std::strtol(p, &end, 10);
      if (end == p) continue;
      p = end;
      if (i == pin) return true;
    }
  }
  return false;
}

void unlink(NetNode** list, NetNode* node) {
  for (NetNode** p = list; *p; p = &(*p)->next)
    if (*p == node) {
      *p = node->next;
      node->next = nullptr;
      return;
    }
}

// A node on the digital list becomes analog.
void make_analog(NetNode* node, int kind) {
  const bool was_digital_queued = node->queued && node->kind == NODE_DIGITAL;
  node->kind = kind;
  if (was_digital_queued) {
    unlink(&digital_list, node);
    node->next = analog_list;
    analog_list = node;
    digital_count--;
  }
}

void flood_node(Element* e, Terminal* t, NetNode* node, int path, Element* top, int depth);

void flood_far_end(Terminal* t, NetNode* node, int path, Element* top, int depth) {
  if (!t->wire) return;
  Terminal* far = other_wire_end(t->wire, t);
  if (!far || marked(far)) return;
  Element* fe = terminal_element(far);
  if (fe) flood_node(fe, far, node, path, top, depth + 1);
}

void flood_node(Element* e, Terminal* t, NetNode* node, int path, Element* top, int depth) {
  if (SimError) return;
  if (depth > kMaxFloodDepth) {
    // A chain of connectors too long to follow on the stack: the run ends
    // as when memory runs out.
    sim_set_error(SIM_NO_MEMORY);
    return;
  }
  if (is_joining_connector(e)) {
    for_each_terminal(e, [&](Terminal* ct) {
      if (SimError || marked(ct)) return;
      mark(ct);
      set_node(ct, node, path, top);
      if (ct->wire && ct != t) flood_far_end(ct, node, path, top, depth);
    });
    return;
  }
  if (marked(t)) return;
  node->connections++;
  mark(t);
  const bool instance = macro_numbering_of(e) != nullptr;
  const bool contact = is_macro_contact(e) != 0;
  if (!instance && !contact) {
    auto* entry = static_cast<NetEntry*>(sim_alloc(sizeof(NetEntry), "NFL"));
    if (!entry) return;
    entry->path = path;
    entry->instance = path < 0 ? nullptr : top;
    entry->element = e;
    entry->terminal = t;
    entry->next = node->terminals;
    node->terminals = entry;
  }
  set_node(t, node, path, top);
  if (node->kind != NODE_DIGITAL || instance || contact) return;
  const int inst = instrument_index_of(e);
  if (inst == INST_WORD_GENERATOR || inst == INST_LOGIC_ANALYZER || inst == INST_LOGIC_CONVERTER) {
    node->connections++;  // keeps the node digital
    return;
  }
  const int kind = get_component_kind(e);
  if (kind >= KIND_EXT_FIRST && net_element_hooks.is_digital_ext_kind &&
      net_element_hooks.is_digital_ext_kind(kind)) {
    if (!fault_names_pin(static_cast<Component*>(e)->fault, t->id)) return;
  }
  make_analog(node, NODE_ANALOG);
}

NetNode* get_next_node(Element* e, Terminal* t, int path, int* count, Element* top) {
  auto* node = static_cast<NetNode*>(sim_alloc(sizeof(NetNode), "get_next_node: new"));
  if (!node) return nullptr;
  node->number = -1;
  (*count)++;
  flood_node(e, t, node, path, top, 0);
  flood_far_end(t, node, path, top, 0);
  if (node->kind == NODE_DIGITAL && node->connections < 2) node->kind = NODE_ANALOG;
  if (node->kind == NODE_DIGITAL) {
    node->next = digital_list;
    digital_list = node;
    digital_count++;
  } else {
    node->next = analog_list;
    analog_list = node;
  }
  node->queued = 1;
  return node;
}

void free_node(NetNode* node) {
  while (NetEntry* en = node->terminals) {
    node->terminals = en->next;
    sim_free(en);
  }
  sim_free(node);
}

// Every terminal pointer of the main circuit and every slot of every
// top-level instance that points to from points to into.
void redirect_node(NetNode* from, NetNode* into) {
  for_each_element(current_workspace, [&](Element* e) {
    for_each_terminal(e, [&](Terminal* t) {
      if (t->node == from) t->node = into;
    });
    if (MacroNumbering* m = macro_numbering_of(e); m && m->slot_nodes)
      for (int i = 0; i < m->slot_count; ++i)
        if (m->slot_nodes[i] == from) m->slot_nodes[i] = into;
  });
}

// Takes a node off whichever list holds it; the digital count follows.
void take_off_lists(NetNode* node) {
  for (NetNode** list : {&digital_list, &analog_list, &numbered_list})
    for (NetNode** p = list; *p; p = &(*p)->next)
      if (*p == node) {
        *p = node->next;
        node->next = nullptr;
        if (node->kind == NODE_DIGITAL && node->queued) digital_count--;
        return;
      }
}

void merge_node(NetNode* from, NetNode* into, int* count) {
  if (into) {
    NetEntry** tail = &into->terminals;
    while (*tail) tail = &(*tail)->next;
    *tail = from->terminals;
    from->terminals = nullptr;
    if ((into->kind == NODE_DIGITAL && from->kind != NODE_DIGITAL) ||
        (into->kind == NODE_ANALOG && from->kind == NODE_GROUND)) {
      if (into->kind == NODE_DIGITAL && !numbered_list) make_analog(into, from->kind);
      else into->kind = from->kind;
    }
    redirect_node(from, into);
  } else {
    redirect_node(from, nullptr);
  }
  take_off_lists(from);
  free_node(from);
  (*count)--;
}

void number_macro(int parent_path, Element* I, Element* T, int* count, int depth) {
  MacroNumbering* top = macro_numbering_of(T);
  if (!top || depth > 64) return;
  const int k = top->path_counter++;
  Area* def = definition_of(I);
  for_each_element(def, [&](Element* e) {
    unmark(e);
    for_each_terminal(e, [&](Terminal* t) {
      if (unused_free_terminal(e, t)) mark(t);
      else unmark(t);
    });
  });
  for_each_element(def, [&](Element* e) {
    if (!SimError && macro_numbering_of(e) && !marked(e)) number_macro(k, e, T, count, depth + 1);
  });
  for_each_element(def, [&](Element* e) {
    for_each_terminal(e, [&](Terminal* t) {
      if (!SimError && !marked(t)) get_next_node(e, t, k, count, T);
    });
  });
  // Join the inside to the surroundings through the contacts.
  for_each_terminal(I, [&](Terminal* P) {
    if (SimError || !net_element_hooks.macro_contact) return;
    Element* C = net_element_hooks.macro_contact(I, P->id);
    if (!C) return;
    Terminal* ct = nullptr;
    for_each_terminal(C, [&](Terminal* t) {
      if (!ct) ct = t;
    });
    if (!ct || !ct->wire) return;
    NetNode** es = node_slot(ct, k, T);
    NetNode* e = es ? *es : nullptr;
    if (!e) internal_error("contact node", kModule, __LINE__);
    NetNode** gs = node_slot(P, parent_path, T);
    NetNode* g = gs ? *gs : nullptr;
    Element* outer_top = parent_path < 0 ? nullptr : T;
    if (g && g != e) {
      merge_node(e, g, count);
    } else if (!g) {
      flood_node(I, P, e, parent_path, outer_top, 0);
      flood_far_end(P, e, parent_path, outer_top, 0);
    }
  });
  mark(I);
}

void fill_terminal_map(Area* workspace, int node_count) {
  result* r = current_results;
  if (!r || !r->terminal_map) return;
  auto position = [&](NetNode* n) {
    return n && n->number >= 0 && n->number < node_count ? n->number : -1;
  };
  for_each_element(workspace, [&](Element* e) {
    for_each_terminal(e, [&](Terminal* t) {
      const int slot = t->global_number;
      if (slot < 0 || slot >= r->terminal_count)
        internal_error("terminal number", kModule, __LINE__);
      r->terminal_map[slot] = position(static_cast<NetNode*>(t->node));
    });
    if (MacroNumbering* m = macro_numbering_of(e); m && m->slot_nodes)
      for (int i = 0; i < m->slot_count; ++i) {
        const int slot = m->base_index + i;
        if (slot < 0 || slot >= r->terminal_count) internal_error("slot number", kModule, __LINE__);
        r->terminal_map[slot] = position(m->slot_nodes[i]);
      }
  });
}

}  // namespace

MacroNumbering* macro_numbering_of(Element* element) {
  return element && net_element_hooks.macro_numbering ? net_element_hooks.macro_numbering(element)
                                                      : nullptr;
}

int is_macro_contact(Element* element) {
  return element && net_element_hooks.is_macro_contact ? net_element_hooks.is_macro_contact(element)
                                                       : 0;
}

int instrument_index_of(Element* element) {
  return element && net_element_hooks.instrument_index ? net_element_hooks.instrument_index(element)
                                                       : -1;
}

NetNode* node_list() { return numbered_list; }
int digital_node_count() { return digital_count; }

NetNode* terminal_node(Terminal* terminal, int path, Element* top_instance) {
  NetNode** s = node_slot(terminal, path, top_instance);
  return s ? *s : nullptr;
}

int element_terminals(Element* element, Terminal** out, int max) {
  int n = 0;
  for_each_terminal(element, [&](Terminal* t) {
    if (t->id >= 0 && t->id < max) {
      out[t->id] = t;
      if (t->id + 1 > n) n = t->id + 1;
    }
  });
  return n;
}

void free_node_lists() {
  for (NetNode** list : {&numbered_list, &digital_list, &analog_list})
    while (NetNode* n = *list) {
      *list = n->next;
      free_node(n);
    }
  digital_count = 0;
}

void clear_terminal_nodes(Area* workspace) {
  for_each_element(
      workspace, [](Element* e) { for_each_terminal(e, [](Terminal* t) { t->node = nullptr; }); });
}

void free_macro_node_arrays(Element* instance) {
  MacroNumbering* m = macro_numbering_of(instance);
  if (!m) return;
  sim_free(m->path_offsets);
  sim_free(m->slot_nodes);
  sim_free(m->built);
  m->path_offsets = nullptr;
  m->slot_nodes = nullptr;
  m->built = nullptr;
  m->path_count = 0;
}

void free_circuit_node_arrays(Area* workspace) {
  for_each_element(workspace, [](Element* e) { free_macro_node_arrays(e); });
}

void sim_setup(Area* workspace, int* flags, int* has_ground, int* node_count) {
  *flags = 0;
  *has_ground = 0;
  *node_count = 0;
  current_workspace = workspace;
  if (nesting_too_deep(workspace, 0)) {
    // A definition that contains itself cannot be numbered: the run ends as
    // when memory runs out.
    sim_set_error(SIM_NO_MEMORY);
    return;
  }
  // 1. A clean start.
  reset_part_states(workspace);
  free_node_lists();
  clear_terminal_nodes(workspace);
  free_circuit_node_arrays(workspace);
  clear_marks(workspace, 0);
  if (SimError) return;
  // 2. Path-offset tables.
  for_each_element(workspace, [&](Element* e) {
    MacroNumbering* m = macro_numbering_of(e);
    if (!m || SimError) return;
    m->path_count = count_instances(e, 0);
    m->path_offsets =
        static_cast<int32_t*>(sim_alloc(sizeof(int32_t) * m->path_count, "pathOffsets"));
  });
  if (SimError) return;
  // 3. Terminal numbers.
  int terminals = 0;
  for_each_element(workspace, [&](Element* e) {
    if (MacroNumbering* m = macro_numbering_of(e)) {
      m->base_index = terminals;
      m->path_counter = 0;
      m->slot_count = number_tree(e, m, 0, 0);
      terminals += m->slot_count;
    }
    for_each_terminal(e, [&](Terminal* t) { t->global_number = terminals++; });
  });
  // 4. Slot tables.
  for_each_element(workspace, [&](Element* e) {
    MacroNumbering* m = macro_numbering_of(e);
    if (!m || SimError) return;
    const int n = m->slot_count > 0 ? m->slot_count : 1;
    m->slot_nodes = static_cast<NetNode**>(sim_alloc(sizeof(NetNode*) * n, "macroNodes"));
    m->built = static_cast<uint8_t*>(sim_alloc(n, "macroBuilt"));
    m->path_counter = 0;
  });
  if (SimError) return;
  // 5. Instruments and unconnected parts.
  classify_terminals(workspace, flags);
  // 6. The ground node first.
  auto* ground = static_cast<NetNode*>(sim_alloc(sizeof(NetNode), "init ground: gnode"));
  if (!ground) return;
  ground->kind = NODE_GROUND;
  ground->queued = 1;
  ground->number = -1;
  ground->next = analog_list;
  analog_list = ground;
  int count = 1;
  int ground_present = 1;
  // 7. Subcircuit insides, then the main circuit.
  for_each_element(workspace, [&](Element* e) {
    if (!SimError && macro_numbering_of(e) && !marked(e)) number_macro(-1, e, e, &count, 0);
  });
  for_each_element(workspace, [&](Element* e) {
    for_each_terminal(e, [&](Terminal* t) {
      if (!SimError && !marked(t)) get_next_node(e, t, -1, &count, nullptr);
    });
  });
  if (SimError) return;
  // 8. The node list; empty nodes go, ground parts join the ground node.
  NetNode** tail = &numbered_list;
  *tail = digital_list;
  while (*tail) tail = &(*tail)->next;
  *tail = analog_list;
  digital_list = analog_list = nullptr;
  for (NetNode* n = numbered_list; n && !SimError;) {
    NetNode* next = n->next;
    if (n == ground) {
      if (!n->terminals) {
        merge_node(n, nullptr, &count);
        ground = nullptr;
        ground_present = 0;
      }
    } else if (!n->terminals) {
      merge_node(n, nullptr, &count);
    } else {
      bool touches_ground = false;
      for (NetEntry* en = n->terminals; en; en = en->next)
        if (is_ground_part(en->element)) touches_ground = true;
      if (touches_ground) merge_node(n, ground, &count);
    }
    n = next;
  }
  if (SimError) return;
  // Positions in the list.
  int position = 0;
  for (NetNode* n = numbered_list; n; n = n->next) n->number = position++;
  // 9. Marks for the builder, the result store and its map.
  classify_terminals(workspace, flags);
  free_results();
  current_results = new result(count, terminals);
  if (current_results && !current_results->ok()) sim_set_error(SIM_NO_MEMORY);
  if (SimError) return;
  fill_terminal_map(workspace, count);
  *has_ground = ground_present;
  *node_count = count;
}
