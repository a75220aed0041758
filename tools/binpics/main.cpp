// binpics SOURCE OUTPUT: compiles the bin-button pictures into
// "partbin.b".
#include "tools/binpics/binpics.h"
#include "tools/partpics/compile_file.h"

int main(int argc, char** argv) {
  return compile_file_main("binpics", argc, argv, binpics_compile);
}
