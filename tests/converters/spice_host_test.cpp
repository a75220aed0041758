// The SPICE import library through the real extension loader: each fixture
// netlist imported into a headless circuit is checked against what the
// import's core makes of it (the terminals each node joins, compared as
// sets, and the parts' values), placed without overlaps and fully wired;
// the sources' values read back off the circuit as the netlist gives them;
// bad netlists end with their messages and leave the open circuit as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "converters/spicevyr/netlist_import.h"
#include "instruments/instruments_init.h"
#include "tests/converters/spice_host.h"
#include "tests/converters/spice_import_file.h"
#include "tests/converters/spice_support.h"
#include "tests/platform/temp_dir.h"

namespace {

const std::string kFixtures = VYR_FIXTURES "/spice/";

class SpiceHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { import_ = spice_host::set_up_import(); }
  static void TearDownTestSuite() { spice_host::tear_down_import(); }
  void SetUp() override {
    ASSERT_NE(import_, nullptr);
    ws = spice_host::make_workspace();
    ASSERT_NE(ws, nullptr);
    spice_host::messages().clear();
    void* g = VyrCreateComp("", "Ground", 0, 0, 0);
    ASSERT_NE(g, nullptr);
    ground_kind = VyrGetCompNum(g);
    VyrDeleteComp(g);
  }
  void TearDown() override {
    set_circuit_workspace(nullptr);
    if (ws) o_free(ws);
  }
  bool import(const std::string& path) {
    return import_(path.c_str(), 7, spice_host::keep_message) == 1;
  }
  // What the import's core makes of the netlist.
  void record(const std::string& path, spice_test::Recorder* rec) {
    ASSERT_TRUE(spice_test::import_file(path, rec));
  }
  // The component made of a part: a source with an offset and the DC
  // source in series with it both carry the element's label, so the type
  // tells them apart.
  static void* part_of(const spice_test::Part& p) {
    for (void* e : spice_host::components()) {
      // Both answers live in one buffer of the interface: copied at once.
      const std::string label = VyrGetCompLabel(e) ? VyrGetCompLabel(e) : "";
      const std::string type = VyrGetCompName(e) ? VyrGetCompName(e) : "";
      if (label == p.label && type == p.type) return e;
    }
    return nullptr;
  }
  bool said(const std::string& start) {
    for (const std::string& m : spice_host::messages())
      if (m.rfind(start, 0) == 0) return true;
    return false;
  }

  static spice_host::ImportFn import_;
  Area* ws = nullptr;
  int ground_kind = -1;
};
spice_host::ImportFn SpiceHost::import_ = nullptr;

TEST_F(SpiceHost, EveryFixtureImportsPlacedWiredAndJoinedAsTheNetlist) {
  for (const char* name :
       {"rc_spice3.cir", "divider.cir", "amp_pspice.cir", "sources.cir", "ac_sources.cir"}) {
    SCOPED_TRACE(name);
    for (void* e : spice_host::components()) VyrDeleteComp(e);
    spice_host::messages().clear();
    ASSERT_TRUE(import(kFixtures + name));
    EXPECT_FALSE(said("Internal layout"));
    EXPECT_EQ(spice_host::overlaps(), 0);

    spice_test::Recorder rec;
    record(kFixtures + name, &rec);
    // The parts the circuit holds (subcircuit instances wait for the
    // program's subcircuits), by label.
    std::set<std::string> keep;
    std::map<std::string, void*> by_label;
    for (const spice_test::Part& p : rec.current.parts) {
      if (p.label.empty() || p.type == "Ground") continue;
      // A part of a type the program lacks (or a subcircuit instance, which
      // waits for the program's subcircuits) is said and left out.
      void* c = part_of(p);
      if (!c && p.type.rfind("(MACRO)", 0) != 0) {
        EXPECT_TRUE(said("Cannot create a part of type " + p.type)) << p.label;
      }
      if (!c) continue;
      by_label[p.label] = c;
      for (auto& [t, net] : p.nets) keep.insert(p.label + "." + std::to_string(t));
      // The values of the passive parts and the sources, whose parameters
      // the program numbers as the netlist gives them.
      const std::set<std::string> valued = {
          "Resistor",          "Capacitor",         "Inductor",         "DC Voltage Source",
          "DC Current Source", "AC Voltage Source", "AC Current Source"};
      for (auto& [param, value] : p.values) {
        if (!valued.count(p.type)) break;
        double got = NAN;
        VyrGetModelParam(c, param, &got);
        EXPECT_NEAR(got, value, 1e-9 * std::fabs(value)) << p.label << " parameter " << param;
      }
    }
    EXPECT_FALSE(by_label.empty());
    std::set<std::set<std::string>> expected;
    for (const auto& g : spice_test::net_groups(rec.current, "Ground")) {
      std::set<std::string> kept;
      for (const std::string& m : g)
        if (keep.count(m)) kept.insert(m);
      if (!kept.empty()) expected.insert(kept);
    }
    EXPECT_EQ(spice_host::wired_groups(keep, 9, ground_kind), expected);
  }
}

TEST_F(SpiceHost, SourceValuesReadBackAsTheNetlistGivesThem) {
  ASSERT_TRUE(import(kFixtures + "ac_sources.cir"));
  constexpr double kRms = 0.70710678118654752;
  struct Case {
    const char* label;
    const char* type;
    std::vector<double> values;  // parameters 0, 1, ...
  };
  // Offsets are DC sources in series, labelled as their element; an AC
  // source's frequency 0 is the function generator's at run time.
  const Case cases[] = {
      {"V1", "AC Voltage Source", {2 * kRms, 50, 30}},
      {"V1", "DC Voltage Source", {1}},
      {"V2", "AC Voltage Source", {3 * kRms, 1000, 0}},
      {"V2", "DC Voltage Source", {0.5}},
      {"I1", "AC Current Source", {1e-3 * kRms, 2000, 0}},
      {"V3", "AC Voltage Source", {3 * kRms, 0, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.type);
    spice_test::Part p;
    p.label = c.label;
    p.type = c.type;
    void* e = part_of(p);
    ASSERT_NE(e, nullptr);
    for (size_t k = 0; k < c.values.size(); k++) {
      double got = NAN;
      VyrGetModelParam(e, (int)k, &got);
      EXPECT_NEAR(got, c.values[k], 1e-6 * std::fabs(c.values[k])) << "parameter " << k;
    }
  }
}

// Bytes of a binary file, with NULs in its lines.
const char kBinary[] =
    "\x7f"
    "ELF\0\1\2\3\xff\xfe\n\0\0R1 \0 1\n";

TEST_F(SpiceHost, BadNetlistsEndWithMessagesAndLeaveTheCircuitAlone) {
  std::string dir = make_temp_dir("/tmp/vyr-spicehost-");
  ASSERT_FALSE(dir.empty());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty.cir", ""},
      {"title.cir", "only a title\n"},
      {"binary.cir", std::string(kBinary, sizeof kBinary - 1)},
      {"unknown.cir", "t\nQQ1 a b c\nZZ2 1 2\n.end\n"},
      {"missing.cir", "t\n.INC nowhere.lib\n.end\n"},
      {"loop.cir", "t\n.INC loop.cir\n.end\n"},
      {"braces.cir", "t\n.PARAM A={1+(2\n.end\n"},
      {"long.cir", "t\n* " + std::string(100000, 'x') + "\n.end\n"},
  };
  void* kept = VyrCreateComp("", "Ground", 300, 300, 0);
  ASSERT_NE(kept, nullptr);
  for (auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(write_file_bytes(dir + "/" + name, text));
    spice_host::messages().clear();
    EXPECT_FALSE(import(dir + "/" + name));
    EXPECT_FALSE(spice_host::messages().empty());
    std::vector<void*> left = spice_host::components();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], kept);
  }
  remove_temp_dir(dir);
}

TEST_F(SpiceHost, TheErrorListKeeps98MessagesAndSaysTheRestWereLeftOut) {
  std::string dir = make_temp_dir("/tmp/vyr-spicehost-");
  ASSERT_FALSE(dir.empty());
  std::string text = "t\nR1 1 0 1k\n";
  for (int i = 0; i < 150; i++) text += "QQ" + std::to_string(i) + " a b\n";
  // One element line whose message is longer than the list shows.
  text += "ZZ" + std::string(80, 'z') + "\n.end\n";
  ASSERT_TRUE(write_file_bytes(dir + "/many.cir", text));
  ASSERT_TRUE(import(dir + "/many.cir"));
  const auto& m = spice_host::messages();
  ASSERT_EQ(m.size(), 99u);
  EXPECT_EQ(m[98], "More messages were left out");
  for (const std::string& s : m) EXPECT_LE(s.size(), 70u);

  spice_host::messages().clear();
  for (void* e : spice_host::components()) VyrDeleteComp(e);
  ASSERT_TRUE(
      write_file_bytes(dir + "/long.cir", "t\nR1 1 0 1k\nZZ" + std::string(80, 'z') + "\n"));
  ASSERT_TRUE(import(dir + "/long.cir"));
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back().size(), 70u);
  EXPECT_EQ(m.back().substr(64), " . . .");
  remove_temp_dir(dir);
}

}  // namespace
