// msgnames FILE.msg PREFIX OUT.h: the header of message numbers named in a
// message file (see msgnames.h).
#include <cstdio>

#include "tools/msgnames/msgnames.h"

namespace {

bool read_file(const char* path, std::string* text) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, got);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: msgnames FILE.msg PREFIX OUT.h\n");
    return 2;
  }
  std::string text, error;
  if (!read_file(argv[1], &text)) {
    std::perror(argv[1]);
    return 1;
  }
  std::map<std::string, int> names;
  if (!msgnames_scan(text, &names, &error)) {
    std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
    return 1;
  }
  std::string out = msgnames_header(names, argv[2], argv[1]);
  // Written only when different, so that the sources that include the
  // header are not rebuilt for nothing.
  std::string old;
  if (read_file(argv[3], &old) && old == out) return 0;
  std::FILE* f = std::fopen(argv[3], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
