// The SPICE export's texts: the number format, line wrapping, the header
// and the device template records.
#include <gtest/gtest.h>

#include <string>

#include "converters/vyrspice/device_templates.h"
#include "converters/vyrspice/netlist_export.h"
#include "converters/vyrspice/spice_text.h"

namespace {

using namespace vyrspice;

TEST(SpiceExportNumbers, ValuesGetEngineeringSuffixes) {
  // A suffix is chosen to leave 1 to 999 before it, so 0.5 becomes 500m. From 1e15 upwards and at
  // 1e-18 the exponent form is used instead. Mega is MEG because SPICE reads M as milli in either
  // case.
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {1500, "1.5K"},
      {0.001, "1m"},
      {4.7e-9, "4.7n"},
      {-2200, "-2.2K"},
      {0, "0"},
      {1, "1"},
      {999, "999"},
      {1e6, "1MEG"},
      {2.2e9, "2.2G"},
      {3e12, "3T"},
      {1e-15, "1f"},
      {47e-12, "47p"},
      {1e-6, "1u"},
      {0.5, "500m"},
      {1e15, "1.00000000000000e+15"},
      {-1e20, "-1.00000000000000e+20"},
      {1e-18, "1.00000000000000e-18"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_value(c.v), c.text) << c.v;
}

TEST(SpiceExportNumbers, NamesKeepLettersDigitsDollarAndUnderscore) {
  EXPECT_EQ(clean_name("Q2N2222$a_b"), "Q2N2222$a_b");
  EXPECT_EQ(clean_name("my part"), "my_part");
  EXPECT_EQ(clean_name("lib:1.5K"), "lib_1_5K");
  // The name is handled byte by byte, so one accented letter of two UTF-8 bytes becomes two
  // underscores.
  EXPECT_EQ(clean_name("R\xc3\xa9"), "R__");
}

TEST(SpiceExportWrap, ShortLinesGetTheIndentOnly) {
  EXPECT_EQ(wrap("R1 1 2 1K\nR2 2 0 1K\n", 0), "R1 1 2 1K\nR2 2 0 1K\n");
  // The indent goes before each line of the text, not just the first.
  EXPECT_EQ(wrap("R1 1 2 1K\nR2 2 0 1K\n", 4), "    R1 1 2 1K\n    R2 2 0 1K\n");
}

TEST(SpiceExportWrap, ALongLineBreaksAtItsLastBlankBeforeColumn75) {
  std::string line = "X1";
  for (int i = 0; i < 20; i++) line += " N" + std::to_string(100 + i);
  line += "\n";
  // Two characters, twenty words of five with their blank, and the line feed: 2 + 100 + 1.
  ASSERT_EQ(line.size(), 103u);  // 102 characters and the line feed
  const std::string out = wrap(line, 0);
  const size_t feed = out.find('\n');
  ASSERT_NE(feed, std::string::npos);
  // The blanks stand at 2, 7, 12 and so on, so the last one before column 75 is at 72, and the
  // line feed takes its place.
  EXPECT_LT(feed, 75u);
  EXPECT_EQ(out.substr(0, feed), line.substr(0, feed));
  EXPECT_EQ(out[feed + 1], '+');
  // Nothing lost: the pieces joined again give the line.
  std::string joined = out.substr(0, feed) + " " + out.substr(feed + 2);
  // Putting one blank back for the line feed and plus sign is enough because the 30 characters
  // left over need no second break.
  EXPECT_EQ(joined, line);
}

TEST(SpiceExportWrap, AWrappedCommentStaysAComment) {
  std::string line = "R1 1 2 1K;";
  for (int i = 0; i < 12; i++) line += " comment";
  const std::string out = wrap(line + "\n", 2);
  const size_t feed = out.find('\n');
  ASSERT_NE(feed, std::string::npos);
  // The break falls inside the comment. A plus sign there would continue the element line and turn
  // the comment's words into its fields.
  EXPECT_EQ(out.substr(feed + 1, 3), "  ;");
}

TEST(SpiceExportWrap, AWordWithoutABlankIsNotBroken) {
  const std::string word(90, 'x');
  EXPECT_EQ(wrap(word + "\n", 0), word + "\n");
}

TEST(SpiceExportHeader, ThePathIsCentredInTheFirstLine) {
  const std::string stars(53, '*');
  const std::string text = header_text(stars + "\n* %s\n", "Sat Dec 19 11:40:43 2026", "/a/b.ca4");
  // The path has 8 characters, so it starts at column 21 and the text compared from column 20
  // includes the blank on each side.
  const size_t start = (50 - 8) / 2;
  EXPECT_EQ(text.substr(start - 1, 10), " /a/b.ca4 ");
  // The first line takes 53 stars and a line feed, so the second starts at 54.
  EXPECT_EQ(text.substr(54), "* Sat Dec 19 11:40:43 2026\n");
  // A long path keeps its last 46 characters.
  const std::string longer = "/" + std::string(60, 'd') + "/c.ca4";
  const std::string t2 = header_text(stars + "\n", "", longer);
  // The path has 67 characters; its last 46 start at column (50 - 46) / 2 = 2.
  EXPECT_EQ(t2.substr(2, 46), longer.substr(longer.size() - 46));
  // A header too short for the path keeps its own text.
  EXPECT_EQ(header_text("* %s\n", "x", "/a/b.ca4"), "* x\n");
}

TEST(SpiceExportTemplates, RecordsReadTheirKindTypeSpecificationAndModel) {
  const std::string text =
      "comment before the first record\n"
      "!4(*)\r\n"
      "D%p %0 %1 D_%m\n"
      "\n"
      ".MODEL D_%m D(IS=#0)\n"
      "\n"
      "another comment\n"
      "!-1(And2)\n"
      "U%p AND(2) %0 %1 %2\n"
      "!x(Or2)\n"
      "!3(unclosed\n";
  const std::vector<DeviceTemplate> t = read_templates(text);
  // The record with an unreadable kind and the unclosed one are counted too. Text before the first
  // record, and after the blank line that ends a model, belongs to none.
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].kind, 4);
  EXPECT_EQ(t[0].type, "*");
  EXPECT_EQ(t[0].spec, "D%p %0 %1 D_%m\n");
  EXPECT_EQ(t[0].model, ".MODEL D_%m D(IS=#0)\n");
  EXPECT_EQ(t[1].kind, -1);
  EXPECT_EQ(t[1].spec, "U%p AND(2) %0 %1 %2\n");
  EXPECT_EQ(t[1].model, "");
  EXPECT_EQ(t[2].kind, -1);  // not a number: any kind
  EXPECT_FALSE(t[3].good);

  // A type of * fits any name, a kind of -1 fits any number, and type names are compared without
  // regard to case.
  EXPECT_TRUE(t[0].matches(4, "anything"));
  EXPECT_FALSE(t[0].matches(5, ""));
  EXPECT_TRUE(t[1].matches(99, "and2"));
  EXPECT_FALSE(t[1].matches(99, "And3"));
  // A record that is not good matches nothing, not even its own kind.
  EXPECT_FALSE(t[3].matches(3, "unclosed"));
}

TEST(SpiceExportTemplates, TheDeliveredFileReadsWhole) {
  std::string text;
  FILE* f = std::fopen(VYR_SOURCE_DIR "/data/VYRSPICE.TPL", "rb");
  ASSERT_NE(f, nullptr);
  // The character is held in an int so that EOF stays distinct from a byte of value 0xFF.
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(char(c));
  std::fclose(f);
  const std::vector<DeviceTemplate> t = read_templates(text);
  // Without a minimum count, a file that gave no records would pass the loop below unchecked.
  ASSERT_GT(t.size(), 30u);
  for (const DeviceTemplate& r : t) {
    EXPECT_TRUE(r.good) << r.kind << " " << r.type;
    // The element text holds only whole lines.
    if (!r.spec.empty()) {
      EXPECT_EQ(r.spec.back(), '\n') << r.kind;
    }
  }
}

}  // namespace
