// Transient waveforms of a half-wave rectifier, a bipolar common-emitter stage
// and an op-amp inverter driven into clipping against reference waveforms, and
// of three circuits that change abruptly: a coil switched onto a megohm, a
// stiff RC pair switched on from zero and an op-amp follower leaving its
// output limit.
//
// The reference data (tests/fixtures/reference) was made by a SPICE simulator
// from the netlists beside it (make_reference.sh regenerates it), set to the
// engine's junction thermal voltage (0.025 V), the trapezoidal rule, the
// engine's time step as its largest step and the engine's junction leakage as
// gmin. The circuits here are built from the same values.
//
// What differences remain are the engine's own: it ends a Newton iteration
// once no unknown changes by more than 1 % between iterations (the reference
// uses 1e-4), and it steps at the fixed step where the reference shortens its
// steps around sharp turns (diode turn-on, clipping). The tolerances below
// are a few times the size of those effects as measured: 0.5 % of the
// signal's range for the rectifier (measured 0.02 %), 2 mV on the transistor
// stage's base and emitter and 20 mV on its collector (measured below 10 uV:
// smooth waveforms), 0.2 % of the swing for the op-amp outside the steps
// in which it enters or leaves a clamp (see there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/devices/capacitor.h"
#include "engine/devices/controlled_sources.h"
#include "engine/devices/diode.h"
#include "engine/devices/inductor.h"
#include "engine/devices/opamp.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "engine/devices/switches.h"
#include "tests/engine/analysis_fixture.h"
#include "tests/reference_waveform.h"

namespace {

using Reference = ReferenceWaveform;

Reference load_reference(const std::string& name)
{
    return load_reference_waveform(std::string(VYR_FIXTURES) + "/reference/" + name);
}

class ReferenceTest : public ::testing::Test {
protected:
    void SetUp() override { reset_engine_state(); }
    void TearDown() override
    {
        free_results();
        reset_engine_state();
    }
    // Runs span after span (the steady-state check keeps the run going) with
    // steps of `period` / points until the probe passes `length`, then stops;
    // a circuit that settles sooner ends by itself.
    std::vector<Probe::Point> run(TestBuilder& b, double period, int points, double length)
    {
        host.settings.steady_state_check = 1;
        host.settings.time_points = points;
        std::vector<Probe::Point> pts;
        auto build = b.build;
        b.build = [&, build](circuit* c) {
            build(c);
            add<Probe>(&pts, &host)->stop_at = length;
        };
        HostScope scope(&host);
        run_simulation(b);
        EXPECT_TRUE(SimError == 0 || SimError == SIM_STOPPED) << SimError;
        EXPECT_GE(pts.back().t, std::min(length, 2 * period) - 1e-12);
        EXPECT_NEAR(pts.size() > 1 ? pts[1].h : 0, period / points, 1e-12);
        return pts;
    }
    // Largest difference of engine node `node` from reference column `col`.
    static double worst_difference(const std::vector<Probe::Point>& pts, const Reference& ref,
                                   int node, int col)
    {
        return worst_difference_outside(pts, ref, node, col, {});
    }
    // The same, leaving out time windows [from, to].
    static double worst_difference_outside(const std::vector<Probe::Point>& pts,
                                           const Reference& ref, int node, int col,
                                           const std::vector<std::pair<double, double>>& skip)
    {
        double worst = 0;
        for (const auto& p : pts) {
            bool skipped = false;
            for (auto [from, to] : skip) skipped = skipped || (p.t >= from && p.t <= to);
            if (!skipped) worst = std::max(worst, std::fabs(p.v[node] - ref.at(col, p.t)));
        }
        return worst;
    }
    static double extreme(const std::vector<Probe::Point>& pts, int node, double sign)
    {
        double e = -1e300;
        for (const auto& p : pts) e = std::max(e, sign * p.v[node]);
        return sign * e;
    }
    // The windows [t, t + 2 h] after each time t at which reference column
    // `col` enters or leaves its clamp (|v| within 0.05 % of its extreme):
    // the step in which the engine meets the corner, the point it forces just
    // after it and the first step it damps.
    static std::vector<std::pair<double, double>> clamp_corners(const Reference& ref, int col,
                                                                double h)
    {
        const double level = 0.9995 * std::max(ref.extreme(col, 1), -ref.extreme(col, -1));
        std::vector<std::pair<double, double>> corners;
        for (size_t k = 1; k < ref.t.size(); k++)
            if ((std::fabs(ref.v[col][k - 1]) > level) != (std::fabs(ref.v[col][k]) > level))
                corners.push_back({ref.t[k] - 1e-9, ref.t[k] + 2 * h + 1e-9});
        return corners;
    }
    // The largest alternation from point to point of node `node` after time
    // `from`: the largest |x[k-1] - 2 x[k] + x[k+1]| / 4 (a sawtooth of
    // amplitude a gives a, a smooth waveform nearly 0).
    static double worst_alternation(const std::vector<Probe::Point>& pts, int node, double from)
    {
        double worst = 0;
        for (size_t k = 1; k + 1 < pts.size(); k++)
            if (pts[k - 1].t > from)
                worst = std::max(
                    worst,
                    std::fabs(pts[k - 1].v[node] - 2 * pts[k].v[node] + pts[k + 1].v[node]) / 4);
        return worst;
    }
    AnalysisHost host;
};

TEST_F(ReferenceTest, HalfWaveRectifierWithSmoothingCapacitor)
{
    Reference ref = load_reference("rectifier.ref");  // v(in), v(out)
    ASSERT_GT(ref.t.size(), 1000u);
    Values src{{10 / std::sqrt(2.0), 100.0, 0.0}};
    TestBuilder b;
    b.nodes = 2;  // in, out
    b.cls = CLASS_NONLINEAR;
    b.build = [&](circuit*) {
        add<CACVolt>(0, -1, src.ref());
        add<CDiode>(0, 1, 1e-14, -1e6, 1.0, 0);
        add<CResistor>(1, -1, 1000);
        add<CCapacitor>(1, -1, 47e-6);
    };
    auto pts = run(b, 10e-3, 1000, 30e-3);
    EXPECT_LT(worst_difference(pts, ref, 0, 0), 1e-4) << "the source, up to interpolation";
    const double range = 10;
    EXPECT_LT(worst_difference(pts, ref, 1, 1), 0.005 * range);
    EXPECT_NEAR(extreme(pts, 1, 1), ref.extreme(1, 1), 0.005 * range) << "peak";
    // The ripple's lowest point of the last period.
    double low = 1e300, ref_low = 1e300;
    for (const auto& p : pts)
        if (p.t > 20e-3) low = std::min(low, p.v[1]), ref_low = std::min(ref_low, ref.at(1, p.t));
    EXPECT_NEAR(low, ref_low, 0.005 * range) << "ripple valley";
}

TEST_F(ReferenceTest, BipolarCommonEmitterStage)
{
    Reference ref = load_reference("ce_stage.ref");  // v(base), v(coll), v(emit)
    ASSERT_GT(ref.t.size(), 1000u);
    const double IS = 1e-14, BF = 100, BR = 1;
    Values src{{0.1 / std::sqrt(2.0), 1000.0, 0.0}};
    TestBuilder b;
    b.nodes = 5;  // vcc, src, base, coll, emit
    b.cls = CLASS_NONLINEAR;
    b.build = [&](circuit* c) {
        add<CDCVolt>(0, -1, 12);
        add<CACVolt>(1, -1, src.ref());
        add<CCapacitor>(1, 2, 10e-6);
        add<CResistor>(0, 2, 47e3);
        add<CResistor>(2, -1, 10e3);
        add<CResistor>(0, 3, 4.7e3);
        add<CResistor>(4, -1, 1e3);
        // The transistor as the device builder makes it: base T0, collector
        // T1, emitter T2, the junctions behind two sensing nodes A and B.
        const int T0 = 2, T1 = 3, T2 = 4;
        const int A = c->new_node(), B = c->new_node();
        add<CDiode>(B, T2, IS / BF, -1e6, 1.0, 0);
        add<CDiode>(A, T1, IS / BR, -1e6, 1.0, 0);
        add<CGPIcIs>(T0, A, T0, B, T1, T2, BF, BR, T1, T0, 0.0, 0.0, 0);
    };
    auto pts = run(b, 1e-3, 500, 4e-3);
    // The quiescent point.
    EXPECT_NEAR(pts[0].v[2], ref.v[0][0], 2e-3) << "base";
    EXPECT_NEAR(pts[0].v[3], ref.v[1][0], 2e-2) << "collector";
    EXPECT_NEAR(pts[0].v[4], ref.v[2][0], 2e-3) << "emitter";
    // The waveforms: the collector swings about 0.9 V.
    EXPECT_LT(worst_difference(pts, ref, 2, 0), 2e-3);
    EXPECT_LT(worst_difference(pts, ref, 3, 1), 2e-2);
    EXPECT_LT(worst_difference(pts, ref, 4, 2), 2e-3);
    const double swing = ref.extreme(1, 1) - ref.extreme(1, -1);
    EXPECT_GT(swing, 0.5);
    EXPECT_NEAR(extreme(pts, 3, 1) - extreme(pts, 3, -1), swing, 0.01 * swing) << "gain";
}

TEST_F(ReferenceTest, OpAmpInverterIntoClipping)
{
    Reference ref = load_reference("opamp_inverter.ref");  // v(src), v(inv), v(k1), v(out)
    ASSERT_GT(ref.t.size(), 1000u);
    const double g = std::sqrt(1e5);
    Values src{{1.5 / std::sqrt(2.0), 1000.0, 0.0}};
    Values model{{1e5, 1e6, 75, 12, -12, 0, 0, 0, 0}};
    TestBuilder b;
    b.nodes = 4;  // src, inv, out, k1
    b.cls = CLASS_NONLINEAR;
    b.build = [&](circuit*) {
        add<CACVolt>(0, -1, src.ref());
        add<CResistor>(0, 1, 10e3);
        add<CResistor>(1, 2, 100e3);
        add<CResistor>(2, -1, 10e3);
        // The op-amp macro model of two stages, non-inverting input on ground.
        add<CResistor>(-1, 1, 1e6);
        add<CResistor>(3, -1, 1000);
        add<CCapacitor>(3, -1, 0.7957747154594767e-6);
        add<COpAmpInt>(-1, 1, 3, g, 0.0, model.ref());
        add<CResistor>(2, -1, 75);
        add<COpAmpOut>(3, -1, 2, g, 0.0, model.ref());
    };
    auto pts = run(b, 1e-3, 1000, 3e-3);
    const double range = 24;
    // Entering or leaving a clamp is a sharp corner that the engine meets
    // within a fixed step, where the reference shortens its steps. The
    // waveforms are compared outside the step with the corner and the two
    // points after it (the forced point and the first damped step): the
    // steps after a corner take backward Euler, so no ringing of the stiff
    // feedback loop is left after them.
    std::vector<std::pair<double, double>> corners = clamp_corners(ref, 3, 1e-6);
    ASSERT_GE(corners.size(), 6u) << "the output clips in both directions";
    EXPECT_LT(worst_difference_outside(pts, ref, 2, 3, corners), 0.002 * range);
    EXPECT_LT(worst_difference_outside(pts, ref, 1, 1, corners), 5e-3) << "virtual earth";
    EXPECT_NEAR(extreme(pts, 2, 1), ref.extreme(3, 1), 0.002 * range) << "upper clip";
    EXPECT_NEAR(extreme(pts, 2, -1), ref.extreme(3, -1), 0.002 * range) << "lower clip";
    // Even in the windows the engine stays within the clamps.
    EXPECT_LT(worst_difference(pts, ref, 2, 3), range / 2);
}

// A changeover switch moves the end of a 10 mH coil (1 V through 10 ohm, 0.1 A)
// from ground to 1 Mohm at 1 ms: the true switch node spikes to 1e5 V and is
// back at 1 V within 0.1 us. The trapezoidal rule alone made it alternate
// +-200 V from step to step for milliseconds.
TEST_F(ReferenceTest, CoilSwitchedFromGroundToAMegohm)
{
    Reference ref = load_reference("coil_switch.ref");  // v(sw)
    ASSERT_GT(ref.t.size(), 100u);
    const double t_switch = 1e-3, h = 10e-6;
    Values sw{{0, 0, t_switch, 1e9}};
    TestBuilder b;
    b.nodes = 4;  // in, a, sw, k2
    b.cls = CLASS_SWITCHING;
    b.build = [&](circuit*) {
        add<CDCVolt>(0, -1, 1);
        add<CResistor>(0, 1, 10);
        add<CInductor>(1, 2, 10e-3);
        const int T[4] = {2, -1, 3, -1};  // common, contact 1 (ground), contact 2
        add<CSwitch>(T, sw.ref(), nullptr, 0);
        add<CResistor>(3, -1, 1e6);
    };
    auto pts = run(b, 0.01, 1000, 3e-3);  // steps of 10 us
    double at_switch = 0, after = 0;
    for (const auto& p : pts) {
        if (p.t == t_switch) at_switch = p.v[2];
        if (p.t == t_switch + h) after = p.v[2];
    }
    EXPECT_LT(worst_difference_outside(pts, ref, 2, 0, {{t_switch - 1e-9, 1}}), 1e-4) << "before";
    // The point at the switching time stands for its step, which takes the
    // spike's charge: 1e5 V x 10 ns / 10 us = 100 V, of the spike's sign.
    EXPECT_NEAR(at_switch, 100, 5);
    EXPECT_NEAR(after, 1.0, 0.2) << "a second damped step";
    // From then on the reference's 1 V, without alternation.
    EXPECT_LT(worst_difference_outside(pts, ref, 2, 0, {{0, t_switch + h + 1e-9}}), 5e-4);
    EXPECT_LT(worst_alternation(pts, 2, t_switch + h), 5e-4);
}

// A stiff pair switched on from zero: 1 V through 1 ohm into 1 nF (1 ns), that
// node through 1 kohm into 1 uF (1 ms). The fast node follows the source at
// once and never passes it; the trapezoidal rule alone left a +-2e-4 V
// alternation on it that overshot the source.
TEST_F(ReferenceTest, StiffPairSwitchedOnFromZero)
{
    Reference ref = load_reference("stiff_pair.ref");  // v(f), v(s)
    ASSERT_GT(ref.t.size(), 100u);
    host.settings.analysis_type = 1;  // zero initial conditions
    TestBuilder b;
    b.nodes = 3;  // in, f, s
    b.build = [&](circuit*) {
        add<CDCVolt>(0, -1, 1);
        add<CResistor>(0, 1, 1);
        add<CCapacitor>(1, -1, 1e-9);
        add<CResistor>(1, 2, 1e3);
        add<CCapacitor>(2, -1, 1e-6);
    };
    auto pts = run(b, 0.01, 1000, 5e-3);  // steps of 10 us
    EXPECT_LT(extreme(pts, 1, 1), 1.0) << "the fast node never passes its source";
    EXPECT_LT(worst_difference(pts, ref, 1, 0), 2e-4) << "fast node";
    // The slow node starts with the source, not half a step later.
    EXPECT_LT(worst_difference(pts, ref, 2, 1), 3e-4) << "slow node";
    EXPECT_LT(worst_alternation(pts, 1, 3e-5), 1e-6) << "after the three damped steps";
}

// A voltage follower driven past its output swing (14.1 V peak at 200 Hz,
// clamp at +-11.91 V into 10 kohm) with the two-stage op-amp macro model of
// the inverter above. The trapezoidal rule alone zig-zagged +-2.5 V for
// some 20 steps after each exit from the clamp, the worse the finer the step.
TEST_F(ReferenceTest, FollowerLeavingItsOutputLimit)
{
    Reference ref = load_reference("follower_limit.ref");  // v(src), v(out), v(k1)
    ASSERT_GT(ref.t.size(), 1000u);
    const double g = std::sqrt(1e5), range = 24, period = 5e-3;
    Values model{{1e5, 1e6, 75, 12, -12, 0, 0, 0, 0}};
    for (int points : {100, 2000}) {
        SCOPED_TRACE(points);
        reset_engine_state();
        Values src{{14.1 / std::sqrt(2.0), 200.0, 0.0}};
        TestBuilder b;
        b.nodes = 3;  // src, out, k1
        b.cls = CLASS_NONLINEAR;
        b.build = [&](circuit*) {
            add<CACVolt>(0, -1, src.ref());
            add<CResistor>(1, -1, 10e3);
            // The op-amp macro model of two stages, inverting input on the output.
            add<CResistor>(0, 1, 1e6);
            add<CResistor>(2, -1, 1000);
            add<CCapacitor>(2, -1, 0.7957747154594767e-6);
            add<COpAmpInt>(0, 1, 2, g, 0.0, model.ref());
            add<CResistor>(1, -1, 75);
            add<COpAmpOut>(2, -1, 1, g, 0.0, model.ref());
        };
        auto pts = run(b, period, points, 2 * period);
        std::vector<std::pair<double, double>> corners = clamp_corners(ref, 1, period / points);
        ASSERT_GE(corners.size(), 8u) << "into and out of both clamps, twice";
        EXPECT_LT(worst_difference(pts, ref, 0, 0), 1e-4) << "the source, up to interpolation";
        EXPECT_LT(worst_difference_outside(pts, ref, 1, 1, corners), 2e-4 * range);
        // In a step with a corner the engine cannot place the corner itself.
        EXPECT_LT(worst_difference(pts, ref, 1, 1), 0.1 * range);
    }
}

}  // namespace
