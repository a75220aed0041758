// A headless circuit in which subcircuits can be made: a root area for the
// definitions' windows and a real workspace filling it as the main circuit.
#pragma once
#include "app/files/circuit_records.h"
#include "app/subcircuit/macro.h"
#include "app/workspace/workspace.h"
#include "gprim/area/area.h"

struct DefinitionWorld {
  Area* root = nullptr;
  Area* ws = nullptr;

  bool open(int size) {
    Rect r{0, 0, size, size};
    root = a_create(&Area_class, nullptr, &r);
    if (!root) return false;
    a_set_root_area(root);
    ws = create_vyr_wnd(&WorkSpace_class, root, &r);
    if (ws) set_circuit_workspace(ws);
    return ws != nullptr;
  }
  void close() {
    set_circuit_workspace(nullptr);
    // The definitions first: their held instances go with them.
    while (Area* a = first_definition()) o_free(a);
    if (root) o_free(root);
    a_set_root_area(nullptr);
    root = ws = nullptr;
  }
  Area* first_definition() const {
    for (Area* a = root ? root->children : nullptr; a; a = static_cast<Area*>(a->next))
      if (macro_face_in(a)) return a;
    return nullptr;
  }
  int definitions() const {
    int n = 0;
    for (Area* a = root ? root->children : nullptr; a; a = static_cast<Area*>(a->next))
      n += macro_face_in(a) != nullptr;
    return n;
  }
};
