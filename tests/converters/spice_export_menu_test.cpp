// The export from the program's menu: the configuration's menu item loads
// the library on first use and runs its command, which asks where the
// netlist goes, writes it there and shows its messages at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/circuit/app_services.h"
#include "ext/loader/ext_menu.h"
#include "gprim/dialog/spin.h"
#include "instruments/instruments_init.h"
#include "platform/harness/harness.h"
#include "platform/harness/harness_comdlg.h"
#include "tests/converters/spice_export_support.h"
#include "tests/converters/spice_host.h"
#include "tests/converters/converter_menu_fixture.h"
#include "tests/platform/temp_dir.h"

namespace {

class SpiceExportMenu : public ConverterMenuTest {
 protected:
  void SetUp() override {
    set_up_menu("Export SPICE netlist...", "vyrspice");
    dir = make_temp_dir("/tmp/vyr-spice-export-menu-");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    remove_temp_dir(dir);
    ConverterMenuTest::TearDown();
  }
  // A battery across a resistor, grounded or not.
  void circuit(bool grounded) {
    void* b = VyrCreateComp("", "SIOPART2", 100, 300, 0);
    void* r = VyrCreateComp("", "SIOPART1", 300, 300, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(r, nullptr);
    VyrSetCompLabel(r, "R1");
    VyrAttach(b, 0, r, 0, 0);
    VyrAttach(b, 1, r, 1, 0);
    if (grounded) {
      void* g = VyrCreateComp("", "SIOPART8", 100, 100, 0);
      ASSERT_NE(g, nullptr);
      VyrDetach(b, 1);
      VyrAttach(b, 1, g, 0, 0);
    }
  }

  std::string dir;
};

TEST_F(SpiceExportMenu, TheMenuItemWritesTheNetlistWhereTheUserChose) {
  circuit(true);
  const std::string path = dir + "/chosen.cir";
  harness_comdlg_choose_file(path);
  ext_menu_run(item);
  EXPECT_EQ(ext_menu_state(item), EXT_MENU_CALLS_ENTRY);
  const std::string text = spice_export::read_text(path);
  EXPECT_NE(text.find("R0_R1 "), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 5), ".END\n");
}

TEST_F(SpiceExportMenu, MessagesAreShownInTheListAfterTheFileIsWritten) {
  circuit(false);
  const std::string path = dir + "/chosen.cir";
  harness_comdlg_choose_file(path);
  // The list of messages (no ground) is closed with its button.
  harness_script_wait(2);
  harness_script_push([] { harness_key(VK_RETURN); });
  ext_menu_run(item);
  EXPECT_NE(spice_export::read_text(path).find("R0_R1 "), std::string::npos);
}

TEST_F(SpiceExportMenu, ACancelledDialogWritesNothing) {
  circuit(true);
  harness_comdlg_cancel_next();
  ext_menu_run(item);
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) entries += e.exists() ? 1 : 0;
  EXPECT_EQ(entries, 0);
}

}  // namespace
