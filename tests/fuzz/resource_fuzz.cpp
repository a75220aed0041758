// A resource archive: when it loads, every entry of its directory is read
// through the archive (bytes, lines, characters) and handed to the readers
// that take their data from archives (dither, font, bitmap, messages,
// options), each on a fresh opening of the entry.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "gprim/core/messages.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/dither.h"
#include "gprim/draw/font.h"
#include "gprim/draw/font_file.h"
#include "gprim/files/resource.h"
#include "gprim/startup/options.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

// The entry names of the directory, read from the trailer as the layout
// gives it (the archive reader has checked it when the load succeeds).
std::vector<std::string> entry_names(const uint8_t* data, size_t size) {
  std::vector<std::string> out;
  if (size < (size_t)RES_TRAILER_SIZE) return out;
  const uint8_t* t = data + size - RES_TRAILER_SIZE;
  size_t count = t[0] | (t[1] << 8);
  size_t dir = count * RES_ENTRY_SIZE;
  if (dir > size - RES_TRAILER_SIZE) return out;
  const uint8_t* d = t - dir;
  for (size_t i = 0; i < count; i++) {
    const char* name = reinterpret_cast<const char*>(d + i * RES_ENTRY_SIZE);
    out.emplace_back(name, strnlen(name, 13));
  }
  return out;
}

// An entry name that names a file as it stands (lookups go by the name of
// a file spec, so a name with a folder part or other marks is never found).
bool plain_name(const std::string& name) {
  FileSpec spec;
  return fs_parse_spec(&spec, name.c_str()) && strcasecmp(spec.name, name.c_str()) == 0;
}

// Reads the entry whole in the three ways readers do.
void read_entry(const std::string& name, long archive_size) {
  for (int way = 0; way < 3; way++) {
    FILE* s = res_open_entry(name.c_str());
    if (!s) {
      if (plain_name(name)) fuzz::fail("an entry of a loaded archive does not open");
      return;
    }
    long size = res_size(s);
    if (size < 0 || size > archive_size) fuzz::fail("an entry's size is outside its archive");
    // Each way reads to the end of the stream, which is the end of the
    // entry: never a byte of what follows it in the archive.
    char buf[512];
    long got = 0;
    if (way == 0) {
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, s)) > 0) got += (long)n;
      if (got != size) fuzz::fail("reading an entry to its end does not give its size");
    } else if (way == 1) {
      while (std::fgets(buf, sizeof buf, s)) got += (long)std::strlen(buf);
      if (got > size) fuzz::fail("the lines of an entry run past its end");
    } else {
      while (std::getc(s) != EOF) got++;
      if (got != size) fuzz::fail("reading an entry to its end does not give its size");
    }
    res_close(s);
  }
}

void hand_to_readers(const std::string& name) {
  if (FILE* s = res_open_entry(name.c_str())) {
    int bad = 0;
    dither_read(s, &bad);
    res_close(s);
    dither_free();
  }
  if (FILE* s = res_open_entry(name.c_str())) {
    if (Font* f = f_load(s)) f_free(f);
    res_close(s);
  }
  if (FILE* s = res_open_entry(name.c_str())) {
    if (Bitmap* b = b_load(s)) b_free(b);
    res_close(s);
  }
  if (FILE* s = res_open_entry(name.c_str())) {
    if (MsgTable t = load_messages(s)) m_free(t);
    res_close(s);
  }
  opt_file_text(name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file = fuzz::put("fz.res", data, size);
  if (res_load(file.c_str())) {
    for (const std::string& name : entry_names(data, size)) {
      if (name.empty()) continue;
      read_entry(name, (long)size);
      hand_to_readers(name);
    }
  }
  res_unload_all();
  fuzz::reset_after_input();
  return 0;
}
