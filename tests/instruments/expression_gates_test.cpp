// Placing the gate circuit of an expression on a real workspace: stand-in
// gate types (built-in parts with the gates' terminal counts) through the
// extension entry, every part placed, wired as laid out and selected; a
// layout too large or a type that is missing leaves the workspace as it was.
#include "instruments/expression_gates.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/sim_host.h"
#include "messages/wvyr_msg.h"
#include "tests/app/editing_fixture.h"

namespace {

std::map<Element*, std::string> g_types;
std::vector<std::pair<Element*, std::string>> g_order;  // in creation order
bool g_refuse_types = false;

// Two-input gates stand in as three-terminal parts, "Not" as two and "Volt" as one.
Component* stand_in(Area* parent, const char* type, int x, int y, int rotation) {
  if (g_refuse_types) return nullptr;
  const std::string t = type;
  const int kind = t == "Not" ? KIND_RESISTOR : t == "Volt" ? KIND_GROUND : KIND_OPAMP;
  Component* c = create_component(&Component_class, parent, x, y, &part_kinds[kind], rotation);
  if (c) g_types[c] = t;
  if (c) g_order.emplace_back(c, t);
  return c;
}

class ExpressionGates : public EditingTest {
 protected:
  HeadlessSimHost host;
  void SetUp() override {
    EditingTest::SetUp();
    use_headless_host(&host);
    g_types.clear();
    g_order.clear();
    g_refuse_types = false;
    app_services.ext_create_component = stand_in;
    app_services.current_workspace = [] { return static_cast<Area*>(get_current_workspace()); };
  }
  void TearDown() override {
    app_services.ext_create_component = nullptr;
    app_services.current_workspace = nullptr;
    use_headless_host(nullptr);
    g_types.clear();
    EditingTest::TearDown();
  }
  int wires_in_workspace() {
    int n = 0;
    for (Area* a = ws->children; a; a = static_cast<Area*>(a->next))
      if (is_element(a))
        for (int i = 0; i < 4; ++i)
          if (Terminal* t = find_terminal(static_cast<Element*>(a), i); t && t->wire) ++n;
    return n / 2;
  }
};

TEST_F(ExpressionGates, PlacesWiresAndSelectsTheCircuit) {
  placed(KIND_RESISTOR, 20, 20);
  for (int nand = 0; nand < 2; ++nand) {
    std::string postfix = "AB'&C+";
    GateCircuit plan;
    if (nand) {
      ASSERT_EQ(rpn_to_nand("AB'&C+", &postfix), 1);
    }
    ASSERT_EQ(layout_gates(postfix, nand, &plan), 1);
    const int before = element_count();
    g_types.clear();
    ASSERT_EQ(rpn_to_circuit(postfix, nand), 1);
    EXPECT_EQ(element_count(), before + int(plan.parts.size()));
    EXPECT_EQ(count_selected(ws), int(plan.parts.size()));  // the old part deselected
    int gates = 0;
    for (const GatePart& p : plan.parts) gates += !p.type.empty();
    EXPECT_EQ(int(g_types.size()), gates);
    for (auto& [element, type] : g_types) {
      EXPECT_EQ(element->parent, ws) << type;
      EXPECT_TRUE(is_selected(element)) << type;
    }
    deselect_all(ws);
  }
  EXPECT_GT(wires_in_workspace(), 0);
}

// The y of the terminal at the other end of an input's wire, and the input's.
void input_and_source_y(Element* gate, int input, int* in_y, int* from_y) {
  Terminal* in = find_terminal(gate, input);
  ASSERT_TRUE(in && in->wire);
  int x;
  terminal_point(in, &x, in_y);
  terminal_point(other_wire_end(in->wire, in), &x, from_y);
}

TEST_F(ExpressionGates, TapsAndInvertersLineUpWithWhatTheyFeed) {
  ASSERT_EQ(rpn_to_circuit("AB&", 0), 1);
  ASSERT_EQ(g_order.size(), 1u);
  for (int i = 0; i < 2; ++i) {
    int in_y = 0, from_y = 1;
    input_and_source_y(g_order[0].first, i, &in_y, &from_y);
    EXPECT_EQ(in_y, from_y) << "And2 input " << i;
  }
  // The second inverter negates a tap of the first one's output.
  g_order.clear();
  ASSERT_EQ(rpn_to_circuit("A''", 0), 1);
  ASSERT_EQ(g_order.size(), 2u);
  int in_y = 0, from_y = 1;
  input_and_source_y(g_order[1].first, 0, &in_y, &from_y);
  EXPECT_EQ(in_y, from_y);
}

TEST_F(ExpressionGates, TooLargeOrUnknownLeavesTheWorkspaceAlone) {
  const int before = element_count();
  std::string wide = "AB+";
  for (int i = 0; i < 32; ++i) wide += "C+";
  EXPECT_EQ(rpn_to_circuit(wide, 0), 0);
  EXPECT_EQ(host.count_calls("msg_info " + std::to_string(MSG_GATES_TOO_LARGE)), 1);
  g_refuse_types = true;
  EXPECT_EQ(rpn_to_circuit("AB&", 0), 0);
  ASSERT_EQ(host.info_texts.size(), 1u);
  EXPECT_EQ(host.info_texts[0], "The gate type \"And2\" is not known.");
  EXPECT_EQ(rpn_to_circuit("", 0), 0);
  EXPECT_EQ(rpn_to_circuit("AZ&", 0), 0);
  EXPECT_EQ(element_count(), before);
}

}  // namespace
