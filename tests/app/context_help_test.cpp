// Context help: the help file's path from the program's directory, topics
// by context number and by a part's kind name, the Help command on the
// selection, F1 and Shift+F1, the toolkit's help hook, and a help file
// that holds a topic of its own for every context number the program asks.
#include "tests/app/print_fixture.h"

#include <fstream>
#include <sstream>

#include "app/help/context_help.h"
#include "gprim/startup/startup.h"
#include "platform/help_file.h"
#include "platform/help_viewer.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ContextHelp : public CircuitWindowTest {
 protected:
  void SetUp() override {
    CircuitWindowTest::SetUp();
    fs::copy_file(VYR_SOURCE_DIR "/data/wvyr.hlp", dir + "/" + HELP_FILE_NAME);
  }
  void TearDown() override {
    WinHelpA(nullptr, nullptr, HELP_QUIT, 0);
    g_set_help_context(nullptr);
    CircuitWindowTest::TearDown();
  }
};

TEST_F(ContextHelp, ThePathComesFromTheProgramsDirectoryWhereverWeAre) {
  fs::create_directory(dir + "/elsewhere");
  fs::current_path(dir + "/elsewhere");
  char path[FS_PATH_SIZE];
  ASSERT_TRUE(help_file_path(path, sizeof path));
  EXPECT_EQ(std::string(path), dir + "/wvyr.hlp");
  EXPECT_TRUE(help_context(417));
  EXPECT_EQ(user_help_topic(), 417);
  EXPECT_FALSE(help_file_path(path, 8));  // too small a buffer

  fs_program_dir.path[0] = 0;
  EXPECT_FALSE(help_file_path(path, sizeof path));
  EXPECT_FALSE(help_context(1));
}

TEST_F(ContextHelp, NumbersAndKeywordsOpenTheirTopics) {
  struct Case {
    int context;
    const char* keyword;
    long topic;
  };
  const Case cases[] = {
      {1, nullptr, 1},     {2, nullptr, 2},        {417, nullptr, 417},
      {342, nullptr, 342}, {99999, nullptr, 1},    {0, "Resistor", 501},
      {0, "battery", 504}, {0, "no such part", 1}, {0, "", 1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.keyword ? help_keyword(c.keyword) : help_context(c.context));
    EXPECT_EQ(user_help_topic(), c.topic) << c.context << " " << (c.keyword ? c.keyword : "");
    EXPECT_NE(user_help_window(), nullptr);
  }
}

TEST_F(ContextHelp, HelpOnTheSelectionAsksEachPartByItsKindsName) {
  char* old_name = part_kinds[KIND_CAPACITOR].name;
  char capacitor[] = "Capacitor";
  part_kinds[KIND_CAPACITOR].name = capacitor;
  Component* c = part(KIND_CAPACITOR);
  ASSERT_NE(c, nullptr);

  EXPECT_TRUE(help_selection(ws));  // nothing selected: the contents
  EXPECT_EQ(user_help_topic(), 1);
  c->flags |= E_SELECTED;
  EXPECT_TRUE(help_key(ws, KEY_F1));
  EXPECT_EQ(user_help_topic(), 502);
  EXPECT_TRUE(help_key(ws, KEY_SHIFT_F1));
  EXPECT_EQ(user_help_topic(), 2);
  EXPECT_FALSE(help_key(ws, KeyCode(KEY_F1 + 1)));
  EXPECT_EQ(user_help_topic(), 2);
  // The menus' entry: 0 is the Help command on the circuit.
  EXPECT_TRUE(context_help(0));
  EXPECT_EQ(user_help_topic(), 502);
  part_kinds[KIND_CAPACITOR].name = old_name;
}

TEST_F(ContextHelp, TheToolkitsHelpHookLeadsHere) {
  install_context_help();
  EXPECT_TRUE(help_hook(196));  // F1 in the print dialog: its first control
  EXPECT_EQ(user_help_topic(), 196);
}

TEST_F(ContextHelp, AMissingHelpFileIsShownByName) {
  fs::remove(dir + "/wvyr.hlp");
  harness_msgbox_clear();
  EXPECT_FALSE(help_context(417));
  EXPECT_NE(boxes().find("wvyr.hlp"), std::string::npos) << boxes();
}

// Every context number the program and its instruments ask for, and the
// first control of each of its dialogs, has a topic of its own.
TEST(HelpFileTopics, EveryContextTheProgramAsksHasItsTopic) {
  HelpFile file;
  std::string error;
  ASSERT_TRUE(help_parse(read_text(VYR_SOURCE_DIR "/data/wvyr.hlp"), &file, &error)) << error;
  for (long context : {1L, 2L, 417L, 321L, 332L, 342L, 353L, 360L, 368L, 371L, 196L, 233L, 30L}) {
    const HelpTopic* t = file.by_context(context);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->context, context);
    EXPECT_FALSE(t->text.empty()) << context;
  }
  // The parts are found by name.
  for (const char* name :
       {"resistor", "capacitor", "inductor",  "battery",     "diode",  "led",  "transistor",
        "jfet",     "mosfet",    "ammeter",   "voltmeter",   "lamp",   "fuse", "relay",
        "switch",   "ground",    "connector", "transformer", "op-amp", "vcvs"})
    EXPECT_NE(file.by_keyword(name, false)->context, 1) << name;
}

}  // namespace
