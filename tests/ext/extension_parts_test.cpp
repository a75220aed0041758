// Extension parts end to end, through the real loader and the exported
// interface: the test extension's types are defined from its
// configuration, symbol and ".mod" files, placed in a circuit, saved as X
// records, read back and simulated against closed forms; its digital
// inverter runs on digital and on analog nodes; bad handles are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/circuit/component.h"
#include "app/circuit/part_pictures.h"
#include "app/circuit/terminal.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/files/component_record.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/simulate/headless_run.h"
#include "app/wires/wire_routing.h"
#include "engine/analysis/sim_host.h"
#include "engine/circuit/circuit.h"
#include "engine/circuit/run_state.h"
#include "ext/devices/ext_device.h"
#include "ext/host/ext_services.h"
#include "ext/host/ext_state.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "ext/loader/ext_menu.h"
#include "ext/types/ext_comp.h"
#include "ext/types/ext_types.h"
#include "gprim/area/area.h"
#include "instruments/instruments_init.h"
#include "instruments/oscilloscope.h"
#include "gprim/draw/bitmap.h"
#include "gprim/files/resource.h"
#include "gprim/files/tempfile.h"
#include "platform/harness/harness.h"
#include "platform/kernel_misc.h"
#include "tests/ext/ext_fixture.h"
#include "tests/platform/temp_dir.h"

namespace {

// Fixture that gives each test a freshly loaded test extension and its own empty 4000 by 4000
// workspace. The helpers place parts in ws and join them by terminal number. A test then runs the
// circuit directly or takes it through save_and_reload. The workspace set with
// set_circuit_workspace is global state, so a test that switches it to a reloaded area relies on
// TearDown to clear it.
class ExtensionParts : public ::testing::Test {
 protected:
  // Runs once for the whole suite: the program must be initialised from its data directory before
  // the extension services are installed, and both must precede the first SetUp.
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(simdrive_init(VYR_BINARY_DIR "/data", &why)) << why;
    ext_install_services();
  }
  // The menu item is registered before folder.install(), and the resistor test later finds it as
  // the last item of the menu list. A failed assertion leaves ws null; gtest still calls TearDown,
  // which allows for that.
  void SetUp() override {
    ASSERT_TRUE(folder.make("/tmp/vyr-extparts-"));
    add_ext_menu_item("Count", "vyrtest");
    ASSERT_TRUE(folder.install());
    dir = folder.dir;
    ASSERT_EQ(ext_library_count(), 1);
    Rect r{0, 0, 4000, 4000};
    ws = a_create(&Area_class, nullptr, &r);
    ASSERT_NE(ws, nullptr);
    set_circuit_workspace(ws);
  }
  // The global workspace pointer is cleared first, so it does not dangle while the areas are
  // freed. The folder is closed last, after the extension's components in ws and in the reloaded
  // areas are gone.
  void TearDown() override {
    set_circuit_workspace(nullptr);
    if (ws) o_free(ws);
    for (Area* w : loaded) simdrive_free(w);
    folder.close();
  }
  void write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(write_file_bytes(dir + "/" + name, text));
  }
  // Fetches the extension's exported call counter by name. As the tests read it, argument 0 counts
  // Create calls, 1 Destroy, 2 Close and 3 Reset. The detour through void (*)() marks the change
  // of function pointer type as deliberate.
  int (*counter())(int) {
    FARPROC p = GetProcAddress(ext_library(0), "vyrtest_count");
    return reinterpret_cast<int (*)(int)>(reinterpret_cast<void (*)()>(p));
  }

  Component* part(const char* type, int x, int y, const char* label) {
    return ext_part(ws, type, x, y, label);
  }
  Component* builtin(int kind, int x, int y, double value, const char* label) {
    return builtin_part(ws, kind, x, y, value, label);
  }
  static bool join(Component* a, int ta, Component* b, int tb) { return join_parts(a, ta, b, tb); }
  // Saves the workspace, reads the file back into a new one.
  Area* save_and_reload(const std::string& name, std::string* text) {
    const std::string path = dir + "/" + name;
    std::string why;
    // A failed save returns null before *text is touched, so callers must check the returned area
    // before using either result.
    if (!simdrive_save(ws, SimSettings(), path, &why)) return nullptr;
    *text = read_all(path);
    Area* w = simdrive_load(path, &why);
    EXPECT_NE(w, nullptr) << why;
    // The fixture owns each reloaded area and frees it in TearDown; a test must not free it
    // itself.
    if (w) loaded.push_back(w);
    return w;
  }
  // Common run options: 2 us in steps of 10 ns, about 200 steps. Probes are written as
  // label.terminal, so "R1.0" is terminal 0 of the part labelled R1, and the results keep the
  // order given here.
  static DriveOptions transient(std::vector<std::string> probes) {
    DriveOptions o;
    o.probes = std::move(probes);
    o.attach = ATTACH_SCOPE;
    o.end_time = 2e-6;
    o.screen_time = 1e-6;
    o.step = 1e-8;
    o.analysis_type = 0;
    return o;
  }

  TestExtensionFolder folder;
  std::string dir;
  Area* ws = nullptr;
  std::vector<Area*> loaded;
};

TEST_F(ExtensionParts, TypesComeFromTheExtensionsFiles) {
  ExtCompType* res = find_ext_type("ERes");
  ASSERT_NE(res, nullptr);
  EXPECT_STREQ(res->ext_name, "vyrtest");
  EXPECT_STREQ(res->kind.name, "Ext resistor");
  EXPECT_EQ(res->kind.kind, EXT_FIRST_NUMBER);
  EXPECT_EQ(res->kind.flags, 4);  // letter L
  EXPECT_EQ(res->kind.term_count, 2);
  ASSERT_NE(res->def, nullptr);
  EXPECT_STREQ(res->def->name, "ERes");
  // The symbol has one overlay, and the null entry after it marks the unused slot.
  EXPECT_NE(res->overlays[0], nullptr);
  EXPECT_EQ(res->overlays[1], nullptr);
  ASSERT_EQ(res->params.count, 1);
  EXPECT_EQ(res->params.size, 33);
  EXPECT_EQ(res->params.rows[0].unit_symbol, 341);
  EXPECT_EQ(res->params.rows[0].check, CHECK_POSITIVE);
  EXPECT_DOUBLE_EQ(res->default_values[0], 1000.0);

  // Prefixes: the extension's own, "ext:" for any; other extensions' not.
  EXPECT_EQ(find_ext_type("vyrtest:ERes"), res);
  EXPECT_EQ(find_ext_type("ext:ERes"), res);
  EXPECT_EQ(find_ext_type("other:ERes"), nullptr);
  // The prefix is 301 characters long, x and 300 times y. It must simply fail to match, however
  // long it is.
  EXPECT_EQ(find_ext_type(("x" + std::string(300, 'y') + ":ERes").c_str()), nullptr);
  // A second definition of the name is refused.
  EXPECT_EQ(VyrDefineComp("Again", "ERes", "eres.sym", "", "", "", ""), 0);

  // Every digital type shares the one table of "Digital.mod" and kind 99.
  ExtCompType* inv = find_ext_type("EInv");
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(inv->kind.kind, KIND_EXT_DIGITAL);
  EXPECT_TRUE(inv->flags & EXT_DIGITAL);
  // The count of 19 belongs to the shared digital table and not to the inverter alone, so adding a
  // row to that table changes this number for each digital type.
  EXPECT_EQ(inv->params.count, 19);
  EXPECT_STREQ(ext_type_name(KIND_EXT_DIGITAL), "Digital");
}

TEST_F(ExtensionParts, ChipsBecomeTypesWhenFirstNamed) {
  // Definitions are credited to the current extension name. It stays "chips" for the whole loop
  // and is cleared afterwards, which is why C3 later reports "chips" as its extension.
  ext_set_current_name("chips");
  EXPECT_EQ(VyrSetChipsBin("Logic"), nullptr);
  // Twenty chips, C0 to C19, make the table grow while it is being filled. Entry 20 must then be
  // the null that ends it.
  for (int i = 0; i < 20; ++i) {  // past the table's first size
    const std::string name = "C" + std::to_string(i);
    ASSERT_EQ(VyrDefineChip("A chip", name.c_str(), "eres.sym", "", "", "d", "D"), 1);
  }
  ext_set_current_name("");
  char** table = VyrGetChipsTable("Logic");
  ASSERT_NE(table, nullptr);
  // VyrDefineChip takes the title first and the type name second, while the table starts with the
  // type name: "C0", not "A chip".
  EXPECT_STREQ(table[0], "C0");  // the type name comes first
  EXPECT_EQ(table[20], nullptr);
  EXPECT_EQ(VyrGetChipsTable("Other"), nullptr);

  EXPECT_EQ(find_ext_type("other:C3"), nullptr);  // another prefix is no chip
  ExtCompType* t = find_ext_type("chip:C3");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->ext_name, "chips");
  EXPECT_STREQ(t->kind.name, "A chip");
  EXPECT_STREQ(t->default_data, "d");
  // The lookup with the chip prefix has made C3 a real type, so the bare name now gives the same
  // pointer and not a second type.
  EXPECT_EQ(find_ext_type("C3"), t);  // found directly afterwards
  // An X record naming a chip makes it on first use.
  Component* c = parse_component_record("\"chip:C7\" 0 10 10  V=0 U=0 M= S=0 L=\"\"", ws, 'X');
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(VyrGetCompType(c), "C7");
}

TEST_F(ExtensionParts, DamagedFilesMakeTheTypeUnavailableWithAMessage) {
  // Four entries, each for one case: a symbol cut to its first 20 bytes, a whole symbol, a
  // parameter file whose first line is no count, and one that announces two rows but breaks off in
  // the second.
  write("bad.VYX", archive({{"cut.sym", kind_entry(1).substr(0, 20)},
                            {"good.sym", kind_entry(1)},
                            {"BadHead.mod", "x\n"},
                            {"BadRow.mod", "2\nR 0 0 2 >0 340 339 1000\nR 0 0\n"}}));
  ASSERT_TRUE(res_load((dir + "/bad.VYX").c_str()));
  EXPECT_EQ(VyrDefineComp("Cut", "Cut", "cut.sym", "", "", "", ""), 0);
  EXPECT_EQ(VyrDefineComp("None", "None", "missing.sym", "", "", "", ""), 0);
  // The fourth argument is the reserved text. Anything but an empty string refuses the definition,
  // even though good.sym itself can be read.
  EXPECT_EQ(VyrDefineComp("R", "Reserved", "good.sym", "text", "", "", ""), 0);
  // Unlike a bad symbol, a bad parameter file does not refuse the type: the call returns 1 and the
  // fault is reported in a message box.
  EXPECT_EQ(VyrDefineComp("H", "BadHead", "good.sym", "", "", "", "M"), 1);
  EXPECT_EQ(VyrDefineComp("Row", "BadRow", "good.sym", "", "", "", "M"), 1);
  EXPECT_EQ(find_ext_type("BadRow")->params.size, 0);  // no parameters
  std::vector<std::string> boxes;
  for (const HarnessMessageBox& b : harness_msgbox_log()) boxes.push_back(b.text);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Reserved: the reserved text must be empty",
                                             "<error: line 1 of `BadHead'>",
                                             "<error: line 3 in `BadRow.mod'>"}));
}

TEST_F(ExtensionParts, ResistorAndSourceSaveReloadAndSimulate) {
  Component* src = part("ESrc", 100, 100, "S1");
  Component* res = part("ERes", 300, 100, "R1");
  Component* g1 = builtin(KIND_GROUND, 100, 20, 0, nullptr);
  Component* g2 = builtin(KIND_GROUND, 300, 20, 0, nullptr);
  ASSERT_TRUE(src && res && g1 && g2);
  // Only the source and the resistor count, because the grounds are built-in parts and do not call
  // the extension.
  EXPECT_EQ(counter()(0), 2);  // Create for each
  ASSERT_TRUE(join(src, 0, res, 0));
  ASSERT_TRUE(join(src, 1, g1, 0));
  ASSERT_TRUE(join(res, 1, g2, 0));
  // The menu command walks the circuit through the interface.
  ExtMenuItem* item = nullptr;
  // Walks to the end of the list, so item is the last entry. The expected 4 matches the two
  // extension parts and two grounds in the workspace.
  for (ExtMenuItem* i = ext_menu_first(); i; i = ext_menu_next(i)) item = i;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(ext_menu_run(item), 4);

  std::string text;
  Area* back = save_and_reload("divider.ca4", &text);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(counter()(0), 4);  // and for each read back
  // The lookups below pass no starting part, so the reloaded area must be the current workspace;
  // otherwise R1 and S1 could be found in the original one.
  set_circuit_workspace(back);
  void* r1 = VyrCompFind(nullptr, "R1");
  void* s1 = VyrCompFind(nullptr, "S1");
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(s1, nullptr);
  EXPECT_STREQ(VyrGetCompType(r1), "ERes");
  EXPECT_STREQ(VyrGetCompData(s1), "10 100");
  double ohms = 0;
  VyrGetModelParam(r1, 0, &ohms);
  EXPECT_DOUBLE_EQ(ohms, 1000.0);
  EXPECT_EQ(VyrGetCompNum(r1), EXT_FIRST_NUMBER);

  DriveResult r = simdrive_run(back, transient({"R1.0", "R1.1"}));
  ASSERT_EQ(r.error_text, "");
  EXPECT_STREQ(r.analysis, "transient");
  ASSERT_EQ(r.probes.size(), 2u);
  // A negative node number stands for ground and has no entry in the value vector. R1.1 is
  // grounded, so its voltage is taken as 0 below, while R1.0 must have a real node.
  ASSERT_GE(r.probes[0].node, 0);
  ASSERT_FALSE(r.values.empty());
  const double v = r.values.back()[size_t(r.probes[0].node)] -
                   (r.probes[1].node >= 0 ? r.values.back()[size_t(r.probes[1].node)] : 0.0);
  // The source data "10 100" is 10 V behind 100 ohm. With the 1000 ohm load the divider gives 10 *
  // 1000 / 1100 = 9.0909 V.
  EXPECT_NEAR(v, 10.0 * 1000 / 1100, 1e-6);
  // The source's current through its reserved branch: 10 V / 1100 ohm.
  EXPECT_NEAR(std::abs(VyrGetCompInfo(s1)), 1e7 / 1100, 1.0);
  EXPECT_GE(counter()(2), 2);  // Close after the run
  EXPECT_GE(counter()(3), 2);  // Reset before it
}

TEST_F(ExtensionParts, TheXRecordNamesTheExtensionAndKeepsTheData) {
  Component* src = part("ESrc", 100, 100, "S1");
  ASSERT_NE(src, nullptr);
  ASSERT_EQ(VyrSetCompData(src, "7 \"5\""), 1);
  char line[512];
  ASSERT_EQ(format_component_record(src, line, sizeof line), 1);
  // Twelve characters reach just past the colon to the first letter of ERes, so the check covers
  // the record letter, the opening quote and the extension's prefix.
  EXPECT_EQ(std::string(line).substr(0, 12), "X \"vyrtest:E");
  // A double quote cannot stand inside the quotes: it is written as '.
  EXPECT_NE(std::string(line).find(" D=\"7 '5'\" M="), std::string::npos) << line;
  // The parser gets the record letter as its own argument, so the text passed starts after "X ".
  Component* back = parse_component_record(line + 2, ws, 'X');
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(VyrGetCompData(back), "7 '5'");
  // An unknown type is message 604 and the record is skipped.
  EXPECT_EQ(parse_component_record("\"nope:ERes\" 0 10 10  V=0 U=0 M= S=0 L=\"\"", ws, 'X'),
            nullptr);
  EXPECT_EQ(component_read_status(), CRS_UNKNOWN_TYPE);
}

TEST_F(ExtensionParts, InverterOnDigitalAndAnalogNodes) {
  // With 5 V in, the node between the inverters is 0 V and the second output is high: 5 * 10000 /
  // 10100 = 4.9505 V across the load. With 0 V in, that node is 5 V and the load sees 0 V.
  struct Case {
    double volts;  // at the first inverter's input
    double digital;  // the node between the inverters
  } cases[] = {{5.0, 0.0}, {0.0, 5.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.volts);
    set_circuit_workspace(ws);
    Component* bat = builtin(KIND_DC_VOLTAGE_SOURCE, 40, 100, k.volts, "B1");
    Component* g1 = builtin(KIND_GROUND, 40, 20, 0, nullptr);
    Component* i1 = part("EInv", 200, 100, "I1");
    Component* i2 = part("EInv", 400, 100, "I2");
    Component* load = builtin(KIND_RESISTOR, 600, 100, 10000, "RL");
    Component* g2 = builtin(KIND_GROUND, 600, 20, 0, nullptr);
    ASSERT_TRUE(bat && g1 && i1 && i2 && load && g2);
    ASSERT_TRUE(join(bat, 1, g1, 0));
    ASSERT_TRUE(join(bat, 0, i1, 0));
    // This node joins only digital terminals, so it is checked to 1e-9 as an exact level. The
    // input and the load share nodes with analog parts.
    ASSERT_TRUE(join(i1, 1, i2, 0));
    ASSERT_TRUE(join(i2, 1, load, 0));
    ASSERT_TRUE(join(load, 1, g2, 0));
    DriveResult r = simdrive_run(ws, transient({"I1.1", "RL.0"}));
    ASSERT_EQ(r.error_text, "");
    ASSERT_FALSE(r.values.empty());
    const std::vector<double>& last = r.values.back();
    EXPECT_NEAR(last[size_t(r.probes[0].node)], k.digital, 1e-9);
    // The output stage: the family's 5 V or 0 V behind 100 ohm.
    const double out = k.digital > 0 ? 0.0 : 5.0 * 10000 / 10100;
    EXPECT_NEAR(last[size_t(r.probes[1].node)], out, 1e-3);
    // Empties the workspace so that the second case does not build on the first one's parts. The
    // next pointer is read before the area holding it is freed.
    for (Area* a = ws->children; a;) {
      Area* next = static_cast<Area*>(a->next);
      o_free(a);
      a = next;
    }
  }
}

TEST_F(ExtensionParts, AnOutputChangesAfterItsDelay) {
  // Input 0 V: the first inverter's output goes high 10 ns after t = 0.
  Component* bat = builtin(KIND_DC_VOLTAGE_SOURCE, 40, 100, 0.0, "B1");
  Component* g1 = builtin(KIND_GROUND, 40, 20, 0, nullptr);
  Component* i1 = part("EInv", 200, 100, "I1");
  Component* i2 = part("EInv", 400, 100, "I2");
  ASSERT_TRUE(bat && g1 && i1 && i2);
  ASSERT_TRUE(join(bat, 1, g1, 0));
  ASSERT_TRUE(join(bat, 0, i1, 0));
  ASSERT_TRUE(join(i1, 1, i2, 0));
  DriveOptions o = transient({"I1.1"});
  o.end_time = 40e-9;
  o.step = 1e-9;
  DriveResult r = simdrive_run(ws, o);
  ASSERT_EQ(r.error_text, "");
  double first_high = -1;
  // Finds the first time the node passes 2.5 V, half of the 5 V level. If it never does,
  // first_high stays -1 and the lower bound below fails.
  for (size_t k = 0; k < r.times.size() && first_high < 0; ++k)
    if (r.values[k][size_t(r.probes[0].node)] > 2.5) first_high = r.times[k];
  // The change may not come before the 10 ns delay, apart from 1 ps for rounding, and must show
  // within two 1 ns steps after it.
  EXPECT_GE(first_high, 10e-9 - 1e-12);
  EXPECT_LE(first_high, 12e-9);
}

TEST_F(ExtensionParts, CapabilitiesFollowTheCallbacksPresent) {
  ASSERT_EQ(VyrDefineComp("None", "ENone", "eres.sym", "", "", "", "L"), 1);  // no record
  Component* none = part("ENone", 100, 100, nullptr);
  Component* inv = part("EInv", 300, 100, nullptr);  // Open, GetLinear; digital, one output
  Component* res = part("ERes", 500, 100, nullptr);  // GetLinear
  ASSERT_TRUE(none && inv && res);
  struct Case {
    Component* part;
    int caps;
  } cases[] = {{none, 0}, {inv, CAP_STEP | CAP_FIXED_BREAK}, {res, CAP_STEP}};
  for (const Case& c : cases) {
    // Each case gets a new circuit. make_ext_device adds its device to current_circuit, so the
    // last entry is the one under test.
    current_circuit = new circuit(4, 1, 0);
    SimError = 0;
    const int nodes[2] = {0, 1};
    make_ext_device(nodes, 2, c.part, nullptr, -1);
    ASSERT_GE(current_circuit->all.count(), 1);
    auto* d = dynamic_cast<CExtComp*>(current_circuit->all.at(current_circuit->all.count() - 1));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caps, c.caps) << VyrGetCompType(c.part);
    if (c.part == res) {
      // Two internal nodes follow the terminals; a third is error 15.
      d->internal_count = 2;
      // The part has two terminals, 0 and 1, so pin 2 is the first internal node, 10 + (2 - 2) =
      // 10, and pin 3 is 11. Pin 4 is past the end and gives -1 with the error set.
      d->first_internal = 10;
      EXPECT_EQ(d->matrix_node(2), 10);
      EXPECT_EQ(d->matrix_node(3), 11);
      EXPECT_EQ(SimError, 0);
      EXPECT_EQ(d->matrix_node(4), -1);
      EXPECT_EQ(SimError, SIM_EXT_PIN_RANGE);
      EXPECT_EQ(d->matrix_node(-3), -1);
    }
    // SimError is global, and the out-of-range pins set it on purpose. It is cleared with the
    // circuit so that it does not carry over into later runs.
    delete_circuit();
    SimError = 0;
  }
}

TEST_F(ExtensionParts, TooManySourcesEndTheRunWithItsError) {
  Component* g = part("EGreedy", 100, 100, "G1");
  Component* gnd = builtin(KIND_GROUND, 100, 20, 0, nullptr);
  ASSERT_TRUE(g && gnd);
  ASSERT_TRUE(join(g, 1, gnd, 0));
  // No probes are needed: the error raised while the part asks for its sources must come back
  // through the run's result.
  DriveResult r = simdrive_run(ws, transient({}));
  EXPECT_EQ(r.error, SIM_EXT_TOO_MANY_VSOURCES);
}

TEST_F(ExtensionParts, BadHandlesGetErrorResults) {
  // Readable, well-aligned memory of zeros that is no circuit element. It tests that a handle is
  // rejected even when reading through it would succeed.
  alignas(64) static char not_an_element[256] = {};
  // Three kinds of bad handle: null, valid memory that is no element, and an address that cannot
  // normally be read. The last means a handle must be checked before it is followed.
  void* bad[] = {nullptr, not_an_element, reinterpret_cast<void*>(0x10)};
  for (void* h : bad) {
    EXPECT_EQ(VyrGetCompData(h), nullptr);
    EXPECT_EQ(VyrSetCompData(h, "x"), 0);
    EXPECT_EQ(VyrGetCompNum(h), -1);
    EXPECT_STREQ(VyrGetCompName(h), "");
    EXPECT_EQ(VyrGetCompX(h), 0);
    EXPECT_EQ(VyrNextComp(h), nullptr);
    EXPECT_EQ(VyrSelect(h), 0);
    // Preset to a value other than 0, so the check proves that the failed call wrote 0 and did not
    // just leave the variable alone.
    double v = 1;
    VyrGetModelParam(h, 0, &v);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(VyrChangeDeviceValue(h, 1.0), -1);
    EXPECT_EQ(VyrDigGetFamily(static_cast<ExtComp*>(h)), 0);
    EXPECT_EQ(VyrResGetc(static_cast<VyrStream*>(h)), -1);
  }
  // Outside a callback the device functions do nothing.
  EXPECT_EQ(VyrGetComp(), nullptr);
  EXPECT_EQ(VyrGetCompState(), 0);
  EXPECT_EQ(VyrMapTerminals(nullptr), 0);
  double v = 3;
  VyrGetVoltage(&v, 0, 1);
  EXPECT_EQ(v, 0.0);
}

TEST_F(ExtensionParts, GlobalSettingsRoundAsTheInterfaceSays) {
  // Each row sets in at index and expects to read back out. Index 4 goes down to a power of ten
  // with a floor of 1e-9, so 0.5 gives 0.1. Index 5 snaps to 1, 2 or 5 times a power of ten, so
  // 150 gives 200. Index 6 limits 3000 to 1000 and index 1 becomes 0 or 1.
  struct Case {
    int index;
    double in, out;
  } cases[] = {{4, 0.003, 0.001}, {4, 0.5, 0.1}, {4, 1e-12, 1e-9}, {5, 1234, 1000},
               {5, 120, 100},     {5, 150, 200}, {5, 60, 50},      {5, 7000, 10000},
               {6, 3000, 1000},   {6, 300, 300}, {1, 0.2, 1},      {1, 0.05, 0}};
  // The settings belong to the shared simulation host and not to the fixture, so they are copied
  // here and put back after the loop.
  const SimSettings saved = sim_host().settings;
  for (const Case& c : cases) {
    Vyr_Set_Global_Vars(c.index, c.in);
    // The tolerance is relative to the expected value. For the row expecting 0 it is 0 too, so
    // that result must be exact.
    EXPECT_NEAR(Vyr_Get_Global_Vars(c.index), c.out, c.out * 1e-12) << c.index << " " << c.in;
  }
  sim_host().settings = saved;
}

}  // namespace

namespace {

TEST_F(ExtensionParts, TheInterfaceMakesWiresAndEditsParts) {
  // Built-in kinds by "SIOPART" and number; 39 and unknown names are none.
  void* conn = VyrCreateComp("", "SIOPART9", 100, 100, 0);
  ASSERT_NE(conn, nullptr);
  EXPECT_EQ(VyrGetCompNum(conn), KIND_CONNECTOR);
  EXPECT_STREQ(VyrGetCompType(conn), "<<< builtin component >>>");
  EXPECT_EQ(VyrCreateComp("", "SIOPART39", 100, 100, 0), nullptr);
  EXPECT_EQ(VyrCreateComp("", "NoSuchThing", 100, 100, 0), nullptr);
  // The kind itself is valid, as the next call shows; the unknown first argument alone makes this
  // fail.
  EXPECT_EQ(VyrCreateComp("nosub", "SIOPART1", 100, 100, 0), nullptr);
  void* r = VyrCreateComp("", "SIOPART1", 300, 100, 0);
  void* x = VyrCreateComp("", "ext:ERes", 300, 300, 0);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(VyrGetNumTabs(r), 2);

  // Wiring: the far end and its terminal; the same element twice is refused.
  EXPECT_EQ(VyrAttach(r, 0, r, 1, 0), 0);
  // The built-in part has terminals 0 and 1 only, so terminal 5 is refused and no wire is made.
  EXPECT_EQ(VyrAttach(r, 5, x, 0, 0), 0);
  EXPECT_NE(VyrAttach(r, 1, x, 0, 2), 0);
  EXPECT_EQ(VyrGetAttachedComp(r, 1), x);
  EXPECT_EQ(VyrGetAttachedTab(r, 1), 0);
  // Terminal 0 was never wired, since both earlier attempts on this part failed; -1 says that no
  // far terminal exists.
  EXPECT_EQ(VyrGetAttachedTab(r, 0), -1);
  EXPECT_EQ(VyrDetach(r, 1), 1);
  EXPECT_EQ(VyrGetAttachedComp(r, 1), nullptr);
  // The first detach removed the wire, so a second one finds nothing to do and returns 0.
  EXPECT_EQ(VyrDetach(r, 1), 0);

  // Labels and look-up by label.
  EXPECT_EQ(VyrSetCompLabel(r, "R9"), 1);
  EXPECT_EQ(VyrCompFind(nullptr, "R9"), r);
  EXPECT_STREQ(VyrGetCompLabel(r), "R9");
  EXPECT_EQ(VyrSetCompLabel(ws, "W"), 0);  // not an element of the circuit

  // Values: the model parameter in SI units; setting the same changes nothing.
  VyrSetModelParam(x, 0, 2200.0);
  double v = 0;
  VyrGetModelParam(x, 0, &v);
  EXPECT_DOUBLE_EQ(v, 2200.0);
  EXPECT_EQ(VyrGetCompValue(x, &v), 1);
  EXPECT_EQ(VyrGetCompValue(conn, &v), 0);
  VyrSetCompFault(r, "O0");
  EXPECT_STREQ(VyrGetCompFault(r), "O0");
  // An empty string removes the fault, and the getter then returns null, not an empty string.
  VyrSetCompFault(r, "");
  EXPECT_EQ(VyrGetCompFault(r), nullptr);

  VyrMoveComp(x, 320, 300);
  EXPECT_EQ(VyrGetCompX(x), 320);
  // The count is taken just before the deletion, so the check measures this one Destroy call and
  // does not depend on earlier ones.
  const int destroyed = counter()(1);
  VyrDeleteComp(x);
  EXPECT_EQ(counter()(1), destroyed + 1);  // Destroy called
  EXPECT_EQ(VyrGetCompNum(x), -1);  // the handle is gone with it
}

TEST_F(ExtensionParts, InstrumentsAnswerThroughTheirSettings) {
  ASSERT_EQ(instruments_install(), 1);
  void* scope = VyrCreateComp("", "Oscilloscope", 500, 500, 0);
  ASSERT_NE(scope, nullptr);
  EXPECT_EQ(VyrGetCompNum(scope), KIND_INSTRUMENT + 2);
  EXPECT_STREQ(VyrGetCompType(scope), "");
  // The two start values differ, so the comparison below cannot pass merely because neither call
  // wrote anything.
  double want = -1, got = -2;
  ASSERT_TRUE(oscilloscope().scope_get_param(0, &want));
  VyrGetModelParam(scope, 0, &got);
  EXPECT_EQ(got, want);
  // Deleting an instrument moves it back to its shelf and does not free it, which is why scope may
  // still be read on the next line.
  VyrDeleteComp(scope);  // back to the shelf
  EXPECT_NE(static_cast<Area*>(scope)->parent, ws);
  instruments_uninstall();
}

TEST_F(ExtensionParts, ResourceStreamsReadArchiveEntries) {
  VyrStream* s = VyrOpenInRes("ERes.mod");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(VyrResFilelength(s), 26);
  char line[64];
  // The line read stops after the newline and keeps it, so the stream now stands on the first
  // character of the parameter row, the R.
  ASSERT_NE(VyrResGetS(line, sizeof line, s), nullptr);
  EXPECT_STREQ(line, "1\n");
  EXPECT_EQ(VyrResGetc(s), 'R');
  EXPECT_EQ(VyrResSeek(s, 0, 0), 0);
  char two[2];
  EXPECT_EQ(VyrResRead(two, 1, 2, s), 2);
  // The third argument, 7, names no seek origin. The call fails with -1 but does not set the
  // stream's error flag, as the next check shows.
  EXPECT_EQ(VyrResSeek(s, 0, 7), -1);
  EXPECT_EQ(VyrResError(s), 0);
  VyrCloseInRes(s);
  EXPECT_EQ(VyrResGetc(s), -1);  // closed: no longer followed
  EXPECT_EQ(VyrOpenInRes("missing.file"), nullptr);
}

// The dynamic list names exactly what the header exports.
TEST(ExtensionInterface, TheExportListIsTheHeadersExports) {
  std::ifstream header(VYR_SOURCE_DIR "/ext/include/vyrext.h");
  std::string text((std::istreambuf_iterator<char>(header)), std::istreambuf_iterator<char>());
  std::vector<std::string> declared;
  // Visits each place where the export macro is followed by a space. The exported name is the
  // identifier right before the next parenthesis, so "VYR_EXPORT int VyrSelect(void* h)" would
  // yield VyrSelect.
  for (size_t at = text.find("VYR_EXPORT "); at != std::string::npos;
       at = text.find("VYR_EXPORT ", at + 1)) {
    const size_t paren = text.find('(', at);
    // Skips the definition of the macro itself, whose 25 characters up to the parenthesis would
    // otherwise be taken as a function called __attribute__.
    if (paren == std::string::npos || text.compare(at, 25, "VYR_EXPORT __attribute__(") == 0)
      continue;
    size_t start = paren;
    while (start > at && (isalnum(uint8_t(text[start - 1])) || text[start - 1] == '_')) --start;
    declared.push_back(text.substr(start, paren - start));
  }
  // Only the header's names are sorted, so the dynamic list must itself be in plain byte order for
  // the two to compare equal.
  std::sort(declared.begin(), declared.end());
  std::ifstream list(VYR_SOURCE_DIR "/ext/include/vyrext.dynlist");
  std::vector<std::string> listed;
  for (std::string line; std::getline(list, line);) {
    const size_t semi = line.find(';');
    const size_t first = line.find_first_not_of(" \t");
    // Takes the text before the semicolon without its indentation. Lines with no semicolon and the
    // closing brace are passed over.
    if (semi != std::string::npos && first < semi && line[first] != '}')
      listed.push_back(line.substr(first, semi - first));
  }
  // Without this check two empty lists would compare equal, for instance if neither file could be
  // opened.
  EXPECT_FALSE(declared.empty());
  EXPECT_EQ(declared, listed);
}

}  // namespace
