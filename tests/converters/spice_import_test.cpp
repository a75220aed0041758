// The SPICE import end to end over the fixture netlists: the parts each
// makes, their values and models, the subcircuits, the instrument
// settings and the nets (compared as groups of terminals).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "converters/spicevyr/netlist_import.h"
#include "converters/spicevyr/spice_messages.h"
#include "tests/converters/spice_support.h"

namespace {

using spice_test::Level;
using spice_test::Part;
using spice_test::Recorder;
using Groups = std::set<std::set<std::string>>;

// Ends in a slash because the tests append bare file names to it.
const std::string kFixtures = VYR_FIXTURES "/spice/";
// The tests compare with EXPECT_DOUBLE_EQ, which allows four ULPs, so the digits matter: 1/sqrt(2)
// is 0.707106781187, already different in the ninth decimal, and would fail here.
constexpr double kRms = 0.707106782373095;

// The whole file, byte for byte. A file that cannot be opened gives an empty string and no error,
// so callers have to check what they made of the text.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the import core without a circuit: the recorder takes the place of the program and the
// tests read the parts, nets and messages off it. gtest builds a new fixture for each test, so
// nothing carries over between tests, but several imports within one test share rec, state and
// files.
class SpiceImport : public ::testing::Test {
 protected:
  // The message texts come first because loading the templates can ask the recorder for them
  // through the callback. The two size checks stop a test here when a data file is missing or
  // short, before it can fail in a more puzzling way.
  void SetUp() override {
    rec.messages_text = spice_test::load_message_texts(VYR_SOURCE_DIR "/data/spicevyr.msg");
    ASSERT_GT(rec.messages_text.size(), 37u);
    templates.load(read_file(VYR_SOURCE_DIR "/data/SPICEVYR.TPL"),
                   [this](int n) { return rec.message_text(n); });
    ASSERT_GT(templates.size(), 10u);
  }
  bool import_disk(const std::string& name) {
    spice::DiskFiles disk;
    return spice::import_netlist(kFixtures + name, disk, &templates, state, rec);
  }
  // The text always goes under /n/a.cir. The include tests depend on that name: an include of
  // a.cir is a loop, and relative includes are looked for under /n. Other entries in files stay,
  // so a test adds its include files before calling this.
  bool import_text(const std::string& text) {
    files.files["/n/a.cir"] = text;
    return spice::import_netlist("/n/a.cir", files, &templates, state, rec);
  }
  // A missing part is a non-fatal failure and gives an empty Part, so the reference is valid
  // either way. Calling at() on the empty part's values then throws, which gtest also reports as a
  // failure of the test.
  const Part& part(const std::string& name) {
    const Part* p = rec.part(name);
    if (!p) ADD_FAILURE() << "no part " << name;
    static Part none;
    return p ? *p : none;
  }
  Groups groups(const Level& level) { return spice_test::net_groups(level, "Ground"); }
  // The numbers in the order the messages came, repeats included, so comparing the whole vector
  // also proves that nothing else was said.
  std::vector<int> message_numbers() {
    std::vector<int> n;
    for (auto& m : rec.messages) n.push_back(m.first);
    return n;
  }

  // Both import helpers write into this recorder and add to what it holds; a test that imports
  // repeatedly must replace it to count messages per import.
  Recorder rec;
  spice::Templates templates;
  spice::ImportState state;
  spice_test::MemoryFiles files;
};

TEST_F(SpiceImport, Spice3DeckWithControlBlock) {
  ASSERT_TRUE(import_disk("rc_spice3.cir"));
  EXPECT_EQ(message_numbers(), std::vector<int>{spice::MSG_CONTROL_SKIPPED});
  const Part& v1 = part("V1");
  EXPECT_EQ(v1.type, "DC Voltage Source");
  EXPECT_EQ(v1.values.at(0), 5);
  EXPECT_EQ(part("R1").type, "Resistor");
  EXPECT_EQ(part("R1").values.at(0), 1000);
  EXPECT_EQ(part("C1").type, "Capacitor");
  EXPECT_DOUBLE_EQ(part("C1").values.at(0), 1e-6);
  const Part& scope = part("Oscilloscope#0");
  EXPECT_DOUBLE_EQ(scope.values.at(0), 5e-3 / 28);
  EXPECT_DOUBLE_EQ(rec.globals.at(5), 500);
  EXPECT_EQ(rec.globals.at(0), 0);
  EXPECT_EQ(groups(rec.current),
            (Groups{{"V1.0", "R1.0"}, {"R1.1", "C1.0"}, {"V1.1", "C1.1", "Oscilloscope#0.3"}}));
  // One ground symbol for every terminal on node 0.
  EXPECT_EQ(rec.type_count["Ground"], 3);
  // The deck defines no subcircuit, so none is recorded as done.
  EXPECT_TRUE(rec.done.empty());
}

TEST_F(SpiceImport, PspiceDeckWithParamsPolyAndIncludedModels) {
  ASSERT_TRUE(import_disk("amp_pspice.cir"));
  // The streamed operands are evaluated only when the check fails, so messages[0] is not touched
  // while the list is empty.
  EXPECT_TRUE(rec.messages.empty()) << rec.messages[0].first << " " << rec.messages[0].second;

  // The filter's defaults became global parameters; the instance's own
  // value is not taken.
  const Level* filter = rec.subcircuit("FILTER");
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->pins, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(filter->parts.size(), 3u);
  EXPECT_EQ(filter->parts[0].values.at(0), 1000);
  EXPECT_DOUBLE_EQ(filter->parts[1].values.at(0), 10e-9);
  // Only R1 and C1 show here although the level holds three parts: the third adds no terminal to
  // the groups.
  EXPECT_EQ(groups(*filter), (Groups{{"R1.0"}, {"R1.1", "C1.0"}, {"C1.1"}}));
  EXPECT_EQ(filter->parts[0].nets.at(0), "a");

  // The POLY source with more terms than one part holds is a subcircuit.
  const Level* poly = rec.subcircuit("EBIG");
  ASSERT_NE(poly, nullptr);
  // One pair of pins for the output and one for each of the two controlling voltages: 2 + 2 * 2 =
  // 6. The groups at the end of the test show where each pin goes.
  ASSERT_EQ(poly->pins.size(), 6u);
  int multipliers = 0, terms = 0;
  for (const Part& p : poly->parts) {
    multipliers += p.type == "Multiplier";
    terms += p.name.rfind("TERM__", 0) == 0;
  }
  EXPECT_EQ(multipliers, 5);  // x1*x1, x1*x2, x2*x2 and two for x1*x1*x1
  EXPECT_EQ(terms, 6);  // the constant 0 makes none
  // SRC_GEN drives the output: its terminal 3 is on the first pin, and its terminal 0 is on TN__6,
  // whose number matches the six terms counted above.
  const Part* gen = nullptr;
  for (const Part& p : poly->parts)
    if (p.name == "SRC_GEN") gen = &p;
  ASSERT_NE(gen, nullptr);
  EXPECT_EQ(gen->nets.at(3), poly->pins[0]);
  EXPECT_EQ(gen->nets.at(0), "TN__6");

  EXPECT_EQ(part("VIN").type, "AC Voltage Source");
  EXPECT_DOUBLE_EQ(part("VIN").values.at(0), kRms);
  EXPECT_EQ(part("VCC").values.at(0), 12);
  EXPECT_EQ(part("F1").type, "(MACRO):FILTER");
  EXPECT_EQ(part("EBIG").type, "(MACRO):EBIG");

  const Part& q1 = part("Q1");
  EXPECT_EQ(q1.type, "Bipolar Transistor");
  EXPECT_EQ(q1.model, "spice:Q2N2222A");
  EXPECT_DOUBLE_EQ(q1.values.at(0), 14.34e-15);
  EXPECT_EQ(q1.values.at(1), 200);  // the AKO variant's own BF wins
  EXPECT_DOUBLE_EQ(q1.values.at(15), 74.03);

  EXPECT_EQ(part("RE").values.at(0), 1000);
  EXPECT_EQ(part("R2").values.at(0), 10000);
  EXPECT_EQ(part("RB").values.at(0), 1e6);

  const Part& e1 = part("E1");
  EXPECT_EQ(e1.type, "Polynomial Source");
  // Comparing the whole map also proves that no other parameter was set. The constant 0 is kept as
  // parameter 0 here, while in the subcircuit form a zero constant makes no part.
  EXPECT_EQ(e1.values, (std::map<int, double>{{0, 0}, {1, 2}, {4, 0.5}}));

  const Part& bode = part("Bode#0");
  EXPECT_EQ(bode.values.at(3), 100);
  EXPECT_EQ(bode.values.at(4), 1e7);
  EXPECT_EQ(bode.values.at(1), 1);
  EXPECT_EQ(rec.globals.at(6), 10);
  EXPECT_DOUBLE_EQ(rec.globals.at(4), 0.01);

  Groups g = groups(rec.current);
  // Looks for exactly this group: one terminal too many or too few makes it a different set, so
  // each check also proves that nothing else is on the net.
  auto has = [&](std::set<std::string> members) { return g.count(members) == 1; };
  EXPECT_TRUE(has({"VIN.0", "F1.0"}));
  // A Q line's collector is terminal 1, its base terminal 0.
  EXPECT_TRUE(has({"F1.1", "Q1.0", "EBIG.4"}));
  EXPECT_TRUE(has({"VCC.0", "Q1.1"}));
  EXPECT_TRUE(has({"Q1.2", "RE.0", "E1.0", "EBIG.2", "OS_buf_out.1", "Oscilloscope#0.0"}));
  EXPECT_TRUE(has({"E1.6", "R2.0", "OS_buf_out.0"}));
  EXPECT_TRUE(has({"EBIG.0", "RB.0"}));
  EXPECT_TRUE(has({"OS_buf_out.3", "Oscilloscope#0.1"}));
  EXPECT_TRUE(has({"VIN.1", "VCC.1", "RE.1", "E1.7", "E1.1", "EBIG.1", "EBIG.3", "EBIG.5", "RB.1",
                   "R2.1", "Bode#0.1", "OS_buf_out.2"}));
}

TEST_F(SpiceImport, SourcesSensingLinesAndGates) {
  ASSERT_TRUE(import_disk("sources.cir"));
  EXPECT_EQ(message_numbers(), std::vector<int>{spice::MSG_UNSUPPORTED});

  // SIN(1 2 50): an AC source in series with a DC source of 1.
  const Part& ac = part("V1");
  EXPECT_EQ(ac.type, "AC Voltage Source");
  EXPECT_DOUBLE_EQ(ac.values.at(0), 2 * kRms);
  EXPECT_EQ(ac.values.at(1), 50);
  // Both parts carry the label V1 and part() gives the AC one, so the DC source is picked out by
  // label and type together.
  const Part* dc = nullptr;
  for (const Part& p : rec.current.parts)
    if (p.label == "V1" && p.type == "DC Voltage Source") dc = &p;
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->values.at(0), 1);
  // The node between the two sources is new and takes the element's name, so terminal 1 of the AC
  // source and terminal 0 of the DC source are both on net V1.
  EXPECT_EQ(ac.nets.at(1), "V1");
  EXPECT_EQ(dc->nets.at(0), "V1");

  const Part& pulse = part("V2");
  EXPECT_EQ(pulse.type, "Pulse Voltage Source");
  EXPECT_EQ(pulse.values, (std::map<int, double>{{0, 1000}, {1, 50}, {2, 5}}));

  // -5 becomes 5 with the terminals swapped.
  const Part& v3 = part("V3");
  EXPECT_EQ(v3.values.at(0), 5);
  EXPECT_EQ(v3.nets.at(1), "neg");

  // The current-controlled source's sensing input sits in series with
  // VSENSE.
  const Part& f1 = part("F1");
  EXPECT_EQ(f1.type, "Current-Controlled Current Source");
  EXPECT_EQ(f1.values.at(0), 10);
  const Part& vs = part("VSENSE");
  EXPECT_EQ(f1.nets.at(0), "in");
  EXPECT_EQ(f1.nets.at(1), vs.nets.at(0));
  EXPECT_EQ(vs.nets.at(0), "CDV_0");

  const Part& d1 = part("D1");
  EXPECT_EQ(d1.type, "Diode");
  EXPECT_EQ(d1.model, "spice:D1N4148");
  EXPECT_DOUBLE_EQ(d1.values.at(0), 2.52e-9);
  EXPECT_EQ(d1.values.at(6), -100);

  const Part& t1 = part("T1");
  EXPECT_EQ(t1.type, "TRANS");
  EXPECT_EQ(t1.values, (std::map<int, double>{{0, 50}, {1, 1e-9}, {2, 32}}));

  const Part& u1 = part("1");
  EXPECT_EQ(u1.type, "Digital:NAND2");
  EXPECT_EQ(u1.model, "TTL:LS");
  EXPECT_EQ(u1.nets, (std::map<int, std::string>{{0, "in"}, {1, "clk"}, {2, "gate"}}));

  EXPECT_EQ(rec.globals.at(0), 1);  // UIC
  EXPECT_DOUBLE_EQ(rec.globals.at(5), 1000);
  const Part& display = part("A");
  EXPECT_EQ(display.type, "Probe Display");
  EXPECT_EQ(display.nets, (std::map<int, std::string>{{0, "in"}, {1, "out"}}));

  Groups g = groups(rec.current);
  EXPECT_EQ(g.count({"V1.0", "VSENSE.1", "F1.0", "T1.0", "1.0", "A.0"}), 0u);
  // The current path runs from net in through F1.0 and F1.1 to CDV_0, then through VSENSE.0 and
  // VSENSE.1 to R1.0. VSENSE therefore no longer touches net in, and this group has to be complete
  // without it.
  EXPECT_EQ(g.count({"V1.0", "F1.0", "T1.0", "1.0", "A.0"}), 1u);
  EXPECT_EQ(g.count({"VSENSE.0", "F1.1"}), 1u);
  EXPECT_EQ(g.count({"VSENSE.1", "R1.0"}), 1u);
}

TEST_F(SpiceImport, CurrentControlledPolyIsASubcircuitWithSensing) {
  // POLY(2) reads VA and VB as its controlling sources and 0, 1, 2 as coefficients: constant 0,
  // then 1 times the current of VA and 2 times that of VB.
  ASSERT_TRUE(import_text(
      "t\nVA a 0 1\nVB b 0 2\nRA a 0 1k\nRB b 0 1k\nF2 o 0 POLY(2) VA VB 0 1 2\nRO o 0 1\n"));
  EXPECT_TRUE(rec.messages.empty());
  const Level* poly = rec.subcircuit("F2");
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(poly->pins.size(), 6u);
  std::map<std::string, std::string> types;
  for (const Part& p : poly->parts) types[p.name] = p.type;
  EXPECT_EQ(types["SRC_0"], "Current-Controlled Voltage Source");
  EXPECT_EQ(types["SRC_1"], "Current-Controlled Voltage Source");
  EXPECT_EQ(types["SRC_GEN"], "Voltage-Controlled Current Source");
  EXPECT_EQ(types["TERM__1"], "Voltage-Controlled Voltage Source");
  // Asked with count(), since the [] used above would insert an empty entry for a missing name.
  EXPECT_EQ(types.count("TERM__0"), 0u);
  // Each controlling source's current runs through its pair of pins.
  Groups g = groups(rec.current);
  // Node a is split: RA stays on it with pin 2, and VA moves behind pin 3. The same happens to
  // node b with pins 4 and 5.
  EXPECT_EQ(g.count({"RA.0", "F2.2"}), 1u);
  EXPECT_EQ(g.count({"VA.0", "F2.3"}), 1u);
  EXPECT_EQ(g.count({"RB.0", "F2.4"}), 1u);
  EXPECT_EQ(g.count({"VB.0", "F2.5"}), 1u);
  EXPECT_EQ(g.count({"F2.0", "RO.0"}), 1u);
}

TEST_F(SpiceImport, PlotProbesBecomeScopeChannels) {
  ASSERT_TRUE(import_text(
      "t\nV1 1 0 1\nR1 1 2 1k\nR2 2 0 1k\n.PLOT TRAN I(R1) V(2) V(1)\n.PLOT NOISE V(1)\n"));
  EXPECT_EQ(message_numbers(), std::vector<int>{spice::MSG_UNSUPPORTED});
  // I(R1) needs a part in series with R1 to turn its current into a voltage for the scope. With a
  // value of 1, one ampere reads as one volt.
  const Part& probe = part("OS_1_2");
  EXPECT_EQ(probe.type, "Current-Controlled Voltage Source");
  EXPECT_EQ(probe.values.at(0), 1);
  Groups g = groups(rec.current);
  // V(1) is the third probe asked for, yet no scope terminal is in this group: the current probe
  // took channel 0 and V(2) took channel 1.
  EXPECT_EQ(g.count({"V1.0", "OS_1_2.0"}), 1u);
  EXPECT_EQ(g.count({"OS_1_2.1", "R1.0"}), 1u);
  EXPECT_EQ(g.count({"OS_1_2.3", "Oscilloscope#0.0"}), 1u);
  EXPECT_EQ(g.count({"R1.1", "R2.0", "Oscilloscope#0.1"}), 1u);
}

TEST_F(SpiceImport, FileOfOneSubcircuitIsOneInstance) {
  // There is no element outside the definition, so the import adds an instance itself, sub1, with
  // its terminals on nets named after the pins.
  ASSERT_TRUE(import_text("t\n.SUBCKT AMP in out\nR1 in out 1k\n.ENDS\n"));
  ASSERT_NE(rec.subcircuit("AMP"), nullptr);
  EXPECT_EQ(part("sub1").type, "(MACRO):AMP");
  EXPECT_EQ(part("sub1").nets, (std::map<int, std::string>{{0, "in"}, {1, "out"}}));
}

TEST_F(SpiceImport, SubcircuitsAreDefinedOnce) {
  ASSERT_TRUE(
      import_text("t\nX1 a b LONGSUBCKTNAME\nX2 b c LONGSUBCKTNAME\n"
                  ".SUBCKT LONGSUBCKTNAME p q\nR1 p q 1\n.ENDS\n"));
  // The definition follows both X lines, so the name is resolved ahead of its text, and two uses
  // still give one finished subcircuit.
  EXPECT_EQ(rec.done.size(), 1u);
  // An X line's label loses its leading letter, so X1 is part 1. The subcircuit name is cut to
  // eight characters: LONGSUBCKTNAME becomes LONGSUBC.
  EXPECT_EQ(part("1").type, "(MACRO):LONGSUBC");
  EXPECT_EQ(part("2").type, "(MACRO):LONGSUBC");
}

TEST_F(SpiceImport, LongLabelsAndModelsAreCut) {
  ASSERT_TRUE(import_text("t\nDVERYLONGDIODENAME 1 0 AVERYLONGMODELNAME\n"));
  EXPECT_EQ(rec.count(spice::MSG_LABEL_CUT), 1);
  EXPECT_EQ(rec.count(spice::MSG_MODEL_NAME_CUT), 1);
  // Label and model name are each cut to 13 characters; the spice: prefix is not counted.
  EXPECT_EQ(part("DVERYLONGDIOD").model, "spice:AVERYLONGMODE");
}

TEST_F(SpiceImport, ParameterTablesAndDefinitions) {
  std::string text = "t\n.FUNC TWICE(X) {2*X}\n.FUNC BAD(X)\n.PARAM A=2 B={TWICE(A)}\n";
  // With A and B these make 102 parameters, more than the table takes. A and B come first, so they
  // are in before it fills and R1 can still use B.
  for (int i = 0; i < 100; i++) text += ".PARAM P" + std::to_string(i) + "=1\n";
  text += "R1 1 0 {B*1K}\nR2 1 0 {1E-3}\n";
  ASSERT_TRUE(import_text(text));
  // A is 2, so B is TWICE(2) = 4 and B*1K gives 4000. In R2 the minus sign belongs to the
  // exponent: 1E-3 is one number, not a subtraction.
  EXPECT_EQ(part("R1").values.at(0), 4000);
  EXPECT_DOUBLE_EQ(part("R2").values.at(0), 1e-3);
  EXPECT_EQ(rec.count(spice::MSG_BAD_FUNC), 1);
  EXPECT_EQ(rec.count(spice::MSG_TOO_MANY_PARAMS), 1);
}

TEST_F(SpiceImport, PrintLetterCarriesOver) {
  std::string text = "t\nR1 1 0 1\n.PRINT DC";
  for (int i = 0; i < 10; i++) text += " V(" + std::to_string(i + 1) + ")";
  ASSERT_TRUE(import_text(text + "\n"));
  // A display takes eight nets, so ten probes fill A and leave two for B. The letter last used
  // stays in the import state.
  EXPECT_EQ(part("A").nets.size(), 8u);
  EXPECT_EQ(part("B").nets.size(), 2u);
  EXPECT_EQ(state.print_letter, 'B');
}

// Bad input: the import finishes with its messages and never stops early
// because of them.
TEST_F(SpiceImport, BadInputFinishesWithMessages) {
  // The binary case gives its length, 16, because the text holds NULs that would end it early, and
  // its literal is split after 7f so that the E is not read as another hex digit.
  struct Case {
    const char* name;
    std::string text;
    // -1 stands for an import that must say nothing at all.
    int message;  // one message the list must hold
  } cases[] = {
      {"empty", "", spice::MSG_NOTHING_TO_IMPORT},
      {"title only", "title\n", spice::MSG_NOTHING_TO_IMPORT},
      {"binary",
       std::string("\x7f"
                   "ELF\0\1\2\3\xff\xfe\n\0\0R\0\n",
                   16),
       spice::MSG_NO_RULE},
      {"parentheses", "t\nR1 1 0 {1+(2}\n", spice::MSG_NO_RULE},
      {"brace", "t\nR1 1 0 {1+2\n", spice::MSG_NO_CLOSING_BRACE},
      {"long line", "t\nR1 1 0 1" + std::string(100000, '0') + "\n", spice::MSG_LINE_CUT},
      {"include loop", "t\n.INC a.cir\nR1 1 0 1\n", spice::MSG_INCLUDE_LOOP},
      {"include of itself", "t\n.INC b.inc\nR1 1 0 1\n", spice::MSG_INCLUDE_LOOP},
      {"missing include", "t\n.INC \"none.lib\"\nR1 1 0 1\n", spice::MSG_FILE_NOT_FOUND},
      {"deep include", "t\n.INC d1.inc\nR1 1 0 1\n", spice::MSG_INCLUDE_TOO_DEEP},
      {"unknown element", "t\nZ1 1 0 5\nK1 L1 L2 0.9\nR1 1 0 1\n", spice::MSG_NO_RULE},
      {"strange nodes", "t\nR1 n$@#!~ 0 1k\n", -1},
      {"subcircuit in itself", "t\nX1 1 2 S\n.SUBCKT S a b\nX2 a b S\nR1 a b 1\n.ENDS\n",
       spice::MSG_SUBCIRCUIT_LOOP},
      {"missing subcircuit", "t\nX1 1 2 NONE\nR1 1 0 1\n", spice::MSG_SUBCIRCUIT_NOT_FOUND},
      {"empty subcircuit", "t\nX1 1 2 E\n.SUBCKT E a b\n.ENDS\n", spice::MSG_SUBCIRCUIT_EMPTY},
      {"short T line", "t\nT1 1 0 2\nR1 1 0 1\n", spice::MSG_NO_RULE},
      {"bad POLY", "t\nE1 1 0 POLY(x) 2 0\nR1 1 0 1\n", spice::MSG_NO_RULE},
      {"missing sensing source", "t\nF1 1 0 VX 2\n", spice::MSG_NO_CONTROL_SOURCE},
      {"unsupported source", "t\nV1 1 0 PWL(0 0 1 1)\n", spice::MSG_UNSUPPORTED},
      {"short statements", "t\nR1 1 0 1\n.AC DEC\n.TRAN 1u\n.PARAM A={B}\n.OP\n",
       spice::MSG_NO_RULE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder keeps one case's messages out of the next one's count, but it also drops the
    // message texts, which is why they are loaded again. The import state is not reset and runs on
    // through all the cases.
    rec = Recorder{};
    rec.messages_text = spice_test::load_message_texts(VYR_SOURCE_DIR "/data/spicevyr.msg");
    files.files.clear();
    files.files["/n/b.inc"] = ".INC b.inc\n";
    // A chain for the depth limit: a.cir includes d1, which leads through d2 and d3 to d4, and no
    // file is named twice, so it is not a loop.
    files.files["/n/d1.inc"] = ".INC d2.inc\n";
    files.files["/n/d2.inc"] = ".INC d3.inc\n";
    files.files["/n/d3.inc"] = ".INC d4.inc\n";
    files.files["/n/d4.inc"] = "R9 1 0 1\n";
    // The result is not checked, since some of these inputs, such as the empty one, make the
    // import fail and others do not. What counts is that it returns and what it said.
    import_text(c.text);
    if (c.message >= 0) EXPECT_GE(rec.count(c.message), 1);
    else EXPECT_TRUE(rec.messages.empty());
  }
}

TEST_F(SpiceImport, IncludesAreFoundBesideTheIncludingFile) {
  // n.lib is named without a folder and exists only in /n/sub, so it is found only if the search
  // starts beside m.lib and not beside the main netlist.
  files.files["/n/sub/m.lib"] = ".INC 'n.lib'\nR2 2 0 2\n";
  files.files["/n/sub/n.lib"] = "R3 3 0 3\n";
  files.files["/shared/o.lib"] = "R4 4 0 4\n";
  files.files["p.lib"] = "R5 5 0 5\n";  // as written, when not beside
  ASSERT_TRUE(
      import_text("t\n.INC \"sub/m.lib\"\n.include ../shared/o.lib\n.INC p.lib\nR1 1 0 1\n"));
  EXPECT_TRUE(rec.messages.empty());
  for (const char* r : {"R1", "R2", "R3", "R4", "R5"}) EXPECT_NE(rec.part(r), nullptr) << r;
}

TEST_F(SpiceImport, MissingTemplatesAreSaidOnce) {
  files.files["/n/a.cir"] = "t\nR1 1 0 1\nV1 1 0 1\n";
  // Null templates are allowed: the import still succeeds, and V1 is made because a DC source
  // needs no template.
  ASSERT_TRUE(spice::import_netlist("/n/a.cir", files, nullptr, state, rec));
  EXPECT_EQ(rec.count(spice::MSG_TEMPLATE_FILE_MISSING), 1);
  EXPECT_EQ(rec.count(spice::MSG_NO_RULE), 1);  // R1 needs a template
  EXPECT_EQ(part("V1").type, "DC Voltage Source");
}

TEST_F(SpiceImport, PartsThatCannotBeMadeAreSaid) {
  // The recorder turns down parts of this type, as a program without it would. The import still
  // succeeds, and the unknown subcircuit of X1 does not add a second message of this kind.
  rec.refused.insert("Resistor");
  ASSERT_TRUE(import_text("t\nR1 1 0 1\nX1 1 0 NONE\n"));
  EXPECT_EQ(rec.count(spice::MSG_CANNOT_CREATE), 1);
}

}  // namespace
