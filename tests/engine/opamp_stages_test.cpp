// Op-amp stages: output limits, the forced time point at a change of state,
// the slew limit per step, the lock against toggling between limits, the
// intermediate stage's current limit, and their stamps.
#include <gtest/gtest.h>

#include "engine/devices/opamp.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "tests/engine/sim_fixture.h"

namespace {

// Model of an output stage: R = 1 ohm, swing +15 / -15 V.
ModelValues stage_model(double r = 1.0, double vp = 15.0, double vm = -15.0)
{
    return ModelValues{{0, 0, r, vp, vm}};
}

TEST(OpAmpStages, ConstructorsCountAndGroundTheCircuit)
{
    ModelValues m = stage_model(0.0);
    TestCircuit s(3);
    auto* out = s.add<COpAmpOut>(0, 1, 2, 1e5, 0.0, m.ref());
    auto* mid = s.add<COpAmpInt>(0, 1, 2, 10.0, 0.0, m.ref());
    auto* ref = s.add<COpAmp741>(0, 1, 2);
    EXPECT_EQ(out->caps, 0x83);
    EXPECT_EQ(mid->caps, 0x83);
    EXPECT_EQ(ref->caps, 0x83);
    EXPECT_EQ(s.c()->nonlinear_count, 3);
    EXPECT_EQ(s.c()->internal_ground, 1);
    EXPECT_EQ(out->output_resistance(), 1.0);  // a zero resistance is taken as 1 ohm
    EXPECT_EQ(COpAmp741::kModel[1], 1e10);
    EXPECT_EQ(COpAmp741::kModel[8], 1e10);
}

// A 741 between a source on + and ground on -.
struct Rig741 {
    TestCircuit s{2, 1e-9};
    CDCVolt* in;
    COpAmp741* amp;
    explicit Rig741(double volts)
    {
        in = s.add<CDCVolt>(0, -1, volts);
        amp = s.add<COpAmp741>(0, -1, 1);
        s.fix();
    }
};

TEST(OpAmp741, OneMillivoltDrivesOutputToUpperLimit)
{
    Rig741 r(1e-3);
    ASSERT_TRUE(r.s.dc());
    EXPECT_NEAR(r.s.x(1), 20.0, 1e-9);
    EXPECT_EQ(r.amp->stage_state(), STAGE_UPPER);
    Rig741 n(-1e-3);
    ASSERT_TRUE(n.s.dc());
    EXPECT_NEAR(n.s.x(1), -20.0, 1e-9);
}

TEST(OpAmp741, OpenLoopGainIsMillion)
{
    // Its own 1 ohm output counts once: 1 uV gives 1 V, not half of it.
    Rig741 r(1e-6);
    ASSERT_TRUE(r.s.dc());
    EXPECT_NEAR(r.s.x(1), 1.0, 1e-9);
    EXPECT_EQ(r.amp->stage_state(), STAGE_LINEAR);
}

TEST(OpAmp741, InvertingAmplifierWithFeedback)
{
    TestCircuit s(3, 1e-9);
    const int in = 0, minus = 1, out = 2;
    s.add<CDCVolt>(in, -1, 0.5);
    s.add<CResistor>(in, minus, 1000.0);
    s.add<CResistor>(out, minus, 10000.0);
    s.add<COpAmp741>(-1, minus, out);
    s.fix();
    ASSERT_TRUE(s.dc());
    // Gain -Rf/Rin with a finite open-loop gain A: -10 / (1 + 11 / A).
    EXPECT_NEAR(s.x(out), -5.0 / (1 + 11 / 1e6), 1e-6);
}

TEST(OpAmp741, ReachingLimitForcesTimePointJustAfter)
{
    Rig741 r(0.0);
    ASSERT_TRUE(r.s.dc(0));
    r.amp->set_break_time(0);
    double t = 0, h = 1e-4;
    ASSERT_GT(r.s.time_step(t, h), 0);
    t += h;
    EXPECT_EQ(r.amp->break_time, 0.0);  // still linear: no time point
    r.in->change_value(1e-3);
    ASSERT_GT(r.s.time_step(t, h), 0);
    t += h;
    EXPECT_NEAR(r.s.x(1), 20.0, 1e-9);
    EXPECT_DOUBLE_EQ(r.amp->break_time, t + 1e-10);
}

// An output stage with a slew rate of 1e6 V/s and its 1 ohm output resistor
// (placed by the builder) driven by a 1 V step.
TEST(OpAmpOut, SlewRateLimitsOutputPerStep)
{
    ModelValues m = stage_model();
    TestCircuit s(2, 1e-9);
    auto* in = s.add<CDCVolt>(0, -1, 0.0);
    s.add<CResistor>(1, -1, 1.0);
    auto* amp = s.add<COpAmpOut>(0, -1, 1, 1e5, 1e6, m.ref());
    s.fix();
    ASSERT_TRUE(s.dc(0));
    in->change_value(1.0);
    double t = 0;
    const double h = 1e-6;
    for (int n = 1; n <= 18; n++) {
        ASSERT_GT(s.time_step(t, h), 0);
        t += h;
        double want = n < 15 ? n : 15.0;
        ASSERT_NEAR(s.x(1), want, 1e-9) << "step " << n;
        // Another pass of the same step (after some switch changed) keeps the
        // slew window of the last accepted point.
        s.newton_solve(10, h, t);
        ASSERT_NEAR(s.x(1), want, 1e-9) << "repeated pass " << n;
        EXPECT_NEAR(amp->previous_output(), n - 1 < 15 ? n - 1 : 15.0, 1e-9);
    }
}

TEST(OpAmpOut, StampsByState)
{
    ModelValues m = stage_model(2.0, 10.0, -6.0);
    const double A = 100;
    struct Case {
        double vin;
        int state;
        std::vector<Stamp> want;
    } cases[] = {
        {0.01, STAGE_LINEAR, {{2, 1, A / 2}, {2, 0, -A / 2}}},
        {1.0, STAGE_UPPER, {{2, -1, 10.0 / 2}}},
        {-1.0, STAGE_LOWER, {{2, -1, -6.0 / 2}}},
    };
    for (const Case& k : cases) {
        TestCircuit s(3);
        auto* amp = s.add<COpAmpOut>(0, 1, 2, A, 0.0, m.ref());
        s.fix();
        s.load_step(-1, 0);
        s.set_x(0, k.vin);
        s.load_iteration(-1, 0, 0);
        EXPECT_EQ(amp->stage_state(), k.state);
        expect_stamps(s.working(), k.want, "output stage");
        // AC: the linear stamps whatever the state.
        mat_free(s.c()->working);
        s.c()->working = mat_create(s.n(), 1);
        amp->load_ac(1, 1e3);
        expect_stamps(s.working(), {{2, 1, A / 2}, {2, 0, -A / 2}}, "output stage AC");
    }
}

TEST(OpAmpOut, LockAllowsOneJumpBetweenLimitsPerPass)
{
    ModelValues m = stage_model();
    TestCircuit s(3);
    auto* amp = s.add<COpAmpOut>(0, 1, 2, 100.0, 0.0, m.ref());
    s.fix();
    s.load_step(-1, 0);
    struct Step {
        double vin;
        int state;
    } steps[] = {
        {1.0, STAGE_UPPER},   {-1.0, STAGE_LOWER},  // the first jump of the pass is allowed
        {1.0, STAGE_LINEAR},  // the next one is ignored: linear
        {1.0, STAGE_UPPER},  // from linear the limit is taken again
        {-1.0, STAGE_LINEAR},  // still locked in this pass
    };
    int i = 0;
    for (const Step& k : steps) {
        s.set_x(0, k.vin);
        amp->load_nonlinear(-1, 0, i++);
        EXPECT_EQ(amp->stage_state(), k.state) << "iteration " << i;
    }
    s.load_step(-1, 0);  // a new pass clears the lock
    EXPECT_EQ(amp->stage_state(), STAGE_UNDECIDED);
    s.set_x(0, 1.0);
    amp->load_nonlinear(-1, 0, 0);
    s.set_x(0, -1.0);
    amp->load_nonlinear(-1, 0, 1);
    EXPECT_EQ(amp->stage_state(), STAGE_LOWER);
}

TEST(OpAmpOut, EveryChangeOfStateSetsBreakpoint)
{
    ModelValues m = stage_model();
    TestCircuit s(3);
    auto* amp = s.add<COpAmpOut>(0, 1, 2, 100.0, 0.0, m.ref());
    s.fix();
    s.load_step(1e-3, 2e-3);
    struct Step {
        double vin;
        double t, want_break;
    } steps[] = {
        {0.0, 2e-3, 0.0},  // undecided -> linear: no time point
        {1.0, 2e-3, 2e-3 + 1e-10},  // linear -> upper
        {0.0, 3e-3, 3e-3 + 1e-10},  // upper -> linear
        {0.0, 4e-3, 3e-3 + 1e-10},  // no change
        {-1.0, 5e-3, 5e-3 + 1e-10},  // linear -> lower
    };
    for (const Step& k : steps) {
        s.set_x(0, k.vin);
        amp->load_nonlinear(1e-3, k.t, 1);
        EXPECT_DOUBLE_EQ(amp->break_time, k.want_break) << k.t;
    }
}

TEST(OpAmpInt, LimitsCurrentOrStaysLinear)
{
    ModelValues m = stage_model();
    const double g = 2000;  // g / 1000 = 2 S
    struct Case {
        double limit, vin;
        int state;
        std::vector<Stamp> want;
    } cases[] = {
        {1e-3, 1e-4, STAGE_LINEAR, {{2, 1, 2.0}, {2, 0, -2.0}}},
        {1e-3, 1.0, STAGE_UPPER, {{2, -1, 1e-3}}},
        {1e-3, -1.0, STAGE_LOWER, {{2, -1, -1e-3}}},
        {0.0, 1.0, STAGE_UNDECIDED, {{2, 1, 2.0}, {2, 0, -2.0}}},  // no limit at all
    };
    for (const Case& k : cases) {
        TestCircuit s(3);
        auto* st = s.add<COpAmpInt>(0, 1, 2, g, k.limit, m.ref());
        s.fix();
        s.load_step(-1, 0);
        s.set_x(0, k.vin);
        s.load_iteration(-1, 0, 0);
        EXPECT_EQ(st->stage_state(), k.state);
        expect_stamps(s.working(), k.want, "intermediate stage");
    }
}

TEST(OpAmp741, AcStampsIncludeLeakAndOutput)
{
    TestCircuit s(3);
    auto* amp = s.add<COpAmp741>(0, 1, 2);
    s.fix(true);
    mat_clear(s.working(), 0);
    amp->load_ac(1, 1e3);
    expect_stamps(s.working(),
                  {{0, 0, 1e-10},
                   {1, 1, 1e-10},
                   {0, 1, -1e-10},
                   {1, 0, -1e-10},
                   {2, 2, 1.0},
                   {2, 1, 1e6},
                   {2, 0, -1e6}},
                  "741 AC");
    // The step matrix holds the same leak and output; the iterations add nothing linear.
    s.load_step(-1, 0);
    expect_stamps(s.step(),
                  {{0, 0, 1e-10}, {1, 1, 1e-10}, {0, 1, -1e-10}, {1, 0, -1e-10}, {2, 2, 1.0}},
                  "741 step");
}

}  // namespace
