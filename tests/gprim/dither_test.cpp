// The dither table: the delivered file, and a table of damaged ones.
#include <cstdlib>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gprim/draw/dither.h"

namespace {

// Feeds dither_read from temporary files and looks at the table it installs, one pair of
// hexadecimal bytes for each line. A good read replaces the table and a refused one leaves the
// former in place, reporting the line at fault. The table is shared by all tests here, so those
// that fill it end with dither_free. The streams stay with the caller, who closes them after the
// read.
FILE* stream_of(const std::string& text) {
  FILE* f = tmpfile();
  fputs(text.c_str(), f);
  rewind(f);
  return f;
}

// Both numbers are masked to one byte to stay at two digits, since the reader refuses three. For i
// = 40 the line is "28 18": 40 * 7 = 280 is 118 in hexadecimal, cut to 18.
std::string lines(int n) {
  std::string s;
  char buf[16];
  for (int i = 0; i < n; i++) {
    snprintf(buf, sizeof buf, "%02x %02x\n", i & 0xFF, (i * 7) & 0xFF);
    s += buf;
  }
  return s;
}

TEST(Dither, DeliveredTableHas256PairsOfPaletteIndices) {
  FILE* f = fopen(VYR_SOURCE_DIR "/data/dither", "r");
  ASSERT_NE(f, nullptr);
  int bad = -1;
  EXPECT_EQ(dither_read(f, &bad), 1);
  fclose(f);
  EXPECT_EQ(bad, 0);
  ASSERT_EQ(dither_count(), 256);
  for (int i = 0; i < 256; i++) {
    // The reader itself accepts any byte up to FF, so the limit of 16 palette entries has to be
    // checked on the delivered data.
    EXPECT_LT(dither_table()[i].a, 16) << i;
    EXPECT_LT(dither_table()[i].b, 16) << i;
  }
  // Black is black twice, white is white twice.
  EXPECT_EQ(dither_table()[0].a, 0);
  EXPECT_EQ(dither_table()[255].b, 15);
  dither_free();
  EXPECT_EQ(dither_table(), nullptr);
}

TEST(Dither, ReadsLinesAsTheyAreWritten) {
  // Covers both letter cases, a carriage return, trailing blanks and an empty line, which adds no
  // pair.
  FILE* f = stream_of("0a FF\r\n00 01  \n\n");
  EXPECT_EQ(dither_read(f, nullptr), 1);
  fclose(f);
  ASSERT_EQ(dither_count(), 2);
  EXPECT_EQ(dither_table()[0].a, 0x0A);
  EXPECT_EQ(dither_table()[0].b, 0xFF);
  EXPECT_EQ(dither_table()[1].b, 0x01);
  f = stream_of(lines(256));
  EXPECT_EQ(dither_read(f, nullptr), 1);
  fclose(f);
  EXPECT_EQ(dither_count(), 256);
  dither_free();
}

TEST(Dither, DamagedTablesAreRejectedAndKeepTheOldOne) {
  FILE* f = stream_of("01 02\n");
  ASSERT_EQ(dither_read(f, nullptr), 1);
  fclose(f);
  struct Case {
    const char* what;
    std::string text;
    // Counted from 1. A value of 0 means that no single line is at fault because the file holds no
    // pair at all.
    int bad_line;
  } cases[] = {
      {"empty", "", 0},
      {"only blank lines", "\n\n", 0},
      {"one byte", "0a\n", 1},
      {"not hexadecimal", "00 00\n0g 10\n", 2},
      {"no blank between", "00-00\n", 1},
      {"three digits", "000 00\n", 1},
      {"a third byte", "00 00 00\n", 1},
      {"257 lines", lines(257), 257},
      {"an over-long line", "00 00" + std::string(200, ' ') + "x\n", 1},
      {"a NUL byte", std::string("00 0\0\n", 6), 1},
  };
  for (const Case& k : cases) {
    FILE* s = tmpfile();
    // Written by length, because fputs would stop at the NUL byte that one of the cases contains.
    fwrite(k.text.data(), 1, k.text.size(), s);
    rewind(s);
    int bad = -1;
    EXPECT_EQ(dither_read(s, &bad), 0) << k.what;
    EXPECT_EQ(bad, k.bad_line) << k.what;
    fclose(s);
    // The single pair read at the start must survive every refusal.
    ASSERT_EQ(dither_count(), 1) << k.what;
    EXPECT_EQ(dither_table()[0].b, 2) << k.what;
  }
  EXPECT_EQ(dither_read(nullptr, nullptr), 0);
  dither_free();
}

TEST(Dither, MissingFileFailsTheLoad) {
  // No archive and no file "dither" in the working directory of the test.
  FILE* probe = fopen("dither", "r");
  if (probe) {
    fclose(probe);
    GTEST_SKIP() << "a file named dither lies in the working directory";
  }
  // Nor through the data directory the test programs are given.
  std::string data = getenv("VYR_DATA") ? getenv("VYR_DATA") : "";
  unsetenv("VYR_DATA");
  EXPECT_EQ(dither_load(), 0);
  EXPECT_EQ(dither_table(), nullptr);
  if (!data.empty()) setenv("VYR_DATA", data.c_str(), 1);
}

}  // namespace
