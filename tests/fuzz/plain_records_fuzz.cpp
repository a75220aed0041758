// The plain record text (a circuit file of no known extension is read as
// plain records): the bytes go to the record layer without the container.
#include "tests/fuzz/circuit_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::circuit_setup();
  std::string file = fuzz::put("c.txt", data, size);
  fuzz::free_circuit(fuzz::load_circuit(file));
  fuzz::reset_after_input();
  return 0;
}
