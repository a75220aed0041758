#include "tools/simdrive/spice_output.h"

#include <cstdint>

#include "app/files/circuit_records.h"
#include "tools/simdrive/ext_entry.h"

namespace {

using ExportFn = int32_t (*)(const char* path, void (*message)(const char*));

std::string g_messages;
void keep(const char* text) { g_messages += std::string(text) + "\n"; }

}  // namespace

bool simdrive_export_spice(Area* workspace, const std::string& path, const std::string& data_dir,
                           std::string* why, std::string* notes) {
  const std::string out = simdrive_absolute(path), data = simdrive_absolute(data_dir);
  auto write_netlist = reinterpret_cast<ExportFn>(
      simdrive_extension_entry(data, "vyrspice", "vyrspice_export_file", why));
  if (!write_netlist) return false;
  Area* was = get_circuit_workspace();
  set_circuit_workspace(workspace);
  g_messages.clear();
  const bool ok = simdrive_in_folder(
      data, [&] { return write_netlist(out.c_str(), keep) == 1; }, &g_messages);
  set_circuit_workspace(was);
  if (!ok) {
    *why = "cannot export " + path + ":\n" + g_messages;
    return false;
  }
  if (notes) *notes = g_messages;
  return true;
}
