// Building and sorting the parts and labels lists.
#include "app/print/parts_list.h"

#include <algorithm>
#include <cstdio>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/display_settings.h"
#include "app/circuit/param_text.h"
#include "app/files/circuit_records.h"
#include "app/models/model_record.h"
#include "gprim/window/keynames.h"

namespace {

constexpr int MSG_KEY = 230;
constexpr int MSG_MODE = 280;

// An empty name counts as none: such a model is treated as the component's private values.
bool named(const ModelRec* m) { return m && m->name && m->name[0]; }

std::string text_or_empty(const char* t) { return t ? t : ""; }

std::string kind_name(const Component* c) { return c->kind && c->kind->name ? c->kind->name : ""; }

struct Builder {
  PartsLists lists;

  // Only entries with a part are compared, as a subcircuit entry has none. Three equal resistors
  // become one entry with count 3, whose part is the first one met.
  void add_component(Component* c) {
    for (PartsEntry& e : lists.parts)
      if (e.part && same_part(e.part, c)) {
        e.count++;
        return;
      }
    lists.parts.push_back({kind_name(c), "", c->kind, c->model, false, 1, c});
  }

  // Labels are never merged: two equal parts with labels give two entries, each with count 1.
  void add_label(Component* c) {
    if (!show_labels || !c->label || !c->label[0]) return;
    lists.labels.push_back({kind_name(c), c->label, c->kind, c->model, false, 1, c});
  }

  // Subcircuits are merged by name alone; a NULL name is kept as an empty one.
  void add_subcircuit(const char* name) {
    std::string n = text_or_empty(name);
    for (PartsEntry& e : lists.parts)
      if (!e.part && e.name == n) {
        e.count++;
        return;
      }
    lists.parts.push_back({n, "", nullptr, nullptr, false, 1, nullptr});
  }

  // A definition is walked again for each instance, so counts follow use: two resistors in a
  // definition used three times add 6. The depth limit also ends a definition that contains
  // itself.
  void walk(Area* window, int depth) {
    if (!window || depth > RECORD_NESTING_MAX) return;
    for (Area* a = window->children; a; a = static_cast<Area*>(a->next)) {
      if (is_component(a)) {
        Component* c = static_cast<Component*>(a);
        add_component(c);
        add_label(c);
        continue;
      }
      if (!is_element(a) || !app_services.is_subcircuit_instance ||
          !app_services.is_subcircuit_instance(static_cast<Element*>(a)))
        continue;
      const char* name = nullptr;
      Area* definition = app_services.instance_definition
                             ? app_services.instance_definition(static_cast<Element*>(a), &name)
                             : nullptr;
      add_subcircuit(name);
      walk(definition, depth + 1);
    }
  }

  // A named model goes into the models section once: not when another
  // entry already lists a model of the same kind by the same name.
  void mark_models() {
    // same_part compares named models by address, so two records of one kind and name make two
    // entries; only the first of them is marked. list_model is true only for named models, which
    // makes reading o.model safe here.
    for (size_t i = 0; i < lists.parts.size(); i++) {
      PartsEntry& e = lists.parts[i];
      if (!named(e.model)) continue;
      bool clash = false;
      for (size_t j = 0; j < i && !clash; j++) {
        const PartsEntry& o = lists.parts[j];
        clash = o.list_model && o.model->kind == e.model->kind &&
                std::string(o.model->name) == e.model->name;
      }
      e.list_model = !clash;
    }
  }
};

bool by_name(const PartsEntry& a, const PartsEntry& b) { return a.name < b.name; }

void append_row(std::string& out, const std::string& piece) {
  if (!out.empty()) out += ", ";
  out += piece;
}

}  // namespace

// If either model is named, both must be the same record; equal values do not make a named and a
// private model the same part.
bool same_part(const Component* a, const Component* b) {
  if (a->kind != b->kind) return false;
  const ModelRec* ma = a->model;
  const ModelRec* mb = b->model;
  if (named(ma) || named(mb)) return ma == mb;
  if (!ma || !mb) return ma == mb;
  const ParamBlock* block = get_kind_params(ma->kind);
  if (ma->kind != mb->kind) return false;
  if (!block) return true;
  for (int i = 0; i < block->count; i++) {
    if (block->rows[i].flags & PF_GLOBAL) continue;
    // The prefix counts as well as the value: equal values with different prefixes stay separate
    // entries because their printed texts may differ.
    if (ma->values[i] != mb->values[i] || ma->info->prefix[i] != mb->info->prefix[i]) return false;
  }
  return true;
}

// NULL is accepted because subcircuit entries have no part; they get an empty values column.
std::string part_values_text(const Component* c) {
  const ModelRec* m = c ? c->model : nullptr;
  if (!m) return "";
  if (named(m)) return m->name;
  const ParamBlock* block = get_kind_params(m->kind);
  std::string out;
  for (int i = 0; block && i < block->count; i++) {
    const ParamRow& row = block->rows[i];
    if (row.flags & PF_HIDDEN) continue;
    char piece[160];
    double v = m->values[i];
    if (row.flags & PF_KEY) {
      // Values from files may be anything: only key codes have names.
      const char* key = v >= 1 && v <= 0xFFFF ? ip_key_name(KeyCode(int(v))) : nullptr;
      std::snprintf(piece, sizeof piece, "%s: [%s]", text_or_empty(program_text(MSG_KEY)).c_str(),
                    key ? key : "");
    } else if (row.flags & PF_CHOICE) {
      std::snprintf(piece, sizeof piece, "%s: %s", text_or_empty(program_text(MSG_MODE)).c_str(),
                    v != 0 ? "AC" : "DC");
    } else {
      const char* label = row.label ? program_text(row.label) : nullptr;
      // The label takes the first len characters and the value is written after it; without a
      // label len is 0 and the value stands alone.
      int len = label && label[0] ? std::snprintf(piece, sizeof piece, "%s: ", label) : 0;
      format_param_value(piece + len, int(sizeof piece) - len, v, m->info->prefix[i] + row.base,
                         row.unit_symbol);
    }
    append_row(out, piece);
  }
  return out;
}

PartsLists build_parts_lists(Area* window) {
  Builder b;
  b.walk(window, 0);
  // Entries with equal names, such as resistors of different values, keep the order in which the
  // walk met them.
  std::stable_sort(b.lists.parts.begin(), b.lists.parts.end(), by_name);
  std::stable_sort(b.lists.labels.begin(), b.lists.labels.end(), by_name);
  // Runs after the sort, so the entry marked for a repeated model is the first one in printed
  // order.
  b.mark_models();
  // A member of a local object is not moved implicitly; without std::move both vectors would be
  // copied.
  return std::move(b.lists);
}
