// Message names: the delivered message files name their messages at the
// right numbers; a misnumbered or doubled name is refused with its line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tools/msgnames/msgnames.h"

namespace {

// Scans message files into a map from name to number and checks the header made from such a map. A
// message's number is its position in the file, counted from 0, and the number written beside it
// must agree. msgnames_scan returns 1 or 0 and puts the line at fault in front of its message.
std::string source(const char* name) {
  std::ifstream in(std::string(VYR_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MsgNames, TheDeliveredFilesNameTheirMessages) {
  struct Case {
    const char* file;
    const char* name;
    int number;
  } cases[] = {
      {"env.msg", "INTERNAL_ERROR", 76}, {"env.msg", "KEY_CTRL", 169},
      {"wvyr.msg", "READ_FAILED", 34},   {"wvyr.msg", "NEWER_VERSION", 235},
      {"wvyr.msg", "MICRO", 828},
  };
  for (const Case& c : cases) {
    std::map<std::string, int> names;
    std::string error;
    ASSERT_EQ(msgnames_scan(source(c.file), &names, &error), 1) << c.file << ":" << error;
    // A name that is not in the map reads as 0 through operator[], which differs from the numbers
    // expected here.
    EXPECT_EQ(names[c.name], c.number) << c.file << " " << c.name;
  }
}

TEST(MsgNames, BadFilesAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"3 64\n0 A \"x\"\n2 B \"y\"\n2 \"\"\n", "3: B is written as 2 but is message 1"},
      {"2 64\n0 A \"x\"\n1 A \"y\"\n", "3: A names two messages"},
      {"3 64\n0 \"a \\\" quote\"\n1 B \"y\"\n", "4: the file ends after 2 of 3 messages"},
      {"no header", "1: no message count and scratch size"},
  };
  for (const Case& c : cases) {
    std::map<std::string, int> names;
    std::string error;
    EXPECT_EQ(msgnames_scan(c.text, &names, &error), 0) << c.text;
    EXPECT_EQ(error, c.why) << c.text;
  }
}

TEST(MsgNames, TheHeaderDefinesEachName) {
  // The prefix and an underscore go before the name.
  std::string h = msgnames_header({{"A", 1}, {"B_2", 20}}, "MSG", "x.msg");
  EXPECT_NE(h.find("constexpr int MSG_A = 1;\n"), std::string::npos);
  EXPECT_NE(h.find("constexpr int MSG_B_2 = 20;\n"), std::string::npos);
}

}  // namespace
