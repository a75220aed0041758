#include "tools/simdrive/spice_input.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "app/files/circuit_records.h"
#include "app/simulate/headless_run.h"
#include "gprim/area/area.h"
#include "tools/simdrive/ext_entry.h"

namespace {

using ImportFn = int32_t (*)(const char* path, uint32_t seed, void (*message)(const char*));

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
  auto import = reinterpret_cast<ImportFn>(
      simdrive_extension_entry(data, "spicevyr", "spicevyr_import_file", why));
  if (!import) return nullptr;
  // X instances become subcircuits, whose definitions need the root area.
  Area* ws = simdrive_new_workspace();
  if (!ws) {
    *why = "out of memory";
    return nullptr;
  }
  Area* was = get_circuit_workspace();
  set_circuit_workspace(ws);
  simdrive_extension_messages().clear();
  // The import reads its template file through the resource streams, which
  // find it in the working folder: the data folder, for the import only.
  // The analysis settings it makes (from .TRAN, .OPTIONS) are the run's.
  const bool ok = simdrive_fill_workspace(ws, [&] {
    return simdrive_in_folder(
        data, [&] { return import(netlist.c_str(), 1, simdrive_keep_message) == 1; },
        &simdrive_extension_messages());
  });
  set_circuit_workspace(was);
  if (!ok) {
    *why = "cannot import " + path + ":\n" + simdrive_extension_messages();
    simdrive_free(ws);
    return nullptr;
  }
  if (notes) *notes = simdrive_extension_messages();
  return ws;
}
