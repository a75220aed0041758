// The whole path from plain record text through numbering, building and a
// short run of a few simulated milliseconds, as the headless driver takes
// it. Built twice: without an instrument and with an oscilloscope attached
// (FUZZ_ATTACH).
#include "tests/fuzz/circuit_load.h"

#ifndef FUZZ_ATTACH
#define FUZZ_ATTACH ATTACH_NONE
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::circuit_setup();
  std::string file = fuzz::put("c.txt", data, size);
  if (Area* ws = fuzz::load_circuit(file)) {
    DriveOptions o;
    o.attach = FUZZ_ATTACH;
    o.end_time = 0.003;
    o.screen_time = 0.003;
    DriveResult r = simdrive_run(ws, o);
    (void)r;
    fuzz::free_circuit(ws);
  }
  fuzz::reset_after_input();
  return 0;
}
