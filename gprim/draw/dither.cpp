// The dither table "dither": up to 256 lines of two hexadecimal bytes.
#include "gprim/draw/dither.h"

#include "gprim/core/memory.h"
#include "gprim/files/resource.h"

#include <cctype>
#include <cstring>

namespace {

// Parses the lines into a local array and replaces the held table only when the whole input is
// valid and memory for the copy is there. dither_load opens the resource and leaves the work to
// dither_read. The pointer and its length change together, so a caller should fetch both again
// after a reload.
DitherPair* table = nullptr;
int count = 0;

int hex(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = std::tolower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "%02x %02x", with trailing blanks and a carriage return allowed.
bool parse_line(const char* s, DitherPair* out) {
  int v[4];
  // Five characters make the shortest valid line, and this test keeps the fixed indices below
  // inside the string.
  if (std::strlen(s) < 5) return false;
  v[0] = hex(s[0]);
  v[1] = hex(s[1]);
  v[2] = hex(s[3]);
  v[3] = hex(s[4]);
  if (s[2] != ' ' || v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0) return false;
  for (const char* p = s + 5; *p; p++)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  // The first digit counts sixteen times: "1f 08" gives 31 and 8.
  out->a = uint8_t(v[0] * 16 + v[1]);
  out->b = uint8_t(v[2] * 16 + v[3]);
  return true;
}

}  // namespace

int dither_read(FILE* stream, int* bad_line) {
  if (bad_line) *bad_line = 0;
  if (!stream) return 0;
  DitherPair pairs[DITHER_MAX];
  int n = 0, line = 0;
  char buf[64];
  while (std::fgets(buf, sizeof buf, stream)) {
    line++;
    size_t len = std::strlen(buf);
    // A line may lack its line feed only at the end of the stream; elsewhere it did not fit the
    // buffer.
    bool whole = len > 0 && buf[len - 1] == '\n';
    if (!whole && !std::feof(stream)) {
      // Longer than any valid line.
      if (bad_line) *bad_line = line;
      return 0;
    }
    // Blank lines (a final line feed, a trailing empty line) are skipped.
    bool blank = true;
    for (char* p = buf; *p; p++) blank = blank && std::isspace(static_cast<unsigned char>(*p));
    if (blank) continue;
    // The count is tested first, so parse_line cannot write behind the array.
    if (n == DITHER_MAX || !parse_line(buf, &pairs[n])) {
      if (bad_line) *bad_line = line;
      return 0;
    }
    n++;
  }
  if (std::ferror(stream) || n == 0) return 0;
  auto* t = static_cast<DitherPair*>(mem_alloc(unsigned(n * sizeof(DitherPair)), "dither"));
  if (!t) return 0;
  std::memcpy(t, pairs, size_t(n) * sizeof(DitherPair));
  dither_free();
  table = t;
  count = n;
  return 1;
}

int dither_load() {
  FILE* f = res_open("dither");
  if (!f) return 0;
  int ok = dither_read(f, nullptr);
  res_close(f);
  return ok;
}

const DitherPair* dither_table() { return table; }
int dither_count() { return count; }

void dither_free() {
  mem_free(table);
  table = nullptr;
  count = 0;
}
