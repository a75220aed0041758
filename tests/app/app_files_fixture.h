// A fixture for the files tests: a fresh directory that is also the
// temporary directory and the program directory, and a record of the
// messages shown with scripted answers.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/files/app_message.h"
#include "gprim/core/error.h"
#include "gprim/files/filespec.h"
#include "tests/platform/temp_dir.h"
#include "app/circuit/app_services.h"

// Lets tests check which messages were reported and answer questions without a user. SetUp
// installs record_message as the message hook; it appends each message to g_shown and takes its
// replies from g_answers, which a test fills before the call that asks. Both lists are globals
// that outlive a single test, so SetUp empties them. The file helpers take names relative to dir.
struct ShownMessage {
  int table;
  int number;
  int style;
  std::string text0;
  std::string text1;
  int value;
  int title;
};

inline std::vector<ShownMessage> g_shown;
inline std::vector<int> g_answers;  // answers to questions, in order; then "No"

inline int record_message(const AppMessage& m) {
  // The texts are copied, a null one as an empty string, so a record stays valid after the message
  // is gone.
  g_shown.push_back({m.table, m.number, m.style, m.text[0] ? m.text[0] : "",
                     m.text[1] ? m.text[1] : "", m.value, m.title});
  if (m.style == MSGS_YES_NO || m.style == MSGS_YES_NO_CANCEL) {
    if (g_answers.empty()) return MSG_ANSWER_NO;
    int a = g_answers.front();
    g_answers.erase(g_answers.begin());
    return a;
  }
  return 0;
}

class AppFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    app_install_services();
    dir = make_temp_dir("/tmp/vyr-app-");
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(ds_make(&fs_temp_dir, (dir + "/tmp").c_str()));
    ASSERT_EQ(mkdir((dir + "/tmp").c_str(), 0700), 0);
    ASSERT_TRUE(ds_make(&fs_program_dir, dir.c_str()));
    ASSERT_EQ(mkdir((dir + "/models").c_str(), 0700), 0);
    fs_config_dirs = nullptr;
    g_shown.clear();
    g_answers.clear();
    app_message_set_hook(record_message);
    error_reset();
  }
  void TearDown() override {
    // The hook goes first, and the two paths are emptied so that nothing later points into the
    // removed directory.
    app_message_set_hook(nullptr);
    fs_temp_dir.path[0] = 0;
    fs_program_dir.path[0] = 0;
    remove_temp_dir(dir);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  void put(const std::string& name, const std::string& bytes) {
    // A failed assertion leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_TRUE(write_file_bytes(path(name), bytes)) << name;
  }
  std::string read(const std::string& name) const { return read_file_text(path(name)); }
  bool exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }
  FileSpec spec(const std::string& name) const {
    FileSpec s;
    EXPECT_TRUE(fs_parse_spec(&s, path(name).c_str()));
    return s;
  }
  // Files left in the temporary directory.
  int temp_files() const {
    // -A counts dot files but not "." and "..", so an empty directory gives 0; -1 means the count
    // could not be read.
    std::string cmd = "ls -A '" + dir + "/tmp' | wc -l";
    FILE* p = popen(cmd.c_str(), "r");
    int n = -1;
    if (p) {
      if (std::fscanf(p, "%d", &n) != 1) n = -1;
      pclose(p);
    }
    return n;
  }
  // Compares the number alone: the same number from another table matches too.
  bool shown(int number) const {
    for (const ShownMessage& m : g_shown)
      if (m.number == number) return true;
    return false;
  }
  std::string dir;
};
