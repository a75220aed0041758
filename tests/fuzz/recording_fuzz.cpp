// Input recordings: the check before anything plays. An accepted recording's
// records and notes lie inside the bytes it says play, and every event lies
// on the screen.
#include <cstdlib>

#include "gprim/record/rec_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int w = 1024, h = 768;
  RecCheck check = rec_check(data, size, w, h);
  if (check.problem != REC_OK) return 0;
  if (check.length > size || check.length < (size_t)REC_HEADER_SIZE) std::abort();
  std::vector<RecEntry> entries = rec_entries(data, check);
  if (entries.size() != check.records) std::abort();
  for (const RecEntry& e : entries) {
    if (e.rec.type == REC_NOTE &&
        (e.text > check.length || (size_t)e.rec.detail > check.length - e.text))
      std::abort();
  }
  return 0;
}
