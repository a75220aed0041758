// Load, save, reload: a circuit that loads from plain records is saved as a
// circuit file; that file must reopen, and saving what reopened must give
// the same bytes as the first save (nothing lost or changed on the way).
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "tests/fuzz/circuit_load.h"

namespace {

// Saves the workspace as the circuit file of that name; false when the save failed.
bool save(Area* ws, const std::string& file) {
  FileSpec spec;
  if (!fs_parse_spec(&spec, file.c_str())) fuzz::fail("no spec for the saved file");
  Area* was = get_circuit_workspace();
  set_circuit_workspace(ws);
  int ok = write_circuit_file(&spec, circuit_body_writer, ws);
  set_circuit_workspace(was);
  return ok != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::circuit_setup();
  std::string source = fuzz::put("c.txt", data, size);
  std::string first = fuzz::path("first.ca4"), second = fuzz::path("second.ca4");
  std::remove(first.c_str());
  std::remove(second.c_str());
  Area* ws = fuzz::load_circuit(source);
  if (ws) {
    bool saved = save(ws, first);
    fuzz::free_circuit(ws);
    if (saved) {
      Area* again = fuzz::load_circuit(first);
      if (!again) fuzz::fail("a saved circuit does not reopen");
      if (!save(again, second)) fuzz::fail("a reopened circuit does not save");
      fuzz::free_circuit(again);
      if (fuzz::read_all(first) != fuzz::read_all(second))
        fuzz::fail("the reopened circuit saves differently");
    }
  }
  fuzz::reset_after_input();
  return 0;
}
