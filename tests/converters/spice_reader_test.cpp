// The netlist reader: title line, comments, ";" cut, "+" continuation,
// the 2047-character statement, ".END" and the ".control" block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converters/spicevyr/netlist_reader.h"
#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/tokens.h"
#include "tests/converters/spice_support.h"

namespace {

// Feeds netlist text from memory through NetlistReader and compares the statements and message
// numbers that come out. A file is opened by path, next() is called with that path until it
// returns false, and several files can be open at once up to a fixed number of levels. Log keeps
// the numbers in order, so a test can check both which messages came and how often. The last test
// covers tokenize(), which cuts a statement into words.
struct Log : spice::MessageLog {
  std::vector<int> got;
  void report(int n, std::string_view) override { got.push_back(n); }
};

std::vector<std::string> read_all(const std::string& text, Log* log = nullptr) {
  spice_test::MemoryFiles files;
  files.files["/n/a.cir"] = text;
  spice::NetlistReader reader(files, log);
  std::vector<std::string> out;
  EXPECT_TRUE(reader.open("/n/a.cir", 0, true));
  std::string s;
  while (reader.next("/n/a.cir", s)) out.push_back(s);
  // Running out of statements closes the file by itself, so a caller that reads to the end need
  // not call close().
  EXPECT_FALSE(reader.is_open("/n/a.cir"));
  return out;
}

using Lines = std::vector<std::string>;

// A continuation's "+" becomes one blank and the blanks around it stay, which is why "R1 1", "+ 0"
// and "  + 1k" join with two and then four blanks. Lines made only of separators vanish. ".end"
// stops reading in either case, but ".ends" does not, and a ".endc" with no open block is passed
// on as a statement.
TEST(SpiceReader, Statements) {
  struct Case {
    const char* text;
    Lines want;
  } cases[] = {
      // The first line is the title, even when it looks like an element.
      {"R1 1 0 1k\nR2 2 0 1k\n", {"R2 2 0 1k"}},
      {"title\n* comment\n  * indented comment\nR1 1 0 1k ; cut here\n", {"R1 1 0 1k "}},
      {"title\nR1 1\n+ 0\n  + 1k\n", {"R1 1  0    1k"}},
      // A comment line ends the statement; the continuation stands alone.
      {"title\nR1 1\n* c\n+ 0 1k\n", {"R1 1", "+ 0 1k"}},
      {"title\n\n ;;; \n(),=\nC1 1 0 1u\n", {"C1 1 0 1u"}},
      {"title\nR1 1 0 1\n.end\nR2 1 0 1\n", {"R1 1 0 1"}},
      {"title\n.subckt s a\n.ends\n.END\nR2\n", {".subckt s a", ".ends"}},
      {"title\r\nR1 1 0 1\r\n.endc\r\nR2 1 0 2\r\n", {"R1 1 0 1", ".endc", "R2 1 0 2"}},
      {"title\n.control\nrun\nplot v(1)\n.endc\nR1 1 0 1\n", {"R1 1 0 1"}},
      {"title\n.control\nrun\n", {}},
      {"", {}},
      {"only a title", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_all(c.text), c.want) << c.text;
}

TEST(SpiceReader, LongLinesAreCutAndSaid) {
  Log log;
  std::string text = "t\nR1 1 0 " + std::string(100000, 'x') + "\nR2 1 0 1\n";
  Lines got = read_all(text, &log);
  ASSERT_EQ(got.size(), 2u);
  // The rest of the overlong line is dropped rather than read as a new statement, so R2 still
  // arrives whole.
  EXPECT_EQ(got[0].size(), spice::kMaxStatement);
  EXPECT_EQ(got[1], "R2 1 0 1");
  EXPECT_EQ(log.got, std::vector<int>{spice::MSG_LINE_CUT});

  Log joined;
  std::string parts = "t\nR1";
  // Each continuation adds 102 characters, so 30 of them make 3062 with "R1", past the limit.
  // Several arrive after the statement is full, yet the cut is reported once.
  for (int i = 0; i < 30; i++) parts += "\n+ " + std::string(100, 'y');
  got = read_all(parts + "\n", &joined);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), spice::kMaxStatement);
  EXPECT_EQ(joined.got, std::vector<int>{spice::MSG_LINE_CUT});
}

TEST(SpiceReader, ControlBlockIsOneMessage) {
  Log log;
  read_all("t\n.control\nrun\n.endc\n.CONTROL\n.ENDC\n", &log);
  EXPECT_EQ(log.got, (std::vector<int>{spice::MSG_CONTROL_SKIPPED, spice::MSG_CONTROL_SKIPPED}));
}

TEST(SpiceReader, LevelsAndMissingFiles) {
  spice_test::MemoryFiles files;
  Log log;
  spice::NetlistReader reader(files, &log);
  EXPECT_FALSE(reader.open("/none", 0, true));
  EXPECT_EQ(log.got, std::vector<int>{spice::MSG_FILE_NOT_FOUND});
  for (int i = 0; i < spice::kMaxLevels; i++) {
    std::string name = "/f" + std::to_string(i);
    files.files[name] = "t\nR1 1 0 1\n";
    EXPECT_TRUE(reader.open(name, 0, true));
  }
  EXPECT_TRUE(reader.full());
  // The file exists, so only the lack of a free level can make this open fail.
  files.files["/f9"] = "x";
  EXPECT_FALSE(reader.open("/f9", 0, true));
  reader.close("/f0");
  EXPECT_FALSE(reader.full());
  reader.close_all();
  EXPECT_FALSE(reader.is_open("/f1"));
}

TEST(SpiceReader, SkipsCircuits) {
  spice_test::MemoryFiles files;
  // Skipping one circuit passes everything up to the first ".end"; "t2" is then taken as the
  // title, leaving R2 as the first statement.
  files.files["/a"] = "t1\nR1 1 0 1\n.end\nt2\nR2 1 0 2\n.end\n";
  Log log;
  spice::NetlistReader reader(files, &log);
  ASSERT_TRUE(reader.open("/a", 1, true));
  std::string s;
  ASSERT_TRUE(reader.next("/a", s));
  EXPECT_EQ(s, "R2 1 0 2");
  ASSERT_TRUE(reader.open("/b", 0, true) == false);
  files.files["/c"] = "t1\n.end\n";
  // Asking to skip more circuits than the file holds is reported, but the open still succeeds. The
  // check reads the last message because the missing "/b" has already logged one.
  ASSERT_TRUE(reader.open("/c", 3, true));
  EXPECT_EQ(log.got.back(), spice::MSG_FEWER_CIRCUITS);
}

TEST(SpiceTokens, Separators) {
  using spice::Tokens;
  EXPECT_EQ(spice::tokenize("  R1 1,0=(2k) ;x"), (Tokens{"R1", "1", "0", "2k", "x"}));
  EXPECT_EQ(spice::tokenize("R1 1 0 {a b} x"), (Tokens{"R1", "1", "0", "{a b}", "x"}));
  EXPECT_EQ(spice::tokenize("E {f(1,2)} {open"), (Tokens{"E", "{f(1,2)}", "{open"}));
  // With the probe separators, commas and parentheses stay inside a token, so "V(1,2)" remains one
  // word.
  EXPECT_EQ(spice::tokenize(".PLOT TRAN V(1,2) I(R1)", spice::kProbeSeparators),
            (Tokens{".PLOT", "TRAN", "V(1,2)", "I(R1)"}));
  EXPECT_TRUE(spice::tokenize(" ;,=()\n\t").empty());
}

}  // namespace
