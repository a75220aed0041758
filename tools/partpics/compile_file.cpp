// The frame of the picture compilers' programs.
#include "tools/partpics/compile_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Reads the whole source, passes it to the compile callback and opens the output only once that
// has succeeded, so a source error leaves an earlier output untouched. A failed write removes the
// output.
int compile_file_main(const char* tool, int argc, char** argv, SourceCompiler compile) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", tool);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", tool, argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<uint8_t> bytes;
  std::string error;
  if (!compile(text.str(), &bytes, &error)) {
    std::fprintf(stderr, "%s: %s: %s\n", tool, argv[1], error.c_str());
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", tool, argv[2]);
    return 1;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // The close comes first in the expression, so the stream is closed even after a short write.
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "%s: writing %s failed\n", tool, argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
