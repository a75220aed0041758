// The package database, gate packing, designators and net names, on small
// databases and circuits made for each case.
#include <gtest/gtest.h>

#include "converters/vyrtopcb/package_db.h"
#include "converters/vyrtopcb/packing.h"
#include "converters/vyrtopcb/pcb_export.h"
#include "tests/converters/pcb_support.h"

namespace {

using namespace pcb_test;

// Checks the steps that turn a circuit into packages, from pattern matching and number formatting
// up to a complete netlist. The packing cases go through build(), which runs make_netlist over a
// Circuit with the small database kDb and keeps the netlist, the messages and the outcome
// together. kDb also holds entries that are bad on purpose, for kinds 3, 6 and 7, which the
// passing cases don't use. Packages come in the order of the parts that opened them, so the cases
// index them by position.
TEST(PcbWildcard, MatchesAsTheDatabaseNeeds) {
  struct {
    const char *pattern, *text;
    // Zero means a match and 1 means none, in the manner of strcmp.
    int result;
  } cases[] = {
      {"*", "", 0},
      {"*", "1N4148", 0},
      {"1N*", "1N4148", 0},
      {"1N*", "2N2222", 1},
      {"?N4148", "1N4148", 0},
      {"?N4148", "N4148", 1},
      {"*48", "1N4148", 0},
      {"*4", "1N4148", 1},
      {"*4*8", "1N4148", 0},
      {"*?8", "1N4148", 0},
      {"741", "741", 0},
      {"741", "7410", 1},
      {"ab", "AB", 1},
      {"", "", 0},
      {"", "x", 1},
      {"a**b", "ab", 0},
  };
  for (auto& c : cases)
    EXPECT_EQ(pcb::wildcard_match(c.pattern, c.text), c.result) << c.pattern << " " << c.text;
}

TEST(PcbNumbers, EngineeringSuffixes) {
  // 1MEG keeps a million apart from the 1m of a thousandth; 1e15 lies past the suffixes and falls
  // back to exponent form.
  struct {
    double v;
    const char* text;
  } cases[] = {{1500, "1.5K"}, {0.001, "1m"}, {4.7e-9, "4.7n"}, {-2200, "-2.2K"},
               {0, "0"},       {1e6, "1MEG"}, {12, "12"},       {1e15, "1.000000e+15"}};
  for (auto& c : cases) EXPECT_EQ(pcb::format_number(c.v), c.text) << c.v;
}

TEST(PcbValues, TemplatesExpandParametersLabelsAndModels) {
  Circuit c;
  Part* r = c.add(c.main(), 1, 2, "", "R9", "lib:CARBON");
  r->params = {4700, 0.25};
  std::string out;
  // #0 and #1 take the parameters by index, so 4700 gives 4.7K and 0.25 gives 250m, while ohm and
  // W are plain text. #l is the label and #m the model without its lib: prefix.
  ASSERT_TRUE(pcb::expand_value(c, r, "#0ohm/#1W #l #m", &out));
  EXPECT_EQ(out, "4.7Kohm/250mW R9 CARBON");
  EXPECT_FALSE(pcb::expand_value(c, r, "#x", &out));
}

// A database of one format with the entries the cases need.
const char* kDb =
    "Net list,net,Net list|*.net|,1\n"
    "%\n"
    "* comment\n"
    ":[99](Nand2) ideal NAND\n"
    "U DIP14 14 4*3 (1 2 3) (4 5 6) (9 10 8) (12 13 11) (14 5) (7 0)\n"
    ":[99](Nand2) * ANY\n"
    "U DIP14 14 4*3 (1 2 3) (4 5 6) (9 10 8) (12 13 11) (14 5) (7 0)\n"
    ":[99] * GATE\n"
    "U SO8 8 2*2 (1&2 _DUMMY_) (3 4) (8 -12)\n"
    ":[1] * #0\n"
    "R R0400 2 1*2 (1 2)\n"
    ":[3] * #0\n"
    "C C0200 2 2*2 (1 2)\n"
    ":[7] * #0\n"
    "I CON2 2 1*2 (1)\n"
    ":[6] * #0\n"
    "L L0500 3 1*2 (1 2) (3 x)\n"
    ":EOF\n"
    ":[4] * never\n"
    "D DO35 2 1*2 (1 2)\n";

struct Built {
  pcb::Netlist netlist;
  Log log;
  bool ok = false;
};

Built build(Circuit& c) {
  Built b;
  b.ok = pcb::make_netlist(c, kDb, 0, b.log, &b.netlist);
  return b;
}

// A connector on each terminal puts the three on nets of their own, so none is left unwired.
Part* gate(Circuit& c, const std::string& model, const std::string& label = "") {
  Part* g = c.add(c.main(), 99, 3, "Nand2", label, model);
  for (int t = 0; t < 3; t++) c.wire(g, t, c.add(c.main(), pcb::kKindConnector, 1), 0);
  return g;
}

TEST(PcbPacking, FourGatesShareAQuadPackageAndAFifthStartsAnother) {
  Circuit c;
  for (int i = 0; i < 5; i++) gate(c, "std");
  Built b = build(c);
  ASSERT_TRUE(b.ok);
  ASSERT_EQ(b.netlist.packages.size(), 2u);
  EXPECT_EQ(b.netlist.packages[0].gates_left, 0);
  EXPECT_EQ(b.netlist.packages[1].gates_left, 3);
  EXPECT_EQ(b.netlist.packages[0].designator, "U1");
  EXPECT_EQ(b.netlist.packages[1].designator, "U2");
  // The gates fill the lists in order: the second gate is on pads 4 5 6.
  int named = 0;
  // Four gates of three pads name 12 pins, and the supply pads 14 and 7 bring the count to 14.
  for (const pcb::PackagePin& p : b.netlist.packages[0].pins) named += p.state == pcb::PIN_NAMED;
  EXPECT_EQ(named, 14);
}

TEST(PcbPacking, GatesOfDifferentModelsNeverShare) {
  Circuit c;
  gate(c, "std");
  gate(c, "fast");
  gate(c, "std");
  Built b = build(c);
  ASSERT_TRUE(b.ok);
  ASSERT_EQ(b.netlist.packages.size(), 2u);
  EXPECT_EQ(b.netlist.packages[0].gates_left, 2);
}

TEST(PcbPacking, TheModelPatternChoosesTheEntry) {
  Circuit c;
  gate(c, "ideal");
  Built b = build(c);
  ASSERT_TRUE(b.ok);
  // Both Nand2 entries fit this model, and the earlier one in the database wins, hence NAND and
  // not ANY.
  EXPECT_EQ(b.netlist.packages[0].value, "NAND");
}

TEST(PcbPacking, SupplyNetsAndNodeNames) {
  Circuit c;
  // Nodes from 1: eight terminals on their own nets before the capacitor.
  for (int i = 0; i < 3; i++) c.add(c.main(), 1, 2, "", "R" + std::to_string(i + 10));
  // Adding connectors grows the level's own list of parts, so the loop runs over a copy; iterators
  // into the list itself would break when it reallocates.
  const std::vector<Part*> resistors = c.main()->parts;
  for (Part* p : resistors)
    for (int t = 0; t < 2; t++) c.wire(p, t, c.add(c.main(), pcb::kKindConnector, 1), 0);
  Part* cap = c.add(c.main(), 1, 2);
  c.wire(cap, 0, c.add(c.main(), pcb::kKindConnector, 1), 0);
  Part* g = c.add(c.main(), 99, 3, "Other", "", "x");
  c.wire(g, 0, c.add(c.main(), pcb::kKindGround, 1), 0);
  Built b = build(c);
  ASSERT_TRUE(b.ok);
  std::set<std::string> nets;
  for (const pcb::Package& p : b.netlist.packages)
    for (const pcb::PackagePin& pin : p.pins)
      if (pin.state == pcb::PIN_NAMED) nets.insert(pin.net);
  // Three resistors use up nodes 1 to 6, so the next wired terminal is node 7, padded to three
  // digits.
  EXPECT_TRUE(nets.count("N007"));
  // The supply item (8 -12) names the net of pad 8 after its voltage, with VN standing for the
  // minus.
  EXPECT_TRUE(nets.count("VN12"));
  EXPECT_TRUE(nets.count("GND"));
  // "1&2" joins two pads at one gate position.
  const pcb::Package& so8 = b.netlist.packages.back();
  EXPECT_EQ(so8.pins[0].net, "GND");
  EXPECT_EQ(so8.pins[1].net, "GND");
}

TEST(PcbPacking, FourDigitNodes) {
  Circuit c;
  Part* prev = nullptr;
  for (int i = 0; i < 1240; i++) {
    Part* r = c.add(c.main(), 1, 2);
    if (prev) c.wire(prev, 1, r, 0);
    prev = r;
  }
  c.wire(prev, 1, c.add(c.main(), pcb::kKindConnector, 1), 0);
  Built b = build(c);
  ASSERT_TRUE(b.ok);
  // The chain's first terminal is unwired and takes no number, so terminal 1 of package i is on
  // node i + 1: 1233 gives N1234. Three digits are a minimum width, not a limit.
  EXPECT_EQ(b.netlist.packages[1233].pins[1].net, "N1234");
  EXPECT_EQ(b.netlist.packages[1234].pins[1].net, "N1235");
  EXPECT_EQ(b.netlist.packages[0].pins[1].net, "N001");
}

TEST(PcbDesignators, LabelsKeptAndNumbersSkipTheirs) {
  Circuit c;
  const char* labels[] = {"", "r3", "", "", "", "R2x"};
  for (const char* l : labels) {
    Part* r = c.add(c.main(), 1, 2, "", l);
    c.wire(r, 0, c.add(c.main(), pcb::kKindConnector, 1), 0);
  }
  Built b = build(c);
  ASSERT_TRUE(b.ok);
  std::vector<std::string> got;
  for (const pcb::Package& p : b.netlist.packages) got.push_back(p.designator);
  // The label r3 blocks number 3 whatever its case, so the unlabelled parts get 1, 2, 4 and 5. R2x
  // is more than a number after the letter and leaves R2 free.
  EXPECT_EQ(got, (std::vector<std::string>{"R1", "r3", "R2", "R4", "R5", "R2x"}));
}

TEST(PcbDesignators, LabelsWithBlanksAndRepeatedLabelsAreMended) {
  Circuit c;
  for (const char* l : {"R 1", "RX", "RX"}) {
    Part* r = c.add(c.main(), 1, 2, "", l);
    c.wire(r, 0, c.add(c.main(), pcb::kKindConnector, 1), 0);
  }
  Built b = build(c);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.netlist.packages[0].designator, "R_1");
  EXPECT_EQ(b.netlist.packages[1].designator, "RX");
  // The second RX loses its label and gets the first free number; R_1 doesn't count as R1.
  EXPECT_EQ(b.netlist.packages[2].designator, "R1");
  EXPECT_TRUE(b.log.has(pcb::MSG_LABEL_BLANKS));
  EXPECT_TRUE(b.log.has(pcb::MSG_LABEL_TWICE));
}

TEST(PcbPacking, BadEntriesAndMissingPackagesFailWithTheirMessages) {
  struct {
    int kind;
    int message;
  } cases[] = {{4, pcb::MSG_NO_PACKAGE},  // after ":EOF"
               {6, pcb::MSG_POWER_PIN},
               {3, pcb::MSG_BODY_LINE},  // two gates, pins for one
               {7, pcb::MSG_GATE_LIST},
               {20, pcb::MSG_NO_PACKAGE}};
  // Kind 6 has x for a supply voltage, kind 7 lists one pad where 1*2 asks for two, and kind 20
  // has no entry.
  for (auto& k : cases) {
    Circuit c;
    Part* p = c.add(c.main(), k.kind, 2);
    c.wire(p, 0, c.add(c.main(), pcb::kKindConnector, 1), 0);
    Built b = build(c);
    EXPECT_FALSE(b.ok) << k.kind;
    EXPECT_TRUE(b.log.has(k.message)) << k.kind;
  }
}

TEST(PcbPacking, PinListIsSortedByNetWithTheNameOnItsFirstEntry) {
  Circuit c;
  Part* a = c.add(c.main(), 1, 2, "", "A");
  Part* b = c.add(c.main(), 1, 2, "", "B");
  c.wire(a, 1, b, 0);
  c.wire(a, 0, c.add(c.main(), pcb::kKindGround, 1), 0);
  c.wire(b, 1, c.add(c.main(), pcb::kKindGround, 1), 0);
  Built r = build(c);
  ASSERT_TRUE(r.ok);
  std::vector<std::string> got;
  for (const pcb::PinEntry& e : r.netlist.pins)
    got.push_back(e.net + ":" + e.package->designator + "." + e.pad);
  // An empty net name means the same net as the entry above, so B.2 is on GND and B.1 on N001.
  EXPECT_EQ(got, (std::vector<std::string>{"GND:A.1", ":B.2", "N001:A.2", ":B.1"}));
}

TEST(PcbFormats, ReadFromTheListUpToThePercentLine) {
  const auto f = pcb::read_formats("A,a,A|*.a|,0\nB,bb,B|*.bb|,7,xyz1\n%\nC,c,C,1\n");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[1].writer, 7);
  EXPECT_EQ(f[1].second_extension, "xyz");
  // The name is cut at the first dot after the last slash, so the dot in the folder a.b doesn't
  // count and both .x and .y go.
  EXPECT_EQ(pcb::second_file_name("/a.b/board.x.y", "net"), "/a.b/board.net");
  EXPECT_EQ(pcb::second_file_name("/a.b/board", "net"), "/a.b/boardnet");
}

}  // namespace
