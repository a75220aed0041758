// respack: packs files into a resource archive.
//
//   respack [-v VERSION] -o ARCHIVE [-n NAME] FILE...
//
// Each FILE becomes one entry named after its file name, or after NAME when
// -n comes right before it. VERSION is 0, 1 or 2 (default 2, with the
// checksum the reader checks).
#include "tools/respack/respack.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
int usage() {
  fprintf(stderr, "usage: respack [-v 0|1|2] -o ARCHIVE [-n NAME] FILE...\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  int version = 2;
  std::string output;
  std::string next_name;
  std::vector<RespackEntry> entries;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "-v" || a == "-o" || a == "-n") && i + 1 >= argc) return usage();
    if (a == "-v") {
      std::string v = argv[++i];
      if (v != "0" && v != "1" && v != "2") return usage();
      version = v[0] - '0';
    } else if (a == "-o") {
      output = argv[++i];
    } else if (a == "-n") {
      next_name = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      RespackEntry e;
      std::string error;
      if (!respack_read_file(a, &e.data, &error)) {
        fprintf(stderr, "respack: %s\n", error.c_str());
        return 1;
      }
      size_t slash = a.rfind('/');
      e.name =
          next_name.empty() ? (slash == std::string::npos ? a : a.substr(slash + 1)) : next_name;
      next_name.clear();
      entries.push_back(std::move(e));
    }
  }
  if (output.empty() || !next_name.empty()) return usage();
  std::string error;
  if (!respack_write_file(output, entries, version, &error)) {
    fprintf(stderr, "respack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
