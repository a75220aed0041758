// The chip library through the real loader and the exported interface: it
// loads with its archive and configuration, defines its chips bins, and its
// chips are placed by name, saved as X records, read back and simulated:
// the gates' truth tables on digital nodes, a flip-flop over clock edges,
// a gate's output stage and the 4066 on analog nodes; a damaged chip file
// gives its message and the other chips still work.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/circuit/component.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/models/model_library.h"
#include "app/simulate/headless_run.h"
#include "engine/analysis/sim_host.h"
#include "ext/host/ext_services.h"
#include "ext/host/ext_state.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "ext/types/ext_types.h"
#include "gprim/area/area.h"
#include "gprim/files/resource.h"
#include "gprim/files/tempfile.h"
#include "platform/harness/harness.h"
#include "tests/ext/ext_fixture.h"
#include "tests/chip/chip_fixture.h"
#include "tests/platform/temp_dir.h"

namespace {

const std::string kData = VYR_BINARY_DIR "/data/";

class ChipLibrary : public ::testing::Test, public LibraryRuns {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(simdrive_init(VYR_BINARY_DIR "/data", &why)) << why;
    ext_install_services();
  }
  void SetUp() override {
    harness_msgbox_set_default(IDOK);
    harness_msgbox_clear();
    ASSERT_TRUE(lib.enter("/tmp/vyr-chips-", install_chip_library, 4000));
  }
  void TearDown() override {
    set_circuit_workspace(nullptr);
    for (Area* w : loaded) simdrive_free(w);
    lib.leave();
    harness_reset();
  }
  void clear() { clear_parts(ws); }
  Component* chip(const char* type, int x, int y, const char* label) {
    return ext_part(ws, type, x, y, label);
  }
  Component* builtin(int kind, int x, int y, double value, const char* label) {
    return builtin_part(ws, kind, x, y, value, label);
  }
  // A battery of volts from ground to terminal t of part.
  void drive(Component* part, int t, double volts, int x) {
    Component* b = builtin(KIND_DC_VOLTAGE_SOURCE, x, 100, volts, nullptr);
    Component* g = builtin(KIND_GROUND, x, 20, 0, nullptr);
    ASSERT_TRUE(b && g);
    ASSERT_TRUE(join_parts(b, 1, g, 0));
    ASSERT_TRUE(join_parts(b, 0, part, t));
  }

  InstalledLibrary lib;
  std::string& dir = lib.dir;
  Area*& ws = lib.ws;
  std::vector<Area*> loaded;
};

TEST_F(ChipLibrary, TheChipsBinsAndTheirChipsAreDefined) {
  const char* bins[][2] = {{"Gates", "Nand2"}, {"TTL", "7474"}, {"CMOS", "4066"}};
  for (const auto& [title, member] : bins) {
    char** table = VyrGetChipsTable(title);
    ASSERT_NE(table, nullptr) << title;
    bool found = false;
    for (char** p = table; *p; ++p) found = found || std::string(*p) == member;
    EXPECT_TRUE(found) << member;
  }
  ExtCompType* t = find_ext_type("chip:7400");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind.kind, KIND_EXT_DIGITAL);
  EXPECT_EQ(t->kind.term_count, 14);
  ASSERT_NE(t->def, nullptr);
  EXPECT_STREQ(t->def->name, "Chip");
  EXPECT_STREQ(t->default_data, "7400");
  EXPECT_EQ(t->params.count, 19);  // the families' "Digital.mod"
  ExtCompType* counter = find_ext_type("74192");
  ASSERT_NE(counter, nullptr);
  ASSERT_NE(counter->def, nullptr);
  EXPECT_STREQ(counter->def->name, "74192");
  ExtCompType* tmpl = find_ext_type("TTLChips");
  ASSERT_NE(tmpl, nullptr);
  ASSERT_NE(tmpl->def, nullptr);
  EXPECT_NE(tmpl->def->zoom, nullptr);
}

TEST_F(ChipLibrary, PlacedChipsSaveAndReadBack) {
  void* nand = VyrCreateComp("", "chip:7400", 100, 100, 0);
  void* counter = VyrCreateComp("", "74192", 400, 100, 0);
  ASSERT_NE(nand, nullptr);
  ASSERT_NE(counter, nullptr);
  ASSERT_EQ(VyrSetCompLabel(nand, "U1"), 1);
  ASSERT_EQ(VyrSetCompLabel(counter, "U2"), 1);
  std::string why;
  Area* back = save_and_read_circuit(ws, dir + "/chips.ca4", SimSettings(), &why);
  ASSERT_NE(back, nullptr) << why;
  loaded.push_back(back);
  set_circuit_workspace(back);
  void* u1 = VyrCompFind(nullptr, "U1");
  void* u2 = VyrCompFind(nullptr, "U2");
  ASSERT_NE(u1, nullptr);
  ASSERT_NE(u2, nullptr);
  EXPECT_STREQ(VyrGetCompType(u1), "7400");
  EXPECT_STREQ(VyrGetCompData(u1), "7400");
  EXPECT_STREQ(VyrGetCompType(u2), "74192");
  EXPECT_EQ(VyrGetCompNum(u1), KIND_EXT_DIGITAL);
}

TEST_F(ChipLibrary, GatesFollowTheirTruthTables) {
  struct Gate {
    const char* name;
    bool (*logic)(int, int);
    int inputs;
  } gates[] = {{"Not", [](int a, int) { return !a; }, 1},
               {"And2", [](int a, int b) { return a && b; }, 2},
               {"Or2", [](int a, int b) { return a || b; }, 2},
               {"Nand2", [](int a, int b) { return !(a && b); }, 2},
               {"Nor2", [](int a, int b) { return !(a || b); }, 2}};
  for (const Gate& g : gates) {
    for (int m = 0; m < (1 << g.inputs); ++m) {
      SCOPED_TRACE(std::string(g.name) + " " + std::to_string(m));
      Component* gate = chip(g.name, 200, 200, "G1");
      // The output's node is digital: only the next gate's input is on it.
      Component* inv = chip("Not", 400, 200, "I1");
      Component* load = builtin(KIND_RESISTOR, 600, 200, 10000, "RL");
      Component* gnd = builtin(KIND_GROUND, 600, 20, 0, nullptr);
      ASSERT_TRUE(gate && inv && load && gnd);
      for (int i = 0; i < g.inputs; ++i) drive(gate, i, (m >> i) & 1 ? 5.0 : 0.0, 40 + 60 * i);
      ASSERT_TRUE(join_parts(gate, g.inputs, inv, 0));
      ASSERT_TRUE(join_parts(inv, 1, load, 0));
      ASSERT_TRUE(join_parts(load, 1, gnd, 0));
      DriveResult r = simdrive_run(ws, transient({"G1." + std::to_string(g.inputs), "RL.0"}));
      ASSERT_EQ(r.error_text, "");
      ASSERT_FALSE(r.values.empty());
      const int level = g.logic(m & 1, (m >> 1) & 1);
      EXPECT_NEAR(last(r, 0), level ? 5.0 : 0.0, 1e-9);
      // On the analog node the family's output stage: 5 V or 0 V behind 100 ohm.
      EXPECT_NEAR(last(r, 1), level ? 0.0 : 5.0 * 10000 / 10100, 1e-3);
      clear();
    }
  }
}

TEST_F(ChipLibrary, AFlipFlopTogglesOnRisingClockEdges) {
  // A 7474 with 1Q' fed back to 1D toggles at every edge of a 5 MHz clock.
  Component* ff = chip("chip:7474", 300, 300, "U1");
  ASSERT_NE(ff, nullptr);
  Component* vcc = builtin(KIND_DC_VOLTAGE_SOURCE, 40, 100, 5.0, "VCC");
  Component* g1 = builtin(KIND_GROUND, 40, 20, 0, nullptr);
  Component* clk = builtin(KIND_AC_VOLTAGE_SOURCE, 160, 100, 5.0, "CLK");
  Component* g2 = builtin(KIND_GROUND, 160, 20, 0, nullptr);
  ASSERT_TRUE(vcc && g1 && clk && g2);
  ASSERT_NE(clk->model, nullptr);
  clk->model->values[1] = 5e6;
  ASSERT_TRUE(join_parts(vcc, 1, g1, 0));
  ASSERT_TRUE(join_parts(clk, 1, g2, 0));
  // Inputs: VCC 0, 1D 1, 1CLK 2, 1PRE' 3, 1CLR' 4, 2D 5, 2CLK 6, 2PRE' 7,
  // 2CLR' 8; outputs 1Q 9, 1Q' 10.
  for (int t : {0, 3, 4, 7, 8}) ASSERT_TRUE(join_parts(vcc, 0, ff, t));
  ASSERT_TRUE(join_parts(clk, 0, ff, 2));
  ASSERT_TRUE(join_parts(ff, 10, ff, 1));
  DriveOptions o = transient({"U1.9", "U1.2"}, 1e-6);
  o.step = 2e-9;
  DriveResult r = simdrive_run(ws, o);
  ASSERT_EQ(r.error_text, "");
  ASSERT_FALSE(r.values.empty());
  // A run with a sine source keeps one period: one rising edge, and Q
  // changes once, after the edge by the family's delay.
  int edges = 0, changes = 0;
  double q_prev = -1, c_prev = 5, edge_at = -1, change_at = -1;
  for (size_t k = 0; k < r.values.size(); ++k) {
    const std::vector<double>& v = r.values[k];
    const double q = r.probes[0].node >= 0 ? v[size_t(r.probes[0].node)] : 0;
    const double c = v[size_t(r.probes[1].node)];
    if (c_prev < 1.4 && c >= 1.4) ++edges, edge_at = r.times[k];
    if (q_prev >= 0 && (q > 2.5) != (q_prev > 2.5)) ++changes, change_at = r.times[k];
    q_prev = q;
    c_prev = c;
  }
  EXPECT_EQ(edges, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_GE(change_at - edge_at, 0.0);
  EXPECT_LE(change_at - edge_at, 20e-9);
}

TEST_F(ChipLibrary, TheDecadeCounterLoadsThroughItsTerminalMap) {
  // Symbol terminals are pins - 1: load' (10) and clear (13) low load the
  // data A (14), B (0), C (9), D (8) = 1, 0, 1, 0; up (4), down (3) high.
  Component* u = chip("74192", 600, 600, "U1");
  ASSERT_NE(u, nullptr);
  const std::pair<int, double> inputs[] = {{15, 5.0}, {14, 5.0}, {0, 0.0}, {9, 5.0}, {8, 0.0},
                                           {10, 0.0}, {13, 0.0}, {4, 5.0}, {3, 5.0}};
  int x = 40;
  for (const auto& [t, v] : inputs) drive(u, t, v, x += 60);
  // QA (2), QB (1), QC (5), QD (6) into loads.
  const int outputs[] = {2, 1, 5, 6};
  std::vector<std::string> probes;
  for (int k = 0; k < 4; ++k) {
    const std::string label = "R" + std::to_string(k);
    Component* r = builtin(KIND_RESISTOR, 900, 100 + 100 * k, 10000, label.c_str());
    Component* g = builtin(KIND_GROUND, 1000, 100 + 100 * k, 0, nullptr);
    ASSERT_TRUE(r && g);
    ASSERT_TRUE(join_parts(u, outputs[k], r, 0));
    ASSERT_TRUE(join_parts(r, 1, g, 0));
    probes.push_back(label + ".0");
  }
  DriveResult r = simdrive_run(ws, transient(probes));
  ASSERT_EQ(r.error_text, "");
  ASSERT_FALSE(r.values.empty());
  const double high = 5.0 * 10000 / 10100;
  const double want[] = {high, 0.0, high, 0.0};
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(last(r, k), want[k], 1e-3) << k;
}

TEST_F(ChipLibrary, TheSwitchChipFollowsItsControl) {
  // 10 V through switch 1 (terminals 0-1) and 1 kilohm; control 1E (12)
  // at the supply or at 0 V.
  for (double control : {10.0, 0.0}) {
    SCOPED_TRACE(control);
    Component* sw = chip("4066", 300, 300, "S1");
    ASSERT_NE(sw, nullptr);
    drive(sw, 13, 10.0, 40);  // VDD
    drive(sw, 0, 10.0, 100);
    drive(sw, 12, control, 160);
    Component* load = builtin(KIND_RESISTOR, 500, 300, 1000, "RL");
    Component* g1 = builtin(KIND_GROUND, 500, 20, 0, nullptr);
    Component* g2 = builtin(KIND_GROUND, 300, 20, 0, nullptr);
    ASSERT_TRUE(load && g1 && g2);
    ASSERT_TRUE(join_parts(sw, 1, load, 0));
    ASSERT_TRUE(join_parts(load, 1, g1, 0));
    ASSERT_TRUE(join_parts(sw, 6, g2, 0));  // VSS
    // The other switches and controls at ground.
    for (int t : {2, 3, 4, 5, 7, 8, 9, 10, 11}) {
      Component* g = builtin(KIND_GROUND, 600 + 40 * t, 20, 0, nullptr);
      ASSERT_NE(g, nullptr);
      ASSERT_TRUE(join_parts(sw, t, g, 0));
    }
    DriveResult r = simdrive_run(ws, transient({"RL.0"}, 1e-6));
    ASSERT_EQ(r.error_text, "");
    ASSERT_FALSE(r.values.empty());
    // On: 80 ohm beside two 2e11-ohm paths; off: only those.
    const double on = 1.0 / (1.0 / 80 + 2.0 / 2e11), off = 1e11;
    const double rs = control > 0 ? on : off;
    EXPECT_NEAR(last(r, 0), 10.0 * 1000 / (1000 + rs), 1e-6);
    clear();
  }
}

TEST_F(ChipLibrary, ADamagedChipFileGivesItsMessageAndTheRestWorks) {
  std::string cut = read_all(dir + "/chip.VYX");
  ASSERT_FALSE(cut.empty());
  write_file_bytes(dir + "/bad.VYX", archive({{"Broken.chp", "text\x1a\x01\x00\x44\xa0\x00\x00"},
                                              {"Not.sym", kind_entry(1)}}));
  ASSERT_TRUE(res_load((dir + "/bad.VYX").c_str()));
  // Defined as the library's own chips are: with its message table.
  ExtCompType* own = find_ext_type("chip:7400");
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own->messages, nullptr);
  ext_set_current_messages(own->messages);
  VyrSetChipsBin("Damaged");
  ext_set_current_messages(nullptr);
  ASSERT_EQ(VyrDefineChip("Broken", "Broken", "Not.sym", "", "Chip", "Broken", "D"), 1);
  Component* bad = chip("chip:Broken", 200, 200, "B1");
  Component* gnd = builtin(KIND_GROUND, 200, 20, 0, nullptr);
  ASSERT_TRUE(bad && gnd);
  ASSERT_TRUE(join_parts(bad, 1, gnd, 0));
  DriveResult r = simdrive_run(ws, transient({}));
  EXPECT_EQ(r.error_text, "This chip has no valid chip definition file.");
  clear();
  // The delivered chips are still there.
  Component* inv = chip("Not", 200, 200, "I1");
  ASSERT_NE(inv, nullptr);
  drive(inv, 0, 5.0, 40);
  Component* load = builtin(KIND_RESISTOR, 400, 200, 10000, "RL");
  Component* g = builtin(KIND_GROUND, 400, 20, 0, nullptr);
  ASSERT_TRUE(load && g);
  ASSERT_TRUE(join_parts(inv, 1, load, 0));
  ASSERT_TRUE(join_parts(load, 1, g, 0));
  DriveResult ok = simdrive_run(ws, transient({"RL.0"}));
  ASSERT_EQ(ok.error_text, "");
  EXPECT_NEAR(last(ok, 0), 0.0, 1e-6);
}

}  // namespace
