/*
 * Checks the handling of file names and files: turning typed names into full paths and
 * directory-plus-name specs, matching, listing, opening, copying, searching and naming temporary
 * files. Tests that touch the disk run in a new temporary directory made the current one, so
 * relative names resolve there and expected paths are built from it. The code under test keeps
 * process-wide settings, such as the DBCS switch and the search and temporary directories, so
 * tests and fixtures put them back. Failures are expected as false or null results, often with the
 * output emptied as well.
 */
#include "gprim/files/filespec.h"
#include "gprim/files/tempfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gprim/core/error.h"
#include "gprim/core/memory.h"
#include "tests/platform/temp_dir.h"

namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("/tmp/vyr-fs-");
    ASSERT_FALSE(dir.empty());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd = cwd;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    error_reset();
  }
  void TearDown() override {
    // The Config list is a bare pointer that a test may have aimed at its own local string, which
    // is gone by now, so it must not stay set.
    fs_config_dirs = nullptr;
    fs_program_dir.path[0] = 0;
    // The old current directory comes back before the temporary one is removed, so the process is
    // never left standing in a deleted directory.
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    remove_temp_dir(dir);
  }
  // A relative name is placed in the test's directory and an absolute one is used as given. The
  // full path is returned, so the result can go straight into spec().
  std::string put(const std::string& name, const std::string& text = "x") {
    std::string p = name[0] == '/' ? name : dir + "/" + name;
    write_file_bytes(p, text);
    return p;
  }
  std::string read(const std::string& path) { return read_file_text(path); }
  FileSpec spec(const std::string& path) {
    FileSpec s;
    EXPECT_TRUE(fs_parse_spec(&s, path.c_str())) << path;
    return s;
  }
  std::string dir, old_cwd;
};

// The text is copied first because normalising needs a buffer it can write to. The result is
// turned into a std::string before that buffer goes out of scope.
std::string normalised(const char* in) {
  char buf[FS_PATH_SIZE];
  snprintf(buf, sizeof buf, "%s", in);
  return fs_normalise(buf);
}

TEST(FsNormalise, SeparatorsBlanksAndCase) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"  /Work/A.TXT  ", "/Work/A.TXT"},  // case preserved
      {"\\work\\sub\\x.txt", "/work/sub/x.txt"},
      {"/a//b///c/", "/a/b/c"},
      {"/", "/"},
      {"rel\\x", "rel/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalised(c.in), c.want) << c.in;
}

TEST(FsNormalise, DbcsTrailBytesAreNotSeparators) {
  fs_dbcs_system = 1;
  // 0x81 0x5C is one two-byte character whose trail byte has the value of '\'.
  EXPECT_EQ(normalised("a\x81\x5C\\b"), "a\x81\x5C/b");
  fs_dbcs_system = 0;
}

TEST_F(Files, FullPathAndJoin) {
  char out[FS_PATH_SIZE];
  ASSERT_TRUE(fs_full_path("", out));
  EXPECT_EQ(std::string(out), dir);
  // There is no directory called sub here: ".." is resolved in the text alone, without asking the
  // disk.
  ASSERT_TRUE(fs_full_path("sub\\..\\A.txt", out));
  EXPECT_EQ(std::string(out), dir + "/A.txt");

  struct Case {
    const char* dir;
    const char* name;
    const char* want;
  } cases[] = {
      {"/work", "/tmp/A.TXT", "/tmp/A.TXT"},  // an absolute name replaces the directory
      {"/work", "//tmp/a.txt", "/tmp/a.txt"},
      {"/", "", "/"},  // the root keeps its separator
      {"/work/", "", "/work"},
      {"/work", "Sub\\X.txt", "/work/Sub/X.txt"},
      {"/work/", "x", "/work/x"},
      {"/work/a", "../b", "/work/b"},
      {"/work", "nul", "/dev/null"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(fs_join(c.dir, c.name, out)) << c.dir << " + " << c.name;
    EXPECT_STREQ(out, c.want) << c.dir << " + " << c.name;
  }
}

TEST_F(Files, OverlongPathsGiveAnErrorResult) {
  std::string longdir = "/" + std::string(200, 'd');
  std::string longname(100, 'n');
  // Starts out non-empty, so the checks for "" prove that a failed call clears its output and does
  // not just leave it alone.
  char out[FS_PATH_SIZE] = "x";
  // Each part fits by itself, but 1 + 200 for the directory, a separator and 100 for the name make
  // 302 characters. The result must be refused, not cut short, since a shortened path could name
  // another file.
  EXPECT_FALSE(fs_join(longdir.c_str(), longname.c_str(), out));
  EXPECT_STREQ(out, "");
  std::string huge = "/" + std::string(400, 'h');
  EXPECT_FALSE(fs_full_path(huge.c_str(), out));
  EXPECT_STREQ(out, "");
  FileSpec s;
  EXPECT_FALSE(fs_parse_spec(&s, huge.c_str()));
  EXPECT_STREQ(s.name, "");
  DirSpec d, sub;
  ASSERT_TRUE(ds_make(&d, longdir.c_str()));
  EXPECT_FALSE(fs_sub_dir(&d, longname.c_str(), &sub));
  // 256 + ".txt" reaches 260 characters.
  std::string name256(256, 'e');
  // The name alone is accepted, so the failures that follow come from the added extension and not
  // from the 256 characters.
  EXPECT_TRUE(fs_parse_spec(&s, name256.c_str()));
  EXPECT_FALSE(fs_add_ext(&s, "txt"));
  EXPECT_FALSE(fs_set_ext(&s, "txt"));
  EXPECT_FALSE(fs_parse_spec_ext(&s, name256.c_str(), "txt"));
  EXPECT_STREQ(s.name, "");
  EXPECT_EQ(fs_search_open(huge.c_str(), "rb"), nullptr);
}

TEST(FsSplitPath, Cases) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  } cases[] = {
      {"A.TXT", "", "A.TXT"},           {"/A.TXT", "/", "A.TXT"}, {"/work/a.txt", "/work", "a.txt"},
      {"work\\a.txt", "work", "a.txt"}, {"/work/", "/work", ""},
  };
  // The root keeps its separator as a directory, while other directories lose theirs. A path
  // ending in a separator has an empty name, and one without any separator has an empty directory.
  for (const Case& c : cases) {
    char d[FS_PATH_SIZE], n[FS_PATH_SIZE];
    EXPECT_TRUE(fs_split_path(c.path, d, n));
    EXPECT_STREQ(d, c.dir) << c.path;
    EXPECT_STREQ(n, c.name) << c.path;
  }
}

TEST_F(Files, SpecsAndExtensions) {
  FileSpec s = spec("Circuit");
  EXPECT_EQ(std::string(s.dir.path), dir);
  EXPECT_STREQ(s.name, "Circuit");
  EXPECT_EQ(s.cls, nullptr);

  char ext[FS_PATH_SIZE];
  fs_get_ext(&s, ext);
  EXPECT_STREQ(ext, "");
  EXPECT_TRUE(fs_has_ext(&s, ""));
  // Setting replaces the last extension or adds one where there is none; adding always appends. So
  // "ca4" gives way to "lib", but "$$$" comes after it, and reading the extension back then gives
  // only the part after the last dot.
  ASSERT_TRUE(fs_set_ext(&s, "ca4"));  // no dot: a dot and the extension
  EXPECT_STREQ(s.name, "Circuit.ca4");
  EXPECT_TRUE(fs_has_ext(&s, "CA4"));
  ASSERT_TRUE(fs_set_ext(&s, "lib"));
  EXPECT_STREQ(s.name, "Circuit.lib");
  ASSERT_TRUE(fs_add_ext(&s, "$$$"));  // a second extension
  EXPECT_STREQ(s.name, "Circuit.lib.$$$");
  fs_get_ext(&s, ext);
  EXPECT_STREQ(ext, "$$$");

  ASSERT_TRUE(fs_parse_spec_ext(&s, "/x/model", "MOD"));
  EXPECT_STREQ(s.name, "model.MOD");
  // The extension passed in is only a default: model becomes model.MOD, but model.lib keeps its
  // own.
  ASSERT_TRUE(fs_parse_spec_ext(&s, "/x/model.lib", "MOD"));
  EXPECT_STREQ(s.name, "model.lib");

  char path[FS_PATH_SIZE];
  EXPECT_TRUE(fs_spec_path(&s, path));
  EXPECT_STREQ(path, "/x/model.lib");
  // The directory passed in is the spec's own, so source and target overlap in this call. A spec
  // without a name has no path, although its directory is still set.
  fs_make_spec(&s, &s.dir, "");
  EXPECT_FALSE(fs_spec_path(&s, path));
  EXPECT_STREQ(path, "");

  DirSpec a, b;
  ASSERT_TRUE(ds_make(&a, "/x/y"));
  ASSERT_TRUE(fs_sub_dir(&a, "z", &b));
  EXPECT_STREQ(b.path, "/x/y/z");
  // A directory sorts before the ones below it.
  EXPECT_LT(fs_dir_cmp(&a, &b), 0);
  EXPECT_EQ(fs_dir_cmp(&a, &a), 0);
}

TEST(FsMatch, Wildcards) {
  struct Case {
    const char* name;
    const char* pattern;
    int want;
  } cases[] = {
      {"PARTS.LIB", "*.lib", 1}, {"parts.lib", "P?RTS.*", 1},
      {"parts", "*", 1},         {"", "*", 1},
      {"parts.lib", "*.mod", 0}, {"ab", "a?c", 0},
      {"abc", "a*c*", 1},        {"abc", "", 0},
  };
  // The table covers matching without regard to case, '*' standing for nothing at all, '?' needing
  // exactly one character, and an empty pattern that does not match a non-empty name.
  for (const Case& c : cases)
    EXPECT_EQ(fs_match(c.name, c.pattern), c.want) << c.name << " / " << c.pattern;
  fs_dbcs_system = 1;
  EXPECT_EQ(fs_match("\x81\x41x", "?x"), 1);  // a two-byte character counts as one
  // 41 and 61 are 'A' and 'a' as single bytes and would match without regard to case. As trail
  // bytes they belong to two different characters, so case must not be folded there.
  EXPECT_EQ(fs_match("\x81\x41x", "\x81\x61x"), 0);  // and compares byte by byte
  fs_dbcs_system = 0;
}

TEST_F(Files, AccessStatAndListing) {
  put("b.txt", "12345");
  put("A.TXT");
  put("c.dat");
  // A directory whose name fits the pattern used below, to show that the listing leaves it out.
  mkdir("d.txt", 0755);
  FileSpec s = spec("b.txt");
  EXPECT_TRUE(fs_exists(&s));
  EXPECT_TRUE(fs_access(&s, 6));
  EXPECT_FALSE(fs_exists(&(s = spec("missing"))));
  EXPECT_TRUE(fs_is_dir("d.txt"));
  EXPECT_FALSE(fs_is_dir("b.txt"));

  ds_file st;
  ASSERT_TRUE(fs_stat("b.txt", &st));
  EXPECT_STREQ(st.name, "b.txt");
  EXPECT_EQ(st.size, 5);
  EXPECT_EQ(st.is_dir, 0);
  // Seconds come in steps of two, as in DOS file times, so an odd one would mean that the time was
  // not rounded.
  EXPECT_EQ(st.second % 2, 0);
  EXPECT_GE(st.year, 2000);
  EXPECT_FALSE(fs_stat("missing", &st));

  DirSpec d;
  ASSERT_TRUE(ds_make(&d, dir.c_str()));
  std::vector<std::string> names;
  ds_file* list = fs_list_files(&d, "*.txt");
  for (ds_file* f = list; f; f = static_cast<ds_file*>(f->next)) names.push_back(f->name);
  while (list) {
    // The caller owns the list and frees it node by node, so the link has to be read before its
    // node goes.
    ds_file* next = static_cast<ds_file*>(list->next);
    EXPECT_EQ(list->cls, nullptr);
    mem_free(list);
    list = next;
  }
  // The listing promises no order. Sorting by byte value puts "A.TXT" before "b.txt".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "b.txt"}));  // no directories
  EXPECT_EQ(fs_list_files(&d, "*.none"), nullptr);
  EXPECT_GT(fs_free_space(&d), 0u);
}

TEST_F(Files, OpenForWritingChecksFirst) {
  // A successful test byte is taken off again: the file is truncated by the mode.
  std::string p = put("old.txt", "old contents");
  FileSpec s = spec(p);
  FILE* f = fs_open(&s, "w");
  ASSERT_NE(f, nullptr);
  fputs("new", f);
  fclose(f);
  EXPECT_EQ(read(p), "new");
  // A new file holds only what was written.
  s = spec("fresh.txt");
  // Checking that the file can be written must leave nothing behind in a new file, so it has to be
  // empty after being opened and closed.
  ASSERT_NE(f = fs_open(&s, "wb"), nullptr);
  fclose(f);
  EXPECT_EQ(read(dir + "/fresh.txt"), "");
  // Read-only files are refused and left alone.
  p = put("ro.txt", "keep");
  chmod(p.c_str(), 0444);
  s = spec(p);
  EXPECT_EQ(fs_open(&s, "w"), nullptr);
  EXPECT_EQ(read(p), "keep");
  // A device that takes no data (a full disk) is found before anything is opened.
  s = spec("/dev/full");
  EXPECT_EQ(fs_open(&s, "w"), nullptr);
  // "nul" stands for the null device.
  s = spec("nul");
  ASSERT_NE(f = fs_open(&s, "w"), nullptr);
  fclose(f);
  // Read modes open what is there.
  s = spec("missing.txt");
  EXPECT_EQ(fs_open(&s, "r"), nullptr);
  // A failed open for reading must not have created the file.
  EXPECT_EQ(access((dir + "/missing.txt").c_str(), F_OK), -1);
}

TEST_F(Files, RemoveAndRenameReportFailures) {
  FileSpec a = spec(put("a.txt", "A"));
  FileSpec b = spec("b.txt");
  EXPECT_TRUE(fs_rename(&a, &b));
  EXPECT_EQ(read(dir + "/b.txt"), "A");
  EXPECT_TRUE(fs_remove(&b));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(fs_remove(&b));
  std::string err = testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can only match at the start, so this tests that the
  // message begins with the function's name.
  EXPECT_EQ(err.rfind("fs_remove:", 0), 0u) << err;
  EXPECT_EQ(error_secondary(), ENOENT);
  // Both failures give ENOENT, so the first must be cleared, or the second check could pass on the
  // old value.
  error_reset();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(fs_rename(&a, &b));
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("fs_rename:", 0), 0u) << err;
  EXPECT_EQ(error_secondary(), ENOENT);
  error_reset();
}

TEST_F(Files, CopyStream) {
  std::string big;
  // The 26 letters repeat, so a lost or doubled block shows up in the contents unless its length
  // is a multiple of 26.
  for (int i = 0; i < 200000; ++i) big += char('a' + i % 26);
  put("big.txt", big);
  FILE* in = fopen("big.txt", "rb");
  FILE* out = fopen("copy.txt", "wb");
  ASSERT_TRUE(in && out);
  EXPECT_TRUE(fs_copy_stream(in, out));
  // Closing pushes the last buffered bytes to the disk; only then can the copy be compared.
  fclose(in);
  fclose(out);
  EXPECT_EQ(read(dir + "/copy.txt"), big);
  // A failed read is no success.
  in = fopen(dir.c_str(), "rb");  // a directory: every read fails
  out = fopen("copy2.txt", "wb");
  ASSERT_TRUE(in && out);
  EXPECT_FALSE(fs_copy_stream(in, out));
  fclose(in);
  fclose(out);
  // A failed write is no success.
  in = fopen("big.txt", "rb");
  out = fopen("/dev/full", "wb");
  ASSERT_TRUE(in && out);
  // Opening this device succeeds, and the error appears only when data leaves the stdio buffer.
  // The copy has to notice it before it returns, since the result of closing is not looked at
  // here.
  EXPECT_FALSE(fs_copy_stream(in, out));
  fclose(in);
  fclose(out);
}

TEST_F(Files, SearchOrderAndCase) {
  mkdir("cfg1", 0755);
  mkdir("cfg2", 0755);
  mkdir("prog", 0755);
  mkdir("data", 0755);
  put("cfg2/only2.dat", "cfg2");
  put("prog/only2.dat", "prog");
  put("prog/Prog.DAT", "prog");
  put("data/DATA.TPL", "data");
  put("here.dat", "cwd");
  put("cfg1/here.dat", "cfg1");
  put("cwdonly.dat", "cwd");
  // The directories are separated by semicolons and searched from left to right.
  std::string dirs = dir + "/cfg1;" + dir + "/cfg2";
  // Only the pointer is stored, so dirs must outlive each search in this test.
  fs_config_dirs = dirs.data();
  ASSERT_TRUE(ds_make(&fs_program_dir, "prog"));
  setenv("VYR_DATA", (dir + "/data").c_str(), 1);
  struct Case {
    const char* name;
    const char* found;
  } cases[] = {
      {"here.dat", "cfg1/here.dat"},  // the Config directories before the current one
      {"only2.dat", "cfg2/only2.dat"},  // in order
      {"prog.dat", "prog/Prog.DAT"},  // then the program's directory, without regard to case
      {"data.tpl", "data/DATA.TPL"},  // then the data directory
      {"CWDONLY.DAT", "cwdonly.dat"},  // the current directory last
  };
  // Names that exist in several places decide the order: here.dat is in cfg1 and the current
  // directory, only2.dat in cfg2 and prog. The path found carries the spelling on the disk, so
  // prog.dat gives Prog.DAT.
  for (const Case& c : cases) {
    FileSpec s;
    ASSERT_TRUE(fs_search(&s, c.name)) << c.name;
    char path[FS_PATH_SIZE];
    fs_spec_path(&s, path);
    EXPECT_EQ(std::string(path), dir + "/" + c.found) << c.name;
  }
  FileSpec s;
  EXPECT_FALSE(fs_search(&s, "nowhere.dat"));
  EXPECT_STREQ(s.name, "");
  // An absolute name is taken as it stands, never looked for elsewhere.
  ASSERT_TRUE(fs_search(&s, (dir + "/here.dat").c_str()));
  EXPECT_STREQ(s.dir.path, dir.c_str());
  // cfg2 has no such file. here.dat does exist in cfg1 and in the current directory, so success
  // here would mean that the search had gone on elsewhere.
  EXPECT_FALSE(fs_search(&s, (dir + "/cfg2/here.dat").c_str()));
  FILE* f = fs_search_open("only2.dat", "rb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  unsetenv("VYR_DATA");
}

class TempNames : public Files {
 protected:
  void SetUp() override {
    Files::SetUp();
    saved_temp = fs_temp_dir;
    ASSERT_TRUE(ds_make(&fs_temp_dir, dir.c_str()));
  }
  void TearDown() override {
    // Recorded files are deleted while their directory still exists; then the setting is put back,
    // and the base class removes the directory last.
    fs_tmp_remove_all();
    fs_temp_dir = saved_temp;
    Files::TearDown();
  }
  DirSpec saved_temp;
};

TEST_F(TempNames, NamesAdvanceOnlyPastExistingFiles) {
  FileSpec a, b, c;
  ASSERT_TRUE(fs_temp_name(&a, "circuit"));
  ASSERT_TRUE(fs_temp_name(&b, "circuit"));
  EXPECT_STREQ(a.name, b.name);  // nothing was created in between
  EXPECT_EQ(std::string(a.dir.path), dir);
  // Four characters from the stem, four that tell names apart and ".$$$" make 12. A longer stem is
  // cut, circuit to circ, and a shorter one is not filled up: DLL leaves the extension at position
  // 7.
  ASSERT_EQ(strlen(a.name), 12u);
  EXPECT_EQ(std::string(a.name).substr(0, 4), "circ");
  EXPECT_EQ(std::string(a.name).substr(8), ".$$$");
  // A name is not reserved by asking for it. Only creating the file makes the next call move on,
  // so a caller that needs two names must create the first file before asking again.
  put(a.name);
  ASSERT_TRUE(fs_temp_name(&c, "circuit"));
  EXPECT_STRNE(a.name, c.name);
  ASSERT_TRUE(fs_temp_name_ext(&c, "DLL", "so"));
  EXPECT_EQ(std::string(c.name).substr(0, 3), "DLL");
  EXPECT_EQ(std::string(c.name).substr(7), ".so");
  ASSERT_TRUE(fs_temp_name_space(&c, "data", 0));
  EXPECT_EQ(std::string(c.dir.path), dir);
}

TEST_F(TempNames, RecordedFilesAreDeletedAtStop) {
  FileSpec a, b;
  ASSERT_TRUE(fs_temp_name(&a, "t"));
  put(a.name);
  FileSpec* rec = fs_tmp_add(&a);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(fs_tmp_add(&a), rec);  // one record per path
  ASSERT_TRUE(fs_temp_name(&b, "u"));
  put(b.name);
  fs_tmp_add(&b);
  fs_tmp_forget(&b);
  FileSpec never;
  ASSERT_TRUE(fs_temp_name(&never, "n"));
  fs_tmp_add(&never);  // never created: no failure at stop
  error_reset();
  fs_tmp_remove_all();
  EXPECT_FALSE(fs_exists(&a));
  EXPECT_TRUE(fs_exists(&b));  // forgotten, so kept
  // The file that was never created is missing at removal, and that must not be recorded as an
  // error.
  EXPECT_EQ(error_secondary(), 0);
}

TEST_F(TempNames, PrivateDirectoryWithoutTmpOrTemp) {
  const char* tmp = getenv("TMP");
  const char* temp = getenv("TEMP");
  // The values are copied because changing the environment can invalidate what getenv returned.
  // The old pointers serve below only to tell whether a variable was set at all.
  std::string saved_tmp = tmp ? tmp : "", saved_temp_env = temp ? temp : "";
  unsetenv("TMP");
  unsetenv("TEMP");
  setenv("TMPDIR", dir.c_str(), 1);
  ASSERT_TRUE(fs_temp_dir_from_env());
  std::string priv = fs_temp_dir.path;
  EXPECT_EQ(priv.rfind(dir + "/wvyr-", 0), 0u) << priv;
  struct stat st;
  ASSERT_EQ(stat(priv.c_str(), &st), 0);
  // Only the owner may enter or list the directory, whatever the permissions of the one above it.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  fs_tmp_remove_all();
  EXPECT_NE(stat(priv.c_str(), &st), 0);  // removed at stop
  setenv("TMP", "/var/tmp", 1);
  ASSERT_TRUE(fs_temp_dir_from_env());
  // A directory named by TMP is used as it stands, with no private one made inside it, even though
  // TMPDIR is still set.
  EXPECT_STREQ(fs_temp_dir.path, "/var/tmp");
  unsetenv("TMPDIR");
  if (tmp) setenv("TMP", saved_tmp.c_str(), 1);
  else unsetenv("TMP");
  if (temp) setenv("TEMP", saved_temp_env.c_str(), 1);
}

}  // namespace
