// The import from the program's menu: the configuration's menu item loads
// the library on first use and runs its command, which asks for the
// netlist and the placement, closes the open circuit only when the netlist
// imports, and shows its messages at the end.
#include <gtest/gtest.h>

#include <string>

#include "app/circuit/app_services.h"
#include "ext/loader/ext_menu.h"
#include "gprim/dialog/spin.h"
#include "instruments/instruments_init.h"
#include "platform/harness/harness.h"
#include "platform/harness/harness_comdlg.h"
#include "tests/converters/spice_host.h"
#include "tests/converters/converter_menu_fixture.h"

namespace {

int g_cleared = 0;
int clear_all(const char*) {
  for (void* e : spice_host::components()) VyrDeleteComp(e);
  g_cleared++;
  return 1;
}

class SpiceMenu : public ConverterMenuTest {
 protected:
  void SetUp() override {
    set_up_menu("Import SPICE netlist...", "spicevyr");
    app_services.clear_circuit = clear_all;
  }
  void TearDown() override {
    app_services.clear_circuit = nullptr;
    ConverterMenuTest::TearDown();
  }
  // Chooses the file, the automatic placement, and closes the message list.
  void run(const std::string& file) {
    harness_comdlg_choose_file(file);
    harness_script_wait(2);
    harness_script_push([] { harness_key(VK_RETURN); });
    harness_script_wait(2);
    harness_script_push([] { harness_key(VK_RETURN); });
    ext_menu_run(item);
  }
};

TEST_F(SpiceMenu, TheMenuItemImportsTheChosenNetlistIntoANewCircuit) {
  void* old = VyrCreateComp("", "Resistor", 200, 200, 0);
  ASSERT_NE(old, nullptr);
  run(VYR_FIXTURES "/spice/rc_spice3.cir");
  EXPECT_EQ(ext_menu_state(item), EXT_MENU_CALLS_ENTRY);
  EXPECT_EQ(g_cleared, 1);
  EXPECT_NE(VyrCompFind(nullptr, "R1"), nullptr);
  EXPECT_NE(VyrCompFind(nullptr, "C1"), nullptr);
  EXPECT_EQ(spice_host::overlaps(), 0);
}

TEST_F(SpiceMenu, ANetlistThatDoesNotImportKeepsTheOpenCircuit) {
  g_cleared = 0;
  void* old = VyrCreateComp("", "Resistor", 200, 200, 0);
  ASSERT_NE(old, nullptr);
  run(VYR_FIXTURES "/spice/models/parts.lib");
  EXPECT_EQ(g_cleared, 0);
  ASSERT_EQ(spice_host::components().size(), 1u);
  EXPECT_EQ(spice_host::components()[0], old);
}

}  // namespace
