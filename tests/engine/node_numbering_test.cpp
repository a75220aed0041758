// Node numbering: nodes through wires and connectors, ground merging, the
// numbering order, digital and analog nodes, instruments, unwired parts,
// subcircuit instances joined through their contacts, and the terminal map.
#include "tests/engine/netlist_fixture.h"

namespace {

class NodeNumberingTest : public NetlistTest {
protected:
    static int map_of(Element* e, int id)
    {
        return result_node_of_terminal(term(e, id)->global_number);
    }
    static NetNode* node(Element* e, int id) { return static_cast<NetNode*>(term(e, id)->node); }
    static int entries(NetNode* n)
    {
        int k = 0;
        for (NetEntry* e = n ? n->terminals : nullptr; e; e = e->next) ++k;
        return k;
    }
};

TEST_F(NodeNumberingTest, ADividerHasTwoNodesAndTheGroundNodeLast)
{
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {10});
    Component* r1 = part(KIND_RESISTOR, {1000});
    Component* r2 = part(KIND_RESISTOR, {1000});
    Component* g = ground();
    wire(b, 0, r1, 0);
    wire(r1, 1, r2, 0);
    wire(r2, 1, g, 0);
    Component* g2 = ground();
    wire(b, 1, g2, 0);
    Numbered n = number();
    ASSERT_EQ(SimError, 0);
    EXPECT_EQ(n.has_ground, 1);
    EXPECT_EQ(n.nodes, 3);
    EXPECT_EQ(digital_node_count(), 0);
    // Created in walk order, listed newest first: the node at r1's far side
    // (made last) is 0, the battery's top 1, ground 2.
    EXPECT_EQ(node_of(r1, 1), 0);
    EXPECT_EQ(node_of(r2, 0), 0);
    EXPECT_EQ(node_of(b, 0), 1);
    EXPECT_EQ(node_of(r1, 0), 1);
    EXPECT_EQ(node_of(b, 1), 2);
    EXPECT_EQ(node_of(r2, 1), 2);
    EXPECT_EQ(node(b, 1), node(g2, 0));
    EXPECT_EQ(node(r2, 1), node(g, 0));
    EXPECT_EQ(node(b, 1)->kind, NODE_GROUND);
    EXPECT_EQ(node(b, 0)->kind, NODE_ANALOG);
    // Terminal numbers run over the circuit in element order; the map gives
    // each terminal its node.
    EXPECT_EQ(current_results->terminal_count, 2 + 2 + 2 + 1 + 1);
    EXPECT_EQ(current_results->node_count, 3);
    for (Element* e :
         {static_cast<Element*>(b), static_cast<Element*>(r1), static_cast<Element*>(r2)})
        for (int t = 0; t < 2; ++t) EXPECT_EQ(map_of(e, t), node_of(e, t));
    // Two ground parts, one node; the entries of both and of the parts on it.
    EXPECT_EQ(entries(node(g, 0)), 4);
}

TEST_F(NodeNumberingTest, WithoutAGroundPartThereIsNoGroundNode)
{
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {10});
    Component* r = part(KIND_RESISTOR, {1000});
    wire(b, 0, r, 0);
    wire(b, 1, r, 1);
    Numbered n = number();
    EXPECT_EQ(n.has_ground, 0);
    EXPECT_EQ(n.nodes, 2);
    EXPECT_EQ(node_of(b, 1), 0);
    EXPECT_EQ(node_of(b, 0), 1);
}

TEST_F(NodeNumberingTest, GroundReachesThroughConnectorsAndTwoGroundedNodesBecomeOne)
{
    Component* r1 = part(KIND_RESISTOR, {1});
    Component* r2 = part(KIND_RESISTOR, {1});
    Component* k = part(KIND_CONNECTOR);
    Component* g1 = ground();
    Component* g2 = ground();
    wire(r1, 1, k, 0);
    wire(k, 2, g1, 0);
    wire(r2, 1, g2, 0);
    wire(r1, 0, r2, 0);
    Numbered n = number();
    EXPECT_EQ(n.nodes, 2);
    EXPECT_EQ(node(r1, 1), node(r2, 1));
    EXPECT_EQ(node_of(r1, 1), 1);
    // The connector only joins: it has no entries and its terminals carry the node.
    EXPECT_EQ(node(k, 0), node(r1, 1));
    EXPECT_EQ(node(k, 3), node(r1, 1));
    for (NetEntry* e = node(r1, 1)->terminals; e; e = e->next) EXPECT_NE(e->element, k);
}

TEST_F(NodeNumberingTest, AConnectorWithAFaultIsAPartOfItsNode)
{
    Component* r = part(KIND_RESISTOR, {1});
    Component* k = part(KIND_CONNECTOR);
    fault(k, "O1");
    wire(r, 0, k, 0);
    wire(r, 1, k, 1);
    number();
    EXPECT_NE(node(k, 0), node(k, 1));
    EXPECT_EQ(entries(node(r, 0)), 2);
}

TEST_F(NodeNumberingTest, UnwiredPartsJoinNoNodeAndAreMarked)
{
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {10});
    Component* r = part(KIND_RESISTOR, {1000});
    Component* loose = part(KIND_RESISTOR, {5});
    wire(b, 0, r, 0);
    wire(b, 1, r, 1);
    Numbered n = number();
    EXPECT_EQ(n.nodes, 2);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(term(loose, t)->node, nullptr);
        EXPECT_TRUE(term(loose, t)->flags & NODE_MARK);
        EXPECT_EQ(map_of(loose, t), -1);
        EXPECT_FALSE(term(r, t)->flags & NODE_MARK);  // cleared for the builder
    }
}

TEST_F(NodeNumberingTest, AFreeTerminalThatTheModelDoesNotUseJoinsNoNode)
{
    // A time-delay switch wired on terminals 0-2; its model never uses terminal
    // 3, which would be a node no device touches. With a fault text (which may
    // name the terminal) it keeps its node.
    for (const char* fault_text : {static_cast<const char*>(nullptr), "L3,0"}) {
        SCOPED_TRACE(fault_text ? fault_text : "no fault");
        free_node_lists();
        Component* sw = part(KIND_TIME_DELAY_SWITCH, {0, 0, 1e-3, 2e-3});
        if (fault_text) fault(sw, fault_text);
        Component* b = part(KIND_DC_VOLTAGE_SOURCE, {1});
        Component* r1 = part(KIND_RESISTOR, {10});
        Component* r2 = part(KIND_RESISTOR, {10});
        wire(b, 0, sw, 0);
        wire(sw, 1, r1, 0);
        wire(sw, 2, r2, 0);
        Component* g[3] = {ground(), ground(), ground()};  // a terminal carries one wire
        wire(r1, 1, g[0], 0);
        wire(r2, 1, g[1], 0);
        wire(b, 1, g[2], 0);
        Numbered n = number();
        ASSERT_EQ(SimError, 0);
        EXPECT_EQ(n.nodes, fault_text ? 5 : 4);
        EXPECT_EQ(term(sw, 3)->node == nullptr, fault_text == nullptr);
        EXPECT_EQ(map_of(sw, 3) == -1, fault_text == nullptr);
        for (int t = 0; t < 3; ++t) EXPECT_NE(term(sw, t)->node, nullptr) << t;
        for (Element* e :
             {static_cast<Element*>(sw), static_cast<Element*>(b), static_cast<Element*>(r1),
              static_cast<Element*>(r2), static_cast<Element*>(g[0]), static_cast<Element*>(g[1]),
              static_cast<Element*>(g[2])})
            o_free(e);
    }
}

TEST_F(NodeNumberingTest, ATerminalAloneOnItsNodeIsAnalog)
{
    Component* r1 = part(KIND_RESISTOR, {1});
    Component* r2 = part(KIND_RESISTOR, {1});
    wire(r1, 0, r2, 0);
    Numbered n = number();
    EXPECT_EQ(n.nodes, 3);
    EXPECT_EQ(node(r1, 1)->kind, NODE_ANALOG);
    EXPECT_EQ(node(r1, 1)->connections, 1);
    EXPECT_EQ(digital_node_count(), 0);
}

TEST_F(NodeNumberingTest, DigitalPinsKeepANodeDigitalAndDigitalNodesComeFirst)
{
    world.digital_kinds[KIND_EXT_FIRST] = true;
    Component* r1 = part(KIND_RESISTOR, {1});
    Component* r2 = part(KIND_RESISTOR, {1});
    wire(r1, 0, r2, 0);
    kinds[BUILTIN_KIND_COUNT].term_count = 1;
    Element* wg = instrument(INST_WORD_GENERATOR, 1);
    Component* chip = part(BUILTIN_KIND_COUNT);  // a digital extension part
    wire(wg, 0, chip, 0);
    Numbered n = number();
    EXPECT_EQ(digital_node_count(), 1);
    EXPECT_EQ(node(chip, 0)->kind, NODE_DIGITAL);
    EXPECT_EQ(node(chip, 0)->connections, 3);  // the generator's pin counts twice
    EXPECT_EQ(node_of(chip, 0), 0);
    EXPECT_GT(node_of(r1, 0), 0);
    EXPECT_EQ(n.nodes, 1 + 3);  // no ground part: the digital node and three analog ones
}

TEST_F(NodeNumberingTest, AResistorOrAFaultOnTheDigitalPinMakesTheNodeAnalog)
{
    world.digital_kinds[KIND_EXT_FIRST] = true;
    kinds[BUILTIN_KIND_COUNT].term_count = 1;
    Element* wg = instrument(INST_WORD_GENERATOR, 1);
    Component* chip = part(BUILTIN_KIND_COUNT);
    Component* r = part(KIND_RESISTOR, {1});
    Component* k = part(KIND_CONNECTOR);
    wire(wg, 0, k, 0);
    wire(k, 1, chip, 0);
    wire(k, 2, r, 0);
    number();
    EXPECT_EQ(node(chip, 0)->kind, NODE_ANALOG);
    EXPECT_EQ(digital_node_count(), 0);

    free_node_lists();
    delete_wire(term(r, 0)->wire);
    fault(chip, "L1,0");
    number();
    EXPECT_EQ(node(chip, 0)->kind, NODE_ANALOG);
    fault(chip, "O3");
    number();
    EXPECT_EQ(node(chip, 0)->kind, NODE_DIGITAL);
    EXPECT_EQ(digital_node_count(), 1);
}

TEST_F(NodeNumberingTest, ABodePlotterDoesNotTouchItsNodes)
{
    Component* r = part(KIND_RESISTOR, {1});
    Component* g = ground();
    Element* bode = instrument(INST_BODE_PLOTTER, 4);
    Element* scope = instrument(INST_OSCILLOSCOPE, 3);
    wire(r, 1, g, 0);
    wire(bode, 0, r, 0);
    Numbered n = number();
    EXPECT_EQ(n.flags, RUN_BODE | RUN_SCOPE);
    EXPECT_EQ(node(r, 0)->connections, 1);
    EXPECT_EQ(term(bode, 0)->node, nullptr);
    EXPECT_TRUE(term(bode, 0)->flags & NODE_MARK);
    (void)scope;
}

TEST_F(NodeNumberingTest, SubcircuitsJoinTheirInsideThroughTheirContacts)
{
    // Definition: contact 0 - resistor - contact 1.
    ResistorDefinition def = resistor_definition(1000);
    Component* inner = def.inner;
    // The instance in the main circuit across a battery.
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {10});
    Element* inst = instance_of(def);
    auto& m = world.macros[inst];
    Component* g = ground();
    wire(b, 0, inst, 0);
    wire(inst, 1, g, 0);
    Component* g2 = ground();  // a terminal carries one wire
    wire(b, 1, g2, 0);
    Numbered n = number();
    (void)n;
    ASSERT_EQ(SimError, 0);
    MacroNumbering& mn = m.numbering;
    EXPECT_EQ(mn.path_count, 1);
    EXPECT_EQ(mn.slot_count, 4);  // two contacts and the resistor's two terminals
    EXPECT_EQ(mn.base_index, 2);  // after the battery's terminals
    NetNode* top = terminal_node(term(inner, 0), 0, inst);
    NetNode* bottom = terminal_node(term(inner, 1), 0, inst);
    EXPECT_EQ(top, node(b, 0));
    EXPECT_EQ(bottom, node(g, 0));
    EXPECT_EQ(current_results->terminal_count, 2 + 4 + 2 + 1 + 1);
    EXPECT_EQ(result_node_of_terminal(mn.base_index + term(inner, 0)->global_number),
              node_of(b, 0));
    // The inner resistor's entries name their path and instance.
    bool found = false;
    for (NetEntry* e = top->terminals; e; e = e->next)
        if (e->element == inner) {
            found = true;
            EXPECT_EQ(e->path, 0);
            EXPECT_EQ(e->instance, inst);
        }
    EXPECT_TRUE(found);
}

TEST_F(NodeNumberingTest, AnInstanceNumberedAfterItsSurroundingsIsMergedIntoThem)
{
    // Nested: outer definition holds an inner instance whose definition holds
    // the resistor; the outer instance's pins are wired outside.
    Rect r{0, 0, 500, 500};
    Area* inner_def = a_create(&Area_class, nullptr, &r);
    Area* outer_def = a_create(&Area_class, nullptr, &r);
    definitions.push_back(inner_def);
    definitions.push_back(outer_def);
    Element* ic0 = element(1, inner_def);
    Element* ic1 = element(1, inner_def);
    Component* res = part(KIND_RESISTOR, {1000}, inner_def);
    wire(ic0, 0, res, 0);
    wire(res, 1, ic1, 0);
    Element* oc0 = element(1, outer_def);
    Element* oc1 = element(1, outer_def);
    Element* nested = element(2, outer_def);
    wire(oc0, 0, nested, 0);
    wire(nested, 1, oc1, 0);
    for (Element* c : {ic0, ic1, oc0, oc1}) world.contacts[c] = true;
    auto& mi = world.macros[nested];
    mi.definition = inner_def;
    mi.contacts = {{0, ic0}, {1, ic1}};
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {10});
    Element* top = element(2);
    auto& mo = world.macros[top];
    mo.definition = outer_def;
    mo.contacts = {{0, oc0}, {1, oc1}};
    wire(b, 0, top, 0);
    wire(b, 1, top, 1);
    Numbered n = number();
    ASSERT_EQ(SimError, 0);
    EXPECT_EQ(n.nodes, 2);
    EXPECT_EQ(mo.numbering.path_count, 2);
    EXPECT_EQ(terminal_node(term(res, 0), 1, top), node(b, 0));
    EXPECT_EQ(terminal_node(term(res, 1), 1, top), node(b, 1));
}

}  // namespace
