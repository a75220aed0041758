// What the chip library's tests share: the built library with its archive,
// configuration and messages installed in a Config directory and loaded
// through the real loader, and everything it defined forgotten again.
#pragma once
#include <filesystem>
#include <string>

#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "ext/types/ext_types.h"
#include "gprim/files/resource.h"
#include "gprim/files/tempfile.h"

inline bool install_chip_library(const std::string& dir) {
  for (const char* f : {"chip.so", "chip.VYX", "chip.INI", "chip.msg"}) {
    std::error_code error;
    std::filesystem::copy_file(std::string(VYR_BINARY_DIR "/data/") + f, dir + "/" + f, error);
    if (error) return false;
  }
  return VyrLoadExtension("chip") == 1 && ext_library_count() == 1;
}

inline void forget_chip_library() {
  ext_forget_types();
  unload_extensions();
  res_unload_all();
  fs_tmp_remove_all();
}
