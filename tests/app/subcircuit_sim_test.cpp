// A circuit with (nested) subcircuits simulates as the same circuit drawn
// flat, and a shown occurrence's parts get its devices.
#include <gtest/gtest.h>

#include "engine/circuit/circuit.h"
#include "tests/app/dc_probes.h"
#include "tests/app/subcircuit_fixture.h"

TEST_F(SubcircuitTest, NestedSubcircuitsGiveTheNodeVoltagesOfTheFlatCircuit) {
  chain();
  const std::vector<std::string> probes = {"R0.1", "V1.0"};
  const std::vector<double> flat = dc_probe_voltages(ws, probes);
  ASSERT_EQ(flat.size(), 2u);
  // R0 feeds R1 + R2: the junction lies strictly between the battery and ground.
  EXPECT_GT(flat[0], 0.0);
  EXPECT_LT(flat[0], flat[1]);

  select_only({r2});
  MacroFace* inner = make_macro(ws, "LOW", MACRO_REPLACE, 0);
  ASSERT_NE(inner, nullptr);
  const std::vector<double> one = dc_probe_voltages(ws, probes);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_NEAR(one[0], flat[0], 1e-9);
  EXPECT_NEAR(one[1], flat[1], 1e-9);

  MacroIcon* low = first_instance_in(ws);
  ASSERT_NE(low, nullptr);
  select_only({r1, low});
  MacroFace* outer = make_macro(ws, "HIGH", MACRO_REPLACE, 0);
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(macro_contains(outer, inner));
  const std::vector<double> nested = dc_probe_voltages(ws, probes);
  ASSERT_EQ(nested.size(), 2u);
  EXPECT_NEAR(nested[0], flat[0], 1e-9);
  EXPECT_NEAR(nested[1], flat[1], 1e-9);
}

TEST_F(SubcircuitTest, TheShownOccurrenceHasItsNodeOffset) {
  chain();
  select_only({r1});
  MacroFace* face = make_macro(ws, "MID", MACRO_REPLACE, 0);
  ASSERT_NE(face, nullptr);
  MacroIcon* icon = first_instance_in(ws);
  ASSERT_NE(icon, nullptr);
  int offset = -1;
  EXPECT_EQ(get_instance_node_offset(icon, &offset), 0);  // not numbered yet
  int flags = 0, ground = 0, nodes = 0;
  sim_setup(ws, &flags, &ground, &nodes);
  ASSERT_EQ(get_instance_node_offset(icon, &offset), 1);
  EXPECT_EQ(offset, icon->numbering.base_index + icon->numbering.path_offsets[0]);
  free_node_lists();
  clear_terminal_nodes(ws);
  free_circuit_node_arrays(ws);
}
