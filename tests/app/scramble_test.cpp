/*
 * Runs the scrambler, the byte reverser and the letter-line encoder on small buffers and compares
 * the bytes before and after. The scrambler XORs each four-byte word with a four-byte window of
 * the key and with the seed, so a second call with the same seed restores the data. The key is
 * state shared by the whole program: the test that replaces it ends by passing a null, which
 * brings the earlier key back for the tests that follow.
 */
#include "app/files/scramble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(Scramble, IsItsOwnInverseForEveryLength) {
  for (int len = 0; len <= 200; ++len) {
    std::vector<uint8_t> plain(len), buf;
    for (int i = 0; i < len; ++i) plain[i] = (uint8_t)(i * 37 + 11);
    buf = plain;
    scramble_words(buf.data(), len, 12345 + len);
    // Lengths 0 to 3 hold no whole word, so there the buffer stays equal to the plain bytes.
    if (len >= 4) {
      EXPECT_NE(buf, plain) << len;
    }
    scramble_words(buf.data(), len, 12345 + len);
    EXPECT_EQ(buf, plain) << len;
  }
}

TEST(Scramble, LeavesTheBytesAfterTheLastWholeWord) {
  uint8_t buf[7] = {1, 2, 3, 4, 5, 6, 7};
  scramble_words(buf, 7, -1);
  EXPECT_EQ(buf[4], 5);
  EXPECT_EQ(buf[5], 6);
  EXPECT_EQ(buf[6], 7);
}

TEST(Scramble, KeyWindowsRunOverThirtySevenPositionsThenStartAgain) {
  // Zeros scrambled with seed 0 show the key window of every word.
  std::vector<uint8_t> buf(4 * 40, 0);
  EXPECT_EQ(scramble_words(buf.data(), (int)buf.size(), 0), 40 % 37);
  const char* key = scramble_key();
  ASSERT_EQ(std::strlen(key), 39u);
  for (int w = 0; w < 40; ++w) {
    // Word 36 uses key[36] to key[39] and word 37 starts again at key[0].
    int p = w % 37;
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(buf[4 * w + b], (uint8_t)key[p + b]) << w;  // key[39] is the zero byte
  }
  // The seed is XORed into every word, little-endian.
  uint8_t one[4] = {};
  scramble_words(one, 4, 0x01020304);
  EXPECT_EQ(one[0], (uint8_t)(key[0] ^ 0x04));
  EXPECT_EQ(one[3], (uint8_t)(key[3] ^ 0x01));
}

TEST(Scramble, KeyIsASettingOfThirtyNinePrintableCharacters) {
  std::string old = scramble_key();
  EXPECT_FALSE(set_scramble_key("short"));
  // This is 39 characters long, so only the line feed can make it fail.
  EXPECT_FALSE(set_scramble_key("0123456789012345678901234567890123456\n8"));
  EXPECT_EQ(old, scramble_key());
  uint8_t a[8] = {}, b[8] = {};
  scramble_words(a, 8, 7);
  ASSERT_TRUE(set_scramble_key("abcdefghijklmnopqrstuvwxyz0123456789ABC"));
  scramble_words(b, 8, 7);
  EXPECT_NE(0, std::memcmp(a, b, 8));
  EXPECT_TRUE(set_scramble_key(nullptr));
  EXPECT_EQ(old, scramble_key());
}

TEST(Scramble, ReverseBytes) {
  uint8_t buf[5] = {1, 2, 3, 4, 5};
  reverse_bytes(buf, 5);
  EXPECT_EQ(0, std::memcmp(buf, "\5\4\3\2\1", 5));
  reverse_bytes(buf, 0);
}

TEST(Scramble, LetterLineUsesOnlyAToP) {
  uint8_t plain[32];
  for (int i = 0; i < 32; ++i) plain[i] = (uint8_t)(i * 8);
  char line[LETTER_LINE];
  // Each byte becomes two letters: 32 * 2 + 2 for the line end = 66.
  ASSERT_EQ(encode_letter_line(plain, 32, 999, line), 66);
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(line[i] >= 'A' && line[i] <= 'P');
  EXPECT_EQ(line[64], '\r');
  EXPECT_EQ(line[65], '\n');
  EXPECT_EQ(encode_letter_line(plain, 0, 999, line), 2);
}

TEST(Scramble, FileSizes) {
  EXPECT_EQ(letter_file_size(23, 0), 23);
  EXPECT_EQ(letter_file_size(23, 31), 23 + 64);
  EXPECT_EQ(letter_file_size(23, 32), 23 + 66);
  // The 33rd byte opens a second line of two letters and a line end, hence 4 more.
  EXPECT_EQ(letter_file_size(23, 33), 23 + 66 + 4);
  EXPECT_EQ(letter_file_size(23, 64), 23 + 132);
  EXPECT_EQ(letter_file_size(23, 0x7FFFFFFFL), -1);
}

}  // namespace
