// fontc: compiles a font source into the program's own font file form.
//
//   fontc SOURCE OUTPUT
#include "tools/fontc/fontc.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: fontc SOURCE OUTPUT\n");
    return 2;
  }
  std::string error;
  if (!fontc_compile_file(argv[1], argv[2], &error)) {
    fprintf(stderr, "fontc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
