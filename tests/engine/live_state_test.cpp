// Live part states: lamps, fuses, LEDs, relays and switches change their
// state during a run and show it through the state pictures; the devices
// link back to their components meanwhile; a reset before the next run
// clears the states (key switches keep their position); each redraw
// toggles only the pictures whose bits changed.
#include <map>

#include "engine/devices/diode.h"
#include "engine/devices/relay.h"
#include "engine/devices/resistors.h"
#include "app/simulate/simulate_init.h"
#include "tests/engine/netlist_fixture.h"
#include "app/circuit/app_services.h"

namespace {

struct Paint {
    Component* component;
    int set;
    void* device;  // the component's device while it was painted
};
std::vector<Paint>* paints = nullptr;

class LiveStateTest : public NetlistTest {
protected:
    std::vector<Paint> log;
    void SetUp() override
    {
        NetlistTest::SetUp();
        simulate_init();
        paints = &log;
        app_services.state_picture = [](Component* c, int set) {
            paints->push_back({c, set, c->device});
        };
    }
    void TearDown() override
    {
        app_services.state_picture = nullptr;
        paints = nullptr;
        NetlistTest::TearDown();
    }
    // Times the set was painted on the part (odd: it shows).
    int painted(Component* c, int set) const
    {
        int n = 0;
        for (const Paint& p : log) n += p.component == c && p.set == set;
        return n;
    }
    // A battery across the two terminals of a part, through an optional resistor.
    void across(Component* c, double volts, double ohms = 0, int t0 = 0, int t1 = 1)
    {
        Component* b = part(KIND_DC_VOLTAGE_SOURCE, {volts});
        Component* g = ground();
        Component* k = part(KIND_CONNECTOR);
        if (ohms > 0) {
            Component* r = part(KIND_RESISTOR, {ohms});
            wire(b, 0, r, 0);
            wire(r, 1, c, t0);
        } else {
            wire(b, 0, c, t0);
        }
        wire(b, 1, k, 0);
        wire(c, t1, k, 1);
        wire(g, 0, k, 2);
    }
};

TEST_F(LiveStateTest, ALampLightsOrBurnsOutDuringARun)
{
    Component* lit = part(KIND_LAMP, {1, 10});  // 1 W at 10 V
    Component* burnt = part(KIND_LAMP, {1, 10});
    across(lit, 8);
    across(burnt, 20);
    run();
    EXPECT_EQ(lit->state, LAMP_INTACT | LAMP_LIT);
    EXPECT_EQ(lit->shown_state, lit->state);
    EXPECT_EQ(painted(lit, STATE_LAMP_LIT) % 2, 1);
    EXPECT_EQ(painted(lit, STATE_LAMP_BURNT), 0);
    EXPECT_EQ(burnt->state, LAMP_BURNT);
    EXPECT_EQ(painted(burnt, STATE_LAMP_BURNT) % 2, 1);
    EXPECT_EQ(painted(burnt, STATE_LAMP_LIT) % 2, 0);
    // While painted, the component pointed to its device.
    for (const Paint& p : log) EXPECT_NE(p.device, nullptr);
    // After the run the devices are gone and no longer linked.
    EXPECT_EQ(lit->device, nullptr);

    // A reset before the next run removes the burnt picture.
    reset_part_states(ws);
    EXPECT_EQ(burnt->state, 1);
    EXPECT_EQ(burnt->shown_state, 1);
    EXPECT_EQ(painted(burnt, STATE_LAMP_BURNT) % 2, 0);
    EXPECT_EQ(painted(lit, STATE_LAMP_LIT) % 2, 0);
}

TEST_F(LiveStateTest, AFuseBlowsAndResetMendsIt)
{
    Component* f = part(KIND_FUSE, {0.5});
    across(f, 10, 2);  // 5 A through a 0.5 A fuse
    run();
    EXPECT_EQ(f->state, 2);
    EXPECT_EQ(painted(f, STATE_FUSE_BLOWN) % 2, 1);
    reset_part_states(ws);
    EXPECT_EQ(f->state, 1);
    EXPECT_EQ(painted(f, STATE_FUSE_BLOWN) % 2, 0);
}

TEST_F(LiveStateTest, ARelayPullsInAndAControlledSwitchCloses)
{
    Component* relay = part(KIND_RELAY, {0.01, 0.01, 0.005});
    across(relay, 10, 100);  // 0.1 A through the coil
    Component* sw = part(KIND_VOLTAGE_CONTROLLED_SWITCH, {1, 0.5});
    across(sw, 5);  // control pair at 5 V
    Component* load = part(KIND_RESISTOR, {100});
    wire(sw, 2, load, 0);
    wire(sw, 3, load, 1);
    run();
    EXPECT_EQ(relay->state, RELAY_ENERGISED);
    EXPECT_EQ(painted(relay, STATE_RELAY_ENERGISED) % 2, 1);
    EXPECT_EQ(sw->state, 2);
    EXPECT_EQ(painted(sw, STATE_SWITCH_CLOSED) % 2, 1);
    reset_part_states(ws);
    EXPECT_EQ(relay->state, 1);
    EXPECT_EQ(sw->state, 1);
    EXPECT_EQ(painted(relay, STATE_RELAY_ENERGISED) % 2, 0);
    EXPECT_EQ(painted(sw, STATE_SWITCH_CLOSED) % 2, 0);
}

TEST_F(LiveStateTest, AnLedLightsAboveItsTurnOnCurrent)
{
    // IS, RS, CJO, VJ, TT, M, turn-on current.
    Component* led = part(KIND_LED, {1e-18, 0, 0, 0.75, 0, 0.5, 0.005});
    across(led, 5, 100);
    run();
    EXPECT_EQ(led->state, LED_INTACT | LED_LIT);
    EXPECT_EQ(painted(led, STATE_LED_LIT) % 2, 1);
    reset_part_states(ws);
    EXPECT_EQ(led->state, LED_INTACT);
    EXPECT_EQ(painted(led, STATE_LED_LIT) % 2, 0);
}

TEST_F(LiveStateTest, KeySwitchesKeepTheirPositionAcrossRuns)
{
    Component* key = part(KIND_KEY_SWITCH, {'A'});
    Component* r1 = part(KIND_RESISTOR, {100});
    Component* r2 = part(KIND_RESISTOR, {100});
    across(key, 5);
    wire(key, 2, r2, 0);
    (void)r1;
    key->state = 2;
    key->shown_state = 2;
    reset_part_states(ws);
    EXPECT_EQ(key->state, 2);
    run();
    EXPECT_EQ(key->state, 2);
}

TEST_F(LiveStateTest, RedrawsToggleOnlyTheChangedPictures)
{
    Component* lamp = part(KIND_LAMP, {1, 10});
    lamp->state = LAMP_INTACT | LAMP_LIT;
    redraw_live_state(lamp);
    EXPECT_EQ(painted(lamp, STATE_LAMP_LIT), 1);
    redraw_live_state(lamp);  // nothing changed: nothing painted
    EXPECT_EQ(log.size(), 1u);
    lamp->state = LAMP_BURNT;
    redraw_live_state(lamp);
    EXPECT_EQ(painted(lamp, STATE_LAMP_LIT), 2);  // taken off again
    EXPECT_EQ(painted(lamp, STATE_LAMP_BURNT), 1);
    // The draw hook paints the state as it is.
    log.clear();
    lamp->kind->live_hook = part_kinds[KIND_LAMP].live_hook;
    lamp->kind->live_hook(lamp);
    EXPECT_EQ(painted(lamp, STATE_LAMP_BURNT), 1);
    EXPECT_EQ(painted(lamp, STATE_LAMP_LIT), 0);
    // Parts without a live display are left alone.
    Component* r = part(KIND_RESISTOR, {1});
    r->state = 5;
    redraw_live_state(r);
    EXPECT_EQ(r->shown_state, 1);
}

}  // namespace
