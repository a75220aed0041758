// Program options: the parsers, one option's forms, and the four sources
// with later ones winning.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gprim/files/filespec.h"
#include "gprim/core/messages.h"
#include "gprim/startup/options.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/stop.h"
#include "platform/harness/harness.h"
#include "platform/profile.h"

namespace fs = std::filesystem;

namespace {

// Targets that app_table points at. They outlive a test, so SetUp resets them.
int32_t level = 0, fast = 0, other = 0;
int16_t small = 0;
char* name = nullptr;
DirSpec where{};

// Each row ties an option name to its parser and target, and the row of nulls ends the table. A
// row without a parser, such as Ignored, is accepted without effect. The tests also use Config and
// Tmp, which are absent here, so the lookup reaches beyond this table.
Option app_table[] = {
    {"Level", nullptr, opt_int32, &level},  {"Fast", nullptr, opt_flag, &fast},
    {"Other", nullptr, opt_int32, &other},  {"Small", nullptr, opt_int16, &small},
    {"Name", nullptr, opt_string, &name},   {"Where", nullptr, opt_directory, &where},
    {"Ignored", nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr},
};

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data directory of the build (the test properties may not carry it).
    ::setenv("VYR_DATA", VYR_BINARY_DIR "/data", 0);
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("opt_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    platform_set_profile_dir(dir_.c_str());
    harness_msgbox_set_default(IDOK);
    level = fast = other = 0;
    small = 0;
    name = nullptr;
    where = DirSpec{};
    // The short name is also the name of the environment variable that supplies options, which is
    // why that variable is unset around each test.
    g_set_short_name("vyrtest");
    g_set_ini_file("");
    g_set_options_file(nullptr);
    ::unsetenv("vyrtest");
  }
  void TearDown() override {
    harness_reset();
    platform_set_profile_dir(nullptr);
    g_set_options_file(nullptr);
    g_set_ini_file("");
    ::unsetenv("vyrtest");
    fs::remove_all(dir_);
  }
  // Copies the texts of the logged message boxes, oldest first. The log grows through a test, so
  // an index counts from the first box and not from the last call.
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const HarnessMessageBox& b : harness_msgbox_log()) out.push_back(b.text);
    return out;
  }
  // A failed ASSERT leaves only this helper; the calling test goes on.
  void write(const fs::path& p, const std::string& text) {
    FILE* f = std::fopen(p.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  fs::path dir_;
};

// Each row starts from zero. Names match in any case, and '=' or ':' separates the value. A number
// skips leading spaces and stops at the first character that does not fit, so "  -7x" gives -7;
// one out of range is clamped. A flag is set by its bare name or by "on" in any case.
TEST_F(Options, OneOptionAndItsForms) {
  struct Case {
    const char* text;
    int32_t level, fast;
  } cases[] = {
      {"Level=12", 12, 0},
      {"level:13", 13, 0},
      {"LEVEL=  -7x", -7, 0},
      {"Level=", 0, 0},
      {"Level=abc", 0, 0},
      {"Fast", 0, 1},
      {"Fast=off", 0, 0},
      {"fast=ON", 0, 1},
      {"Fast:oN", 0, 1},
      {"Fast=yes", 0, 0},
      {"Level=99999999999", INT32_MAX, 0},
      {"Level=-99999999999", INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    level = 0;
    fast = 0;
    // The result 1 means the option was recognised, not that its value made sense: "Level=abc"
    // returns 1 too.
    EXPECT_EQ(opt_apply(c.text, app_table), 1) << c.text;
    EXPECT_EQ(level, c.level) << c.text;
    EXPECT_EQ(fast, c.fast) << c.text;
  }
  // "Level" without a value leaves the number alone.
  level = 5;
  opt_apply("Level", app_table);
  EXPECT_EQ(level, 5);
  // Clamped to 32767; plain narrowing to 16 bits would give -25536.
  opt_apply("Small=40000", app_table);
  EXPECT_EQ(small, INT16_MAX);
  // Only the first separator splits name from value, so later '=' and ':' belong to the value.
  opt_apply("Name=a=b:c", app_table);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "a=b:c");
  EXPECT_EQ(opt_apply("Ignored=whatever", app_table), 1);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Options, UnknownAndBadOptionsAreReportedAndParsingGoesOn) {
  opt_apply_text("-Bogus=1 -Level=3", app_table);
  EXPECT_EQ(level, 3);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0], "Illegal program option 'Bogus'.");
  // A directory longer than a path is refused, the earlier value kept.
  ds_make(&where, "/tmp");
  std::string too_long = "Where=/" + std::string(400, 'd');
  EXPECT_EQ(opt_apply(too_long.c_str(), app_table), 0);
  EXPECT_STREQ(where.path, "/tmp");
  // An over-long unknown name is cut in the message, never overflowing it.
  std::string long_name(1000, 'n');
  EXPECT_EQ(opt_apply(long_name.c_str(), app_table), 0);
  // One box each for Bogus, the too long directory and the long name, so index 2 is the last.
  ASSERT_EQ(boxes().size(), 3u);
  EXPECT_LE(boxes()[2].size(), 255u);
  EXPECT_EQ(boxes()[2].rfind("Illegal program option 'nnn", 0), 0u);
}

TEST_F(Options, WordsOfATextSource) {
  // Spaces, tabs and newlines separate the words, and "-", "--" or "/" may mark an option. As a
  // space would end the value, '!' stands for one inside it.
  opt_apply_text("  --Level=4\t/Name=two!words\n-Fast  ", app_table);
  EXPECT_EQ(level, 4);
  EXPECT_EQ(fast, 1);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "two words");
}

TEST_F(Options, CommandLineStopsAtTheFirstNonSwitch) {
  // The directory has to exist, because a Config that names none is cleared.
  fs::create_directories(dir_ / "conf");
  std::string config = "-Config=" + (dir_ / "conf").string();
  std::vector<std::string> args = {"prog", config, "--Level=2", "circuit.ca4", "-Fast"};
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which must stay unchanged and alive while argv is
  // in use.
  for (std::string& a : args) argv.push_back(a.data());
  opt_apply_args((int)argv.size(), argv.data(), app_table);
  EXPECT_EQ(level, 2);
  EXPECT_EQ(fast, 0);  // after the file name: not an option
  // Options that were consumed become empty strings but keep their slots, so the file name stays
  // at index 3.
  EXPECT_STREQ(argv[1], "");
  EXPECT_STREQ(argv[2], "");
  EXPECT_STREQ(argv[3], "circuit.ca4");
  EXPECT_STREQ(argv[4], "-Fast");
  // An argument starting with '/' is an absolute path, not a switch.
  level = 0;
  std::vector<std::string> paths = {"prog", "/Level=3", "-Level=4"};
  argv.clear();
  for (std::string& a : paths) argv.push_back(a.data());
  opt_apply_args((int)argv.size(), argv.data(), app_table);
  // The path in front already ended the options, so "-Level=4" was not read either.
  EXPECT_EQ(level, 0);
  EXPECT_STREQ(argv[1], "/Level=3");
  // The second call had no Config, so the directory set by the first still holds.
  ASSERT_NE(fs_config_dirs, nullptr);
  EXPECT_EQ(std::string(fs_config_dirs), (dir_ / "conf").string());
  EXPECT_EQ(std::string(g_config_dir.path), (dir_ / "conf").string());
  // A Config naming no directory is cleared.
  opt_apply("Config=/no/such/dir", app_table);
  EXPECT_EQ(fs_config_dirs, nullptr);
}

TEST_F(Options, IniSectionJoinsKeysAndCutsValues) {
  fs::path ini = dir_ / "vyrtest.ini";
  write(ini, "[Options]\nLevel=7\nName=" + std::string(300, 'v') + "\n[Other]\nFast=on\n");
  std::string text = opt_ini_text(ini.c_str());
  // Each key becomes "Key:value" and a space, ready to be parsed as option text. The 300
  // characters are cut to 256, and the section ends at [Other], so Fast is left out.
  EXPECT_EQ(text, "Level:7 Name:" + std::string(256, 'v') + " ");
  // A large section is not cut.
  std::string many = "[Options]\n";
  // The joined text comes to 2590 characters, and the last key must still be in it.
  for (int i = 0; i < 300; ++i) many += "Key" + std::to_string(i) + "=1\n";
  write(ini, many);
  text = opt_ini_text(ini.c_str());
  EXPECT_NE(text.find("Key299:1 "), std::string::npos);
}

// The command line beats the INI file, which beats both the environment variable and the options
// file. Other, Name and Fast each come from one source alone and show that the weaker sources were
// read too.
TEST_F(Options, FourSourcesLaterWinning) {
  // Each source sets Level; each also sets a key no later source sets.
  ::setenv("vyrtest", "-Level=1 -Other=10", 1);
  fs::path opt = dir_ / "vyrtest.opt";
  // One option per line; the switch mark may be left out, and either separator works.
  write(opt, "Level=2\n/Name:fromfile\n");
  g_set_options_file(opt.c_str());
  fs::path ini = dir_ / "vyrtest.ini";
  write(ini, "[Options]\nLevel=3\nFast=on\nTmp=" + dir_.string() + "\n");
  g_set_ini_file(ini.c_str());
  std::string tmp_cmd = "-Tmp=" + (dir_ / "cmd").string();
  fs::create_directories(dir_ / "cmd");
  std::vector<std::string> args = {"prog", "-Level=4", tmp_cmd, "file.ca4"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  g_parse((int)argv.size(), argv.data(), app_table);
  EXPECT_EQ(level, 4);
  EXPECT_EQ(other, 10);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "fromfile");
  EXPECT_EQ(fast, 1);
  // The command line's Tmp overrides the INI file's.
  EXPECT_EQ(std::string(fs_temp_dir.path), (dir_ / "cmd").string());
  EXPECT_STREQ(argv[3], "file.ca4");
  EXPECT_NE(toolkit_msgs, nullptr);
  EXPECT_TRUE(boxes().empty());

  // Without the command line, the INI file's Tmp holds.
  level = 0;
  std::vector<std::string> args2 = {"prog"};
  std::vector<char*> argv2;
  for (std::string& a : args2) argv2.push_back(a.data());
  // The other three sources are still in place. With Level back at 0, the 3 can only come from
  // this parse, and Tmp has to replace the directory left by the first one.
  g_parse(1, argv2.data(), app_table);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(std::string(fs_temp_dir.path), dir_.string());
}

TEST_F(Options, MissingOptionsFileIsNoError) {
  // Nothing creates this file. Option errors are reported in message boxes, so an empty log shows
  // that its absence was accepted.
  g_set_options_file((dir_ / "none.opt").c_str());
  std::vector<std::string> args = {"prog"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  g_parse(1, argv.data(), app_table);
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
