/*
 * Exercises the pool that limits how many stdio streams stay open behind Ofile objects. Each test
 * makes file specs in a fresh temporary directory, opens them with ofile_open and brackets stream
 * access with ofile_use and ofile_release. Between two uses the pool may close a stream, so the
 * FILE* has to be fetched again through ofile_use. The open count and list head in Ofile_class are
 * shared by the tests, so teardown empties the pool and checks both.
 */
#include "gprim/files/ofile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gprim/files/tempfile.h"
#include "tests/platform/temp_dir.h"

namespace {

class Pool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("/tmp/vyr-of-");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    ofile_close_all();
    EXPECT_EQ(Ofile_class.open_count, 0);
    EXPECT_EQ(Ofile_class.pool, nullptr);
    remove_temp_dir(dir);
  }
  // With empty text nothing is created on disk, so the spec names an absent file, as the tests of
  // creating modes need.
  FileSpec file(const std::string& name, const std::string& text = "") {
    std::string p = dir + "/" + name;
    if (!text.empty()) {
      FILE* f = fopen(p.c_str(), "wb");
      fputs(text.c_str(), f);
      fclose(f);
    }
    FileSpec s;
    EXPECT_TRUE(fs_parse_spec(&s, p.c_str()));
    return s;
  }
  std::string dir;
};

TEST_F(Pool, SixthOpenClosesTheLeastRecentlyUsedAndReopenKeepsItsOffset) {
  std::vector<Ofile*> files;
  for (int i = 0; i < 6; ++i) {
    FileSpec s = file("f" + std::to_string(i), "content of file " + std::to_string(i));
    Ofile* f = ofile_open(&s, "rb");
    ASSERT_NE(f, nullptr) << i;
    files.push_back(f);
    // Used and released before the others open, file 0 is the oldest idle stream when the sixth
    // open needs room. Its offset is then 7.
    if (i == 0) {
      // Read a little of the first file, then end the use.
      FILE* st = ofile_use(f);
      char buf[8] = {};
      ASSERT_EQ(fread(buf, 1, 7, st), 7u);
      EXPECT_STREQ(buf, "content");
      ofile_release(f);
    }
  }
  EXPECT_EQ(Ofile_class.open_count, 5);
  EXPECT_EQ(files[0]->stream, nullptr);  // the oldest was closed
  EXPECT_EQ(files[0]->saved_pos, 7);
  for (int i = 1; i < 6; ++i) EXPECT_NE(files[i]->stream, nullptr);

  FILE* st = ofile_use(files[0]);
  ASSERT_NE(st, nullptr);
  char buf[16] = {};
  ASSERT_EQ(fread(buf, 1, 8, st), 8u);
  EXPECT_STREQ(buf, " of file");  // continues where it was
  EXPECT_EQ(Ofile_class.pool, files[0]);  // moved to the head
  EXPECT_EQ(files[1]->stream, nullptr);  // the next oldest made room
  EXPECT_EQ(Ofile_class.open_count, 5);
  ofile_release(files[0]);
}

TEST_F(Pool, StreamsInUseAreNotClosed) {
  std::vector<Ofile*> files;
  for (int i = 0; i < 6; ++i) {
    FileSpec s = file("u" + std::to_string(i), "x");
    Ofile* f = ofile_open(&s, "rb");
    ASSERT_NE(f, nullptr);
    // The missing release is deliberate: a use count above 0 holds the stream open, so the count
    // may exceed five.
    ASSERT_NE(ofile_use(f), nullptr);
    files.push_back(f);
  }
  EXPECT_EQ(Ofile_class.open_count, 6);  // nothing could be closed
  for (Ofile* f : files) EXPECT_NE(f->stream, nullptr);
  for (Ofile* f : files) {
    ofile_release(f);
    ofile_release(f);  // never below 0
    EXPECT_EQ(f->uses, 0);
  }
}

TEST_F(Pool, AccessConflicts) {
  FileSpec s = file("shared", "data");
  struct Case {
    const char* first;
    const char* second;
    bool ok;
  } cases[] = {
      {"rb", "rb", true},  {"rb", "wb", false}, {"rb", "r+b", false},
      {"wb", "rb", false}, {"ab", "rb", true},
  };
  for (const Case& c : cases) {
    Ofile* a = ofile_open(&s, c.first);
    ASSERT_NE(a, nullptr) << c.first;
    Ofile* b = ofile_open(&s, c.second);
    EXPECT_EQ(b != nullptr, c.ok) << c.first << " then " << c.second;
    // Both objects must go, or the first access would still conflict in the next case.
    ofile_close_all();
  }
  FileSpec missing = file("missing");
  EXPECT_EQ(ofile_open(&missing, "rb"), nullptr);
  EXPECT_EQ(Ofile_class.pool, nullptr);  // the failed object is gone again
  Ofile* created = ofile_open(&missing, "ab");  // a mode that creates the file
  ASSERT_NE(created, nullptr);
  EXPECT_STREQ(created->mode, "ab");
}

TEST_F(Pool, WriteModeReopensWithoutTruncating) {
  FileSpec s = file("out.txt");
  Ofile* w = ofile_open(&s, "wb");
  ASSERT_NE(w, nullptr);
  // The kept mode is the one for reopening. Repeating "wb" would wipe the text already written,
  // whereas "ab" can be kept as it is.
  EXPECT_STREQ(w->mode, "r+b");
  FILE* st = ofile_use(w);
  fputs("hello", st);
  ofile_release(w);
  // Push it out of the pool.
  for (int i = 0; i < 5; ++i) {
    // With w the pool holds five after four of these opens; the fifth closes w, the least recently
    // used.
    FileSpec o = file("o" + std::to_string(i), "x");
    ASSERT_NE(ofile_open(&o, "rb"), nullptr);
  }
  ASSERT_EQ(w->stream, nullptr);
  st = ofile_use(w);
  ASSERT_NE(st, nullptr);
  // The stream resumes at offset 5, so these 6 bytes follow "hello" and the file ends with 11.
  fputs(" world", st);
  ofile_release(w);
  // Freed before the file is read back, so that buffered text has reached the disk.
  o_free(w);
  FILE* f = fopen((dir + "/out.txt").c_str(), "rb");
  char buf[32] = {};
  ASSERT_EQ(fread(buf, 1, sizeof buf - 1, f), 11u);
  fclose(f);
  EXPECT_STREQ(buf, "hello world");
}

TEST_F(Pool, TemporaryFilesAreDeletedWithTheirObject) {
  FileSpec s = file("temp.$$$");
  fs_tmp_add(&s);
  Ofile* t = ofile_open(&s, "w+b");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->mode, "r+b");
  t->temporary = 1;
  EXPECT_TRUE(fs_exists(&s));
  o_free(t);
  EXPECT_FALSE(fs_exists(&s));
  EXPECT_EQ(Ofile_class.open_count, 0);
}

TEST_F(Pool, ModesTooLongToKeepAreRefused) {
  FileSpec s = file("m", "x");
  // The file exists, so the refusal comes from the four-character mode; the modes accepted above
  // have at most three.
  EXPECT_EQ(ofile_open(&s, "rb+x"), nullptr);
}

}  // namespace
