// partpics SOURCE OUTPUT: compiles the part pictures and terminals into the
// part terminal file.
#include "tools/partpics/partpics.h"
#include "tools/partpics/compile_file.h"

int main(int argc, char** argv) {
  return compile_file_main("partpics", argc, argv, partpics_compile);
}
