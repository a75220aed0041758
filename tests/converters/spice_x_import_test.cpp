// SPICE subcircuits through the import library and the real loader: a
// netlist of X instances (one subcircuit inside another, one subcircuit
// used twice) becomes program subcircuits whose instances simulate as the
// same netlist drawn flat and as the reference simulator has it; a missing
// subcircuit is said and the rest comes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/subcircuit/macro.h"
#include "instruments/instruments_init.h"
#include "tests/converters/spice_host.h"
#include "tests/app/dc_probes.h"
#include "tests/ext/definition_world.h"
#include "tests/platform/temp_dir.h"
#include "tests/reference_waveform.h"

namespace {

const std::string kSim = VYR_FIXTURES "/spice/sim/";
constexpr int kInstanceNum = 2000;

class SpiceSubcircuits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { import_ = spice_host::set_up_import(); }
  static void TearDownTestSuite() { spice_host::tear_down_import(); }
  void SetUp() override {
    ASSERT_NE(import_, nullptr);
    ASSERT_TRUE(world.open(8000));
    ws = world.ws;
    spice_host::messages().clear();
  }
  void TearDown() override { world.close(); }
  static int instances() {
    int n = 0;
    for (void* e : spice_host::components()) n += VyrGetCompNum(e) == kInstanceNum;
    return n;
  }
  bool import(const std::string& path) {
    return import_(path.c_str(), 7, spice_host::keep_message) == 1;
  }
  // Imports the netlist into an empty circuit; its probes' DC voltages.
  std::vector<double> imported_voltages(const std::string& path,
                                        const std::vector<std::string>& probes) {
    for (void* e : spice_host::components()) VyrDeleteComp(e);
    spice_host::messages().clear();
    EXPECT_TRUE(import(path));
    for (const std::string& m : spice_host::messages()) ADD_FAILURE() << m;
    return dc_probe_voltages(ws, probes);
  }

  static spice_host::ImportFn import_;
  DefinitionWorld world;
  Area* ws = nullptr;
};
spice_host::ImportFn SpiceSubcircuits::import_ = nullptr;

TEST_F(SpiceSubcircuits, ANetlistOfSubcircuitsSimulatesAsItsFlatForm) {
  const std::vector<std::string> probes = {"V1.0", "RM.0", "RL.0"};
  const std::vector<double> flat = imported_voltages(kSim + "x_ladder_flat.cir", probes);
  ASSERT_EQ(flat.size(), 3u);
  // The closed form: 2k || 3k behind 1k at mid, which also sees 2k and 10k.
  const double out_share = 1200.0 / 2200.0;
  const double mid_load = 1.0 / (1.0 / 2000 + 1.0 / 10000 + 1.0 / 2200);
  const double mid = 12.0 * mid_load / (1000.0 + mid_load);
  EXPECT_NEAR(flat[0], 12.0, 1e-6);
  EXPECT_NEAR(flat[1], mid, 1e-6);
  EXPECT_NEAR(flat[2], mid * out_share, 1e-6);

  const std::vector<double> nested = imported_voltages(kSim + "x_ladder.cir", probes);
  ASSERT_EQ(nested.size(), 3u);
  for (size_t i = 0; i < probes.size(); i++) EXPECT_NEAR(nested[i], flat[i], 1e-9) << probes[i];
  // The reference simulator's operating point of the same netlist (its
  // file holds 7 digits).
  const ReferenceWaveform ref = load_reference_waveform(kSim + "x_ladder.ref");
  ASSERT_EQ(ref.v.size(), 2u);
  EXPECT_NEAR(nested[1], ref.v[0][0], 1e-5);
  EXPECT_NEAR(nested[2], ref.v[1][0], 1e-5);
  // HALF and STAGE are defined once each; the circuit holds the two stages.
  EXPECT_EQ(world.definitions(), 2);
  ASSERT_NE(find_macro("STAGE"), nullptr);
  ASSERT_NE(find_macro("HALF"), nullptr);
  EXPECT_TRUE(macro_contains(find_macro("STAGE"), find_macro("HALF")));
  EXPECT_EQ(instances(), 2);
  EXPECT_EQ(spice_host::overlaps(), 0);
}

TEST_F(SpiceSubcircuits, AMissingSubcircuitIsSaidAndTheRestImports) {
  std::string dir = make_temp_dir("/tmp/vyr-spicex-");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(write_file_bytes(dir + "/missing.cir",
                               "t\nV1 1 0 DC 5\nR1 1 2 1k\nR2 2 0 1k\nX1 2 0 NOWHERE\n.end\n"));
  ASSERT_TRUE(import(dir + "/missing.cir"));
  bool said = false;
  for (const std::string& m : spice_host::messages()) said |= m.find("NOWHERE") != m.npos;
  EXPECT_TRUE(said);
  EXPECT_EQ(instances(), 0);
  EXPECT_NE(VyrCompFind(nullptr, "R2"), nullptr);
  const std::vector<double> v = dc_probe_voltages(ws, {"R2.0"});
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NEAR(v[0], 2.5, 1e-6);
  remove_temp_dir(dir);
}

TEST_F(SpiceSubcircuits, NamesAlikeInTheirFirstEightLettersStayTwoSubcircuits) {
  std::string dir = make_temp_dir("/tmp/vyr-spicex-");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(write_file_bytes(dir + "/alike.cir",
                               "t\nV1 in 0 DC 10\nX1 in a LOWPASS_ONE\nX2 in b LOWPASS_TWO\n"
                               "RA a 0 1k\nRB b 0 1k\n"
                               ".SUBCKT LOWPASS_ONE p q\nR1 p q 1k\n.ENDS\n"
                               ".SUBCKT LOWPASS_TWO p q\nR1 p q 3k\n.ENDS\n.end\n"));
  const std::vector<double> v = imported_voltages(dir + "/alike.cir", {"RA.0", "RB.0"});
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 5.0, 1e-6);
  EXPECT_NEAR(v[1], 2.5, 1e-6);
  EXPECT_NE(find_macro("LOWPASS_"), nullptr);
  EXPECT_NE(find_macro("LOWPAS~1"), nullptr);
  EXPECT_EQ(instances(), 2);
  remove_temp_dir(dir);
}

}  // namespace
