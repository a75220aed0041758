/*
 * Builds small archives byte by byte and checks which ones the loader accepts, how entries are
 * found by name, and what their streams return. Each test works inside its own temporary
 * directory, so archives and plain files are named by relative paths. Loaded archives, the pending
 * option and the pool of open files outlive a single lookup, so teardown clears them before the
 * directory goes. A lookup tries the loaded archives first and then the disk.
 */
#include "gprim/files/resource.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "gprim/draw/dither.h"
#include "gprim/startup/options.h"
#include "tests/platform/temp_dir.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Lays out an archive as the loader reads it.
std::string archive(const Entries& entries, int version, int checksum_delta = 0) {
  // Entry data comes first, then a directory of 21 bytes per entry (13 for the name, 4 for the
  // offset, 4 for the size), then a trailer of 10 bytes: count, data size, version, checksum and
  // two marker bytes.
  std::string data, dir;
  auto put32 = [](std::string* s, uint32_t v) {
    // The lowest byte goes first, so the result does not depend on the host's byte order.
    for (int i = 0; i < 4; ++i) s->push_back(char((v >> (8 * i)) & 0xFF));
  };
  for (const auto& [name, text] : entries) {
    // The zero fill ends the name, so names passed in may have at most 12 characters.
    char n[13] = {};
    memcpy(n, name.data(), name.size());
    dir.append(n, 13);
    // The offset is taken before the text is appended: after a first entry "one", the second gets
    // offset 3.
    put32(&dir, (uint32_t)data.size());
    put32(&dir, (uint32_t)text.size());
    data += text;
  }
  std::string all = data + dir;
  uint8_t x = 0;
  // The checksum is the xor of data and directory; the trailer is not part of it. Tests may
  // therefore patch the trailer and keep the checksum right, and a nonzero checksum_delta makes it
  // wrong on purpose.
  for (char c : all) x ^= (uint8_t)c;
  all.push_back(char(entries.size() & 0xFF));
  all.push_back(char(entries.size() >> 8));
  put32(&all, (uint32_t)data.size());
  all.push_back(char(version));
  all.push_back(char(x + checksum_delta));
  all.push_back(char(0xAA));
  all.push_back(char(0xAA));
  return all;
}

class Resources : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("/tmp/vyr-res-");
    ASSERT_FALSE(dir.empty());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd = cwd;
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    res_unload_all();
    // The option may still point to a local array of the finished test if that test stopped before
    // its first lookup.
    res_file_option = nullptr;
    ofile_close_all();
    // The working directory is restored before the temporary one is removed.
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    remove_temp_dir(dir);
  }
  void put(const std::string& name, const std::string& bytes) {
    write_file_bytes(dir + "/" + name, bytes);
  }
  static std::string read_n(FILE* f, size_t n) {
    std::string s(n, '\0');
    // Cut to what fread delivered, so reaching the end of an entry shows as a shorter string
    // instead of trailing zeros.
    s.resize(fread(s.data(), 1, n, f));
    return s;
  }
  std::string dir, old_cwd;
};

TEST_F(Resources, ChecksumIsCheckedForVersionTwoOnly) {
  // The first two archives carry a checksum that is off by one. Version 1 loads regardless, while
  // version 2 is refused with its own status.
  put("v1.res", archive({{"A.TXT", "one"}}, 1, 1));
  put("v2.res", archive({{"A.TXT", "two"}}, 2, 1));
  put("v2ok.res", archive({{"B.TXT", "two"}}, 2));
  EXPECT_TRUE(res_load("v1.res"));
  EXPECT_FALSE(res_load("v2.res"));
  EXPECT_EQ(res_load_status(), RES_BAD_CHECKSUM);
  EXPECT_TRUE(res_load("v2ok.res"));
}

TEST_F(Resources, OneCopyPerPath) {
  // The directory must exist for the path through it to resolve on disk.
  mkdir("sub", 0755);
  put("a.res", archive({{"X.DAT", "x"}}, 0));
  EXPECT_TRUE(res_load("a.res"));
  // Loading the same file by another spelling succeeds but adds nothing, which the single unload
  // below proves: the entry is gone afterwards and a second unload fails.
  EXPECT_TRUE(res_load("sub/../a.res"));
  char path[FS_PATH_SIZE];
  ASSERT_NE(res_find("x.dat", path, nullptr, nullptr), nullptr);
  EXPECT_EQ(std::string(path), dir + "/a.res");
  EXPECT_TRUE(res_unload(path));
  EXPECT_EQ(res_find("x.dat", nullptr, nullptr, nullptr), nullptr);  // no second copy
  EXPECT_FALSE(res_unload(path));
}

TEST_F(Resources, ResFileOptionLoadsAtTheFirstLookupAndTheLastNamedWins) {
  put("first.res", archive({{"SAME.TXT", "first"}, {"ONLY1.TXT", "1"}}, 2));
  put("second.res", archive({{"same.txt", "second"}}, 2));
  // A plus sign separates the names. No explicit load follows, so the first res_open has to do it.
  char option[] = "first.res+second.res";
  res_file_option = option;
  FILE* f = res_open("Same.Txt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_n(f, 6), "second");
  res_close(f);
  // The option is used up by the first lookup, so later lookups do not load the files again.
  EXPECT_EQ(res_file_option, nullptr);
  // A name that the last archive lacks is still found in the earlier one.
  ASSERT_NE(f = res_open("ONLY1.TXT"), nullptr);
  EXPECT_EQ(read_n(f, 1), "1");
  res_close(f);
}

TEST_F(Resources, NestedOpensKeepTheirPositions) {
  put("n.res", archive({{"OUTER.TXT", "outer text here"}, {"INNER.TXT", "inner!"}}, 1));
  ASSERT_TRUE(res_load("n.res"));
  FILE* outer = res_open_entry("outer.txt");
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(res_size(outer), 15);
  EXPECT_EQ(read_n(outer, 6), "outer ");
  FILE* inner = res_open_entry("inner.txt");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(res_size(inner), 6);
  EXPECT_EQ(res_size(outer), 6);  // one size for all archive streams
  EXPECT_EQ(read_n(inner, 6), "inner!");
  res_close(inner);
  // The outer stream had read six characters, so it must go on with "text" although another entry
  // of the same archive was read and closed in between.
  EXPECT_EQ(read_n(outer, 4), "text");
  res_close(outer);
}

TEST_F(Resources, DirectoryPartOfTheNameIsIgnoredAndDiskIsTheFallback) {
  put("d.res", archive({{"MODEL.LIB", "models"}}, 0));
  put("Disk.TXT", "on disk");
  ASSERT_TRUE(res_load("d.res"));
  long offset = 0, size = 0;
  ASSERT_NE(res_find("/some/where/model.lib", nullptr, &offset, &size), nullptr);
  // The first entry's data starts at the beginning of the archive file, hence offset 0.
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(size, 6);
  FILE* f = res_open("disk.txt");  // found without regard to case
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(res_size(f), 7);
  EXPECT_EQ(read_n(f, 7), "on disk");
  res_close(f);
  EXPECT_EQ(res_open("nowhere.txt"), nullptr);
  FileSpec s;
  // The directory named here does not exist; the entry is found because only the file name is
  // matched against archives.
  ASSERT_TRUE(fs_parse_spec(&s, "elsewhere/MODEL.LIB"));
  ASSERT_NE(f = res_open_spec(&s), nullptr);
  EXPECT_EQ(read_n(f, 6), "models");
  res_close(f);
  ASSERT_TRUE(fs_parse_spec(&s, "DISK.txt"));
  ASSERT_NE(f = res_open_spec(&s), nullptr);
  EXPECT_EQ(read_n(f, 2), "on");
  res_close(f);
  ASSERT_TRUE(fs_parse_spec(&s, "absent.txt"));
  EXPECT_EQ(res_open_spec(&s), nullptr);
  res_close(nullptr);
}

TEST_F(Resources, EntriesSurviveThePoolClosingTheArchive) {
  put("p.res", archive({{"E.TXT", "entry"}}, 2));
  ASSERT_TRUE(res_load("p.res"));
  // Push the archive's stream out of the pool.
  for (int i = 0; i < 5; ++i) {
    put("f" + std::to_string(i), "x");
    FileSpec s;
    fs_parse_spec(&s, ("f" + std::to_string(i)).c_str());
    // These streams stay open and belong to the pool, which is emptied in TearDown.
    ASSERT_NE(ofile_open(&s, "rb"), nullptr);
  }
  FILE* f = res_open_entry("e.txt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_n(f, 5), "entry");
  res_close(f);
}

// Every way of reading an entry stops at its end: nothing of the next entry,
// the directory or the trailer is ever handed out.
TEST_F(Resources, AnEntryIsReadWithinItsSize) {
  // The empty X.OPT and Y.OPT both get offset 0, so a read of X.OPT that ignored its size would
  // return the text of Y.OPT. AB.TXT is the last entry, so behind it lies the directory.
  put("b.res",
      archive({{"X.OPT", ""}, {"Y.OPT", "-Level=9 Name=secret"}, {"AB.TXT", "ab\ncd"}}, 2));
  ASSERT_TRUE(res_load("b.res"));
  EXPECT_EQ(opt_file_text("x.opt"), "");  // an empty options file is empty
  EXPECT_EQ(opt_file_text("y.opt"), "-Level=9 Name=secret");

  FILE* f = res_open("ab.txt");
  ASSERT_NE(f, nullptr);
  char line[64];
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "ab\n");
  // The last line has no newline and is still returned; only the call after it reports the end.
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "cd");
  EXPECT_EQ(fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(getc(f), EOF);
  ASSERT_EQ(fseek(f, 0, SEEK_END), 0);
  // Positions count from the start of the entry, not of the archive, so the end of "ab\ncd" is 5
  // and position 3 is the "c".
  EXPECT_EQ(ftell(f), 5);
  ASSERT_EQ(fseek(f, 3, SEEK_SET), 0);
  EXPECT_EQ(read_n(f, 100), "cd");
  ASSERT_EQ(fseek(f, 1000, SEEK_SET), 0);  // past the end reads nothing
  EXPECT_EQ(read_n(f, 100), "");
  EXPECT_EQ(res_size(f), 5);
  res_close(f);

  ASSERT_NE(f = res_open("x.opt"), nullptr);
  EXPECT_EQ(getc(f), EOF);
  EXPECT_EQ(fgets(line, sizeof line, f), nullptr);
  res_close(f);
}

// The dither table is read line by line: from an archive it ends with its
// entry instead of running into the directory.
TEST_F(Resources, DitherTableLoadsFromAnArchive) {
  std::string table;
  for (int i = 0; i < 256; i++) {
    // The low digit is written first: i = 0x5A gives "0a 05". The 256 lines hold every pair of hex
    // digits once.
    char buf[16];
    snprintf(buf, sizeof buf, "%02x %02x\n", i & 0x0F, (i >> 4) & 0x0F);
    table += buf;
  }
  // The second entry puts text that is no table line right behind the table.
  put("d.res", archive({{"DITHER", table}, {"NEXT.TXT", "not a dither line"}}, 2));
  ASSERT_TRUE(res_load("d.res"));
  ASSERT_EQ(dither_load(), 1);
  EXPECT_EQ(dither_count(), 256);
  dither_free();
}

TEST_F(Resources, BadArchivesAreRefused) {
  std::string good = archive({{"A.TXT", "abc"}}, 2);
  std::string bad_magic = good;
  bad_magic[bad_magic.size() - 1] = 0x55;
  std::string bad_version = archive({{"A.TXT", "abc"}}, 3);
  std::string too_many = good;
  // This is the low byte of the count. Nine entries need 9 * 21 = 189 bytes of directory, while
  // the whole file has 3 + 21 + 10 = 34.
  too_many[too_many.size() - 10] = 9;  // nine entries do not fit
  // Twelve letters fill the name up to its terminating zero. Patching the directory makes the
  // stored checksum stale, so a version that is loaded without that check keeps the bad name as
  // the reason for refusal.
  std::string no_nul = archive({{"ABCDEFGHIJKL", "abc"}}, 0);
  no_nul[3 + 12] = 'M';  // the thirteenth name byte
  std::string outside = archive({{"A.TXT", "abc"}}, 0);
  outside[3 + 13] = 2;  // offset 2 + size 3 > 3
  // Each case damages one thing, so the status shows which check refused it. The short file keeps
  // 9 bytes, one fewer than the trailer needs.
  struct Case {
    const char* name;
    std::string bytes;
    ResStatus want;
  } cases[] = {
      {"empty.res", "", RES_SHORT_FILE},
      {"short.res", good.substr(good.size() - 9), RES_SHORT_FILE},
      {"magic.res", bad_magic, RES_BAD_MAGIC},
      {"version.res", bad_version, RES_BAD_VERSION},
      {"layout.res", too_many, RES_BAD_LAYOUT},
      {"name.res", no_nul, RES_BAD_NAME},
      {"entry.res", outside, RES_BAD_ENTRY},
  };
  for (const Case& c : cases) {
    put(c.name, c.bytes);
    EXPECT_FALSE(res_load(c.name)) << c.name;
    EXPECT_EQ(res_load_status(), c.want) << c.name << ": " << res_status_text(res_load_status());
  }
  EXPECT_FALSE(res_load("missing.res"));
  EXPECT_EQ(res_load_status(), RES_NOT_FOUND);
  EXPECT_EQ(Ofile_class.pool, nullptr);  // nothing left open by the failures
}

}  // namespace
