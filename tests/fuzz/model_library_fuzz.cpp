// A model library file of a component kind (the first byte picks the kind;
// the rest is the file, plain P records or the encoded form), read as the
// program reads a library it finds in its "models" folder.
#include <string>

#include "app/circuit/part_kinds.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::folder();
  int kind = data[0] % BUILTIN_KIND_COUNT;
  char name[32];
  std::snprintf(name, sizeof name, "models/fz.M%02d", kind);
  fuzz::put(name, data + 1, size - 1);
  int index = register_model_library("fz", 1, kind);
  if (index < 0) fuzz::fail("a plain library name is refused");
  ModelFile* library = model_library(index);
  if (!library) fuzz::fail("a registered library is not found");
  if (load_model_library(library)) {
    // Every model read must be found again by its name.
    for (ModelRec* m = library->models; m; m = static_cast<ModelRec*>(m->next)) {
      ModelRec* found = nullptr;
      if (m->name && m->name[0] && !find_library_model(m->kind, index, m->name, &found))
        fuzz::fail("a model read is not found");
    }
  }
  fuzz::reset_after_input();
  return 0;
}
