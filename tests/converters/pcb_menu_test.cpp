// The export from the program's menu: the configuration's menu item loads
// the library on first use; its command asks for the file and the format
// in the save dialog, reads the package database through the resource
// streams and writes the open circuit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/circuit/app_services.h"
#include "ext/loader/ext_library.h"
#include "ext/loader/ext_menu.h"
#include "gprim/dialog/spin.h"
#include "instruments/instruments_init.h"
#include "platform/harness/harness.h"
#include "platform/harness/harness_comdlg.h"
#include "platform/kernel_misc.h"
#include "tests/converters/pcb_support.h"
#include "tests/converters/spice_host.h"
#include "tests/converters/converter_menu_fixture.h"

namespace {

class PcbMenu : public ConverterMenuTest {
 protected:
  void SetUp() override { set_up_menu("Export PCB netlist...", "vyrtopcb"); }
  void TearDown() override { ConverterMenuTest::TearDown(); }
  // Two resistors in series to ground.
  void divider() {
    void* a = VyrCreateComp("", "Resistor", 100, 100, 0);
    void* b = VyrCreateComp("", "Resistor", 300, 100, 0);
    void* g = VyrCreateComp("", "Ground", 100, 300, 0);
    ASSERT_TRUE(a && b && g);
    VyrSetCompLabel(a, "RTOP");
    VyrSetCompLabel(b, "RBOT");
    ASSERT_NE(VyrAttach(a, 1, b, 0, 0), 0);
    ASSERT_NE(VyrAttach(b, 1, g, 0, 0), 0);
  }
  // Chooses the file and closes the message list if one shows.
  void run(const std::string& file) {
    harness_comdlg_choose_file(file);
    harness_script_wait(2);
    harness_script_push([] { harness_key(VK_RETURN); });
    ext_menu_run(item);
  }
};

TEST_F(PcbMenu, TheMenuItemWritesTheOpenCircuit) {
  divider();
  pcb_test::TempFolder folder;
  const std::string& dir = folder.path;
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/board.edf";
  run(path);
  EXPECT_EQ(ext_menu_state(item), EXT_MENU_CALLS_ENTRY);
  const std::string text = pcb_test::read_text(path);
  EXPECT_EQ(text.rfind("(edif &VYR\n", 0), 0u) << text;
  EXPECT_NE(text.find("(instanceRef &RTOP)"), std::string::npos) << text;
  EXPECT_NE(text.find("(net &GND"), std::string::npos) << text;
}

// The chip library's parts: a table chip (a digital type) and the switch
// chip, whose type number lies where the instruments' kinds do.
TEST_F(PcbMenu, ChipsOfTheChipLibraryGetTheirPackages) {
  ASSERT_EQ(VyrLoadExtension(VYR_BINARY_DIR "/data/chip"), 1);
  void* nand = VyrCreateComp("", "7400", 100, 100, 0);
  void* sw = VyrCreateComp("", "4066", 400, 100, 0);
  ASSERT_TRUE(nand && sw);
  void* g = VyrCreateComp("", "Ground", 100, 400, 0);
  ASSERT_NE(VyrAttach(nand, 0, sw, 13, 0), 0);
  ASSERT_NE(VyrAttach(nand, 13, g, 0, 0), 0);
  pcb_test::TempFolder folder;
  const std::string& dir = folder.path;
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(chdir(VYR_BINARY_DIR "/data"), 0);
  using ExportFn = int32_t (*)(const char*, int32_t, void (*)(const char*));
  static std::string said;
  said.clear();
  ASSERT_EQ(VyrLoadExtension(VYR_BINARY_DIR "/data/vyrtopcb"), 1);
  FARPROC p = GetProcAddress(ext_library(ext_library_count() - 1), "vyrtopcb_export_file");
  ASSERT_NE(p, nullptr);
  auto write = reinterpret_cast<ExportFn>(reinterpret_cast<void (*)()>(p));
  const std::string path = dir + "/chips.net";
  EXPECT_EQ(write(path.c_str(), 1, [](const char* t) { said += t; }), 1) << said;
  const std::string text = pcb_test::read_text(path);
  EXPECT_NE(text.find("U1                             14"), std::string::npos) << text;
  EXPECT_NE(text.find("U2                             14"), std::string::npos) << text;
  EXPECT_NE(text.find("GND               U1                             7"), std::string::npos)
      << text;
}

// The list shows a message whole however long it is, up to its work
// buffer's 127 characters.
TEST_F(PcbMenu, LongMessagesAreKeptWhole) {
  void* r = VyrCreateComp("", "Resistor", 100, 100, 0);
  void* g = VyrCreateComp("", "Ground", 100, 300, 0);
  ASSERT_TRUE(r && g);
  VyrSetCompLabel(r, "my load");
  ASSERT_NE(VyrAttach(r, 1, g, 0, 0), 0);
  pcb_test::TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  using ExportFn = int32_t (*)(const char*, int32_t, void (*)(const char*));
  static std::vector<std::string> said;
  said.clear();
  ASSERT_EQ(VyrLoadExtension(VYR_BINARY_DIR "/data/vyrtopcb"), 1);
  FARPROC p = GetProcAddress(ext_library(ext_library_count() - 1), "vyrtopcb_export_file");
  ASSERT_NE(p, nullptr);
  auto write = reinterpret_cast<ExportFn>(reinterpret_cast<void (*)()>(p));
  const std::string path = folder.path + "/long.net";
  EXPECT_EQ(write(path.c_str(), 1, [](const char* t) { said.push_back(t); }), 1);
  bool found = false;
  for (const std::string& m : said) {
    EXPECT_LE(m.size(), 127u) << m;
    if (m.find("my load") == std::string::npos) continue;
    found = true;
    EXPECT_GT(m.size(), 70u) << m;
    EXPECT_NE(m.find("were written as underscores"), std::string::npos) << m;
  }
  EXPECT_TRUE(found);
}

}  // namespace
