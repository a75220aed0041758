#include "tools/simdrive/spice_input.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "app/files/circuit_records.h"
#include "gprim/area/area.h"
#include "tools/simdrive/ext_entry.h"

namespace {

using ImportFn = int32_t (*)(const char* path, uint32_t seed, void (*message)(const char*));

std::string g_messages;
void keep(const char* text) { g_messages += std::string(text) + "\n"; }

ImportFn load_import(const std::string& data_dir, std::string* why) {
  static ImportFn fn = nullptr;
  if (!fn)
    fn = reinterpret_cast<ImportFn>(
        simdrive_extension_entry(data_dir, "spicevyr", "spicevyr_import_file", why));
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
  const std::string netlist = simdrive_absolute(path), data = simdrive_absolute(data_dir);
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
  const int ok = simdrive_in_folder(
      data, [&] { return import(netlist.c_str(), 1, keep); }, &g_messages);
  set_circuit_workspace(was);
  if (!ok) {
    *why = "cannot import " + path + ":\n" + g_messages;
    o_free(ws);
    return nullptr;
  }
  if (notes) *notes = g_messages;
  return ws;
}
