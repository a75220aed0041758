// digsyms ARCHIVE DIN_ARCHIVE FILE...: the digital types' symbols in both
// styles, each archive with the other files as they stand.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/digsyms/digsyms.h"
#include "tools/respack/respack.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: digsyms ARCHIVE DIN_ARCHIVE FILE...\n");
    return 2;
  }
  std::vector<RespackEntry> files;
  for (int i = 3; i < argc; ++i) {
    const std::string path = argv[i];
    std::vector<uint8_t> bytes;
    std::string error;
    // The files are read before either archive is written, so an unreadable one stops the run with
    // both archives untouched.
    if (!respack_read_file(path, &bytes, &error)) {
      std::fprintf(stderr, "digsyms: %s\n", error.c_str());
      return 1;
    }
    const size_t slash = path.rfind('/');
    files.push_back(
        RespackEntry{slash == std::string::npos ? path : path.substr(slash + 1), bytes});
  }
  for (int din = 0; din < 2; ++din) {
    // A fresh copy for each style keeps the symbols of the first archive out of the second; the
    // entry names are the same in both.
    std::vector<RespackEntry> entries = files;
    for (const DigitalSymbol& s : digital_symbols(din != 0))
      entries.push_back(RespackEntry{s.type + ".sym", s.bytes});
    std::string error;
    // The plain style goes to ARCHIVE and the DIN style to DIN_ARCHIVE. A failure on the second
    // leaves the first already written.
    if (!respack_write_file(argv[1 + din], entries, 1, &error)) {
      std::fprintf(stderr, "digsyms: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
