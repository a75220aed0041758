// Subcircuit nesting at the limit of what the numbering follows: a chain of
// definitions 64 levels deep is numbered, and a definition that contains
// itself (read from a damaged or hand-made file) ends the run with an error
// instead of stopping the program or walking for ever.
#include "tests/engine/netlist_fixture.h"

namespace {

class SubcircuitNestingTest : public NetlistTest {
protected:
    // A definition: contact 0 - resistor - contact 1, with that many
    // instances of the definition itself in series between the resistor and
    // contact 1.
    struct Definition {
        Area* area;
        Element* c0;
        Element* c1;
    };
    Definition definition(int self_instances)
    {
        Rect r{0, 0, 500, 500};
        Definition d;
        d.area = a_create(&Area_class, nullptr, &r);
        definitions.push_back(d.area);
        d.c0 = element(1, d.area);
        d.c1 = element(1, d.area);
        world.contacts[d.c0] = world.contacts[d.c1] = true;
        Component* res = part(KIND_RESISTOR, {1000}, d.area);
        wire(d.c0, 0, res, 0);
        Element* last = res;
        for (int i = 0; i < self_instances; ++i) {
            Element* inst = macro_instance(d.area, d.c0, d.c1, d.area);
            wire(last, 1, inst, 0);
            last = inst;
        }
        wire(last, 1, d.c1, 0);
        return d;
    }
    // The instance of d across a battery, grounded below.
    void place(const Definition& d)
    {
        Component* b = part(KIND_DC_VOLTAGE_SOURCE, {10});
        Element* top = macro_instance(d.area, d.c0, d.c1);
        Component* g = ground();
        Component* g2 = ground();
        wire(b, 0, top, 0);
        wire(top, 1, g, 0);
        wire(b, 1, g2, 0);
    }
};

// One instance of itself, or two (which doubles the walk at every level).
class SelfContainingTest : public SubcircuitNestingTest,
                           public ::testing::WithParamInterface<int> {};

TEST_P(SelfContainingTest, ADefinitionThatContainsItselfEndsTheRun)
{
    place(definition(GetParam()));
    number();
    EXPECT_EQ(SimError, SIM_NO_MEMORY);
    free_node_lists();
    // The whole run ends in order, without analysis and without results.
    run();
    EXPECT_EQ(SimError, SIM_NO_MEMORY);
    EXPECT_EQ(current_results, nullptr);
    EXPECT_EQ(SimState, SIMSTATE_IDLE);
}

INSTANTIATE_TEST_SUITE_P(SelfInstances, SelfContainingTest, ::testing::Values(1, 2));

TEST_F(SubcircuitNestingTest, AChainSixtyFourLevelsDeepIsNumbered)
{
    // Definition k holds contact - instance of definition k+1 - contact; the
    // innermost holds the resistor. Instances nest at depths 0 .. 64.
    constexpr int kLevels = 65;
    Rect r{0, 0, 500, 500};
    std::vector<Area*> defs;
    std::vector<std::pair<Element*, Element*>> contacts;
    for (int k = 0; k < kLevels; ++k) {
        defs.push_back(a_create(&Area_class, nullptr, &r));
        definitions.push_back(defs.back());
        Element* c0 = element(1, defs.back());
        Element* c1 = element(1, defs.back());
        world.contacts[c0] = world.contacts[c1] = true;
        contacts.push_back({c0, c1});
    }
    Component* res = part(KIND_RESISTOR, {1000}, defs.back());
    wire(contacts.back().first, 0, res, 0);
    wire(res, 1, contacts.back().second, 0);
    for (int k = 0; k + 1 < kLevels; ++k) {
        Element* inst = element(2, defs[k]);
        auto& m = world.macros[inst];
        m.definition = defs[k + 1];
        m.contacts = {{0, contacts[k + 1].first}, {1, contacts[k + 1].second}};
        wire(contacts[k].first, 0, inst, 0);
        wire(inst, 1, contacts[k].second, 0);
    }
    Definition outer{defs[0], contacts[0].first, contacts[0].second};
    place(outer);
    Numbered n = number();
    ASSERT_EQ(SimError, 0);
    EXPECT_EQ(n.nodes, 2);  // the battery's top and ground
}

}  // namespace
