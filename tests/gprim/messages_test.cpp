// Message files: syntax, escapes, malformed files, the OEM conversion and the
// toolkit's own message file.
#include "gprim/core/messages.h"

#include "gprim/core/error.h"
#include "gprim/files/filespec.h"
#include "gprim/core/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns a table that the caller must release with m_free, or null when the loader refuses the
// text. The rewind is needed because writing leaves the stream at its end, and C requires a
// repositioning between writing and reading. The temporary file is closed before the table is
// returned, so every later read of an entry also shows that the table does not depend on the open
// file.
MsgTable load_text(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  MsgTable t = load_messages(f);
  std::fclose(f);
  return t;
}

// Copies the entries so that they compare by content, not by address. A null entry becomes
// "<null>" because a std::string cannot be built from a null pointer. A null table gives an empty
// vector, just as a table of zero messages does.
std::vector<std::string> entries(MsgTable t) {
  std::vector<std::string> out;
  for (int i = 0; i < m_count(t); i++) out.push_back(t[i] ? t[i] : "<null>");
  return out;
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override { error_reset(); }
  // The DBCS mode and the memory level are global, so they are put back here, where a failed
  // ASSERT in the test body cannot skip it.
  void TearDown() override {
    m_dbcs_mode = 0;
    mem_set_level(0);
    error_reset();
  }
};

TEST_F(Messages, FilesAndTheirTables) {
  // The header holds the number of messages, then the scratch size, which includes the terminator:
  // with 5, "abcdefgh" is cut to the four letters "abcd". Outside an escape an underscore becomes
  // a space, so x_y\_z loads as "x y_z". At the end of the file, plain text read so far is kept
  // ("de"), but a message broken off inside an escape is dropped and its entry stays null.
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> expect;
  } cases[] = {
      {"plain", "2 20\n\"one\"\n\"two\"\n", {"one", "two"}},
      {"comments and numbers outside quotes", "2 20 first 1 \"a\" 2: second \"b\"", {"a", "b"}},
      {"header larger than the strings", "3 20\n\"a\" \"b\"\n", {"a", "b", "<null>"}},
      {"more strings than the header", "1 20 \"a\" \"b\"", {"a"}},
      {"escapes", "1 40 \"x_y\\_z\\x41\\X4a\\n\\\"\\\\\"", {"x y_zAJ\n\"\\"}},
      {"empty messages", "2 8 \"\" \"\"", {"", ""}},
      {"message longer than the scratch size is cut", "2 5 \"abcdefgh\" \"xy\"", {"abcd", "xy"}},
      {"file ends inside a message", "3 50 \"abc\" \"de", {"abc", "de", "<null>"}},
      {"file ends after a backslash", "2 50 \"abc\\", {"abc", "<null>"}},
      {"file ends inside a hexadecimal escape", "2 50 \"ab\\x4", {"ab", "<null>"}},
      {"one hexadecimal digit", "1 50 \"\\x4z\"", {"\x04"}},
      {"no hexadecimal digit", "1 50 \"a\\xzzb\"", {"ab"}},
      {"zero messages", "0 10", {}},
  };
  for (const Case& c : cases) {
    MsgTable t = load_text(c.file);
    // Without this check a failed load would pass the "zero messages" case, because entries gives
    // an empty vector for a null table too.
    ASSERT_NE(t, nullptr) << c.what;
    EXPECT_EQ(entries(t), c.expect) << c.what;
    m_free(t);
  }
}

TEST_F(Messages, MalformedHeadersFailTheLoad) {
  // A missing, non-numeric or negative number fails the load, as do a scratch size of zero and a
  // count of 100000. A count of zero is not among them: "0 10" loads as an empty table.
  const char* files[] = {"",           "\"text\"",       "3",
                         "3 x \"a\"",  "-1 20 \"a\"",    "2 0 \"a\" \"b\"",
                         "2 -5 \"a\"", "100000 20 \"a\""};
  for (const char* f : files) {
    MsgTable t = load_text(f);
    EXPECT_EQ(t, nullptr) << f;
    m_free(t);
  }
  EXPECT_EQ(load_messages(nullptr), nullptr);
  // A refused file shows in the null result alone; the error code stays at the zero that SetUp
  // left.
  EXPECT_EQ(error_last(), 0);
}

TEST_F(Messages, LookupsByNumberStayInTheTable) {
  // Three messages are announced but two are present. m_count reports the header's 3, index 2 is
  // in range with a null entry, and index 3 is the first one outside. m_text gives null for both,
  // so its result does not tell them apart.
  MsgTable t = load_text("3 10 \"a\" \"b\"");
  EXPECT_EQ(m_count(t), 3);
  EXPECT_STREQ(m_text(t, 0), "a");
  EXPECT_EQ(m_text(t, 2), nullptr);
  EXPECT_EQ(m_text(t, 3), nullptr);
  EXPECT_EQ(m_text(t, -1), nullptr);
  EXPECT_EQ(m_text(nullptr, 0), nullptr);
  EXPECT_EQ(m_count(nullptr), 0);
  m_free(t);
  m_free(nullptr);
}

TEST_F(Messages, OemBytesBecomeAnsi) {
  struct Case {
    unsigned char oem, ansi;
  } cases[] = {
      {'A', 'A'},
      {0x7E, 0x7E},
      {0x80, 0xC7},
      {0x81, 0xFC},
      {0x82, 0xE9},
      {0x8E, 0xC4},
      {0x99, 0xD6},
      {0x9A, 0xDC},
      {0x9C, 0xA3},
      {0x9F, 0x83},
      {0xA4, 0xF1},
      {0xAB, 0xBD},
      {0xAE, 0xAB},
      {0xC4, '-'},
      {0xB3, '|'},
      {0xDA, '+'},
      {0xE1, 0xDF},
      {0xE6, 0xB5},
      {0xF1, 0xB1},
      {0xF6, 0xF7},
      {0xFA, 0xB7},
      {0xFD, 0xB2},
      {0xFF, 0xA0},
      // The ten bytes that stay as they are.
      {0xF8, 0xF8},
      {0xBB, 0xBB},
      {0xDF, 0xDF},
      {0xB2, 0xB2},
      {0xBA, 0xBA},
      {0xB4, 0xB4},
      {0xB9, 0xB9},
      {0xBC, 0xBC},
      {0xB0, 0xB0},
      {0xB5, 0xB5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_oem_to_ansi_byte(c.oem), c.ansi) << std::hex << (int)c.oem;
    // The same byte also goes through the in-place string conversion, with an 'x' behind it to
    // show that the following character is left alone.
    char s[3] = {(char)c.oem, 'x', 0};
    m_oem_to_ansi(s);
    // The cast matters where char is signed: 0xC7 would otherwise compare as a negative number.
    EXPECT_EQ((unsigned char)s[0], c.ansi);
    EXPECT_EQ(s[1], 'x');
  }
  // Loaded messages are converted.
  MsgTable t = load_text("1 10 \"\x82t\xB0\"");
  EXPECT_STREQ(t[0], "\xE9t\xB0");
  m_free(t);
}

TEST_F(Messages, DbcsModeTakesTwoByteCharactersAsTheyAre) {
  // The mode has to be set before loading, because quotes and escapes are recognised while the
  // file is read.
  m_dbcs_mode = 1;
  // A trail byte may look like a quote, a backslash or an underscore.
  MsgTable t = load_text("2 20 \"a\x81\"b\x82\\_\" \"\x82\"");
  ASSERT_NE(t, nullptr);
  // 0x81 takes the quote as its trail byte and 0x82 takes the backslash. The underscore is
  // therefore no longer escaped and becomes a space, and the next quote ends the message.
  EXPECT_STREQ(t[0], "a\x81\"b\x82\\ ");
  // Here the quote after the lead byte is its trail byte: the file ends inside the message.
  EXPECT_STREQ(t[1], "\x82\"");
  m_free(t);
  char s[] = "\x82\x5C\x41\xB0";
  m_oem_to_ansi(s);
  EXPECT_STREQ(s, "\x82\x5C\x41\xB0");
  // A lead byte with nothing after it must not take the terminator as its trail byte.
  char end[] = "ab\x82";
  m_oem_to_ansi(end);
  EXPECT_STREQ(end, "ab\x82");
}

TEST_F(Messages, FormatsAreCheckedAgainstTheirArguments) {
  // The kinds string has one letter for each argument, in order, and must be used up exactly: "%s"
  // with "sd" fails just as "%s %d %d" does. A fixed width is accepted, but '*' is refused because
  // it would take another argument, and "%%" takes none. "%x" counts as kind 'd', while "%ld" does
  // not.
  struct Case {
    const char* fmt;
    const char* kinds;
    int ok;
  } cases[] = {
      {"INTERNAL ERROR: %s.%d, contact QAW\n", "sd", 1},
      {"%s %d", "ds", 0},
      {"%s", "sd", 0},
      {"%s %d %d", "sd", 0},
      {"%-10s%5d", "sd", 1},
      {"100%% %c", "c", 1},
      {"%n", "d", 0},
      {"%*d", "d", 0},
      {"%ld", "d", 0},
      {"plain", "", 1},
      {"%", "d", 0},
      {"%x", "d", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(m_format_ok(c.fmt, c.kinds), c.ok) << c.fmt;
  EXPECT_EQ(m_format_ok(nullptr, "s"), 0);
}

TEST_F(Messages, RunningOutOfMemoryFreesWhatWasLoaded) {
  mem_shutdown();
  mem_test_arena_limit(1);
  mem_init();
  // Allocated before the rest is filled, so that freeing it later leaves one gap of known size.
  void* hole = mem_alloc(100, "hole");
  std::vector<void*> fill;
  mem_set_level(-1);
  // A size is repeated until it fails and then halved, from 32768 down to 4, so that small
  // leftovers are used up as well.
  for (unsigned size = 32768; size >= 4;) {
    if (void* p = mem_alloc(size, "fill")) fill.push_back(p);
    else size /= 2;
  }
  mem_free(hole);
  // The scratch buffer takes 40 bytes and the two long strings 21 each with their terminators.
  // That is 82 of the 100 bytes before the pointers and the third string, so the load must fail
  // partway.
  MsgTable t = load_text("3 40 \"aaaaaaaaaaaaaaaaaaaa\" \"bbbbbbbbbbbbbbbbbbbb\" \"c\"");
  EXPECT_EQ(t, nullptr);
  // The pointer block and the scratch buffer went back: the hole is whole again.
  EXPECT_NE(mem_alloc(100, "hole again"), nullptr);
  mem_set_level(0);
  mem_shutdown();
  mem_test_arena_limit(-1);
}

TEST_F(Messages, ToolkitMessageFileHasEveryMessageTheToolkitUses) {
  FileSpec spec{};
  ASSERT_TRUE(fs_parse_spec(&spec, VYR_SOURCE_DIR "/data/env.msg"));
  MsgTable t = m_load_spec(&spec);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(m_count(t), 170);
  // Numbers the toolkit looks up; 169 is the last index in a table of 170. Renumbering the message
  // file breaks these lookups even if the count stays the same.
  const int used[] = {0,   1,   3,   9,   10,  11,  15,  21,  43,  44,  45,  46,  47,  48,
                      49,  76,  77,  78,  79,  80,  81,  91,  92,  93,  94,  95,  97,  100,
                      109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 120, 121, 122, 123,
                      124, 125, 126, 137, 149, 150, 151, 152, 153, 167, 168, 169};
  for (int n : used) {
    ASSERT_NE(m_text(t, n), nullptr) << n;
    EXPECT_GT(std::strlen(m_text(t, n)), 0u) << n;
  }
  // The kinds give the arguments each message is formatted with. A translated text that swaps %s
  // and %d in message 76 would fail here.
  EXPECT_TRUE(m_format_ok(t[76], "sd"));
  EXPECT_TRUE(m_format_ok(t[77], "d"));
  EXPECT_TRUE(m_format_ok(t[80], "s"));
  EXPECT_TRUE(m_format_ok(t[100], "s"));
  EXPECT_STREQ(t[76], "INTERNAL ERROR: %s.%d, contact QAW\n");
  // The modifier names end in the character that joins them to a key.
  for (int n : {167, 168, 169}) EXPECT_EQ(t[n][std::strlen(t[n]) - 1], '+');
  m_free(t);
}

TEST_F(Messages, LoadingByName) {
  // A missing file and a null name or specification give a null table, not an internal error.
  EXPECT_EQ(m_load_file(VYR_SOURCE_DIR "/data/no-such-file.msg"), nullptr);
  EXPECT_EQ(m_load_file(nullptr), nullptr);
  EXPECT_EQ(m_load_spec(nullptr), nullptr);
  MsgTable t = m_load_file(VYR_SOURCE_DIR "/data/env.msg");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t[1], "OK");
  m_free(t);
}

}  // namespace
