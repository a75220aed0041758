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
#include "tests/gprim/toolkit_window_env.h"

namespace {

int g_cleared = 0;
int clear_all(const char*) {
  for (void* e : spice_host::components()) VyrDeleteComp(e);
  g_cleared++;
  return 1;
}

class SpiceMenu : public ToolkitWindowTest {
 protected:
  void SetUp() override {
    ToolkitWindowTest::SetUp();
    ASSERT_TRUE(spin_register_class(nullptr));
    harness_set_stall_limit(5000);
    std::string why;
    ASSERT_TRUE(simdrive_init(VYR_BINARY_DIR "/data", &why)) << why;
    ext_install_services();
    ASSERT_TRUE(instruments_install());
    app_services.clear_circuit = clear_all;
    ws = spice_host::make_workspace();
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(chdir(VYR_BINARY_DIR "/data"), 0);
    add_ext_menu_item("Import SPICE netlist...", VYR_BINARY_DIR "/data/spicevyr");
    item = ext_menu_first();
    ASSERT_NE(item, nullptr);
  }
  void TearDown() override {
    app_services.clear_circuit = nullptr;
    set_circuit_workspace(nullptr);
    if (ws) o_free(ws);
    unload_extensions();
    ext_menu_forget_all();
    harness_comdlg_reset();
    ToolkitWindowTest::TearDown();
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

  Area* ws = nullptr;
  ExtMenuItem* item = nullptr;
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
