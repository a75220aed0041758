// Circuit file bytes in every form the reader opens by extension: the first
// byte picks the form ("ca4" container, old "ca", older "cd" and "cd3"), the
// rest is the file.
#include "tests/fuzz/circuit_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const forms[] = {"c.ca4", "c.ca", "c.cd", "c.cd3"};
  if (size < 1) return 0;
  fuzz::circuit_setup();
  std::string file = fuzz::put(forms[data[0] % 4], data + 1, size - 1);
  fuzz::free_circuit(fuzz::load_circuit(file));
  fuzz::reset_after_input();
  return 0;
}
