// The template part of the chip library: opened in a circuit it offers its
// chips bin in a list and replaces itself with the chip chosen; in a parts
// bin, or when the list is cancelled, it stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/circuit/component.h"
#include "app/files/circuit_records.h"
#include "app/simulate/headless_run.h"
#include "ext/host/ext_services.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "ext/types/ext_types.h"
#include "gprim/files/resource.h"
#include "gprim/files/tempfile.h"
#include "tests/gprim/toolkit_window_env.h"
#include "tests/chip/chip_fixture.h"
#include "tests/platform/temp_dir.h"

namespace {

class ChipTemplate : public ToolkitWindowTest {
 protected:
  void SetUp() override {
    ToolkitWindowTest::SetUp();
    harness_set_stall_limit(5000);
    std::string why;
    ASSERT_TRUE(simdrive_init(VYR_BINARY_DIR "/data", &why)) << why;
    ext_install_services();
    ASSERT_TRUE(lib.enter("/tmp/vyr-chiptmpl-", install_chip_library, 4000));
  }
  void TearDown() override {
    lib.leave();
    ToolkitWindowTest::TearDown();
  }
  // Opens the part as a double click would, answering the list with keys.
  static void open_with_keys(void* part, std::initializer_list<UINT> keys) {
    ExtCompType* t = find_ext_type(VyrGetCompType(part));
    ASSERT_TRUE(t && t->def && t->def->zoom);
    harness_script_wait(2);
    for (UINT k : keys) harness_script_push([k] { harness_key(k); });
    t->def->zoom(static_cast<ExtComp*>(part));
  }
  static int count_parts() {
    int n = 0;
    for (void* e = VyrFirstComp(nullptr); e; e = VyrNextComp(e)) ++n;
    return n;
  }

  InstalledLibrary lib;
  std::string& dir = lib.dir;
  Area*& ws = lib.ws;
};

TEST_F(ChipTemplate, TheChosenChipTakesTheTemplatesPlace) {
  void* tmpl = VyrCreateComp("", "TTLChips", 200, 300, 1);
  ASSERT_NE(tmpl, nullptr);
  open_with_keys(tmpl, {VK_DOWN, VK_RETURN});
  ASSERT_EQ(count_parts(), 1);
  void* chip = VyrFirstComp(nullptr);
  EXPECT_STREQ(VyrGetCompType(chip), VyrGetChipsTable("TTL")[0]);
  EXPECT_EQ(VyrGetCompX(chip), 200);
  EXPECT_EQ(VyrGetCompY(chip), 300);
  EXPECT_EQ(VyrGetCompDir(chip), 1);
  EXPECT_EQ(VyrFirstSelected(), chip);
}

TEST_F(ChipTemplate, ACancelledListLeavesTheTemplate) {
  void* tmpl = VyrCreateComp("", "CMOSChips", 200, 300, 0);
  ASSERT_NE(tmpl, nullptr);
  open_with_keys(tmpl, {VK_ESCAPE});
  ASSERT_EQ(count_parts(), 1);
  EXPECT_EQ(VyrFirstComp(nullptr), tmpl);
}

}  // namespace
