// The SPICE export of circuits made in a headless program: golden netlists
// of a circuit with subcircuits, one with an op-amp and a transformer and
// one with digital parts; the node numbering (connectors, open terminals,
// a circuit without ground); labels a netlist cannot hold; outputs that
// cannot be written leave nothing behind; lamps, fuses, relays, switches
// and MOSFETs are written through their device templates and the import
// reads the resistors and switches back on their nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "gprim/files/resource.h"
#include "instruments/instruments_init.h"
#include "tests/app/subcircuit_fixture.h"
#include "tests/converters/spice_export_support.h"
#include "tests/converters/spice_import_file.h"
#include "tests/converters/spice_host.h"
#include "tests/platform/temp_dir.h"

namespace {

// The macro is a string literal joined to the path at compile time; the closing slash lets
// expect_golden append a bare file name.
const std::string kGolden = VYR_SOURCE_DIR "/tests/converters/data/spice_export/";

// The extension libraries are loaded once for the suite, while each test gets a fresh message list
// and its own temporary folder. A test builds a circuit, calls netlist() or expect_golden() and
// searches the text that comes back.
class SpiceExport : public SubcircuitTest {
 protected:
  // An ASSERT that fails here only leaves this function, so export_ stays null and SetUp fails on
  // it in each test.
  static void SetUpTestSuite() {
    SubcircuitTest::SetUpTestSuite();
    ext_install_services();
    ASSERT_TRUE(instruments_install());
    ASSERT_EQ(VyrLoadExtension(VYR_BINARY_DIR "/data/chip"), 1);
    // This also makes the data folder the working folder of the whole process, so relative paths
    // resolve there from now on.
    export_ = spice_export::load_library();
  }
  // The function behind export_ lives in one of these libraries, so they are unloaded only once
  // the suite's last test has run.
  static void TearDownTestSuite() {
    unload_extensions();
    res_unload_all();
  }
  void SetUp() override {
    SubcircuitTest::SetUp();
    ASSERT_NE(export_, nullptr);
    // The message list is one static vector shared by the process; without clearing it said()
    // could match a message of an earlier test.
    spice_export::messages().clear();
    dir = make_temp_dir("/tmp/vyr-spice-export-");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    remove_temp_dir(dir);
    SubcircuitTest::TearDown();
  }
  // The circuit's netlist ("" when none was written).
  std::string netlist() {
    const std::string path = dir + "/out.cir";
    // Each call exports the circuit as it is now and adds its messages to the list. A failed
    // export gives the empty string instead of reading an out.cir left by an earlier call.
    if (export_(path.c_str(), spice_export::keep_message) != 1) return "";
    return spice_export::read_text(path);
  }
  // Compared with the golden file (VYR_REGEN_GOLDEN=1 writes it afresh).
  void expect_golden(const std::string& name) {
    // The date line differs from run to run, so it is taken out both of the text compared and of
    // the text stored as golden.
    const std::string text = spice_export::without_date(netlist());
    ASSERT_FALSE(text.empty());
    const std::string path = kGolden + name + ".cir";
    // When regenerating, the comparison below reads back what was just written and passes. The
    // stream is a temporary, so it is flushed and closed at the end of its statement, before that
    // read.
    if (std::getenv("VYR_REGEN_GOLDEN")) {
      std::ofstream(path, std::ios::binary) << text;
    }
    EXPECT_EQ(text, spice_export::read_text(path)) << path;
  }
  // A labelled part with parameters in SI units.
  Component* valued(int kind, int x, int y, const char* label, std::vector<double> values) {
    // A first value gives the part a model of its own.
    Component* c = part(kind, x, y, label, 1);
    // The position in the list is the parameter number: {10, 1e-3} sets parameters 0 and 1 and
    // leaves the later ones untouched. A part that could not be made is passed on as null.
    for (size_t i = 0; c && i < values.size(); i++) VyrSetModelParam(c, int(i), values[i]);
    return c;
  }
  // Chips are made by their type name instead of a kind number. A failure is recorded here but
  // null is still returned, so callers assert before wiring the chip.
  Element* chip(const char* type, int x, int y, const char* label) {
    void* e = VyrCreateComp("", type, x, y, 0);
    EXPECT_NE(e, nullptr) << type;
    if (e && label) VyrSetCompLabel(e, label);
    return static_cast<Element*>(e);
  }

  static spice_export::ExportFn export_;
  std::string dir;
};
spice_export::ExportFn SpiceExport::export_ = nullptr;

TEST_F(SpiceExport, SubcircuitsAreDefinedOnceWhateverTheirInstances) {
  chain();
  VyrSetModelParam(battery, 0, 12);
  for (Component* r : {r0, r1, r2}) VyrSetModelParam(r, 0, 1000);
  select_only({r2});
  MacroFace* low = make_macro(ws, "LOW", MACRO_REPLACE, 0);
  ASSERT_NE(low, nullptr);
  // A second, unwired instance: its open terminals get their resistors.
  ASSERT_NE(make_instance(ws, 700, 100, "LOW", nullptr, low), nullptr);
  expect_golden("subcircuit");
  const std::string text = netlist();
  size_t first = text.find(".SUBCKT LOW");
  ASSERT_NE(first, std::string::npos);
  // The search starts one character past the first hit, so finding nothing proves that two
  // instances share a single definition.
  EXPECT_EQ(text.find(".SUBCKT LOW", first + 1), std::string::npos);
  // Instances are counted from 0, and the blank after the number keeps Xsub_LOW_1 from matching
  // Xsub_LOW_10.
  EXPECT_NE(text.find("Xsub_LOW_0 "), std::string::npos);
  EXPECT_NE(text.find("Xsub_LOW_1 "), std::string::npos);
  EXPECT_NE(text.find("Roc_"), std::string::npos);
}

TEST_F(SpiceExport, AnOpAmpAndATransformerGetTheirSubcircuits) {
  Component* v = valued(KIND_AC_VOLTAGE_SOURCE, 100, 300, "VIN", {1, 1000});
  Component* tf = valued(KIND_TRANSFORMER, 300, 300, "T1", {10, 1e-3, 5, 1, 0.1});
  Component* rl = valued(KIND_RESISTOR, 500, 300, "RL", {1000});
  Component* ri = valued(KIND_RESISTOR, 300, 500, "RI", {1000});
  Component* rf = valued(KIND_RESISTOR, 500, 600, "RF", {10000});
  Component* op = valued(KIND_OPAMP, 500, 500, "U1",
                         {2e5, 2e6, 75, 0, 0, 1e-3, 80e-9, 20e-9, 0, 1e6, 1e32, 30e-12});
  Component* g[4];
  // The grounds stand at x = 100, 250, 400 and 550.
  for (int i = 0; i < 4; i++) g[i] = part(KIND_GROUND, 100 + 150 * i, 100, nullptr);
  wire(v, 0, tf, 0);
  wire(v, 1, g[0], 0);
  wire(tf, 1, g[1], 0);
  wire(tf, 2, rl, 0);
  wire(rl, 1, g[2], 0);
  wire(tf, 3, ri, 0);
  wire(ri, 1, op, 1);
  wire(op, 0, g[3], 0);
  // RF's terminal 0 is left unwired on purpose of the circuit's shape: there is no feedback path,
  // and the golden file also covers this open terminal.
  wire(op, 2, rf, 1);
  expect_golden("opamp_transformer");
  const std::string text = netlist();
  EXPECT_NE(text.find(".SUBCKT op_"), std::string::npos);
  EXPECT_NE(text.find(".SUBCKT tf_"), std::string::npos);
  // The line feeds on both sides make the heading match only as a line of its own.
  EXPECT_NE(text.find("\n* Misc\n"), std::string::npos);
}

TEST_F(SpiceExport, DigitalPartsAndLabelsThatANetlistCannotHold) {
  Component* b = valued(KIND_DC_VOLTAGE_SOURCE, 100, 300, "V1", {5});
  Component* r = valued(KIND_RESISTOR, 300, 300, "my load", {1000});
  Component* g1 = part(KIND_GROUND, 100, 100, nullptr);
  // The label ends in a single byte outside ASCII; how it is written is checked by the golden file
  // alone.
  Element* gate = chip("And2", 400, 400, "G\xe9");
  Element* inv = chip("Not", 600, 400, "N1");
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(inv, nullptr);
  wire(b, 1, g1, 0);
  wire(b, 0, r, 0);
  wire(r, 1, gate, 0);
  // The gate's output is terminal 2. Its input 1 and the inverter's terminal 1 stay unwired, which
  // is what the buffer check below relies on.
  wire(gate, 2, inv, 0);
  expect_golden("digital");
  const std::string text = netlist();
  // The name is the element letter, a counter from 0, an underscore and the label with its blank
  // replaced.
  EXPECT_NE(text.find("R0_my_load "), std::string::npos);
  EXPECT_NE(text.find("AND(2)"), std::string::npos);
  EXPECT_NE(text.find("INV"), std::string::npos);
  // The gate's open input and the inverter's open output: buffers.
  EXPECT_NE(text.find("Uoc_"), std::string::npos);
  EXPECT_TRUE(spice_export::said("Label \"my load\" is written as my_load"));
}

TEST_F(SpiceExport, WithoutGroundTheBatterysNegativeTerminalIsNodeZero) {
  Component* b = valued(KIND_DC_VOLTAGE_SOURCE, 100, 300, "V1", {12});
  Component* r = valued(KIND_RESISTOR, 300, 300, "R1", {100});
  wire(b, 0, r, 0);
  wire(b, 1, r, 1);
  const std::string text = netlist();
  // Shown whole, though wider than the list.
  EXPECT_TRUE(spice_export::said(
      "The circuit has no ground: the negative terminal of its first source is node 0"));
  // Terminal 0 of the source and of the resistor share node 1, and both terminals 1 share node 0.
  // The line feed in the searched text makes sure nothing follows the value.
  EXPECT_NE(text.find("V0_V1 1 0 DC 12\n"), std::string::npos) << text;
  EXPECT_NE(text.find("R0_R1 1 0 100\n"), std::string::npos) << text;
}

TEST_F(SpiceExport, PartsOnAConnectorShareANodeAndOpenTerminalsGetResistors) {
  Component* b = valued(KIND_DC_VOLTAGE_SOURCE, 100, 300, "V1", {12});
  Component* g = part(KIND_GROUND, 100, 100, nullptr);
  Component* c = part(KIND_CONNECTOR, 300, 300, nullptr);
  Component* r1 = valued(KIND_RESISTOR, 500, 300, "R1", {100});
  Component* r2 = valued(KIND_RESISTOR, 500, 500, "R2", {200});
  wire(b, 1, g, 0);
  wire(b, 0, c, 0);
  wire(c, 1, r1, 0);
  wire(c, 2, r2, 0);
  const std::string text = netlist();
  EXPECT_NE(text.find("V0_V1 1 0 DC 12\n"), std::string::npos) << text;
  // Numbered in the circuit's element order (the newest part first) and
  // written from the last matching part to the first.
  EXPECT_NE(text.find("R0_R1 1 -2 100\n"), std::string::npos) << text;
  // R2 was made last, so its open terminal is numbered first and gets -1, while R1's gets -2. The
  // counter in the names runs the other way: R1 is written as R0_R1 and R2 as R1_R2.
  EXPECT_NE(text.find("R1_R2 1 -1 200\n"), std::string::npos) << text;
  // An open node is tied to node 0 by a resistor named after the node's number without its sign,
  // so -1 gives Roc_1.
  EXPECT_NE(text.find("Roc_1 -1 0 1Tohm\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Roc_2 -2 0 1Tohm\n"), std::string::npos) << text;
}

TEST_F(SpiceExport, MetersAreWrittenByTheirMode) {
  // Each row sets one meter kind and mode, then names the pieces of text the netlist must hold and
  // how a message must start.
  const struct {
    int kind;
    double mode;
    std::vector<std::string> lines;
    const char* message;  // "" for none
  } cases[] = {
      {KIND_AMMETER,
       0,
       {".OP\n", "X_ammeter_0 1 0 ammeter_1mohm; M1\n", ".SUBCKT ammeter_1mohm 1 2\n"},
       ""},
      {KIND_AMMETER, 1, {"R_am_0 1 0 1mohm; M1\n"}, "An AC ammeter is written"},
      {KIND_VOLTMETER, 0, {".PRINT DC V(1, 0); M1\n", "R_vm_0 0 1 1mohm\n", ".DC PARAM DUMMY"}, ""},
      {KIND_VOLTMETER, 1, {"R_vm_0 0 1 1mohm\n"}, "An AC voltmeter is written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " mode " + std::to_string(c.mode));
    spice_export::messages().clear();
    // Emptying the workspace makes each case start alone, so the counters in the expected names
    // begin at 0 again. The next pointer is read first because o_free ends the life of the element
    // holding it.
    for (Area* a = ws->children; a;) {
      Area* next = static_cast<Area*>(a->next);
      o_free(a);
      a = next;
    }
    Component* b = valued(KIND_DC_VOLTAGE_SOURCE, 100, 300, "V1", {1});
    Component* g = part(KIND_GROUND, 100, 100, nullptr);
    // Parameter 0 is the resistance, 1e-3, which the expected lines show as 1mohm; parameter 1 is
    // the mode.
    Component* m = valued(c.kind, 300, 300, "M1", {1e-3, c.mode});
    wire(b, 1, g, 0);
    Component* g2 = part(KIND_GROUND, 300, 100, nullptr);
    // Terminal 1 is on the battery's node 1 and terminal 0 on ground. The ammeter lines list
    // terminal 1 first, giving "1 0", and the voltmeter's resistor lists terminal 0 first, giving
    // "0 1".
    wire(b, 0, m, 1);
    wire(m, 0, g2, 0);
    const std::string text = netlist();
    for (const std::string& line : c.lines)
      EXPECT_NE(text.find(line), std::string::npos) << line << text;
    if (c.message[0]) EXPECT_TRUE(spice_export::said(c.message));
    // In mode 0 the ammeter is written as a subcircuit call, so its plain resistor form must not
    // appear as well.
    if (!c.message[0] && c.kind == KIND_AMMETER) EXPECT_EQ(text.find("R_am_"), std::string::npos);
  }
}

TEST_F(SpiceExport, AnOutputThatCannotBeWrittenLeavesNothingBehind) {
  valued(KIND_RESISTOR, 300, 300, "R1", {100});
  // One path lies in a folder that does not exist, the other names an existing folder where a file
  // would have to go.
  const std::string cases[] = {dir + "/missing/out.cir", dir + "/sub"};
  // The folder must exist before the loop, or the second path would be an ordinary writable file
  // name.
  std::filesystem::create_directory(dir + "/sub");
  for (const std::string& path : cases) {
    spice_export::messages().clear();
    EXPECT_EQ(export_(path.c_str(), spice_export::keep_message), 0) << path;
    EXPECT_TRUE(spice_export::said("The netlist could not be written")) << path;
  }
  // Only the folder made above is there: no temporary file.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) entries += e.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

// The parts the import makes of a netlist, named by the labels the export
// wrote ("R0_LA1" -> "LA1").
spice_test::Level imported_level(const std::string& path, std::string* ground_type) {
  // A failed import is reported with EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  spice_test::Recorder rec;
  EXPECT_TRUE(spice_test::import_file(path, &rec));
  // Only the first letters, digits and underscore are cut, so "R0_my_load" gives "my_load"; a name
  // without such a prefix is kept whole.
  static const std::regex prefix("^[A-Za-z]+[0-9]+_(.*)$");
  spice_test::Level level = rec.current;
  // A switch's 0 V sense source ("VW0_W1", which would take the switch's
  // name) stays in series with the switch's control terminals: a wire.
  auto is_sense = [](const spice_test::Part& p) { return p.label.rfind("VW", 0) == 0; };
  for (const spice_test::Part& sense : level.parts) {
    if (!is_sense(sense) || !sense.nets.count(0) || !sense.nets.count(1)) continue;
    // These must be copies: the loop below also rewrites the sense source's own nets, and a
    // reference to its second net would change halfway through.
    const std::string a = sense.nets.at(0), b = sense.nets.at(1);
    for (spice_test::Part& q : level.parts)
      for (auto& [t, net] : q.nets)
        if (net == b) net = a;
  }
  // The sources go only after their two nets have been merged; removed earlier, the parts on
  // either side would end up on separate nodes.
  std::erase_if(level.parts, is_sense);
  for (spice_test::Part& p : level.parts) {
    std::smatch m;
    const std::string name = p.label.empty() ? p.name : p.label;
    p.name = std::regex_match(name, m, prefix) ? m[1].str() : name;
  }
  *ground_type = rec.message_text(21);
  return level;
}

TEST_F(SpiceExport, SwitchingPartsAndMosfetsHaveTemplates) {
  Component* v = valued(KIND_DC_VOLTAGE_SOURCE, 100, 300, "V1", {12});
  Component* c = part(KIND_CONNECTOR, 300, 300, nullptr);
  Component* lamp = valued(KIND_LAMP, 500, 300, "LA1", {10, 12});
  Component* sense = valued(KIND_CURRENT_CONTROLLED_SWITCH, 700, 300, "W1", {0.01, 0.005});
  Component* fuse = valued(KIND_FUSE, 900, 300, "F1", {1});
  Component* relay = valued(KIND_RELAY, 300, 500, "K1", {0.1, 0.05, 0.02});
  Component* key = part(KIND_KEY_SWITCH, 500, 500, "S1");
  Component* n3 = valued(KIND_MOSFET_FIRST + 4, 700, 500, "M1",
                         {1, 1e-3, 0.01, 0.6, 0.5, 0, 0, 1e-14, 0, 1e-12, 2e-12, 3e-12, 0});
  // M2 is the four-terminal type. Its terminals 1 and 3 meet on connector c2 and its terminal 2
  // stays open.
  Component* p4 = valued(KIND_MOSFET_LAST, 900, 500, "M2", {1, 2e-3, 0.02});
  Component* c2 = part(KIND_CONNECTOR, 900, 700, nullptr);
  Component* g[5];
  for (int i = 0; i < 5; i++) g[i] = part(KIND_GROUND, 100 + 200 * i, 100, nullptr);
  ASSERT_NE(key, nullptr);
  ASSERT_NE(p4, nullptr);
  wire(v, 1, g[0], 0);
  wire(v, 0, c, 0);
  wire(c, 1, lamp, 0);
  wire(c, 2, relay, 0);
  wire(c, 3, key, 0);
  wire(lamp, 1, sense, 0);
  wire(sense, 1, fuse, 0);
  wire(fuse, 1, g[1], 0);
  wire(relay, 1, g[2], 0);
  wire(sense, 3, n3, 1);
  wire(n3, 2, g[3], 0);
  wire(sense, 2, g[4], 0);
  wire(p4, 0, n3, 0);
  wire(p4, 3, c2, 0);
  wire(p4, 1, c2, 1);
  expect_golden("switching");
  // The list still holds the messages of the export made by expect_golden, since only SetUp clears
  // it in this test.
  for (const std::string& m : spice_export::messages())
    EXPECT_EQ(m.find("device template"), std::string::npos) << m;
  const std::string text = netlist();
  // The MOSFET's gate is terminal 0, the drain 1, the source 2 (and the
  // bulk with it on three terminals).
  EXPECT_NE(text.find("M0_M1 "), std::string::npos) << text;
  // The threshold 1 set for M2 is written with its sign turned, and its 2e-3 is written doubled as
  // 4m. The import must undo both, as M2 is expected back with 1 and 2e-3.
  EXPECT_NE(text.find("PMOS(LEVEL=1 VTO=-1 KP=4m"), std::string::npos) << text;

  // The resistors, the current-controlled switch and the MOSFETs come back
  // on their nodes with their values; the switch's sense source becomes
  // its control terminals again.
  const std::string path = dir + "/back.cir";
  ASSERT_EQ(export_(path.c_str(), spice_export::keep_message), 1);
  // Holds names such as "LA1.0" for the attached terminals of the parts compared. The source,
  // relay and key switch are left out, and so is M2's open terminal.
  std::set<std::string> keep;
  for (Component* p : {lamp, fuse, sense, n3, p4})
    for (int t = 0; t < VyrGetNumTabs(p); t++)
      if (VyrGetAttachedComp(p, t))
        keep.insert(std::string(VyrGetCompLabel(p)) + "." + std::to_string(t));
  const auto exported = spice_host::wired_groups(keep, KIND_CONNECTOR, KIND_GROUND);
  std::string ground_type;
  const spice_test::Level level = imported_level(path, &ground_type);
  std::set<std::set<std::string>> imported;
  for (const auto& group : spice_test::net_groups(level, ground_type)) {
    // Terminals outside keep are dropped so that both sides speak of the same names. A group left
    // with none is skipped, as an empty set would count as one more node.
    std::set<std::string> kept;
    for (const std::string& t : group)
      if (keep.count(t)) kept.insert(t);
    if (!kept.empty()) imported.insert(kept);
  }
  // Nodes are compared as sets of terminals, so their numbers or names need not agree.
  EXPECT_EQ(imported, exported) << spice_export::read_text(path);
  // The lamp set to 10 and 12 comes back as a resistor of 12 * 12 / 10 = 14.4. The fuse's 0.1 is
  // its resistance, not the 1 set above.
  const struct {
    const char* name;
    std::vector<double> values;
  } expected[] = {{"LA1", {12.0 * 12.0 / 10}},
                  {"F1", {0.1}},
                  {"W1", {0.01, 0.005}},
                  {"M1", {1, 1e-3, 0.01}},
                  {"M2", {1, 2e-3, 0.02}}};
  for (const auto& e : expected) {
    const spice_test::Part* found = nullptr;
    // Parts of the same name that carry no values are passed over; among the others the last one
    // wins.
    for (const spice_test::Part& q : level.parts)
      if (q.name == e.name && !q.values.empty()) found = &q;
    ASSERT_NE(found, nullptr) << e.name << spice_export::read_text(path);
    for (size_t k = 0; k < e.values.size(); k++) {
      ASSERT_TRUE(found->values.count(int(k))) << e.name << " " << k;
      // The tolerance is relative, about 1.4e-8 for the lamp's 14.4, so the expected values in the
      // table must be greater than zero.
      EXPECT_NEAR(found->values.at(int(k)), e.values[k], 1e-9 * e.values[k]) << e.name << " " << k;
    }
  }
}

}  // namespace
