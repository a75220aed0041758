/*
 * Exercises the Windows file calls on a POSIX system and checks their results against what the
 * disk shows through stat, access and plain reads. Tests that touch files share a fixture whose
 * directory is made before a test and removed after it, so nothing carries over between them. Path
 * resolution, wildcard matching and time conversion run on tables of inputs and need no files.
 * Error codes, whether from GetLastError or errno, are read straight after the call that sets
 * them, because a later call may overwrite them.
 */
#include "platform/kernel_files.h"
#include "platform/kernel_misc.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include "tests/platform/temp_dir.h"

namespace {

class KernelFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("/tmp/vyr-kf-");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { remove_temp_dir(dir); }
  std::string put(const std::string& name, const std::string& text = "x") {
    std::string p = dir + "/" + name;
    write_file_bytes(p, text);
    return p;
  }
  std::string dir;
};

// A failed or oversized result comes back as its number in angle brackets, such as "<0>", which
// cannot equal an absolute path and shows up in the failure message.
std::string full(const char* name) {
  char buf[MAX_PATH];
  DWORD n = GetFullPathNameA(name, sizeof buf, buf, nullptr);
  return n > 0 && n < sizeof buf ? std::string(buf) : std::string("<") + std::to_string(n) + ">";
}

// None of these paths has to exist: ".." drops the component before it, stays put at the root, and
// repeated slashes collapse. A last component NUL, in either case, becomes the null device, but
// "nul.txt" is an ordinary name.
TEST(FullPath, ResolvesByTheTextAlone) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"/a/b/../c", "/a/c"},
      {"/a/./b/", "/a/b"},
      {"//a///b", "/a/b"},
      {"/..", "/"},
      {"/", "/"},
      {"/x/NUL", "/dev/null"},
      {"/x/nul", "/dev/null"},
      {"/x/nul.txt", "/x/nul.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(full(c.in), c.want) << c.in;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // At the root the directory text is already "/", so it is replaced by nothing to keep the
  // expected path from starting with two slashes.
  EXPECT_EQ(full("rel/x.txt"), std::string(strcmp(cwd, "/") ? cwd : "") + "/rel/x.txt");
}

TEST(FullPath, LengthsAndFilePart) {
  char buf[8];
  // The path has 10 characters, so with its NUL it needs 11 bytes and the 8 given are too few. On
  // success, as below, the NUL is not counted and "/abc/def.txt" gives 12.
  EXPECT_EQ(GetFullPathNameA("/abc/defgh", sizeof buf, buf, nullptr), 11u);  // size needed
  char big[64];
  LPSTR part = nullptr;
  EXPECT_EQ(GetFullPathNameA("/abc/def.txt", sizeof big, big, &part), 12u);
  ASSERT_NE(part, nullptr);
  // The part pointer points into the output buffer at the last component, so it is valid only as
  // long as that buffer.
  EXPECT_STREQ(part, "def.txt");
  EXPECT_EQ(GetFullPathNameA("", sizeof big, big, nullptr), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME);
}

TEST(CurrentDirectory, SizeNeededWhenTooSmall) {
  char small[2];
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Two bytes hold no more than "/" and its NUL. For a longer directory the result counts the NUL
  // too, so "/tmp" would give 5.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), strlen(cwd) + 1);
}

TEST_F(KernelFiles, AttributesAndReadOnly) {
  std::string f = put("a.txt");
  EXPECT_EQ(GetFileAttributesA(f.c_str()), (DWORD)FILE_ATTRIBUTE_ARCHIVE);
  chmod(f.c_str(), 0444);
  // From here the flag is masked out instead of compared whole, since other attributes may be set
  // beside it.
  EXPECT_TRUE(GetFileAttributesA(f.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(GetFileAttributesA(dir.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(GetFileAttributesA(put(".hidden").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(GetFileAttributesA((dir + "/missing").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Collects the names in a set because the order of a directory listing is not fixed. When the
// search cannot start, the set is empty and the last error is left for the caller to check.
std::set<std::string> find_all(const std::string& pattern) {
  std::set<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.insert(fd.cFileName);
  while (FindNextFileA(h, &fd));
  // The loop ends on any FALSE, so the error code is what tells a finished listing from a failed
  // one. It is read before FindClose can change it.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
  FindClose(h);
  return names;
}

TEST_F(KernelFiles, FindMatchesWildcardsWithoutRegardToCase) {
  put("One.TXT", "12345");
  put("two.txt");
  put("three.dat");
  put("noext");
  mkdir((dir + "/sub.txt").c_str(), 0755);
  using S = std::set<std::string>;
  // Directories match like files, and the names come back as spelled on disk, not as in the
  // pattern.
  EXPECT_EQ(find_all(dir + "/*.txt"), (S{"One.TXT", "two.txt", "sub.txt"}));
  EXPECT_EQ(find_all(dir + "/t?o.*"), (S{"two.txt"}));
  // "*.*" takes in "noext", which has no dot, as well as the two dot entries.
  EXPECT_EQ(find_all(dir + "/*.*"),
            (S{".", "..", "One.TXT", "two.txt", "three.dat", "noext", "sub.txt"}));
  EXPECT_EQ(find_all(dir + "/*.none"), S{});
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  // A missing directory gives a different error from a directory in which nothing matches.
  EXPECT_EQ(find_all(dir + "/nodir/*.txt"), S{});
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);

  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "/One.TXT").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(fd.cFileName, "One.TXT");
  EXPECT_EQ(fd.nFileSizeLow, 5u);
  EXPECT_FALSE(FindNextFileA(h, &fd));
  FindClose(h);
  // Without wildcards the exact name is needed.
  EXPECT_EQ(FindFirstFileA((dir + "/one.txt").c_str(), &fd), INVALID_HANDLE_VALUE);
}

TEST_F(KernelFiles, MoveRefusesAnExistingTargetAndDeleteReportsErrors) {
  std::string a = put("a", "A"), b = put("b", "B");
  // POSIX rename would silently replace the target, so the move has to refuse this case itself.
  EXPECT_FALSE(MoveFileA(a.c_str(), b.c_str()));
  EXPECT_EQ(errno, EEXIST);
  std::string c = dir + "/c";
  EXPECT_TRUE(MoveFileA(a.c_str(), c.c_str()));
  EXPECT_NE(access(c.c_str(), F_OK), -1);
  EXPECT_EQ(access(a.c_str(), F_OK), -1);
  EXPECT_FALSE(MoveFileA(a.c_str(), (dir + "/d").c_str()));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(DeleteFileA(c.c_str()));
  EXPECT_FALSE(DeleteFileA(c.c_str()));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(KernelFiles, MoveAcrossFileSystemsCopies) {
  // /dev/shm is another file system on most machines; skip where it is not.
  struct stat a, b;
  if (stat("/dev/shm", &b) != 0 || stat(dir.c_str(), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  std::string src = put("move.me", "contents");
  // The process number keeps two test runs at the same time from using one target name.
  std::string dst = "/dev/shm/vyr-kf-moved-" + std::to_string(getpid());
  // rename cannot cross file systems, so the move must copy the data and then delete the source.
  // Both halves are checked below.
  ASSERT_TRUE(MoveFileA(src.c_str(), dst.c_str()));
  EXPECT_EQ(access(src.c_str(), F_OK), -1);
  FILE* f = fopen(dst.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[16] = {};
  // Reading one byte less than the zeroed buffer holds keeps the text terminated for the
  // comparison.
  fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  EXPECT_STREQ(buf, "contents");
  unlink(dst.c_str());
}

TEST_F(KernelFiles, FreeSpaceAndTempPath) {
  DWORD spc = 0, bps = 0, fc = 0, tc = 0;
  ASSERT_TRUE(GetDiskFreeSpaceA(dir.c_str(), &spc, &bps, &fc, &tc));
  // With one sector per cluster, the bytes per sector are the whole allocation unit.
  EXPECT_EQ(spc, 1u);
  EXPECT_GT(bps, 0u);
  EXPECT_GE(tc, fc);
  EXPECT_FALSE(GetDiskFreeSpaceA((dir + "/missing/dir").c_str(), &spc, &bps, &fc, &tc));

  const char* old = getenv("TMP");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("TMP", "/some/where", 1);
  char buf[MAX_PATH];
  // "/some/where" has 11 characters. A trailing slash is added, which gives 12, and the NUL is not
  // counted.
  EXPECT_EQ(GetTempPathA(sizeof buf, buf), 12u);
  EXPECT_STREQ(buf, "/some/where/");
  if (old) setenv("TMP", saved.c_str(), 1);
  else unsetenv("TMP");
}

TEST_F(KernelFiles, FindNocaseMatchesEachMissingComponent) {
  mkdir((dir + "/Data").c_str(), 0755);
  put("Data/Parts.LIB");
  char out[4096];
  // Directory and file name both differ in case here, and the output has the disk's spelling for
  // both.
  EXPECT_TRUE(platform_find_nocase((dir + "/data/PARTS.lib").c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), dir + "/Data/Parts.LIB");
  EXPECT_TRUE(platform_find_nocase((dir + "/Data/Parts.LIB").c_str(), out, sizeof out));
  EXPECT_FALSE(platform_find_nocase((dir + "/data/other.lib").c_str(), out, sizeof out));
  // On failure the output is the path as asked for: "data" stays in lower case although "Data"
  // exists.
  EXPECT_EQ(std::string(out), dir + "/data/other.lib");
}

// A pattern must cover the whole name, so "a?" fails on "abc", while "*" also matches an empty
// name. In "a*b*c" each star takes up one X.
TEST(WildMatch, Cases) {
  struct Case {
    const char* name;
    const char* pattern;
    int want;
  } cases[] = {
      {"abc.txt", "*.TXT", 1}, {"abc", "*.*", 1}, {"abc", "a?c", 1},
      {"abc", "a?", 0},        {"", "*", 1},      {"a", "", 0},
      {"aXbXc", "a*b*c", 1},   {"abd", "a*c", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform_wild_match(c.name, c.pattern), c.want) << c.name << " " << c.pattern;
}

TEST(FileTimes, ConvertToCalendarTime) {
  // 2000-01-02 03:04:06.500 UTC.
  unsigned long long v = (946782246ULL + 11644473600ULL) * 10000000ULL + 5000000ULL;
  // A FILETIME counts units of 100 nanoseconds from 1601, split into two 32-bit halves. The
  // 11644473600 seconds lead from 1601 to 1970, and the 5000000 extra units are the half second
  // expected as 500 milliseconds.
  FILETIME ft = {(DWORD)(v & 0xFFFFFFFF), (DWORD)(v >> 32)};
  SYSTEMTIME st;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
  EXPECT_EQ(st.wYear, 2000);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 2);
  EXPECT_EQ(st.wHour, 3);
  EXPECT_EQ(st.wMinute, 4);
  EXPECT_EQ(st.wSecond, 6);
  EXPECT_EQ(st.wMilliseconds, 500);
}

}  // namespace
