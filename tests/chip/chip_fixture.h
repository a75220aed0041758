// What the tests of the delivered extension libraries share: a built
// library with its archives, configuration and messages installed in a
// Config directory and loaded through the real loader, and everything it
// defined forgotten again.
#pragma once
#include <filesystem>
#include <initializer_list>
#include <string>

#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "ext/types/ext_types.h"
#include "gprim/files/resource.h"
#include "gprim/files/tempfile.h"

// Copies the built files into dir and loads the extension of that base
// name; false when a file is missing or the library did not load.
inline bool install_delivered_extension(const std::string& dir, const char* base,
                                        std::initializer_list<const char*> files) {
  for (const char* f : files) {
    std::error_code error;
    std::filesystem::copy_file(std::string(VYR_BINARY_DIR "/data/") + f, dir + "/" + f, error);
    if (error) return false;
  }
  const int before = ext_library_count();
  return VyrLoadExtension(base) == 1 && ext_library_count() == before + 1;
}

inline bool install_chip_library(const std::string& dir) {
  return install_delivered_extension(dir, "chip", {"chip.so", "chip.VYX", "chip.INI", "chip.msg"});
}

inline bool install_digital_library(const std::string& dir) {
  return install_delivered_extension(dir, "Digital",
                                     {"Digital.so", "Digital.VYX", "DigitalD.VYX", "Digital.INI"});
}

inline void forget_extension_libraries() {
  ext_forget_types();
  unload_extensions();
  res_unload_all();
  fs_tmp_remove_all();
}

inline void forget_chip_library() { forget_extension_libraries(); }
