// The SPICE import library loaded through the real extension loader into a
// headless program: a main circuit workspace, the library's import entry,
// and what the tests read back off the circuit it made (terminal groups
// joined by wires, connectors and grounds; component rectangles).
#pragma once
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/files/circuit_records.h"
#include "app/simulate/headless_run.h"
#include "ext/host/ext_services.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "ext/types/ext_types.h"
#include "gprim/area/area.h"
#include "gprim/files/resource.h"
#include "instruments/instruments_init.h"
#include "platform/kernel_misc.h"

namespace spice_host {

using ImportFn = int32_t (*)(const char* path, uint32_t seed, void (*message)(const char*));

inline std::vector<std::string>& messages() {
  static std::vector<std::string> m;
  return m;
}
inline void keep_message(const char* text) { messages().push_back(text); }

// Loads the built library with its message and template files (the data
// folder becomes the working folder, where the resource streams find
// "SPICEVYR.TPL"); the import entry, or null.
inline ImportFn load_library() {
  if (chdir(VYR_BINARY_DIR "/data") != 0) return nullptr;
  if (VyrLoadExtension(VYR_BINARY_DIR "/data/spicevyr") != 1 || ext_library_count() < 1)
    return nullptr;
  FARPROC p = GetProcAddress(ext_library(ext_library_count() - 1), "spicevyr_import_file");
  return reinterpret_cast<ImportFn>(reinterpret_cast<void (*)()>(p));
}

// Once per suite: the driver's data, the extension host, the instruments
// and then the library; the import entry, or null when any of them fails.
inline ImportFn set_up_import() {
  std::string why;
  if (!simdrive_init(VYR_BINARY_DIR "/data", &why)) return nullptr;
  ext_install_services();
  if (!instruments_install()) return nullptr;
  return load_library();
}
inline void tear_down_import() {
  unload_extensions();
  res_unload_all();
}

inline Area* make_workspace() {
  Rect r{0, 0, 8000, 8000};
  Area* ws = a_create(&Area_class, nullptr, &r);
  if (ws) set_circuit_workspace(ws);
  return ws;
}

inline std::vector<void*> components() {
  std::vector<void*> out;
  for (void* e = VyrFirstComp(nullptr); e; e = VyrNextComp(e)) out.push_back(e);
  return out;
}

// Pairs of components whose rectangles overlap.
inline int overlaps() {
  std::vector<void*> all = components();
  int n = 0;
  for (size_t i = 0; i < all.size(); i++)
    for (size_t j = i + 1; j < all.size(); j++) {
      void *a = all[i], *b = all[j];
      const int ax = VyrGetCompX(a), ay = VyrGetCompY(a), bx = VyrGetCompX(b), by = VyrGetCompY(b);
      if (ax < bx + VyrGetCompWidth(b) && bx < ax + VyrGetCompWidth(a) &&
          ay < by + VyrGetCompHeight(b) && by < ay + VyrGetCompHeight(a))
        n++;
    }
  return n;
}

// Groups of "label.terminal" that the circuit's wires join (connectors join
// all their terminals, every ground is one node), of the terminals in keep.
inline std::set<std::set<std::string>> wired_groups(const std::set<std::string>& keep,
                                                    int connector_kind, int ground_kind) {
  std::map<std::pair<void*, int>, std::pair<void*, int>> parent;
  auto find = [&](std::pair<void*, int> k) {
    while (parent.count(k) && parent[k] != k) k = parent[k];
    return k;
  };
  auto join = [&](std::pair<void*, int> a, std::pair<void*, int> b) {
    for (auto k : {a, b})
      if (!parent.count(k)) parent[k] = k;
    parent[find(a)] = find(b);
  };
  static int ground_key;
  for (void* e : components()) {
    const int kind = VyrGetCompNum(e), n = VyrGetNumTabs(e);
    for (int t = 0; t < n; t++) {
      join({e, t}, {e, t});
      if (void* to = VyrGetAttachedComp(e, t)) join({e, t}, {to, VyrGetAttachedTab(e, t)});
      if (kind == connector_kind && t > 0) join({e, t}, {e, 0});
      if (kind == ground_kind) join({e, t}, {&ground_key, 0});
    }
  }
  std::map<std::pair<void*, int>, std::set<std::string>> groups;
  for (void* e : components()) {
    const std::string label = VyrGetCompLabel(e) ? VyrGetCompLabel(e) : "";
    for (int t = 0; t < VyrGetNumTabs(e); t++) {
      std::string name = label + "." + std::to_string(t);
      if (keep.count(name)) groups[find({e, t})].insert(name);
    }
  }
  std::set<std::set<std::string>> out;
  for (auto& [k, g] : groups) out.insert(g);
  return out;
}

}  // namespace spice_host
