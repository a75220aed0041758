// What the tests and benchmarks of extension parts share: resource
// archives made in memory, symbol files cut from the built part terminal
// file, and the test extension installed with its files in a folder and
// loaded through the real loader.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/circuit/component.h"
#include "app/circuit/part_pictures.h"
#include "app/circuit/terminal.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/simulate/headless_run.h"
#include "app/wires/wire_routing.h"
#include "ext/types/ext_comp.h"
#include "engine/analysis/sim_host.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "ext/types/ext_types.h"
#include "gprim/draw/bitmap.h"
#include "gprim/files/filespec.h"
#include "gprim/files/resource.h"
#include "gprim/files/tempfile.h"
#include "platform/harness/harness.h"
#include "tests/platform/temp_dir.h"

inline const std::string kBuilt = VYR_BINARY_DIR "/tests/ext/";

inline std::string archive(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string data, dir;
  auto put32 = [](std::string* s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s->push_back(char((v >> (8 * i)) & 0xFF));
  };
  for (const auto& [name, text] : entries) {
    char n[13] = {};
    name.copy(n, 12);
    dir.append(n, 13);
    put32(&dir, (uint32_t)data.size());
    put32(&dir, (uint32_t)text.size());
    data += text;
  }
  std::string all = data + dir;
  all.push_back(char(entries.size() & 0xFF));
  all.push_back(char(entries.size() >> 8));
  put32(&all, (uint32_t)data.size());
  all += std::string("\x01\x00\xAA\xAA", 4);
  return all;
}

inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bytes of a built-in kind's entry of the part terminal file: a symbol
// file of that picture and those terminals.
inline std::string kind_entry(int kind) {
  const std::string pa = VYR_BINARY_DIR "/data/wvyra.pa";
  FILE* f = fopen(pa.c_str(), "rb");
  if (!f) return "";
  long start = 0, end = 0;
  for (int k = 0; k <= kind; ++k) {
    start = ftell(f);
    PartKind tmp{};
    if (read_part_icons(f, &tmp) != PA_OK) start = end = -1;
    free_part_icons(&tmp);
    if (start < 0) break;
    end = ftell(f);
  }
  fclose(f);
  if (start < 0) return "";
  return read_all(pa).substr(size_t(start), size_t(end - start));
}

// An overlay picture in the bitmap file form.
inline std::string overlay() {
  Bitmap* b = b_create(0, 8, 8);
  if (!b) return "";
  b_set_pixel(b, 1, 1, 1);
  const std::string path = "/tmp/vyr_overlay_" + std::to_string(getpid());
  FILE* f = fopen(path.c_str(), "wb");
  const bool ok = f && b_save(b, f);
  if (f) fclose(f);
  b_free(b);
  std::string bytes = ok ? read_all(path) : "";
  std::remove(path.c_str());
  return bytes;
}

// Every parameter's row: unit letter, prefix offset and range, check, unit
// name and label messages, default value.
inline std::string digital_mod() {
  // p0 high 5 V, p1 low 0 V, p3/p4 100 ohm out, p14/p15 10 ns, p18 2.5 V.
  double p[19] = {5, 0, 0, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-8, 1e-8, 0, 0, 2.5};
  std::string text = "19\n";
  for (double v : p) {
    char row[64];
    snprintf(row, sizeof row, "X 0 -4 4 = 0 0 %.17g\n", v);
    text += row;
  }
  return text;
}

// The test extension "vyrtest" with its archive (symbols, ".mod" files) and
// configuration in dir, loaded by its base name (dir must be a Config
// directory). Its types: ERes (model value), ESrc (data "volts ohms"),
// EInv (digital), EGreedy (asks for too many sources).
inline bool install_test_extension(const std::string& dir) {
  const std::string res = kind_entry(1), bat = kind_entry(2);
  if (res.empty() || bat.empty()) return false;
  std::error_code error;
  std::filesystem::copy_file(kBuilt + "vyrtest.so", dir + "/vyrtest.so", error);
  if (error) return false;
  const std::string ini =
      "VyrDefineComp(\"Ext resistor\", \"ERes\", \"eres.sym\", \"\", \"\", \"\", \"LM\")\n"
      "VyrDefineComp(\"Ext source\", \"ESrc\", \"esrc.sym\", \"\", \"\", \"10 100\", \"U\")\n"
      "VyrDefineComp(\"Inverter\", \"EInv\", \"eres.sym\", \"\", \"\", \"\", \"D\")\n"
      "VyrDefineComp(\"Greedy\", \"EGreedy\", \"eres.sym\", \"\", \"\", \"\", \"L\")\n";
  return write_file_bytes(dir + "/vyrtest.VYX",
                          archive({{"eres.sym", res + overlay()},
                                   {"esrc.sym", bat},
                                   {"ERes.mod", "1\nR 0 0 2 >0 340 339 1000\n"},
                                   {"Digital.mod", digital_mod()}})) &&
         write_file_bytes(dir + "/vyrtest.INI", ini) && VyrLoadExtension("vyrtest") == 1;
}

// A temporary folder taken as the configuration's, with the test extension
// installed and loaded from it; close forgets the types, unloads the
// libraries and their archives and removes the folder.
struct TestExtensionFolder {
  std::string dir, config_dirs;

  // The folder alone (names of libraries are resolved in it from now on),
  // then the extension in it.
  bool make(const char* prefix) {
    dir = make_temp_dir(prefix);
    if (dir.empty()) return false;
    config_dirs = dir;
    fs_config_dirs = config_dirs.data();
    harness_msgbox_set_default(IDOK);
    harness_msgbox_clear();
    return true;
  }
  bool install() { return install_test_extension(dir); }
  bool open(const char* prefix) { return make(prefix) && install(); }
  void close() {
    ext_forget_types();
    unload_extensions();
    res_unload_all();
    fs_tmp_remove_all();
    fs_config_dirs = nullptr;
    harness_reset();
    if (!dir.empty()) remove_temp_dir(dir);
    dir.clear();
  }
};

// A shown part of an extension type in the workspace, or NULL.
inline Component* ext_part(Area* ws, const char* type, int x, int y, const char* label) {
  Element* e = create_ext_comp(&ExtComp_class, ws, type, x, y, 0);
  if (!e) return nullptr;
  auto* c = static_cast<Component*>(e);
  if (label) setComponentLabel(c, label);
  a_show(c);
  return c;
}

// A shown built-in part with a private model whose first value is value
// (in SI units), or NULL.
inline Component* builtin_part(Area* ws, int kind, int x, int y, double value, const char* label) {
  Component* c = create_component(&Component_class, ws, x, y, get_kind_record(kind), 0);
  if (!c) return nullptr;
  if (const ParamBlock* b = get_kind_params(kind); b && b->size > 0) {
    ModelRec* m = find_model(kind, "");
    use_model(m);
    c->model = m;
    m->values[0] = value;
    m->info->prefix[0] = -b->rows[0].base;
  }
  if (label) setComponentLabel(c, label);
  a_show(c);
  return c;
}

// A routed wire between terminal ta of a and tb of b.
inline bool join_parts(Component* a, int ta, Component* b, int tb) {
  Terminal* x = a ? find_terminal(a, ta) : nullptr;
  Terminal* y = b ? find_terminal(b, tb) : nullptr;
  if (!x || !y) return false;
  route_wire(x, y, 0);
  return x->wire != nullptr;
}

// The workspace written as the circuit file at path, with the analysis
// options of settings, and read back: the read workspace (for
// simdrive_free), or NULL with the reason in *why.
inline Area* save_and_read_circuit(Area* ws, const std::string& path, SimSettings settings,
                                   std::string* why) {
  if (!simdrive_save(ws, settings, path, why)) return nullptr;
  return simdrive_load(path, why);
}
