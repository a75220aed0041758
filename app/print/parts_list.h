// The lists of a printed circuit: the parts list (one entry per distinct
// part with its count) and the labels list (one entry per labelled part),
// both sorted by name, and the texts of their rows.
#pragma once
#include <string>
#include <vector>

struct Area;
struct Component;
struct ModelRec;
struct PartKind;

struct PartsEntry {
  std::string name;  // the kind's name, or the subcircuit's
  std::string label;  // labels list
  PartKind* kind;  // NULL for a subcircuit
  ModelRec* model;
  bool list_model;  // its named model goes into the models section
  int count;
  Component* part;  // the first part of the entry (NULL for a subcircuit)
};

struct PartsLists {
  std::vector<PartsEntry> parts;
  std::vector<PartsEntry> labels;  // empty while labels are not shown
};

// The lists of the window's parts, with the parts inside subcircuit
// instances (through their definitions).
PartsLists build_parts_lists(Area* window);

// Whether two components count as the same part: the same named model, or
// the same kind with equal private values and prefixes in every row that
// is not shared with a global setting.
bool same_part(const Component* a, const Component* b);

// The values column of a row: the named model's name, or the parameter
// rows that are not hidden.
std::string part_values_text(const Component* part);
