// The EDIF writer's names, its bracketed text writer, and the shape of
// small documents.
#include <gtest/gtest.h>

#include <stdexcept>

#include "converters/vyrtopcb/pcb_writers.h"
#include "converters/vyrtopcb/tabfile.h"
#include "tests/converters/pcb_sexpr.h"

namespace {

// Checks the EDIF output at three levels: how names become identifiers, how the bracket writer
// indents, and what a whole document holds for a small netlist made by hand. package() supplies
// the parts for the last one. That document is parsed back into a tree for the structural checks,
// while stamps and the time are looked up in the raw text.
TEST(EdifNames, ReplacedCharactersGetTheExclusiveOrSuffix) {
  EXPECT_EQ(pcb::edif_name("U1"), "&U1");
  // '1' ^ '.' ^ '5' = 0x31 ^ 0x2e ^ 0x35 = 0x2a
  EXPECT_EQ(pcb::edif_name("1.5"), "&1_5__42");
  // An underscore counts as a replaced character although it looks unchanged: 0x41 ^ 0x5f ^ 0x42 =
  // 0x5c, so the name ends in 92.
  EXPECT_EQ(pcb::edif_name("A_B"), "&A_B__" + std::to_string('A' ^ '_' ^ 'B'));
  EXPECT_EQ(pcb::edif_rename("U1"), "&U1");
  // The original text is kept as a quoted string, where a double quote would end it early, so it
  // turns into an apostrophe.
  EXPECT_EQ(pcb::edif_rename("a\"b"),
            "(rename &a_b__" + std::to_string('a' ^ '"' ^ 'b') + " \"a'b\")");
  EXPECT_EQ(pcb::edif_rename("4.7K"),
            "(rename &4_7K__" + std::to_string('4' ^ '.' ^ '7' ^ 'K') + " \"4.7K\")");
}

TEST(EdifTabFile, IndentsOneBlankPerOpenBracket) {
  std::string text;
  pcb::TabFile f;
  f.attach(&text);
  f.begin('(');
  f.out("a");
  f.nl();
  f.begin('(');
  f.out(42L);
  f.out(' ');
  f.out("b");
  f.end(')');
  f.end(')');
  EXPECT_EQ(text, "(a\n (42 b)\n)\n");
  // Both brackets are closed by now, so one more end has no partner and must throw.
  EXPECT_THROW(f.end(')'), std::logic_error);
  pcb::TabFile none;
  EXPECT_THROW(none.out("x"), std::logic_error);
}

pcb::Package package(const char* d, const char* f, std::vector<std::string> pads) {
  pcb::Package p;
  p.designator = d;
  p.footprint = f;
  p.value = "1K";
  for (auto& pad : pads) {
    pcb::PackagePin pin;
    pin.pad = pad;
    pin.state = pcb::PIN_NAMED;
    pin.net = "N001";
    p.pins.push_back(pin);
  }
  return p;
}

TEST(EdifDocument, OneCellPerFootprintAndTheFirstTimeStamp) {
  pcb::Netlist n;
  n.packages.push_back(package("R1", "R0400", {"1"}));
  n.packages.push_back(package("R2", "R0400", {"2"}));
  std::tm now{};
  now.tm_year = 126;
  std::string text;
  pcb::write_edif(n, now, &text);
  pcb_test::Sexpr doc = pcb_test::parse_sexpr(text);
  const pcb_test::Sexpr* ext = doc.child("external");
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->children("cell").size(), 1u);
  // The cell declares the pads of both packages.
  EXPECT_EQ(ext->find_all("port").size(), 2u);
  EXPECT_NE(text.find("(string \"075bcd16\")"), std::string::npos);
  EXPECT_NE(text.find("(string \"075bcd17\")"), std::string::npos);
  // Only the packages' own pins name N001; the netlist's pins list was left empty, and no net is
  // written.
  EXPECT_TRUE(doc.find_all("net").empty());
  EXPECT_EQ(doc.child("design")->child("cellRef")->items.at(1).atom, "MAIN");
  // The year is 126 + 1900 and month 0 prints as 1, while the zero day goes out as it is.
  EXPECT_NE(text.find("(timeStamp 2026 1 0 0 0 0)"), std::string::npos);
}

}  // namespace
