/*
 * Writes a circuit as a PCB netlist by making it the current circuit workspace while the
 * extension's export entry runs from the data folder.
 */
#include "tools/simdrive/pcb_output.h"

#include "app/files/circuit_records.h"
#include "tools/simdrive/ext_entry.h"

namespace {

using ExportFn = int32_t (*)(const char* path, int32_t format, void (*message)(const char*));

}  // namespace

bool simdrive_export_pcb(Area* workspace, int format, const std::string& path,
                         const std::string& data_dir, std::string* why) {
  static ExportFn write = nullptr;
  // Made absolute before the folder changes, or a relative output path would land in the data
  // folder.
  const std::string out = simdrive_absolute(path), data = simdrive_absolute(data_dir);
  if (!write)
    write = reinterpret_cast<ExportFn>(
        simdrive_extension_entry(data, "vyrtopcb", "vyrtopcb_export_file", why));
  if (!write) return false;
  Area* was = get_circuit_workspace();
  set_circuit_workspace(workspace);
  simdrive_extension_messages().clear();
  // The export reads its package database through the resource streams.
  const bool ok = simdrive_in_folder(
      data, [&] { return write(out.c_str(), format, simdrive_keep_message) == 1; },
      &simdrive_extension_messages());
  set_circuit_workspace(was);
  *why = simdrive_extension_messages();
  // Messages of a successful export stay in *why; the fallback text serves only a silent failure.
  if (!ok && why->empty()) *why = "cannot write " + path;
  return ok != 0;
}
