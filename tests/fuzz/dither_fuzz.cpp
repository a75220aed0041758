// The dither table text ("%02x %02x" lines): a table read is at most 256
// pairs; a refused one leaves the table held before.
#include "gprim/draw/dither.h"
#include "tests/fuzz/stream_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* in = fuzz::open_bytes(data, size);
  if (!in) return 0;
  const DitherPair* before = dither_table();
  int count_before = dither_count();
  int bad_line = 0;
  int ok = dither_read(in, &bad_line);
  std::fclose(in);
  if (ok && (dither_count() < 1 || dither_count() > DITHER_MAX)) std::abort();
  if (!ok && (dither_table() != before || dither_count() != count_before)) std::abort();
  dither_free();
  return 0;
}
