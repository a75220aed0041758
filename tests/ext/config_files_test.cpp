// Configuration files: "vyrext.cnf", nested files, message-number display
// names and where relative names are found.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ext/config/config_interp.h"
#include "ext/host/ext_state.h"
#include "gprim/files/filespec.h"
#include "gprim/files/resource.h"
#include "platform/harness/harness.h"
#include "tests/gprim/heap_env.h"
#include "tests/platform/temp_dir.h"

namespace {

// The stub routines append here in call order, so a test compares the whole sequence at once. The
// list outlives each fixture, so SetUp empties it.
std::vector<std::string> g_calls;

// The name "stop" gives 0, which ends the configuration file being read; other names give 1 and
// reading goes on.
int load(const char* base) {
  g_calls.push_back(std::string("load ") + base);
  return std::string(base) != "stop";
}
// Only the first two of the seven texts are recorded. The first arrives as text even when the file
// gives a number, so a test sees either the digits or the message that replaced them.
int define(const char* const texts[7]) {
  g_calls.push_back(std::string("comp ") + texts[0] + "/" + texts[1]);
  return 1;
}
void menu(const char* text, const char* base) {
  g_calls.push_back(std::string("menu ") + text + "/" + base);
}

class ConfigFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("/tmp/vyr-cfg-");
    ASSERT_FALSE(dir.empty());
    // The current directory is a second, separate folder, so a file wrongly taken from there
    // cannot be confused with one from the configuration folder.
    cwd = make_temp_dir("/tmp/vyr-cwd-");
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    old_cwd = here;
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    // The real routines are saved before the table is cleared, because TearDown puts them back for
    // the tests that follow. Clearing first means that no real routine stays reachable beside the
    // three stubs.
    saved = ext_config_routines;
    ext_config_routines = {};
    ext_config_routines.load_extension = load;
    ext_config_routines.define_comp = define;
    ext_config_routines.add_menu_item = menu;
    g_calls.clear();
    harness_msgbox_set_default(IDOK);
    config_dirs = dir;
    // This pointer refers to the string's own buffer. The string is therefore a member that stays
    // unchanged until TearDown sets the pointer to null.
    fs_config_dirs = config_dirs.data();
  }
  void TearDown() override {
    fs_config_dirs = nullptr;
    ext_config_routines = saved;
    ext_set_current_messages(nullptr);
    harness_reset();
    // The process leaves the temporary current directory before that directory is removed.
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    remove_temp_dir(dir);
    remove_temp_dir(cwd);
  }
  void write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(write_file_bytes(path, text));
  }
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const HarnessMessageBox& b : harness_msgbox_log()) out.push_back(b.text);
    return out;
  }
  std::string dir, cwd, old_cwd, config_dirs;
  ExtConfigRoutines saved;
};

TEST_F(ConfigFiles, MissingConfigurationIsReportedAndStartUpGoesOn) {
  // A file in the current directory is not taken.
  write(cwd + "/vyrext.cnf", "VyrLoadExtension(\"planted\")");
  // Nor the delivered one in the data directory.
  std::string data = getenv("VYR_DATA") ? getenv("VYR_DATA") : "";
  // The value was copied into a string first, because unsetenv may invalidate the pointer that
  // getenv returned. It is put back only if it was not empty.
  unsetenv("VYR_DATA");
  read_extension_config();
  if (!data.empty()) setenv("VYR_DATA", data.c_str(), 1);
  EXPECT_EQ(boxes(), std::vector<std::string>{"could not open vyrext.cnf"});
  EXPECT_TRUE(g_calls.empty());
}

// In inner.cnf the word bad is taken as a routine name, so the next token should be '(' but is
// VyrLoadExtension. That ends the inner file before "never", while the outer file continues to
// "two". The missing file adds no box.
TEST_F(ConfigFiles, NestedFilesEndAloneAndMissingOnesAreSkipped) {
  write(dir + "/vyrext.cnf",
        "VyrLoadExtension(\"one\")\n"
        "Evaluate(FileGetText(\"inner.cnf\"))\n"
        "VyrEvaluate(\"missing.cnf\")\n"
        "VyrLoadExtension(\"two\")\n");
  write(dir + "/inner.cnf", "VyrLoadExtension(\"inner\") bad VyrLoadExtension(\"never\")");
  read_extension_config();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"load one", "load inner", "load two"}));
  EXPECT_EQ(boxes(), std::vector<std::string>{"expecting '(', got: VyrLoadExtension"});
  EXPECT_STREQ(ext_config_dir(), "");  // restored after the file
}

TEST_F(ConfigFiles, ALoadThatFailsEndsTheFileSilently) {
  write(dir + "/vyrext.cnf", "VyrLoadExtension(\"stop\") VyrLoadExtension(\"after\")");
  read_extension_config();
  EXPECT_EQ(g_calls, std::vector<std::string>{"load stop"});
  EXPECT_TRUE(boxes().empty());
}

// Each level records one menu call before it includes the file again, so the number of calls
// equals the depth reached. Only the refused inclusion shows a box.
TEST_F(ConfigFiles, AFileThatIncludesItselfStopsAtTheNestingLimit) {
  write(dir + "/vyrext.cnf", "VyrAddMenuExtension(\"m\", \"b\") VyrEvaluate(\"vyrext.cnf\")");
  read_extension_config();
  EXPECT_EQ(g_calls.size(), (size_t)CFG_MAX_NESTING);
  EXPECT_EQ(boxes(), std::vector<std::string>{"VyrEvaluate: files nested too deeply"});
}

// The file holds 13 texts, "m0" to "Twelve", so number 12 finds the last one. Number 40 lies past
// the end and stays as digits. Without a current table both numbers stay as digits.
TEST_F(ConfigFiles, MessageNumbersNameComponentsOfTheCurrentExtension) {
  write(dir + "/x.msg",
        "13 40 \"m0\" \"m1\" \"m2\" \"m3\" \"m4\" \"m5\" \"m6\" \"m7\" \"m8\" \"m9\" \"m10\" "
        "\"m11\" \"Twelve\"");
  MsgTable table = m_load_file((dir + "/x.msg").c_str());
  ASSERT_NE(table, nullptr);
  const std::string def =
      "VyrDefineComp(12, \"t\", \"s\", \"\", \"\", \"\", \"\") "
      "VyrDefineComp(40, \"u\", \"s\", \"\", \"\", \"\", \"\")";
  ext_set_current_messages(table);
  EXPECT_EQ(interpret_config_text(def.data(), def.size(), dir.c_str()), 0);
  // The current table is cleared here, before the second pass and well before m_free, so nothing
  // refers to the table once it is freed.
  ext_set_current_messages(nullptr);
  EXPECT_EQ(interpret_config_text(def.data(), def.size(), dir.c_str()), 0);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"comp Twelve/t", "comp 40/u", "comp 12/t", "comp 40/u"}));
  m_free(table);
}

TEST_F(ConfigFiles, InterpretsTheCountedBytesOfAStream) {
  // Each statement is 21 characters long. A count of 22 takes in the first one and the space after
  // it, and stops just before the second.
  const std::string text = "VyrLoadExtension(\"a\") VyrLoadExtension(\"b\")";
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  // Writing leaves the position at the end of the file, so it must go back to the start before the
  // interpreter reads.
  std::rewind(f);
  // Only the first statement lies within the count.
  EXPECT_EQ(interpret_config(f, 22, dir.c_str()), 0);
  std::fclose(f);
  EXPECT_EQ(g_calls, std::vector<std::string>{"load a"});
}

}  // namespace
