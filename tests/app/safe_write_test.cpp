/*
 * Checks that saving through a temporary file either replaces the old file completely or leaves it
 * as it was. Text goes into a "$$$" file beside the target; a successful close moves the old file
 * aside and gives the new one its name, while a failure at any tested step removes the temporary
 * file and shows a message. Faults come from a hook that picks one step, or from a real limit on
 * file size. Other tests look at the disk during and after a save for readable circuit text, and
 * at the overwrite question, write protection and wiping.
 */
#include "app/files/safe_write.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "app/files/circuit_file.h"
#include "app_files_fixture.h"

namespace {

// Step at which the hook reports a fault; it only matters while fail_at is installed. The table
// below uses 0 for the case that injects none.
int g_fail_step = 0;
int fail_at(int step) { return step == g_fail_step; }

class SafeWrite : public AppFiles {
 protected:
  void TearDown() override {
    // Also done here because a failed assertion leaves a test early and would otherwise pass the
    // hook on to the next one.
    safe_write_set_fault_hook(nullptr);
    AppFiles::TearDown();
  }
  // Writes text through the safe pair; the result of the close.
  int write(const std::string& name, const std::string& text, int ok = 1) {
    FileSpec s = spec(name), temp;
    FILE* f = open_file_via_temp(&s, "w+b", nullptr, 0, &temp);
    // -1 sets a failed open apart from the 0 or 1 of the close.
    if (!f) return -1;
    std::fwrite(text.data(), 1, text.size(), f);
    return close_file_via_temp(&s, f, &temp, ok);
  }
};

TEST_F(SafeWrite, ReplacesTheOldFileOnlyWhenAllIsWritten) {
  put("f.txt", "old");
  ASSERT_EQ(write("f.txt", "new contents"), 1);
  EXPECT_EQ(read("f.txt"), "new contents");
  // "$$$" is the temporary file and "$$~" the old file moved aside; neither may remain after a
  // success.
  EXPECT_FALSE(exists("f.$$$"));
  EXPECT_FALSE(exists("f.$$~"));
  ASSERT_EQ(write("new.txt", "first"), 1);  // no old file
  EXPECT_EQ(read("new.txt"), "first");
}

TEST_F(SafeWrite, FailuresLeaveTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* what;
    int step;
    int ok;
  } cases[] = {
      {"the writer reports a failure", 0, 0},
      {"the close fails", SAFE_WRITE_CLOSE, 1},
      {"the old file cannot be moved aside", SAFE_WRITE_MOVE_OLD, 1},
      {"the new file cannot take the name", SAFE_WRITE_RENAME_NEW, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("f.txt", "the old file");
    g_fail_step = c.step;
    safe_write_set_fault_hook(fail_at);
    // Cleared per case so that the message checked below belongs to this failure and not to the
    // one before.
    g_shown.clear();
    EXPECT_EQ(write("f.txt", "new", c.ok), 0);
    safe_write_set_fault_hook(nullptr);
    EXPECT_EQ(read("f.txt"), "the old file");
    EXPECT_FALSE(exists("f.$$$"));
    EXPECT_FALSE(exists("f.$$~"));
    EXPECT_FALSE(g_shown.empty());  // the failure is reported
  }
}

TEST_F(SafeWrite, AFullDiskLeavesTheOldCircuit) {
  // Well over the 2000-byte limit set later, while the first circuit of 15 bytes fits.
  std::string big(5000, 'x');
  auto writer = [](FILE* out, void* ctx) {
    auto* s = static_cast<std::string*>(ctx);
    return std::fwrite(s->data(), 1, s->size(), out) == s->size() ? 1 : 0;
  };
  FileSpec s = spec("c.ca4");
  std::string small = "small circuit\r\n";
  g_answers = {MSG_ANSWER_YES};
  ASSERT_EQ(write_circuit_file(&s, writer, &small), 1);
  const std::string before = read("c.ca4");
  // Files may not grow beyond 2000 bytes: writes past that fail as on a full disk.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // The signal's default action would end the test process; ignored, the write simply fails and
  // the writer can return 0.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  // Only the soft limit is lowered, so the process may raise it back without privileges.
  limit.rlim_cur = 2000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  g_answers = {MSG_ANSWER_YES};
  g_shown.clear();
  int result = write_circuit_file(&s, writer, &big);
  // Restored before any check, so that a failing check can't leave the limit on later tests.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(shown(500));
  EXPECT_EQ(read("c.ca4"), before);
  EXPECT_FALSE(exists("c.$$$"));
}

// A "$$$" left by a save that was cut short is wiped before it goes: a
// second name of the same file shows its bytes were zeroed.
TEST_F(SafeWrite, ALeftoverTemporaryFileIsWipedAtTheNextSave) {
  const std::string leftover = "C 1 0 10 10 a whole plain circuit\r\n";
  put("c.$$$", leftover);
  // A hard link keeps the file's data reachable after "c.$$$" itself is deleted.
  ASSERT_EQ(link(path("c.$$$").c_str(), path("peek").c_str()), 0);
  // The temporary name replaces the extension, so saving "c.txt" meets the leftover "c.$$$".
  ASSERT_EQ(write("c.txt", "new"), 1);
  EXPECT_EQ(read("c.txt"), "new");
  EXPECT_FALSE(exists("c.$$$"));
  // Same length, all zeros: the bytes were overwritten in place and the file wasn't merely cut to
  // nothing.
  EXPECT_EQ(read("peek"), std::string(leftover.size(), '\0'));
}

// While the circuit's records are being written nothing readable is on the
// disk: a save killed at any point leaves no plain circuit text.
TEST_F(SafeWrite, NoPlainTextReachesTheDiskDuringASave) {
  struct Probe {
    std::string body, on_disk, temp_path;
  } probe{"C 1 0 10 10 plain circuit text\r\n$\r\n", "", path("c.$$$")};
  auto writer = [](FILE* out, void* ctx) {
    auto* p = static_cast<Probe*>(ctx);
    bool ok = std::fwrite(p->body.data(), 1, p->body.size(), out) == p->body.size();
    // Pushes out what the stream still buffers. Without it the text could be missing from the disk
    // only because it had not been written yet, and the check would prove nothing.
    std::fflush(out);
    p->on_disk = read_file_text(p->temp_path);  // what a kill now would leave
    return ok ? 1 : 0;
  };
  FileSpec s = spec("c.ca4");
  ASSERT_EQ(write_circuit_file(&s, writer, &probe), 1);
  EXPECT_EQ(probe.on_disk.find("plain circuit"), std::string::npos);
  EXPECT_EQ(read("c.ca4").find("plain circuit"), std::string::npos);
  EXPECT_FALSE(exists("c.$$$"));
}

TEST_F(SafeWrite, OverwriteIsAsked) {
  put("f.txt", "old");
  FileSpec s = spec("f.txt"), temp;
  // A "no" gives a null file and exactly one message, the question itself.
  g_answers = {MSG_ANSWER_NO};
  EXPECT_EQ(open_file_via_temp(&s, "w+b", nullptr, 1, &temp), nullptr);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].table, MSGT_TOOLKIT);
  EXPECT_EQ(g_shown[0].number, 40);
  g_answers = {MSG_ANSWER_YES};
  DirSpec d;
  FILE* f = open_file_via_temp(&s, "w+b", &d, 1, &temp);
  ASSERT_NE(f, nullptr);
  // The optional DirSpec receives the directory of the target file.
  EXPECT_STREQ(d.path, dir.c_str());
  EXPECT_EQ(close_file_via_temp(&s, f, &temp, 1), 1);
  // Nothing was written before the close, so the old contents give way to an empty file.
  EXPECT_EQ(read("f.txt"), "");
}

TEST_F(SafeWrite, WriteProtectedFileIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write every file";
  put("ro.txt", "keep");
  chmod(path("ro.txt").c_str(), 0444);
  FileSpec s = spec("ro.txt"), temp;
  EXPECT_EQ(open_file_via_temp(&s, "w+b", nullptr, 0, &temp), nullptr);
  EXPECT_TRUE(shown(78));
  EXPECT_EQ(read("ro.txt"), "keep");
}

TEST_F(SafeWrite, OpeningAMissingFileShowsTheError) {
  FileSpec s = spec("missing.txt");
  // Opened for reading, so no temporary file is asked for and the last argument is null.
  EXPECT_EQ(open_file_via_temp(&s, "rb", nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(g_shown.size(), 1u);
}

TEST_F(SafeWrite, WipeOverwritesWithZeros) {
  put("w.bin", std::string(1500, 'q'));
  FileSpec s = spec("w.bin");
  // "r+b" opens for update and keeps the contents; "w+b" would empty the file and leave nothing to
  // wipe.
  FILE* f = fs_open(&s, "r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(wipe_file(f), 1);
  // Closing flushes the zeros, so it has to come before the file is read back.
  std::fclose(f);
  EXPECT_EQ(read("w.bin"), std::string(1500, '\0'));
}

}  // namespace
