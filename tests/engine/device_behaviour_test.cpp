// Behaviour of the sources, lamps, fuses, controlled sources and switches in
// small circuits solved in code: waveforms, discrete states, hysteresis,
// breakpoints and the key switch's forced time point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/devices/capacitor.h"
#include "engine/devices/controlled_sources.h"
#include "engine/devices/relay.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "engine/devices/switches.h"
#include "sim_fixture.h"

namespace {

const double kSqrt2 = 1.4142135623730951;

template <class D>
D* add(D* d)
{
    current_circuit->all.append(d);
    return d;
}

TEST(AcSource, TransientDcAndPhasor)
{
    // 10 V RMS, 50 Hz, 90 degrees across a 1 kohm load.
    TestCircuit tc(1);
    TestPart p{{10, 50, 90}};
    auto* src = add(new CACVolt(0, -1, p.ref()));
    add(new CResistor(0, -1, 1000));
    EXPECT_EQ(tc.c()->flags & (CIRC_SINE_SOURCE | CIRC_PERIODIC_SOURCE),
              CIRC_SINE_SOURCE | CIRC_PERIODIC_SOURCE);
    EXPECT_EQ(tc.c()->highest_ac_frequency, 50.0);
    EXPECT_EQ(src->next_frequency(10), 50.0);
    EXPECT_EQ(src->next_frequency(50), 0.0);
    tc.fix();
    tc.solve_dc(0.0, 1e-4);
    EXPECT_NEAR(tc.x(0), 10 * kSqrt2, 1e-12);
    tc.solve_dc(-1.0, -1.0);
    EXPECT_EQ(tc.x(0), 0.0);

    TestCircuit ac(1);
    TestPart q{{10, 50, 90}};
    add(new CACVolt(0, -1, q.ref()));
    add(new CResistor(0, -1, 1000));
    ac.fix(true);
    ac.solve_ac(0, 50);
    EXPECT_EQ(SimError, 0);
    EXPECT_EQ(ac.cx(0).real(), 0.0);
    EXPECT_NEAR(ac.cx(0).imag(), 10 * kSqrt2, 1e-12);
}

TEST(AcSource, FrequencyRangeWidensWithEverySource)
{
    TestCircuit tc(2);
    TestPart a{{1, 50, 0}}, b{{1, 10, 0}}, c{{1, 400, 0}};
    add(new CACVolt(0, -1, a.ref()));
    add(new CACCurr(1, -1, b.ref()));
    add(new CACVolt(1, 0, c.ref()));
    EXPECT_EQ(tc.c()->lowest_ac_frequency, 10.0);
    EXPECT_EQ(tc.c()->highest_ac_frequency, 400.0);
}

TEST(DcSources, ValueChangesAndScale)
{
    TestCircuit tc(2);
    auto* v = add(new CDCVolt(0, -1, 5.0));
    auto* i = add(new CDCCurr(-1, 1, 2.0));  // 2 A into node 1
    add(new CResistor(0, -1, 10));
    add(new CResistor(1, -1, 3));
    tc.fix();
    tc.solve_dc();
    EXPECT_DOUBLE_EQ(tc.x(0), 5.0);
    EXPECT_DOUBLE_EQ(tc.x(1), 6.0);
    EXPECT_DOUBLE_EQ(tc.x(2), -0.5);  // the source's branch current
    EXPECT_EQ(v->change_value(3.0), 0);
    EXPECT_EQ(i->change_value(1.0), 0);
    tc.load_step(-1, -1, 0.5);
    tc.iterate(-1, -1, 0);
    EXPECT_DOUBLE_EQ(tc.x(0), 1.5);
    EXPECT_DOUBLE_EQ(tc.x(1), 1.5);
}

// A current-source part driving into a capacitor alone has no DC solution:
// the DC point ends with error 6 (the capacitor's open 1e-12 S would give a
// billion volts). Any real element beside the capacitor is a path, a source
// that drives nothing at the DC point needs none, and sources inside other
// parts' networks (bias currents) are not checked.
TEST(CurrentSources, WithoutADcPathAtTheDcPointIsError6)
{
    struct Case {
        const char* name;
        int path_required;
        double amps, parallel_ohms, h;
        int error;
    };
    const Case cases[] = {
        {"into a capacitor alone", 1, 1e-3, 0, -1, SIM_CURRENT_SOURCE_ALONE},
        {"a picoampere too", 1, 1e-12, 0, -1, SIM_CURRENT_SOURCE_ALONE},
        {"a gigaohm beside the capacitor", 1, 1e-3, 1e9, -1, 0},
        {"no current at the DC point", 1, 0.0, 0, -1, 0},
        {"a time step charges the capacitor", 1, 1e-3, 0, 1e-6, 0},
        {"a bias current inside a network", 0, 1e-3, 0, -1, 0},
    };
    for (const Case& k : cases) {
        TestCircuit tc(1);
        add(new CDCCurr(-1, 0, k.amps, k.path_required));
        add(new CCapacitor(0, -1, 1e-6));
        if (k.parallel_ohms > 0) add(new CResistor(0, -1, k.parallel_ohms));
        tc.fix();
        tc.solve_switching(k.h, k.h < 0 ? -1 : k.h);
        EXPECT_EQ(SimError, k.error) << k.name;
    }
    // The AC current source at the transient's initial point (t = 0): a phase
    // of 90 degrees drives its full amplitude, phase 0 drives nothing.
    for (double phase : {90.0, 0.0}) {
        TestCircuit tc(1);
        TestPart p{{1e-3, 50, phase}};
        add(new CACCurr(-1, 0, p.ref()));
        add(new CCapacitor(0, -1, 1e-6));
        tc.fix();
        tc.solve_switching(-1, 0);
        EXPECT_EQ(SimError, phase == 0 ? 0 : SIM_CURRENT_SOURCE_ALONE) << phase;
    }
}

TEST(Resistor, ValueChangeAndZeroOhm)
{
    TestCircuit tc(1);
    auto* r = add(new CResistor(0, -1, 0.0));
    EXPECT_EQ(r->conductance, 1e12);
    EXPECT_EQ(r->change_value(4.0), 0);
    EXPECT_EQ(r->conductance, 0.25);
    EXPECT_EQ(r->change_value(0.0), 0);
    EXPECT_EQ(r->conductance, 1e12);
}

TEST(Lamp, DarkLitAndBurntOut)
{
    // 12 V 6 W lamp (24 ohm) driven by a DC source.
    TestCircuit tc(1);
    TestPart p{{6, 12}};
    auto* v = add(new CDCVolt(0, -1, 5.9));
    auto* lamp = add(new CBulb(0, -1, p.ref(), nullptr, 0));
    tc.fix();
    EXPECT_EQ(p.device, lamp);
    struct Step {
        double volts;
        int16_t state;
        int passes;
    };
    const Step steps[] = {
        {5.9, LAMP_INTACT, 1}, {6.0, LAMP_INTACT | LAMP_LIT, 1}, {12.0, LAMP_INTACT | LAMP_LIT, 1},
        {12.5, LAMP_BURNT, 2},  // burns out: a second pass with the open lamp
        {1.0, LAMP_BURNT, 1},  // and stays so for the run
    };
    for (const Step& s : steps) {
        v->change_value(s.volts);
        EXPECT_EQ(tc.solve_switching(-1, -1), s.passes) << s.volts;
        EXPECT_EQ(p.live, s.state) << s.volts;
    }
    // A burnt lamp passes 1e-12 S.
    EXPECT_NEAR(tc.x(1), -1.0 * 1e-12, 1e-24);
}

TEST(Fuse, BlowsAtItsRating)
{
    TestCircuit tc(1);
    TestPart p{{1.0}};
    auto* i = add(new CDCCurr(-1, 0, 0.99));
    add(new CFuse(0, -1, p.ref(), nullptr, 0));
    add(new CResistor(0, -1, 1e6));
    tc.fix();
    EXPECT_EQ(tc.solve_switching(-1, -1), 1);
    EXPECT_EQ(p.live, 1);
    i->change_value(1.0 * (1 + 1e-6));  // through the fuse: a hair above 1 A
    EXPECT_EQ(tc.solve_switching(-1, -1), 2);
    EXPECT_EQ(p.live, 2);
    // Blown, it passes 1e-12 S beside the 1 Mohm.
    EXPECT_NEAR(tc.x(0), 1.000001 / (1e-6 + 1e-12), 1e-3);
    i->change_value(0.0);
    tc.solve_switching(-1, -1);
    EXPECT_EQ(p.live, 2);
}

TEST(ControlledSources, SolvedValues)
{
    // A 1 mA current source through the sense pair of a CCVS (r = 1000) and a
    // CCCS (gain 3); a VCVS (gain 4) of node 0; a VCCS (gm 0.5) of node 0.
    TestCircuit tc(6);
    add(new CDCCurr(-1, 0, 1e-3));
    const int ccvs[4] = {0, 1, -1, 2};  // sense 0 -> 1, output 2 -> ground
    add(new CIcVs(ccvs, 1000.0));
    const int cccs[4] = {1, -1, -1, 3};  // sense 1 -> ground, gain x I leaves 3
    add(new CIcIs(cccs, 3.0));
    add(new CResistor(3, -1, 1.0));
    add(new CResistor(0, -1, 1e3));
    const int vcvs[4] = {0, -1, -1, 4};
    add(new CVcVs(vcvs, 4.0));
    const int vccs[4] = {0, -1, -1, 5};
    add(new CVcIs(vccs, 0.5));
    add(new CResistor(5, -1, 2.0));
    tc.fix();
    tc.solve_dc();
    ASSERT_EQ(SimError, 0);
    // The sense path carries all of the 1 mA (1 kohm to ground is beside a
    // 0 V path to ground through both sense sources).
    EXPECT_NEAR(tc.x(0), 0.0, 1e-15);
    EXPECT_NEAR(tc.x(2), 1.0, 1e-12);
    EXPECT_NEAR(tc.x(3), -3e-3, 1e-15);
    EXPECT_NEAR(tc.x(4), 0.0, 1e-15);
    EXPECT_NEAR(tc.x(5), 0.0, 1e-15);
}

TEST(ControlledSources, VcvsFollowsItsControl)
{
    TestCircuit tc(2);
    add(new CDCVolt(0, -1, 1.5));
    add(new CVcVs(0, -1, 1, -1, -2.0));
    add(new CResistor(1, -1, 50));
    tc.fix();
    tc.solve_dc();
    EXPECT_DOUBLE_EQ(tc.x(1), -3.0);
}

// The transport source with sense currents I1 = 1 mA, I2 = 2 mA and a 1 ohm
// load on o1: V(o1) = -f (BF I2 - BR I1).
TEST(TransportSource, FactorAndGains)
{
    struct Case {
        double ikf, vaf, ve, factor;
    };
    const double sqrt2 = std::sqrt(2.0);
    const Case cases[] = {
        {0, 0, 0, 1.0},
        {0.8, 0, 0, 2 / (1 + sqrt2)},  // 4 I2 BF / IKF = 1
        {0.8, 10, 1, 2 * 1.1 / (1 + sqrt2)},  // Early factor 1 + Ve / VAF
        {0.8, 0, 1, 2 / (1 + sqrt2)},  // VAF 0: no Early effect
        {0, 10, 1, 1.1},  // IKF 0: no knee, the Early factor stays
        {0, 10, -2, 0.8},
    };
    for (const Case& c : cases) {
        TestCircuit tc(4);
        add(new CDCCurr(-1, 0, 1e-3));
        add(new CDCCurr(-1, 1, 2e-3));
        add(new CDCVolt(3, -1, c.ve));
        auto* q = add(new CGPIcIs(0, -1, 1, -1, 2, -1, 100, 1, 3, -1, c.ikf, c.vaf, 0));
        add(new CResistor(2, -1, 1.0));
        tc.fix();
        tc.load_step(-1, -1);
        tc.iterate(-1, -1, 0);  // the first iterate gives the sense currents
        EXPECT_EQ(tc.iterate(-1, -1, 1), 0.0);
        ASSERT_EQ(SimError, 0);
        EXPECT_NEAR(q->factor, c.factor, 1e-12) << c.ikf << " " << c.vaf;
        EXPECT_NEAR(tc.x(2), -c.factor * (100 * 2e-3 - 1 * 1e-3), 1e-12);
    }
}

TEST(TransportSource, ReverseSwapsEveryPair)
{
    TestCircuit tc(8);
    auto* q = add(new CGPIcIs(0, 1, 2, 3, 4, 5, 100, 1, 6, 7, 0, 0, 1));
    EXPECT_EQ(q->s1, 1);
    EXPECT_EQ(q->s2, 0);
    EXPECT_EQ(q->s3, 3);
    EXPECT_EQ(q->s4, 2);
    EXPECT_EQ(q->o1, 5);
    EXPECT_EQ(q->o2, 4);
    EXPECT_EQ(q->e1, 7);
    EXPECT_EQ(q->e2, 6);
    EXPECT_EQ(q->caps, CAP_STEP | CAP_NONLINEAR);
}

TEST(TimeDelaySwitch, PositionsAndBreakpoints)
{
    struct Case {
        double ton, toff, t;
        int position;
        double break_time;
    };
    const Case cases[] = {
        {1e-3, 3e-3, -1, 1, 1e-3},  // DC point: t' = 0
        {1e-3, 3e-3, 0.5e-3, 1, 1e-3}, {1e-3, 3e-3, 1e-3, 2, 3e-3}, {1e-3, 3e-3, 2e-3, 2, 3e-3},
        {1e-3, 3e-3, 3e-3, 1, 0.0},  // both past: the field is left as it was
        {3e-3, 1e-3, 0.5e-3, 2, 1e-3},  // on later than off
        {3e-3, 1e-3, 2e-3, 1, 3e-3},   {3e-3, 1e-3, 4e-3, 2, 0.0},
    };
    for (const Case& c : cases) {
        TestCircuit tc(3);
        TestPart p{{0, 0, c.ton, c.toff}};
        const int nodes[3] = {0, 1, 2};
        auto* sw = add(new CSwitch(nodes, p.ref(), nullptr, 0));
        EXPECT_EQ(sw->caps, 0x85);
        tc.fix();
        tc.load_step(1e-4, c.t);
        EXPECT_EQ(p.live, c.position) << c.t;
        EXPECT_EQ(sw->break_time, c.break_time) << c.t;
        EXPECT_EQ(sw->is_converged(), 1);
    }
}

TEST(TimeDelaySwitch, NotesItsDelaysAndFlags)
{
    TestCircuit tc(3);
    TestPart p{{0, 0, 2e-3, 5e-3}};
    const int nodes[3] = {0, 1, 2};
    add(new CSwitch(nodes, p.ref(), nullptr, 0));
    EXPECT_EQ(request_steady_state_delay(0), 5e-3);
    EXPECT_TRUE(tc.c()->flags & CIRC_SWITCHING_SOURCE);
    EXPECT_EQ(tc.c()->internal_ground, 1);
}

// Drives the control pair of a voltage-controlled switch through a sequence
// of voltages and checks the position after each solution.
TEST(VoltageControlledSwitch, Hysteresis)
{
    struct Case {
        double v_on, v_off;
        std::vector<double> volts;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {2, 1, {1.5, 2.0, 1.5, 1.0, 0.9, 1.5}, {1, 2, 2, 2, 1, 1}},
        // Voff > Von: the sense is inverted.
        {1, 2, {1.5, 0.9, 1.5, 2.0, 1.5}, {1, 2, 2, 1, 1}},
    };
    for (const Case& c : cases) {
        TestCircuit tc(3);
        TestPart p{{c.v_on, c.v_off}};
        auto* v = add(new CDCVolt(0, -1, 0));
        const int nodes[4] = {0, -1, 1, 2};  // switch between 2 and 1
        add(new CVcSw(nodes, p.ref(), nullptr, 0));
        add(new CDCVolt(2, -1, 1.0));
        add(new CResistor(1, -1, 1.0));
        tc.fix();
        for (size_t i = 0; i < c.volts.size(); i++) {
            v->change_value(c.volts[i]);
            tc.solve_switching(-1, -1);
            EXPECT_EQ(p.live, c.positions[i]) << c.volts[i];
            EXPECT_NEAR(tc.x(1), c.positions[i] == 2 ? 1.0 : 0.0, 1e-12);
        }
    }
}

TEST(VoltageControlledSwitch, InternalSwitchKeepsItsOwnState)
{
    TestCircuit tc(3);
    auto* v = add(new CDCVolt(0, -1, 3.0));
    const int nodes[4] = {0, -1, 1, 2};
    auto* sw = add(new CInternalVcSw(nodes, 2.0, 1.0));
    tc.fix();
    EXPECT_EQ(sw->state, 1);
    tc.solve_dc();
    EXPECT_EQ(sw->is_converged(), 0);
    EXPECT_EQ(sw->state, 2);
    EXPECT_EQ(sw->is_converged(), 1);
    v->change_value(0.5);
    tc.solve_dc();
    EXPECT_EQ(sw->is_converged(), 0);
    EXPECT_EQ(sw->state, 1);
}

TEST(OpenSwitch, CarriesNoCurrentAndTiesItsTerminals)
{
    // 1 V on terminal a of an open switch; b is otherwise floating. The
    // control pair is held at 0 V.
    TestCircuit tc(4);
    TestPart p{{2, 1}};
    const int nodes[4] = {0, 1, 2, 3};
    add(new CVcSw(nodes, p.ref(), nullptr, 0));
    add(new CDCVolt(3, -1, 1.0));
    add(new CResistor(0, -1, 1.0));
    add(new CResistor(1, -1, 1.0));
    tc.fix();
    tc.solve_dc();
    ASSERT_EQ(SimError, 0);
    EXPECT_EQ(tc.x(4), 0.0);  // the switch's branch current
    EXPECT_EQ(tc.x(2), 0.0);  // b is held by its 1e-14 S only
    const int row_a = 3;
    EXPECT_EQ(mat_entry(tc.c()->step, row_a, row_a).real(), 1e-14);
}

TEST(CurrentControlledSwitch, ClosesAndOpensOnTheSignedCurrent)
{
    struct Case {
        double i_on, i_off;
        std::vector<double> amps;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {1e-3, 0.5e-3, {0.9e-3, 1e-3, 0.6e-3, 0.5e-3, -2e-3}, {1, 2, 2, 1, 1}},
        {1e-3, 1e-3, {5e-3, 1.0}, {1, 1}},  // Ioff >= Ion: never changes
        {1e-3, 2e-3, {5e-3}, {1}},
    };
    for (const Case& c : cases) {
        TestCircuit tc(3);
        TestPart p{{c.i_on, c.i_off}};
        auto* i = add(new CDCCurr(-1, 0, 0));
        const int nodes[4] = {0, -1, 1, 2};  // sense 0 -> ground
        add(new CIcSw(nodes, p.ref(), nullptr, 0));
        add(new CDCVolt(2, -1, 1.0));
        add(new CResistor(1, -1, 1.0));
        tc.fix();
        for (size_t k = 0; k < c.amps.size(); k++) {
            i->change_value(c.amps[k]);
            tc.solve_switching(-1, -1);
            EXPECT_EQ(p.live, c.positions[k]) << c.amps[k];
        }
    }
}

TEST(KeySwitch, PressForcesATimePointOneNanosecondLater)
{
    TestCircuit tc(3);
    TestPart p{{0}};
    p.live = 1;
    const int nodes[3] = {0, 1, 2};
    add(new CDCVolt(0, -1, 1.0));
    auto* key = add(new CKSwitch(nodes, p.ref()));
    add(new CResistor(1, -1, 1.0));
    add(new CResistor(2, -1, 1.0));
    tc.fix();
    EXPECT_EQ(request_steady_state_delay(0), -1.0);  // never steady
    tc.solve_dc(1e-3, 1e-4);
    EXPECT_DOUBLE_EQ(tc.x(1), 1.0);
    EXPECT_EQ(pending_breakpoint, -1.0);

    p.live = 2;  // the user presses the key
    tc.solve_dc(2e-3, 1e-4);
    EXPECT_DOUBLE_EQ(tc.x(1), 1.0);  // still the old position in this load
    EXPECT_DOUBLE_EQ(pending_breakpoint, 2e-3 + 1e-9);
    EXPECT_EQ(key->is_converged(), 1);

    tc.solve_dc(2e-3 + 1e-9, 1e-9);
    EXPECT_DOUBLE_EQ(tc.x(2), 1.0);  // now on contact 2
    EXPECT_DOUBLE_EQ(tc.x(1), 0.0);
    EXPECT_DOUBLE_EQ(pending_breakpoint, 2e-3 + 2e-9);

    // A pending breakpoint already inside (t, t + 1 ns] is kept.
    pending_breakpoint = -1;
    p.live = 1;
    pending_breakpoint = 3e-3 + 0.5e-9;
    tc.load_step(1e-4, 3e-3);
    EXPECT_DOUBLE_EQ(pending_breakpoint, 3e-3 + 0.5e-9);
}

// Another Newton pass of the same step (a switch elsewhere changed) must stamp
// the same position and must not use up the countdown a second time.
TEST(KeySwitch, RepeatedPassOfOneStepAdvancesNothing)
{
    TestCircuit tc(3);
    TestPart p{{0}};
    const int nodes[3] = {0, 1, 2};
    add(new CDCVolt(0, -1, 1.0));
    auto* key = add(new CKSwitch(nodes, p.ref()));
    add(new CResistor(1, -1, 1.0));
    add(new CResistor(2, -1, 1.0));
    tc.fix();
    tc.solve_dc(1e-3, 1e-4);
    p.live = 2;
    tc.solve_dc(2e-3, 1e-4);
    EXPECT_EQ(key->countdown, 1);
    tc.solve_dc(2e-3, 1e-4);  // the same step again
    EXPECT_DOUBLE_EQ(tc.x(1), 1.0);
    EXPECT_EQ(key->countdown, 1);
    tc.solve_dc(2e-3 + 1e-9, 1e-9);
    EXPECT_DOUBLE_EQ(tc.x(2), 1.0);
    EXPECT_EQ(key->countdown, 0);
}

TEST(RelayContact, FollowsTheCoilState)
{
    // A stand-in coil link whose state the test sets.
    TestCircuit tc(2);
    TestPart coil_part{{0}};
    CComp coil(coil_part.ref(), nullptr, nullptr, 0);
    auto* make = add(new CRelayRes(0, 1, 0, &coil));
    auto* brk = add(new CRelayRes(0, 1, 1, &coil));
    EXPECT_EQ(tc.c()->internal_ground, 1);
    EXPECT_FALSE(make->closed());
    EXPECT_TRUE(brk->closed());
    coil.set_state(4);
    EXPECT_TRUE(make->closed());
    EXPECT_FALSE(brk->closed());
}

// A relay coil of pull-in 10 mA and drop-out 5 mA driving its two contacts.
TEST(RelayContact, SwitchesWithARealCoil)
{
    TestCircuit tc(4);
    TestPart coil_part{{1e-3, 10e-3, 5e-3}};
    auto* i = add(new CDCCurr(-1, 0, 0.0));
    auto* coil = add(new CRelayInd(0, -1, coil_part.ref(), nullptr, 0));
    add(new CRelayRes(1, 2, 0, &coil->comp));  // makes when energised
    add(new CRelayRes(1, 3, 1, &coil->comp));  // breaks when energised
    add(new CDCVolt(1, -1, 1.0));
    add(new CResistor(2, -1, 1.0));
    add(new CResistor(3, -1, 1.0));
    tc.fix();
    struct Step {
        double amps;
        bool energised;
    };
    const Step steps[] = {{8e-3, false}, {10e-3, true}, {6e-3, true}, {4e-3, false}};
    for (const Step& s : steps) {
        i->change_value(s.amps);
        tc.solve_switching(-1, -1);
        EXPECT_EQ(coil->energised(), s.energised) << s.amps;
        EXPECT_NEAR(tc.x(2), s.energised ? 1.0 : 0.0, 1e-9) << s.amps;
        EXPECT_NEAR(tc.x(3), s.energised ? 0.0 : 1.0, 1e-9) << s.amps;
    }
}

}  // namespace
