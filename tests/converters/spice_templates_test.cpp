// Element templates: the file format, groups and alternatives, every code
// and the fallback of a template that set its type and then failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/templates.h"

namespace {

using spice::PartRecord;
using spice::Tokens;

// Loads template text into Templates, matches single element lines against it and inspects the
// PartRecord that results. Fixture holds what a match needs besides the line: the definitions, the
// tokenized .MODEL statements and a log. The text is loaded in the constructor, while models can
// be added afterwards, before match() is called. A "!" line names the part type and the line below
// it is the pattern, whose codes store tokens in the record.
struct Log : spice::MessageLog {
  std::vector<int> got;
  void report(int n, std::string_view) override { got.push_back(n); }
};

std::string message(int n) { return n == 14 ? "DC.Voltage.Source" : "Msg" + std::to_string(n); }

struct Fixture {
  spice::Templates t;
  spice::Definitions defs;
  std::vector<Tokens> models;
  Log log;
  explicit Fixture(const std::string& file) { t.load(file, message); }
  bool match(const std::string& line, PartRecord& r) {
    return t.match(models, spice::tokenize(line), defs, message, log, r);
  }
};

TEST(SpiceTemplates, HeadIsAPrefixOfTheName) {
  Fixture f("!Transistor\nQ %l %0 %1 %2\n");
  PartRecord r;
  EXPECT_TRUE(f.match("Q1 c b e", r));
  EXPECT_EQ(r.type, "Transistor");
  EXPECT_EQ(r.label, "Q1");
  EXPECT_TRUE(f.match("q12 c b e", r));
  EXPECT_FALSE(f.match("M1 c b e", r));
}

TEST(SpiceTemplates, GroupsRepeatThenTheRestFollows) {
  // The group takes zero or more tokens but must leave one for %m. With "DMOD" alone it takes
  // none; with "EXTRA DMOD" it swallows EXTRA. With nothing after the nodes, %m has no token and
  // the match fails.
  Fixture f("!Diode\nD %l %0 %1 ( %j ) %m\n");
  PartRecord r;
  ASSERT_TRUE(f.match("D1 a k DMOD", r));
  EXPECT_EQ(r.model, "DMOD");
  EXPECT_EQ(r.connection(0)->net, "a");
  EXPECT_EQ(r.connection(1)->net, "k");
  ASSERT_TRUE(f.match("D1 a k EXTRA DMOD", r));
  EXPECT_EQ(r.model, "DMOD");
  EXPECT_FALSE(f.match("D1 a k", r));
}

TEST(SpiceTemplates, Codes) {
  // "%^3OFF" refuses a token whose first three characters are OFF in either case, and consumes
  // nothing, so %m still gets all of "ON1". "#-2" and "#+2" force the sign of value 2, so 4.7 and
  // -4.7 both store -4.7 under the first. "@0_1e-6" scales value 0: 2.5 becomes 2.5e-6.
  Fixture f(
      "comment lines before the first template\n"
      "!Switch\nS %l %^3OFF%m\n"
      "!Neg\nN %l #-2\n"
      "!Pos\nP %l #+2\n"
      "!Scaled\nC %l @0_1e-6\n"
      "!14\nV %l %0\n"
      "!Any\nA %l X%_Y\n"
      "!Family\nU %l %o\n"
      "!Bar\nB %l ( | %j )\n");
  PartRecord r;
  EXPECT_FALSE(f.match("S1 OFF1", r));
  EXPECT_FALSE(f.match("S1 off1", r));
  ASSERT_TRUE(f.match("S1 ON1", r));
  EXPECT_EQ(r.model, "ON1");
  for (const char* v : {"-4.7", "4.7"}) {
    ASSERT_TRUE(f.match(std::string("N1 ") + v, r));
    EXPECT_DOUBLE_EQ(r.value(2)->value, -4.7);
    ASSERT_TRUE(f.match(std::string("P1 ") + v, r));
    EXPECT_DOUBLE_EQ(r.value(2)->value, 4.7);
  }
  EXPECT_FALSE(f.match("N1 X4", r));  // a letter is not a number here
  ASSERT_TRUE(f.match("C1 2.5", r));
  EXPECT_DOUBLE_EQ(r.value(0)->value, 2.5e-6);
  ASSERT_TRUE(f.match("V1 n", r));
  EXPECT_EQ(r.type, "DC.Voltage.Source");  // "!n" takes the message as it is
  EXPECT_TRUE(f.match("A1 XqY", r));
  EXPECT_FALSE(f.match("A1 XqZ", r));
  ASSERT_TRUE(f.match("U1 IO_LS", r));
  EXPECT_EQ(r.family, "IO_LS");
  ASSERT_TRUE(f.match("B1 | x |", r));
  EXPECT_EQ(r.type, "Bar");
}

TEST(SpiceTemplates, ControlAndModelScan) {
  Fixture f(
      "!CCCS\nF %l %3 %2 %c_0_1 #0\n"
      "!Diode\nD %l %0 %1 %m <scan> .MODEL <%m> D ( IS @0_1 | BV #-6 | %j )\n");
  f.models.push_back(spice::tokenize(".MODEL OTHER D(IS=1)"));
  f.models.push_back(spice::tokenize(".MODEL DX D(IS=2n BV=50 N=2)"));
  PartRecord r;
  ASSERT_TRUE(f.match("F1 o 0 VS 3", r));
  EXPECT_EQ(r.control, "VS");
  EXPECT_EQ(r.connection(0)->net, "TODO");
  EXPECT_EQ(r.connection(1)->net, "TODO");
  ASSERT_TRUE(f.match("D1 a k DX", r));
  EXPECT_DOUBLE_EQ(r.value(0)->value, 2e-9);
  EXPECT_EQ(r.value(6)->value, -50);
  EXPECT_FALSE(f.match("D1 a k NOMODEL", r));
}

TEST(SpiceTemplates, TypeByMessageIsTheFallback) {
  // For "R1 a b" the first template sets its type from message 14, then fails at EXTRA, and the
  // complete match of the second wins. For "R1" alone neither completes, so the partial record is
  // returned as a success. %n_14 turns the message's dots into blanks, unlike "!14".
  Fixture f("!First\nR %l %n_14 EXTRA\n!Second\nR %l %0 %1\n");
  PartRecord r;
  ASSERT_TRUE(f.match("R1 a b", r));
  EXPECT_EQ(r.type, "Second");
  ASSERT_TRUE(f.match("R1", r));  // only the partial record of the first
  EXPECT_EQ(r.type, "DC Voltage Source");
}

TEST(SpiceTemplates, MalformedCodesAndFiles) {
  // A bad code fails its template at match time with one message, and the next template is still
  // tried, hence two messages from one line.
  Fixture f("!Bad\nR %l @x\n!Bad2\nR %l %^0\n!Open\nR %l ( %j\n!EOF_TEMPLATE_FILE\n!After\nR %l\n");
  PartRecord r;
  EXPECT_FALSE(f.match("R1 3", r));
  EXPECT_EQ(f.log.got, (std::vector<int>{spice::MSG_TEMPLATE_CODE, spice::MSG_TEMPLATE_CODE}));
  EXPECT_EQ(f.t.size(), 2u);  // the open group's template is dropped, nothing after the end
  // Both "\r\n" and "\n\r" count as a single line end.
  Fixture crlf("!A\r\nR %l\r\n!B\n\rC %l\n");
  EXPECT_EQ(crlf.t.size(), 2u);
  Fixture long_body("!A\nR %l\n!B\n" + std::string(3000, 'x') + "\n!C\nC %l\n");
  EXPECT_EQ(long_body.t.size(), 1u);  // reading stops at the long body
}

TEST(SpiceTemplates, LoopsWithoutTokensStop) {
  // An alternative that begins with a group can come round without taking
  // a token; the matcher's bound ends it.
  Fixture f("!Loop\nR %l ( ( %j ) ) ZZZ\n");
  PartRecord r;
  EXPECT_FALSE(f.match("R1 a b c d e f", r));
}

}  // namespace
