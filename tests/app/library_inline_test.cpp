// The inline library of circuit files: the first bin is written after
// B "$" and read back into the first bin; a damaged block fails the read
// with message 34 and leaves the first bin as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/files/kept_records.h"
#include "messages/wvyr_msg.h"
#include "tests/app/bins_fixture.h"

namespace {

// Runs the circuit writer and reader on memory streams against an empty workspace, so what the
// tests save and read back comes from the first bin.
class InlineLibrary : public BinsTest {
 protected:
  Area* ws = nullptr;
  void SetUp() override {
    BinsTest::SetUp();
    Rect r{0, 0, 400, 300};
    ws = create_vyr_wnd(&WorkSpace_class, a_root_area(), &r);
    ASSERT_NE(ws, nullptr);
    set_circuit_workspace(ws);
  }
  void TearDown() override {
    // The workspace is taken out of the global and its kept records are dropped while it still
    // exists. Freeing it first would leave both referring to a dead window.
    set_circuit_workspace(nullptr);
    forget_kept_records(ws);
    o_free(ws);
    BinsTest::TearDown();
  }
  std::string write() {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    EXPECT_EQ(circuit_body_writer(f, ws), 1);
    // Closing the stream brings buf and size up to date, so the string may be built only after it.
    // The buffer then belongs to the caller and has to be freed.
    std::fclose(f);
    std::string out(buf, size);
    std::free(buf);
    return out;
  }
  int read(const std::string& text) {
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    // The result is returned unchecked, because the tests with damaged blocks expect 0.
    int ok = ReadCircuitBody(ws, f, nullptr, CIRCUIT_FORM_PLAIN);
    std::fclose(f);
    return ok;
  }
};

TEST_F(InlineLibrary, SecondSaveIsByteIdentical) {
  Library* first = get_first_library();
  Component* sample =
      create_component(&Component_class, a_root_area(), 0, 0, &part_kinds[KIND_CAPACITOR], 0);
  ASSERT_NE(sample, nullptr);
  app_services.add_bin_sample(first, sample);
  ASSERT_EQ(count(first), 1);
  const std::string saved = write();
  // The first number of a C record is the part's kind, so the capacitor shows as 3 directly after
  // the bin's line.
  ASSERT_NE(saved.find("B \"$\"\r\nC 3 "), std::string::npos) << saved;
  // Emptied so that the part counted after the read can only have come from the text.
  empty_library(first);
  ASSERT_EQ(read(saved), 1) << read_error_detail();
  ASSERT_EQ(count(first), 1);
  EXPECT_EQ(get_component_kind(first->children), KIND_CAPACITOR);
  // What was read saves as it reads.
  const std::string again = write();
  empty_library(first);
  ASSERT_EQ(read(again), 1) << read_error_detail();
  // Compares the save of a part that was read with the save after reading it again. The first
  // save, of a freshly created part, is not held to the same bytes.
  EXPECT_EQ(write(), again);
}

TEST_F(InlineLibrary, DamagedBlockFailsAndKeepsTheFirstBin) {
  Library* first = get_first_library();
  app_services.add_bin_sample(first, create_component(&Component_class, a_root_area(), 0, 0,
                                                      &part_kinds[KIND_RESISTOR], 0));
  // One block ends without its closing lines, one has a record cut short and one names an unknown
  // kind. The bin holds a resistor, kind 1, so a part taken over from the first two, kind 3, would
  // show.
  const std::string cases[] = {
      "E 3 0 0 A\r\nB \"$\"\r\nC 3 0 0 0  V=1 U=0 M=\"\" S=1 L=\"\"\r\n",
      "E 3 0 0 A\r\nB \"$\"\r\nC 3 0\r\n$\r\n$\r\n",
      "E 3 0 0 A\r\nB \"$\"\r\nC 99 0 0 0  V=1\r\n$\r\n$\r\n",
  };
  for (const std::string& text : cases) {
    shown_messages().clear();
    EXPECT_EQ(read(text), 0) << text;
    EXPECT_EQ(shown_messages(), std::vector<int>{MSG_READ_FAILED}) << text;
    ASSERT_EQ(count(first), 1) << text;
    EXPECT_EQ(get_component_kind(first->children), KIND_RESISTOR) << text;
  }
}

}  // namespace

// Reading the inline block drops the unused models of a library the user
// declined to save; the models in use stay.
TEST_F(InlineLibrary, DeclinedLibrariesLoseTheirUnusedModelsOnRead) {
  ModelFile* lib = create_model_library("declined", KIND_DIODE);
  ASSERT_NE(lib, nullptr);
  ModelRec* unused = create_model(KIND_DIODE, nullptr, lib->index, "SPARE");
  ModelRec* used = create_model(KIND_DIODE, nullptr, lib->index, "KEPT");
  ASSERT_TRUE(unused && used);
  // Marks KEPT as in use, the one difference between the two models when the library is dropped.
  use_model(used);
  lib->discard = 1;
  // The block holds no parts, so no record in the text refers to either model and the clean-up
  // comes from the read itself.
  ASSERT_EQ(read("B \"$\"\r\n$\r\n$\r\n"), 1) << read_error_detail();
  EXPECT_EQ(lib->discard, 0);
  EXPECT_EQ(lib->loaded, 0);
  int names = 0;
  // Walks what is left of the library's list: SPARE must be gone and KEPT must be there exactly
  // once.
  for (ModelRec* m = lib->models; m; m = static_cast<ModelRec*>(m->next)) {
    EXPECT_STRNE(m->name, "SPARE");
    names += std::strcmp(m->name, "KEPT") == 0;
  }
  EXPECT_EQ(names, 1);
  // Gives back the use taken above, after the last look at the list.
  release_model(used);
}
