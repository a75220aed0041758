/*
 * Writes a circuit as a SPICE netlist by making it the current circuit workspace while the
 * extension's export entry runs from the data folder.
 */
#include "tools/simdrive/spice_output.h"

#include <cstdint>

#include "app/files/circuit_records.h"
#include "tools/simdrive/ext_entry.h"

namespace {

using ExportFn = int32_t (*)(const char* path, void (*message)(const char*));

}  // namespace

bool simdrive_export_spice(Area* workspace, const std::string& path, const std::string& data_dir,
                           std::string* why, std::string* notes) {
  // Fixed before the folder changes, so a relative path still means the caller's folder.
  const std::string out = simdrive_absolute(path), data = simdrive_absolute(data_dir);
  auto write_netlist = reinterpret_cast<ExportFn>(
      simdrive_extension_entry(data, "vyrspice", "vyrspice_export_file", why));
  if (!write_netlist) return false;
  Area* was = get_circuit_workspace();
  set_circuit_workspace(workspace);
  simdrive_extension_messages().clear();
  const bool ok = simdrive_in_folder(
      data, [&] { return write_netlist(out.c_str(), simdrive_keep_message) == 1; },
      &simdrive_extension_messages());
  // The earlier workspace is put back before the result is checked, so a failed export restores it
  // too.
  set_circuit_workspace(was);
  if (!ok) {
    *why = "cannot export " + path + ":\n" + simdrive_extension_messages();
    return false;
  }
  if (notes) *notes = simdrive_extension_messages();
  return true;
}
