// Subcircuits made and placed through the extension interface: a part of a
// chain turned into a subcircuit by VyrDefineMacro, its instance placed by
// "(MACRO):" and wired back simulates as the chain did; bad lists change
// nothing; with parts bins the instances are copied from the first bin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/terminal.h"
#include "ext/include/vyrext.h"
#include "gprim/area/area.h"
#include "platform/harness/harness.h"
#include "tests/app/dc_probes.h"
#include "tests/ext/definition_world.h"

namespace {

Area* g_bin = nullptr;
Area* the_bin() { return g_bin; }
Area* bin_by_title(const char*, int) { return g_bin; }
void add_sample(Area* bin, Element* sample) { a_add(sample, bin); }

class ExtensionSubcircuit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(simdrive_init(VYR_BINARY_DIR "/data", &why)) << why;
  }
  void SetUp() override {
    harness_msgbox_set_default(IDOK);
    ASSERT_TRUE(world.open(4000));
    root = world.root;
    ws = world.ws;
  }
  void TearDown() override {
    app_services.first_parts_bin = nullptr;
    app_services.first_library_window = nullptr;
    app_services.add_bin_sample = nullptr;
    app_services.parts_bin_by_title = nullptr;
    if (g_bin) o_free(g_bin), g_bin = nullptr;
    world.close();
    harness_reset();
  }
  // The elements of the main circuit.
  static int circuit_count() {
    int n = 0;
    for (void* e = VyrFirstComp(nullptr); e; e = VyrNextComp(e)) n++;
    return n;
  }
  // A labelled part of a built-in kind with its first value.
  static void* part(const char* kind, int x, int y, const char* label, double value) {
    void* p = VyrCreateComp("", kind, x, y, 0);
    EXPECT_NE(p, nullptr) << kind;
    if (!p) return nullptr;
    VyrSetCompLabel(p, label);
    VyrSetCompModel(p, "");  // a private model, as the imports make
    if (value != 0) VyrSetModelParam(p, 0, value);
    return p;
  }
  // 12 V feeding R0, R1 and R2 in a chain to ground.
  void chain() {
    battery = part("SIOPART2", 100, 300, "V1", 12);
    r0 = part("SIOPART1", 200, 500, "R0", 1000);
    r1 = part("SIOPART1", 400, 500, "R1", 2000);
    r2 = part("SIOPART1", 600, 500, "R2", 3000);
    void* g1 = part("SIOPART8", 800, 300, "", 0);
    void* g2 = part("SIOPART8", 100, 100, "", 0);
    ASSERT_NE(VyrAttach(battery, 0, r0, 0, 0), 0);
    ASSERT_NE(VyrAttach(r0, 1, r1, 0, 0), 0);
    ASSERT_NE(VyrAttach(r1, 1, r2, 0, 0), 0);
    ASSERT_NE(VyrAttach(r2, 1, g1, 0, 0), 0);
    ASSERT_NE(VyrAttach(battery, 1, g2, 0, 0), 0);
  }
  // R1 alone becomes the subcircuit; its two terminals are the pins.
  void* define_r1(VyrMacroTerminal pins[3]) {
    void* list[] = {r1, nullptr};
    return VyrDefineMacro("", "MID", list, pins);
  }

  DefinitionWorld world;
  Area* root = nullptr;
  Area* ws = nullptr;
  void *battery = nullptr, *r0 = nullptr, *r1 = nullptr, *r2 = nullptr;
};

const std::vector<std::string> kProbes = {"R0.1", "R2.0"};

TEST_F(ExtensionSubcircuit, ADefinedSubcircuitPlacedAndWiredSimulatesAsTheFlatCircuit) {
  chain();
  const std::vector<double> flat = dc_probe_voltages(ws, kProbes);
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_NEAR(flat[0], 10.0, 1e-6);  // 12 V over 1k + 2k + 3k
  EXPECT_NEAR(flat[1], 6.0, 1e-6);
  const int before = circuit_count();

  VyrMacroTerminal pins[] = {{0, 0, 99}, {0, 1, 99}, {-1, 0, 0}};
  ASSERT_NE(define_r1(pins), nullptr);
  // The part, its pin connectors and the instance are gone from the
  // circuit; every pin names its own instance terminal.
  EXPECT_EQ(circuit_count(), before - 1);
  EXPECT_EQ(VyrCompFind(nullptr, "R1"), nullptr);
  EXPECT_EQ(VyrGetAttachedComp(r0, 1), nullptr);
  EXPECT_EQ(VyrGetAttachedComp(r2, 0), nullptr);
  ASSERT_GE(pins[0].result, 0);
  ASSERT_GE(pins[1].result, 0);
  EXPECT_NE(pins[0].result, pins[1].result);
  ASSERT_NE(find_macro("MID"), nullptr);

  void* mid = VyrCreateComp("", "(MACRO):MID", 400, 500, 0);
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(VyrGetCompNum(mid), 2000);
  EXPECT_EQ(VyrGetNumTabs(mid), 2);
  ASSERT_NE(VyrAttach(r0, 1, mid, pins[0].result, 0), 0);
  ASSERT_NE(VyrAttach(mid, pins[1].result, r2, 0, 0), 0);
  const std::vector<double> nested = dc_probe_voltages(ws, kProbes);
  ASSERT_EQ(nested.size(), 2u);
  EXPECT_NEAR(nested[0], flat[0], 1e-9);
  EXPECT_NEAR(nested[1], flat[1], 1e-9);

  // Parts are made inside the definition by its name; an instance of the
  // subcircuit inside itself is refused.
  void* inside = VyrCreateComp("MID", "SIOPART1", 10, 10, 0);
  ASSERT_NE(inside, nullptr);
  EXPECT_STREQ(VyrGetParentWSName(inside), "MID");
  EXPECT_STREQ(VyrGetParentWSName(r0), "");
  EXPECT_EQ(VyrCreateComp("MID", "(MACRO):MID", 10, 10, 0), nullptr);
  EXPECT_EQ(VyrCreateComp("", "(MACRO):NONE", 10, 10, 0), nullptr);
}

TEST_F(ExtensionSubcircuit, BadListsAreRefusedBeforeAnythingChanges) {
  chain();
  const int before = circuit_count();
  void* r1_only[] = {r1, nullptr};
  void* none[] = {nullptr};
  void* foreign[] = {root, nullptr};
  VyrMacroTerminal ok[] = {{0, 0, 0}, {-1, 0, 0}};
  VyrMacroTerminal out_of_list[] = {{1, 0, 0}, {-1, 0, 0}};
  VyrMacroTerminal no_terminal[] = {{0, 7, 0}, {-1, 0, 0}};
  struct Case {
    const char *what, *workspace, *name;
    void** list;
    VyrMacroTerminal* pins;
  } cases[] = {
      {"unknown workspace", "NOWS", "A", r1_only, ok},
      {"no name", "", "", r1_only, ok},
      {"no elements", "", "A", none, ok},
      {"not an element of the circuit", "", "A", foreign, ok},
      {"entry past the list", "", "A", r1_only, out_of_list},
      {"terminal the part lacks", "", "A", r1_only, no_terminal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VyrDefineMacro(c.workspace, c.name, c.list, c.pins), nullptr);
    EXPECT_EQ(circuit_count(), before);
    EXPECT_EQ(VyrGetAttachedComp(r0, 1), r1);
    EXPECT_EQ(find_macro("A"), nullptr);
  }
  EXPECT_EQ(VyrDefineMacro("", "A", nullptr, ok), nullptr);
}

TEST_F(ExtensionSubcircuit, InstancesAreCopiedFromTheFirstPartsBin) {
  Rect r{0, 0, 400, 400};
  g_bin = a_create(&Area_class, root, &r);  // the bins stand under the root too
  ASSERT_NE(g_bin, nullptr);
  app_services.first_parts_bin = the_bin;
  app_services.first_library_window = the_bin;
  app_services.parts_bin_by_title = bin_by_title;
  app_services.add_bin_sample = add_sample;
  chain();
  VyrMacroTerminal pins[] = {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  ASSERT_NE(define_r1(pins), nullptr);
  // The definition is held by its instance in the bin.
  void* held = VyrFirstInLib("any");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(VyrGetCompNum(held), 2000);
  EXPECT_STREQ(VyrGetCompLabel(held), "MID");

  void* copy = VyrCreateComp("", "(MACRO):MID", 400, 500, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, held);
  EXPECT_EQ(static_cast<Area*>(copy)->parent, ws);
  EXPECT_EQ(VyrGetCompX(copy), 400);
  EXPECT_EQ(VyrCreateComp("", "(MACRO):MIDDLE", 400, 500, 0), nullptr);
}

}  // namespace
