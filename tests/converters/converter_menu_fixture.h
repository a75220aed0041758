// A converter library behind its menu item, as the program has it: the
// toolkit's windows on the headless display, the driver's data, the
// extension host and the instruments, a circuit window of the extension
// interface, the data folder as the working folder, and one menu item that
// loads the library on first use.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "app/circuit/app_services.h"
#include "ext/loader/ext_library.h"
#include "ext/loader/ext_menu.h"
#include "gprim/dialog/spin.h"
#include "instruments/instruments_init.h"
#include "platform/harness/harness.h"
#include "platform/harness/harness_comdlg.h"
#include "tests/converters/spice_host.h"
#include "tests/gprim/toolkit_window_env.h"

class ConverterMenuTest : public ToolkitWindowTest {
 protected:
  // Call from SetUp with the item's text and the library's name in the
  // data folder.
  void set_up_menu(const char* text, const std::string& library) {
    ToolkitWindowTest::SetUp();
    ASSERT_TRUE(spin_register_class(nullptr));
    harness_set_stall_limit(5000);
    std::string why;
    ASSERT_TRUE(simdrive_init(VYR_BINARY_DIR "/data", &why)) << why;
    ext_install_services();
    ASSERT_TRUE(instruments_install());
    ws = spice_host::make_workspace();
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(chdir(VYR_BINARY_DIR "/data"), 0);
    add_ext_menu_item(text, (std::string(VYR_BINARY_DIR "/data/") + library).c_str());
    item = ext_menu_first();
    ASSERT_NE(item, nullptr);
  }
  void TearDown() override {
    set_circuit_workspace(nullptr);
    if (ws) o_free(ws);
    ws = nullptr;
    unload_extensions();
    ext_menu_forget_all();
    harness_comdlg_reset();
    ToolkitWindowTest::TearDown();
  }
  Area* ws = nullptr;
  ExtMenuItem* item = nullptr;
};
