// Resource streams for extensions: an entry of a loaded archive, else the
// disk file. Only streams opened here are followed.
#include <cstdio>
#include <unordered_set>

#include "ext/include/vyrext.h"
#include "gprim/files/resource.h"

namespace {

// A VyrStream is a FILE under another type, so its address serves as the handle.
std::unordered_set<const void*> g_open;

// Null, closed and foreign pointers are not in the set and give nullptr before any C library call
// sees them.
FILE* file_of(VyrStream* s) { return g_open.count(s) ? reinterpret_cast<FILE*>(s) : nullptr; }

}  // namespace

extern "C" {

VYR_EXPORT VyrStream* VyrOpenInRes(const char* name) {
  FILE* f = name ? res_open(name) : nullptr;
  if (f) g_open.insert(f);
  return reinterpret_cast<VyrStream*>(f);
}

VYR_EXPORT void VyrCloseInRes(VyrStream* stream) {
  if (FILE* f = file_of(stream)) {
    // Forgotten before closing, since a later open may reuse the address.
    g_open.erase(stream);
    res_close(f);
  }
}

VYR_EXPORT int32_t VyrResFilelength(VyrStream* stream) {
  FILE* f = file_of(stream);
  return f ? int32_t(res_size(f)) : 0;
}

VYR_EXPORT int32_t VyrResGetc(VyrStream* stream) {
  FILE* f = file_of(stream);
  if (!f) return -1;
  const int c = fgetc(f);
  return c == EOF ? -1 : c;
}

VYR_EXPORT int32_t VyrResRead(void* buffer, int32_t size, int32_t count, VyrStream* stream) {
  FILE* f = file_of(stream);
  if (!f || !buffer || size <= 0 || count <= 0) return 0;
  // Counts whole items, not bytes: with 10 bytes left and size 4 the result is 2.
  return int32_t(fread(buffer, size_t(size), size_t(count), f));
}

VYR_EXPORT char* VyrResGetS(char* buffer, int32_t size, VyrStream* stream) {
  FILE* f = file_of(stream);
  if (!f || !buffer || size <= 0) return nullptr;
  return fgets(buffer, size, f);
}

VYR_EXPORT int32_t VyrResSeek(VyrStream* stream, int32_t offset, int32_t whence) {
  FILE* f = file_of(stream);
  // Indexed by whence, so 0, 1 and 2 mean start, current position and end whatever the C library's
  // constants are.
  static const int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (!f || whence < 0 || whence > 2) return -1;
  return fseek(f, offset, origins[whence]) == 0 ? 0 : -1;
}

VYR_EXPORT int32_t VyrResError(VyrStream* stream) {
  FILE* f = file_of(stream);
  // A stream that is not open here counts as failed.
  return f ? (ferror(f) ? 1 : 0) : 1;
}

}  // extern "C"
