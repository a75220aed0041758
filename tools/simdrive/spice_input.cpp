#include "tools/simdrive/spice_input.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "app/files/circuit_records.h"
#include "ext/host/ext_services.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "gprim/area/area.h"
#include "platform/kernel_misc.h"

namespace {

using ImportFn = int32_t (*)(const char* path, uint32_t seed, void (*message)(const char*));

std::string g_messages;
void keep(const char* text) { g_messages += std::string(text) + "\n"; }

std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

ImportFn load_import(const std::string& data_dir, std::string* why) {
  static ImportFn fn = nullptr;
  if (fn) return fn;
  ext_install_services();
  const int before = ext_library_count();
  if (VyrLoadExtension((data_dir + "/spicevyr").c_str()) != 1 || ext_library_count() == before) {
    *why = "cannot load the SPICE import " + data_dir + "/spicevyr.so";
    return nullptr;
  }
  FARPROC p = GetProcAddress(ext_library(ext_library_count() - 1), "spicevyr_import_file");
  fn = reinterpret_cast<ImportFn>(reinterpret_cast<void (*)()>(p));
  if (!fn) *why = "the SPICE import has no entry for files";
  return fn;
}

}  // namespace

bool is_spice_netlist(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == "cir" || ext == "sp" || ext == "net";
}

Area* simdrive_import_spice(const std::string& path, const std::string& data_dir, std::string* why,
                            std::string* notes) {
  const std::string netlist = absolute(path), data = absolute(data_dir);
  if (access(netlist.c_str(), R_OK) != 0) {
    *why = "cannot open " + path;
    return nullptr;
  }
  ImportFn import = load_import(data, why);
  if (!import) return nullptr;
  Rect r{0, 0, 8000, 8000};
  Area* ws = a_create(&Area_class, nullptr, &r);
  if (!ws) {
    *why = "out of memory";
    return nullptr;
  }
  Area* was = get_circuit_workspace();
  set_circuit_workspace(ws);
  g_messages.clear();
  // The import reads its template file through the resource streams, which
  // find it in the working folder: the data folder, for the import only.
  char cwd[4096];
  const bool back = getcwd(cwd, sizeof cwd) != nullptr;
  const int ok = chdir(data.c_str()) == 0 && import(netlist.c_str(), 1, keep);
  if (back && chdir(cwd) != 0) g_messages += "cannot return to " + std::string(cwd) + "\n";
  set_circuit_workspace(was);
  if (!ok) {
    *why = "cannot import " + path + ":\n" + g_messages;
    o_free(ws);
    return nullptr;
  }
  if (notes) *notes = g_messages;
  return ws;
}
