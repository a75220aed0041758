#include "tools/simdrive/pcb_output.h"

#include <unistd.h>

#include "app/files/circuit_records.h"
#include "ext/host/ext_services.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "gprim/area/area.h"
#include "platform/kernel_misc.h"

namespace {

using ExportFn = int32_t (*)(const char* path, int32_t format, void (*message)(const char*));

std::string g_messages;
void keep(const char* text) { g_messages += std::string(text) + "\n"; }

std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

ExportFn load_export(const std::string& data_dir, std::string* why) {
  static ExportFn fn = nullptr;
  if (fn) return fn;
  ext_install_services();
  const int before = ext_library_count();
  if (VyrLoadExtension((data_dir + "/vyrtopcb").c_str()) != 1 || ext_library_count() == before) {
    *why = "cannot load the PCB export " + data_dir + "/vyrtopcb.so";
    return nullptr;
  }
  FARPROC p = GetProcAddress(ext_library(ext_library_count() - 1), "vyrtopcb_export_file");
  fn = reinterpret_cast<ExportFn>(reinterpret_cast<void (*)()>(p));
  if (!fn) *why = "the PCB export has no entry for files";
  return fn;
}

}  // namespace

bool simdrive_export_pcb(Area* workspace, int format, const std::string& path,
                         const std::string& data_dir, std::string* why) {
  const std::string out = absolute(path), data = absolute(data_dir);
  ExportFn write = load_export(data, why);
  if (!write) return false;
  Area* was = get_circuit_workspace();
  set_circuit_workspace(workspace);
  g_messages.clear();
  // The export reads its package database through the resource streams,
  // which find it in the working folder: the data folder, for the export.
  char cwd[4096];
  const bool back = getcwd(cwd, sizeof cwd) != nullptr;
  const int ok = chdir(data.c_str()) == 0 && write(out.c_str(), format, keep);
  if (back && chdir(cwd) != 0) g_messages += "cannot return to " + std::string(cwd) + "\n";
  set_circuit_workspace(was);
  *why = g_messages;
  if (!ok && why->empty()) *why = "cannot write " + path;
  return ok != 0;
}
