// The SPICE export library loaded through the real extension loader into
// a headless program, with the chip library for digital parts: its batch
// entry, the messages it gave, and golden netlists compared without the
// header's date.
#pragma once
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/simulate/headless_run.h"
#include "ext/host/ext_services.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "gprim/files/resource.h"
#include "instruments/instruments_init.h"
#include "platform/kernel_misc.h"

namespace spice_export {

using ExportFn = int32_t (*)(const char* path, void (*message)(const char*));

inline std::vector<std::string>& messages() {
  static std::vector<std::string> m;
  return m;
}
inline void keep_message(const char* text) { messages().push_back(text); }

// Loads the library (the data folder becomes the working folder, where the
// resource streams find the device template file); its batch entry or null.
inline ExportFn load_library() {
  if (chdir(VYR_BINARY_DIR "/data") != 0) return nullptr;
  const int before = ext_library_count();
  if (VyrLoadExtension(VYR_BINARY_DIR "/data/vyrspice") != 1 || ext_library_count() == before)
    return nullptr;
  FARPROC p = GetProcAddress(ext_library(ext_library_count() - 1), "vyrspice_export_file");
  return reinterpret_cast<ExportFn>(reinterpret_cast<void (*)()>(p));
}

// The headless program with its instruments and the export library: the
// batch entry, or null.
inline ExportFn start_program() {
  std::string why;
  if (!simdrive_init(VYR_BINARY_DIR "/data", &why)) return nullptr;
  ext_install_services();
  if (!instruments_install()) return nullptr;
  return load_library();
}
inline void stop_program() {
  unload_extensions();
  res_unload_all();
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The netlist without its "* Written" line (the export's local time).
inline std::string without_date(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("* Written ", 0) != 0) out += line + "\n";
  return out;
}

inline bool said(const std::string& start) {
  for (const std::string& m : messages())
    if (m.rfind(start, 0) == 0) return true;
  return false;
}

}  // namespace spice_export
