// Help: the help file's form and its faults, and WinHelpA opening the
// viewer at a context number or keyword, showing the contents for what is
// not found, closing on HELP_QUIT and reporting a damaged file by name.
#include "tests/platform/user_test_util.h"
#include "platform/help_file.h"
#include "platform/help_viewer.h"
#include "platform/user_introspect.h"
#include "platform/user_nonclient.h"
#include "tests/platform/temp_dir.h"

#include <cstdlib>

namespace {

// Topic 1 comes first and serves as the contents. The context numbers, titles and keywords are
// repeated in the expectations below, so they have to change together.
const char* kHelp =
    "# test help\n"
    "@topic 1 Contents\n"
    "@keywords contents\n"
    "Start here.\n"
    "@topic 342 The oscilloscope\n"
    "@keywords oscilloscope; scope\n"
    "Two channels.\n"
    "@@ is an at sign.\n"
    "\n"
    "@topic 353 Bode plotter\n"
    "@keywords bode plotter\n"
    "Frequencies.\n";

TEST(HelpFileParse, TopicsKeywordsAndText) {
  HelpFile f;
  std::string error;
  ASSERT_TRUE(help_parse(kHelp, &f, &error)) << error;
  ASSERT_EQ(f.topics.size(), 3u);
  EXPECT_EQ(f.topics[1].title, "The oscilloscope");
  // The doubled @ becomes a single one, and the blank line before the next topic is dropped along
  // with the last line break.
  EXPECT_EQ(f.topics[1].text, "Two channels.\n@ is an at sign.");
  EXPECT_EQ(f.by_context(353)->title, "Bode plotter");
  // An unknown number gives the contents and not a null pointer, so the result can be used
  // directly.
  EXPECT_EQ(f.by_context(9999)->context, 1);
  // The lookup ignores case and accepts any entry of the semicolon-separated list.
  EXPECT_EQ(f.by_keyword("SCOPE", false)->context, 342);
  // "bode" is only the beginning of the keyword "bode plotter": the exact lookup falls back to
  // topic 1, and the partial one finds 353.
  EXPECT_EQ(f.by_keyword("bode", false)->context, 1);
  EXPECT_EQ(f.by_keyword("bode", true)->context, 353);
  EXPECT_EQ(f.by_keyword("", true)->context, 1);
}

TEST(HelpFileParse, FaultsAreReportedByLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"text\n@topic 1 A\n", "line 1: text before the first @topic"},
      {"@topic x A\n", "line 1: @topic needs a context number"},
      {"@topic 5\n", "line 1: @topic needs a title"},
      {"@topic 1 A\n@topic 1 B\n", "line 2: context 1 is given twice"},
      {"@topic 1 A\ntext\n@keywords a\n", "line 3: @keywords belongs right after its @topic"},
      {"@topic 1 A\n@link 2\n", "line 2: unknown directive '@link 2'"},
      {"# only a comment\n", "line 1: the file has no topic"},
  };
  for (const Case& c : cases) {
    HelpFile f;
    std::string error;
    EXPECT_FALSE(help_parse(c.text, &f, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(HelpFileParse, TheDeliveredHelpFileHasTheNamedTopics) {
  const char* data = std::getenv("VYR_DATA");
  // Checked before use, because building a std::string from a null pointer is undefined.
  ASSERT_TRUE(data);
  HelpFile f;
  std::string error;
  ASSERT_TRUE(help_load((std::string(data) + "/wvyr.hlp").c_str(), &f, &error)) << error;
  // by_context answers an unknown number with the contents, so a non-null result proves nothing.
  // Comparing the number itself shows that the topic exists.
  for (long ctx : {1L, 2L, 417L, 321L, 332L, 342L, 353L, 360L, 368L, 371L})
    EXPECT_EQ(f.by_context(ctx)->context, ctx) << ctx;
  EXPECT_EQ(f.by_keyword("Resistor", false)->title, "Resistor");
}

// Gives each test a main window and a temporary directory of its own with kHelp written to
// test.hlp, so a test may overwrite the file without affecting the others.
class HelpViewerTest : public UserTest {
 protected:
  HWND main = nullptr;
  std::string dir, path;
  void SetUp() override {
    UserTest::SetUp();
    main = make("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480);
    dir = make_temp_dir("/tmp/vyr-help-");
    path = dir + "/test.hlp";
    ASSERT_TRUE(write_file_bytes(path, kHelp, strlen(kHelp)));
    pump();
  }
  void TearDown() override {
    // Closes a viewer that the test left open while the file and the main window still exist; the
    // directory and the base fixture go after it.
    WinHelpA(main, path.c_str(), HELP_QUIT, 0);
    remove_temp_dir(dir);
    UserTest::TearDown();
  }
  static std::string caption() {
    char buf[128] = "";
    GetWindowTextA(user_help_window(), buf, sizeof buf);
    return buf;
  }
};

TEST_F(HelpViewerTest, OpensATopicByContextOrKeywordAndTheContentsForTheUnknown) {
  struct Case {
    UINT command;
    // The meaning depends on the command: a context number for HELP_CONTEXT, a pointer to the
    // keyword for HELP_KEY and HELP_PARTIALKEY.
    ULONG_PTR data;
    long topic;
  };
  const Case cases[] = {
      {HELP_CONTEXT, 342, 342},
      {HELP_CONTEXT, 12345, 1},  // unknown: the contents
      {HELP_KEY, (ULONG_PTR) "Scope", 342},
      {HELP_KEY, (ULONG_PTR) "nothing", 1},
      {HELP_PARTIALKEY, (ULONG_PTR) "bode", 353},
      {HELP_CONTENTS, 0, 1},
      {HELP_FINDER, 0, 1},
  };
  // The viewer stays open between cases, so each command after the first has to move an open
  // viewer to its topic.
  for (const Case& c : cases) {
    EXPECT_TRUE(WinHelpA(main, path.c_str(), c.command, c.data)) << c.command;
    pump();
    EXPECT_EQ(user_help_topic(), c.topic) << c.command << " " << c.data;
    EXPECT_TRUE(IsWindowVisible(user_help_window()));
  }
  // One viewer, reused; its caption names the topic.
  WinHelpA(main, path.c_str(), HELP_CONTEXT, 342);
  EXPECT_EQ(caption(), "Help - The oscilloscope");
  int viewers = 0;
  // Each comparison adds 0 or 1, which makes the sum the number of viewer windows.
  for (const UserWindowInfo& i : user_enum_windows()) viewers += i.class_name == "#HelpViewer";
  EXPECT_EQ(viewers, 1);
  // HELP_QUIT closes it.
  EXPECT_TRUE(WinHelpA(main, path.c_str(), HELP_QUIT, 0));
  EXPECT_EQ(user_help_window(), nullptr);
  EXPECT_EQ(user_help_topic(), -1);
}

TEST_F(HelpViewerTest, ADamagedOrMissingFileGivesAMessageNamingIt) {
  // With a standing answer the error boxes return at once and do not wait for input, and their
  // text can be read from the log.
  harness_msgbox_set_default(IDOK);
  const char* damaged = "@topic one Contents\n";
  // Replaces the good file from SetUp, so the same path now fails to parse.
  ASSERT_TRUE(write_file_bytes(path, damaged, strlen(damaged)));
  EXPECT_FALSE(WinHelpA(main, path.c_str(), HELP_CONTEXT, 1));
  std::string missing = dir + "/none.hlp";
  EXPECT_FALSE(WinHelpA(main, missing.c_str(), HELP_CONTEXT, 1));
  EXPECT_EQ(user_help_window(), nullptr);
  const auto& log = harness_msgbox_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, path + ": line 1: @topic needs a context number");
  EXPECT_EQ(log[1].text, missing + ": cannot be read");
}

TEST_F(HelpViewerTest, TheTopicIsDrawnAndScrolls) {
  std::string long_help = "@topic 1 Contents\n";
  // 200 lines are more than the viewer can show at once, which the scroll tests below depend on.
  for (int i = 0; i < 200; i++) long_help += "Line " + std::to_string(i) + "\n";
  ASSERT_TRUE(write_file_bytes(path, long_help.data(), long_help.size()));
  ASSERT_TRUE(WinHelpA(main, path.c_str(), HELP_CONTEXT, 1));
  pump();
  HWND v = user_help_window();
  // GetScrollInfo reads the size and the mask from the structure, so both are set before the call.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(v, SB_VERT, &si));
  EXPECT_GT(si.nMax, (int)si.nPage);  // more text than room
  SendMessageA(v, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(GetScrollPos(v, SB_VERT), 0);
  SendMessageA(v, WM_VSCROLL, SB_BOTTOM, 0);
  ASSERT_TRUE(GetScrollInfo(v, SB_VERT, &si));
  // The thumb covers a page, so the last position is below nMax: a range up to 199 with a page of
  // 20 ends at 180.
  EXPECT_EQ(si.nPos, si.nMax - (int)si.nPage + 1);
}

}  // namespace
