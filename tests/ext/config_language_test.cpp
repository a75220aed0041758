// The configuration language: tokens, statements, the checks of each
// routine's arguments and the diagnostics that end a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ext/config/config_lexer.h"
#include "ext/config/config_parser.h"

namespace {

struct Recorded {
  std::vector<std::string> calls;  // "Routine(arg|arg)"
  std::vector<std::string> reports;
  // The default, -1, matches no routine, so by default every call lets the file go on.
  int end_on = -1;  // the routine whose call ends the file
};

// Arguments are joined by their text whatever their type, so the number 12 and the string "12"
// look the same in the record. Returning -1 makes the parser stop without a report of its own.
int record_call(void* ctx, const ConfigCall& call) {
  auto* r = static_cast<Recorded*>(ctx);
  std::string s = std::string(call.name) + "(";
  for (int i = 0; i < call.count; ++i) s += (i ? "|" : "") + std::string(call.args[i].text);
  r->calls.push_back(s + ")");
  return call.routine == r->end_on ? -1 : 0;
}
void record_report(void* ctx, const char* text) {
  static_cast<Recorded*>(ctx)->reports.push_back(text);
}

// The text goes in with its length, so a zero byte inside it is data and not an end. The pointer r
// comes back to both callbacks as their context.
int run(const std::string& text, Recorded* r, int dbcs = 0) {
  ConfigSink sink{record_call, record_report, r};
  return config_run(text.data(), text.size(), dbcs, sink);
}

// The end token is included in the result, so a list is always one longer than the number of real
// tokens. The loop ends only because the lexer gives CFG_END once the data is used up.
std::vector<ConfigToken> tokens(const std::string& text, int dbcs = 0) {
  ConfigLexer lx;
  config_lexer_init(&lx, text.data(), text.size(), dbcs);
  std::vector<ConfigToken> out;
  for (;;) {
    ConfigToken t;
    config_next_token(&lx, &t);
    out.push_back(t);
    if (t.type == CFG_END) return out;
  }
}

// Only the upper-case words are booleans, with the values 1 and 0; "true" is an ordinary name. A
// character outside the grammar becomes a CFG_OTHER token instead of stopping the lexer.
TEST(ConfigLexer, TokensOfEveryType) {
  auto t = tokens("Name_1 ( ) , 123 \"a b\" TRUE FALSE true ;");
  std::vector<std::pair<int, std::string>> want = {
      {CFG_NAME, "Name_1"}, {CFG_OPEN, "("},     {CFG_CLOSE, ")"},          {CFG_COMMA, ","},
      {CFG_INTEGER, "123"}, {CFG_STRING, "a b"}, {CFG_BOOLEAN, "TRUE"},     {CFG_BOOLEAN, "FALSE"},
      {CFG_NAME, "true"},   {CFG_OTHER, ";"},    {CFG_END, "<END_OF_FILE>"}};
  ASSERT_EQ(t.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(t[i].type, want[i].first) << i;
    EXPECT_EQ(t[i].text, want[i].second) << i;
  }
  EXPECT_EQ(t[4].value, 123);
  EXPECT_EQ(t[6].value, 1);
  EXPECT_EQ(t[7].value, 0);
}

TEST(ConfigLexer, CommentsEndAtEitherLineEndOrTheData) {
  // Two tokens are expected for each text, the name A and the end. With "\r\n" the comment stops
  // at the first of the two characters, and the other is skipped as blank space.
  for (const char* text : {"# one\nA", "# one\rA", "# one\r\nA"}) {
    auto t = tokens(text);
    ASSERT_EQ(t.size(), 2u) << text;
    EXPECT_EQ(t[0].text, std::string("A"));
  }
  auto t = tokens("A # to the end");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].type, CFG_END);
}

TEST(ConfigLexer, StringsAreCutTo79Characters) {
  std::string long_text(100, 'x');
  // All 100 characters are consumed although 79 are kept. If reading stopped at the cut, the next
  // token would be the rest of the x's and not A.
  auto t = tokens("\"" + long_text + "\"A");
  EXPECT_EQ(std::string(t[0].text), std::string(79, 'x'));
  EXPECT_EQ(std::string(t[1].text), "A");  // the character after the quote
  // An unterminated string runs to the end of the data.
  t = tokens("\"abc");
  EXPECT_EQ(t[0].type, CFG_STRING);
  EXPECT_EQ(std::string(t[0].text), "abc");
  EXPECT_EQ(t[1].type, CFG_END);
  // Long names and numbers are cut too, and the number wraps without a fault.
  t = tokens(std::string(120, 'N') + " " + std::string(120, '9'));
  // Only the length of the number's text is checked, since 120 digits do not fit an integer and
  // the wrapped value is of no interest.
  EXPECT_EQ(std::string(t[0].text).size(), 79u);
  EXPECT_EQ(std::string(t[1].text).size(), 79u);
}

TEST(ConfigLexer, DoubleByteCharactersStayWhole) {
  // 78 single characters, then a pair that no longer fits: dropped whole.
  std::string text = "\"" + std::string(78, 'a') + "\x82\xA0" + "\"";
  // With 78 characters kept, the pair would make 80, one more than the limit of 79. Its first byte
  // alone would still fit, but half a pair would be left at the end of the text.
  auto t = tokens(text, 1);
  EXPECT_EQ(std::string(t[0].text), std::string(78, 'a'));
  // The second byte of a pair is never taken for a quote.
  t = tokens("\"\x82\"z\"", 1);
  // The byte after 0x82 has the value of a quote but belongs to the pair, so the string goes on
  // through z to the real closing quote.
  EXPECT_EQ(std::string(t[0].text), "\x82\"z");
  // Outside a string a pair is one "other" token.
  t = tokens("\x82\xA0", 1);
  EXPECT_EQ(t[0].type, CFG_OTHER);
  EXPECT_EQ(std::string(t[0].text), "\x82\xA0");
  EXPECT_EQ(t[1].type, CFG_END);
  // Without double-byte mode they are two tokens.
  EXPECT_EQ(tokens("\x82\xA0", 0).size(), 3u);
}

// The nested form Evaluate(FileGetText("more.cnf")) reaches the sink as a single VyrEvaluate call
// with the file name as its argument, so a sink handles one form only. Empty arguments are kept in
// their places, as the gap in "s||d" shows.
TEST(ConfigParser, StatementsAreCalledInOrder) {
  Recorded r;
  EXPECT_EQ(run("VyrSetPartsBin(\"Bin\")\n"
                "VyrAddMenuExtension(\"Text\", \"base\") # comment\n"
                "Evaluate(FileGetText(\"more.cnf\"))\n"
                "VyrDefineComp(12, \"t\", \"s\", \"\", \"d\", \"data\", \"DL\")\n",
                &r),
            0);
  EXPECT_TRUE(r.reports.empty());
  std::vector<std::string> want = {"VyrSetPartsBin(Bin)", "VyrAddMenuExtension(Text|base)",
                                   "VyrEvaluate(more.cnf)", "VyrDefineComp(12|t|s||d|data|DL)"};
  EXPECT_EQ(r.calls, want);
}

// Every text is followed by a second statement on a new line. This shows that nothing runs after
// an error, and it explains why some messages name VyrSetChipsBin: when a ')' is missing, the
// parser meets that name next.
TEST(ConfigParser, EachErrorEndsTheFileWithItsMessage) {
  // Sixteen arguments without a closing parenthesis. Adding ")" gives a call that the grammar
  // accepts but the routine's own count check refuses. Adding a seventeenth makes the parser stop
  // earlier, with a message that names no routine.
  const std::string many =
      "VyrSetPartsBin(\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\","
      "\"11\",\"12\",\"13\",\"14\",\"15\",\"16\"";
  struct Case {
    std::string text, message;
  } cases[] = {
      {"\"x\"", "expecting name, got: x"},
      {"VyrSetPartsBin \"x\"", "expecting '(', got: x"},
      {"Evaluate(Other(\"f\"))", "expecting FileGetText, got: Other"},
      {"Evaluate(FileGetText \"f\")", "expecting '(', got: f"},
      {"Evaluate(FileGetText(\"f\")", "expecting ')', got: VyrSetChipsBin"},
      {"VyrLoadExtension(base)", "expecting argument, got: base"},
      {"VyrLoadExtension()", "expecting argument, got: )"},
      {"VyrLoadExtension(\"a\" \"b\")", "expecting ',' or ')', got: b"},
      {"VyrLoadExtension(\"a\"", "expecting ',' or ')', got: VyrSetChipsBin"},
      {"VyrLoadExtension(12)", "VyrLoadExtension: incorrect argument type"},
      {"VyrLoadExtension(TRUE)", "VyrLoadExtension: incorrect argument type"},
      {"VyrDefineComp(TRUE,\"\",\"\",\"\",\"\",\"\",\"\")",
       "VyrDefineComp: incorrect argument type"},
      {"VyrDefineChip(\"a\",1,\"\",\"\",\"\",\"\",\"\")", "VyrDefineChip: incorrect argument type"},
      {"VyrAddMenuExtension(\"a\")", "VyrAddMenuExtension: incorrect number of arguments"},
      {many + ")", "VyrSetPartsBin: incorrect number of arguments"},  // 16 pass the grammar
      {many + ",\"17\")", "too many arguments"},
      {"VyrSetPartsBin(\"" + std::string(200, 'y') + "\") ?", "expecting name, got: ?"},
  };
  for (const Case& c : cases) {
    Recorded r;
    EXPECT_EQ(run(c.text + "\nVyrSetChipsBin(\"after\")", &r), -1) << c.text;
    ASSERT_EQ(r.reports.size(), 1u) << c.text;
    // The expected text is cut in the same way as the diagnostics, which hold at most 79
    // characters.
    EXPECT_EQ(r.reports[0], c.message.substr(0, 79)) << c.text;
    // The list of calls need not be empty: in the last case VyrSetPartsBin is complete and is
    // called before the stray "?" is met. So only calls with the text "after" are ruled out.
    for (const std::string& call : r.calls)
      EXPECT_EQ(call.find("after"), std::string::npos) << c.text;
  }
}

// Routine names are case-sensitive. The arguments of an unknown routine are still read, which lets
// the next statement start in the right place, and the result stays 0.
TEST(ConfigParser, UnknownRoutinesAreReportedAndReadingGoesOn) {
  Recorded r;
  EXPECT_EQ(run("vyrloadextension(\"a\") VyrSetChipsBin(\"b\")", &r), 0);
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0], "unknown routine name: vyrloadextension");
  EXPECT_EQ(r.calls, std::vector<std::string>{"VyrSetChipsBin(b)"});
}

// The result -1 alone does not mean that a message was shown: a routine that ends the file gives
// the same result with no report.
TEST(ConfigParser, ARoutineCanEndTheFileSilently) {
  Recorded r;
  r.end_on = CFG_LOAD_EXTENSION;
  EXPECT_EQ(run("VyrLoadExtension(\"a\") VyrSetChipsBin(\"b\")", &r), -1);
  EXPECT_TRUE(r.reports.empty());
  EXPECT_EQ(r.calls.size(), 1u);
}

TEST(ConfigParser, LongDiagnosticsAreCutTo79Characters) {
  Recorded r;
  // The token is first cut to 79 characters. With the 21 characters of "expecting name, got: "
  // before it the message would be 100 long, so it is cut again and ends after 58 of the Z's.
  run("\"" + std::string(100, 'Z') + "\"", &r);
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0].size(), 79u);
}

TEST(ConfigParser, EmptyAndCommentOnlyFilesEndNormally) {
  for (const char* text : {"", "   \n\t", "# only a comment", "# a\n# b\n"}) {
    Recorded r;
    EXPECT_EQ(run(text, &r), 0) << text;
    EXPECT_TRUE(r.reports.empty());
  }
}

}  // namespace

namespace {
// The end of the data is a token with a text of its own, so the usual "expecting" messages can
// name it without a special case for each place where a file may break off.
TEST(ConfigParser, FilesEndingMidStatementEndWithAMessage) {
  for (const char* text : {"VyrSetPartsBin", "VyrSetPartsBin(", "VyrSetPartsBin(\"a\",",
                           "Evaluate(", "Evaluate(FileGetText"}) {
    Recorded r;
    EXPECT_EQ(run(text, &r), -1) << text;
    ASSERT_EQ(r.reports.size(), 1u) << text;
    EXPECT_NE(r.reports[0].find("<END_OF_FILE>"), std::string::npos) << text;
  }
}
}  // namespace

namespace {
// Damaged files: arbitrary bytes, in both character modes, end with a
// result and never read or write outside the data and the records.
TEST(ConfigParser, ArbitraryBytesNeverOverflow) {
  // The characters are those of valid statements, plus two high bytes that exercise double-byte
  // mode. Random text from this set gets further into the grammar than purely random bytes would.
  const std::string alphabet = "VyrLoadExtension()\",#\r\n 0123456789TRUE\x82\xff";
  uint32_t seed = 12345;
  // The seed is fixed, so a failing round fails again in the next run. The upper bits are returned
  // because the low bits of such a generator repeat after a short period.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    size_t n = next() % 300;
    // About three characters in four come from the alphabet and the rest are arbitrary bytes, zero
    // included. Lengths run from 0 to 299.
    for (size_t i = 0; i < n; ++i)
      text.push_back(next() % 4 ? alphabet[next() % alphabet.size()] : char(next() & 0xFF));
    Recorded r;
    // Odd rounds use double-byte mode and even rounds do not. No particular outcome is expected,
    // only a valid result and reports within the limit.
    int result = run(text, &r, round & 1);
    EXPECT_TRUE(result == 0 || result == -1);
    for (const std::string& report : r.reports) EXPECT_LE(report.size(), 79u);
  }
}
}  // namespace
