// Writes the default circuit "default.ca4": an empty circuit with the
// settings a new circuit starts with, through the program's own record
// writer and circuit-file container, so that the delivered file is always
// in the form the program reads.
//
//   defcircuit <output.ca4>
#include <cstdio>

#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "gprim/area/area.h"
#include "gprim/files/filespec.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: defcircuit <output.ca4>\n");
    return 2;
  }
  FileSpec spec;
  if (!fs_parse_spec(&spec, argv[1])) {
    std::fprintf(stderr, "defcircuit: bad output name %s\n", argv[1]);
    return 1;
  }
  // The writer asks before it writes over a file; the build always makes it new.
  std::remove(argv[1]);
  Rect r = {0, 0, 640, 480};
  Area* workspace = a_create(&Area_class, nullptr, &r);
  if (!workspace) {
    std::fprintf(stderr, "defcircuit: no memory\n");
    return 1;
  }
  set_circuit_workspace(workspace);
  int ok = write_circuit_file(&spec, circuit_body_writer, workspace);
  set_circuit_workspace(nullptr);
  o_free(workspace);
  if (!ok) {
    std::fprintf(stderr, "defcircuit: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
