// Loading a circuit file the way the headless driver does, for the targets
// that read circuits: the part file is read once, and "default.ca4" (read
// before every old "ca" file) is copied into the private program folder.
#pragma once
#include <string>

#include "gprim/area/area.h"
#include "tests/fuzz/fuzz_common.h"
#include "tools/simdrive/sim_driver.h"

namespace fuzz {

inline void circuit_setup() {
  static bool done = false;
  if (done) return;
  done = true;
  folder();
  std::error_code ec;
  fs::copy_file(VYR_BINARY_DIR "/data/default.ca4", path("default.ca4"),
                fs::copy_options::overwrite_existing, ec);
  std::string why;
  if (!simdrive_init(VYR_BINARY_DIR "/data", &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::abort();
  }
}

// The workspace of the file, or NULL when the reader refused it.
inline Area* load_circuit(const std::string& file) {
  std::string why;
  return simdrive_load(file, &why);
}

inline void free_circuit(Area* ws) {
  if (!ws) return;
  forget_kept_records(ws);
  simdrive_free(ws);
}

}  // namespace fuzz
