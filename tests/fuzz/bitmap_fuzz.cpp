// The bitmap file form: a bitmap that loads saves and reloads to the same
// kind, size and pixels.
#include <cstdlib>

#include "gprim/draw/bitmap.h"
#include "tests/fuzz/fuzz_common.h"
#include "tests/fuzz/stream_input.h"

// Bytes that b_load refuses end the input quietly; after a successful load, every failed step
// aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* in = fuzz::open_bytes(data, size);
  if (!in) return 0;
  Bitmap* bitmap = b_load(in);
  std::fclose(in);
  if (!bitmap) return 0;
  FILE* out = std::tmpfile();
  if (!out) std::abort();
  if (!b_save(bitmap, out)) fuzz::fail("a bitmap that loads does not save");
  // The same stream is written, then read: C requires repositioning between the two, and the
  // reload must start at the first byte.
  std::rewind(out);
  Bitmap* again = b_load(out);
  std::fclose(out);
  if (!again) fuzz::fail("a saved bitmap does not reload");
  if (bitmap->kind != again->kind || bitmap->width != again->width ||
      bitmap->height != again->height)
    fuzz::fail("kind or size changed");
  // fail() never returns, so both sizes match here and one pair of bounds serves both bitmaps.
  for (int y = 0; y < bitmap->height; y++)
    for (int x = 0; x < bitmap->width; x++)
      if (b_get_pixel(bitmap, x, y) != b_get_pixel(again, x, y)) fuzz::fail("a pixel changed");
  b_free(again);
  b_free(bitmap);
  return 0;
}
