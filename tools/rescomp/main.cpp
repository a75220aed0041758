// rescomp: compiles the program's resource source into its resource file.
//
//   rescomp SOURCE OUTPUT
#include "tools/rescomp/rescomp.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: rescomp SOURCE OUTPUT\n");
    return 2;
  }
  std::string error;
  if (!rescomp_compile_file(argv[1], argv[2], &error)) {
    fprintf(stderr, "rescomp: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
