// binpics SOURCE OUTPUT: compiles the bin-button pictures into
// "partbin.b".
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/binpics/binpics.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: binpics SOURCE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "binpics: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<uint8_t> bytes;
  std::string error;
  if (!binpics_compile(text.str(), &bytes, &error)) {
    std::fprintf(stderr, "binpics: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::fprintf(stderr, "binpics: cannot write %s\n", argv[2]);
    return 1;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "binpics: writing %s failed\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
