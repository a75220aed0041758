// chipc ARCHIVE FILE...: compiles each chip source (*.chip) into its ".chp"
// and ".sym" entries and packs them, with the other files as they stand,
// into the chip library's archive.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/chipc/chipc.h"
#include "tools/respack/respack.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: chipc ARCHIVE FILE...\n");
    return 2;
  }
  std::vector<RespackEntry> entries;
  for (int i = 2; i < argc; ++i) {
    const std::string path = argv[i];
    std::vector<uint8_t> bytes;
    std::string error;
    if (!respack_read_file(path, &bytes, &error)) {
      std::fprintf(stderr, "chipc: %s\n", error.c_str());
      return 1;
    }
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.size() < 5 || base.substr(base.size() - 5) != ".chip") {
      entries.push_back(RespackEntry{base, bytes});
      continue;
    }
    std::vector<CompiledChip> chips;
    if (!chipc_compile(std::string(bytes.begin(), bytes.end()), &chips, &error)) {
      std::fprintf(stderr, "chipc: %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
    for (const CompiledChip& c : chips) {
      if (!c.chp.empty()) entries.push_back(RespackEntry{c.def.name + ".chp", c.chp});
      entries.push_back(RespackEntry{c.def.name + ".sym", c.symbol});
    }
  }
  std::string error;
  if (!respack_write_file(argv[1], entries, 1, &error)) {
    std::fprintf(stderr, "chipc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
