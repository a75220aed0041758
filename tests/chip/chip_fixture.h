// What the tests of the delivered extension libraries share: a built
// library with its archives, configuration and messages installed in a
// Config directory and loaded through the real loader, and everything it
// defined forgotten again.
#pragma once
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/files/circuit_records.h"
#include "app/simulate/headless_run.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "ext/types/ext_types.h"
#include "gprim/files/resource.h"
#include "gprim/area/area.h"
#include "gprim/files/filespec.h"
#include "gprim/files/tempfile.h"
#include "tests/platform/temp_dir.h"

// Copies the built files into dir and loads the extension of that base
// name; false when a file is missing or the library did not load.
inline bool install_delivered_extension(const std::string& dir, const char* base,
                                        std::initializer_list<const char*> files) {
  for (const char* f : files) {
    std::error_code error;
    std::filesystem::copy_file(std::string(VYR_BINARY_DIR "/data/") + f, dir + "/" + f, error);
    if (error) return false;
  }
  const int before = ext_library_count();
  return VyrLoadExtension(base) == 1 && ext_library_count() == before + 1;
}

inline bool install_chip_library(const std::string& dir) {
  return install_delivered_extension(dir, "chip", {"chip.so", "chip.VYX", "chip.INI", "chip.msg"});
}

inline bool install_digital_library(const std::string& dir) {
  return install_delivered_extension(dir, "Digital",
                                     {"Digital.so", "Digital.VYX", "DigitalD.VYX", "Digital.INI"});
}

inline void forget_extension_libraries() {
  ext_forget_types();
  unload_extensions();
  res_unload_all();
  fs_tmp_remove_all();
}

inline void forget_chip_library() { forget_extension_libraries(); }

// A delivered library installed in a new Config directory, and an empty
// workspace of size x size as the circuit: what a test of one sets up and
// takes down again.
struct InstalledLibrary {
  std::string dir, config_dirs;
  Area* ws = nullptr;

  // false when the directory, the library or the workspace is missing.
  bool enter(const char* temp_prefix, bool (*install)(const std::string&), int size) {
    dir = make_temp_dir(temp_prefix);
    if (dir.empty()) return false;
    config_dirs = dir;
    fs_config_dirs = config_dirs.data();
    if (!install(dir)) return false;
    Rect r{0, 0, size, size};
    ws = a_create(&Area_class, nullptr, &r);
    set_circuit_workspace(ws);
    return ws != nullptr;
  }
  // The workspace, everything the library defined and the directory go.
  void leave() {
    set_circuit_workspace(nullptr);
    if (ws) o_free(ws);
    ws = nullptr;
    forget_extension_libraries();
    fs_config_dirs = nullptr;
    if (!dir.empty()) remove_temp_dir(dir);
  }
};

// The runs of the tests of delivered libraries.
struct LibraryRuns {
  // A transient from the operating point to end, in steps of 10 ns, that
  // keeps every point of the probes.
  static DriveOptions transient(std::vector<std::string> probes, double end = 2e-6) {
    DriveOptions o;
    o.probes = std::move(probes);
    o.attach = ATTACH_SCOPE;
    o.end_time = end;
    o.screen_time = end / 2;
    o.step = 1e-8;
    o.analysis_type = 0;
    return o;
  }
  // The probe's value at the last point; NaN when it found no node.
  static double last(const DriveResult& r, size_t probe) {
    const int node = r.probes[probe].node;
    return node < 0 ? std::nan("") : r.values.back()[size_t(node)];
  }
  // Every part of the workspace goes.
  static void clear_parts(Area* ws) {
    for (Area* a = ws->children; a;) {
      Area* next = static_cast<Area*>(a->next);
      o_free(a);
      a = next;
    }
  }
};
