// Transient waveforms of RC, RL and RLC circuits against their closed forms.
//
// A source switched on at the first step (zero initial conditions) or a
// switch that changes at a breakpoint acts from the start of the step that
// ends at the change: that step and the two after it take backward Euler, so
// the source acts from t = 0 and the switch from one step before its time
// (its new position is the one at the step's end). What remains is the
// rule's own error, O((h/tau)^2) in the damped steps, well below the 5e-4 of
// the supply allowed here (measured 1.5e-4; 4e-4 for the ringing circuit).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/devices/capacitor.h"
#include "engine/devices/inductor.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "engine/devices/switches.h"
#include "tests/engine/analysis_fixture.h"

namespace {

class TransientTest : public ::testing::Test {
protected:
    void SetUp() override { reset_engine_state(); }
    void TearDown() override
    {
        free_results();
        reset_engine_state();
    }

    // Runs a transient of length span with step h and returns the probe.
    std::vector<Probe::Point> run(TestBuilder& b, double span, double h, int analysis_type)
    {
        host.screen_time = span;
        host.time_step = h;
        host.settings.analysis_type = analysis_type;
        std::vector<Probe::Point> pts;
        auto build = b.build;
        b.build = [&, build](circuit* c) {
            build(c);
            add<Probe>(&pts, &host);
        };
        HostScope scope(&host);
        run_simulation(b);
        b.build = build;
        EXPECT_EQ(SimError, 0);
        return pts;
    }

    AnalysisHost host;
};

TEST_F(TransientTest, RcChargesFromZeroInitialConditions)
{
    const double V = 5, R = 1000, C = 1e-6, tau = R * C, h = tau / 100;
    TestBuilder b;
    b.nodes = 2;
    b.build = [&](circuit*) {
        add<CDCVolt>(0, -1, V);
        add<CResistor>(0, 1, R);
        add<CCapacitor>(1, -1, C);
    };
    auto pts = run(b, 5 * tau, h, 1);
    ASSERT_GT(pts.size(), 400u);
    EXPECT_EQ(pts.front().t, 0.0);
    EXPECT_EQ(pts.front().v[1], 0.0) << "sources start at 0";
    EXPECT_EQ(pts.front().v[0], 0.0);
    double worst = 0;
    for (const auto& p : pts) {
        if (p.t == 0) continue;
        double exact = V * (1 - std::exp(-p.t / tau));
        worst = std::max(worst, std::fabs(p.v[1] - exact));
    }
    EXPECT_LT(worst, 5e-4 * V);
    EXPECT_NEAR(pts.back().t, 5 * tau, 1e-15);
}

TEST_F(TransientTest, RcDischargesThroughSwitchAtBreakpoint)
{
    const double V = 2, R = 1000, C = 1e-6, tau = R * C, h = tau / 100;
    const double t_on = 100.5 * h;  // half a step past a step end
    Values sw{{0, 0, t_on, 1e9}};
    TestBuilder b;
    b.nodes = 3;
    b.cls = CLASS_SWITCHING;
    b.build = [&](circuit*) {
        add<CDCVolt>(0, -1, V);
        const int T[3] = {1, 0, -1};  // common, contact 1 (the supply), contact 2 (ground)
        add<CSwitch>(T, sw.ref(), nullptr, 0);
        add<CResistor>(1, 2, R);
        add<CCapacitor>(2, -1, C);
    };
    auto pts = run(b, 6 * tau, h, 0);
    ASSERT_GT(pts.size(), 500u);
    EXPECT_NEAR(pts.front().v[2], V, 1e-6) << "charged at the DC point";
    bool on_breakpoint = false;
    double worst = 0, h_change = h;
    for (size_t k = 1; k < pts.size(); k++) {
        const auto& p = pts[k];
        if (p.t == t_on) on_breakpoint = true, h_change = p.h;
        double exact = p.t < t_on ? V : V * std::exp(-(p.t - (t_on - h_change)) / tau);
        if (p.t != t_on) worst = std::max(worst, std::fabs(p.v[2] - exact));
    }
    EXPECT_TRUE(on_breakpoint) << "a time point lies on the switching time";
    EXPECT_LT(worst, 5e-4 * V);
}

TEST_F(TransientTest, StepEndingJustShortOfBreakpointIsStretchedOntoIt)
{
    const double h = 1e-5;
    const double t_on = 40 * h + 0.005 * h;  // 0.5 % of a step after the 40th step
    Values sw{{0, 0, t_on, 1e9}};
    TestBuilder b;
    b.nodes = 3;
    b.cls = CLASS_SWITCHING;
    b.build = [&](circuit*) {
        add<CDCVolt>(0, -1, 1);
        const int T[3] = {1, 0, -1};
        add<CSwitch>(T, sw.ref(), nullptr, 0);
        add<CResistor>(1, 2, 1000);
        add<CCapacitor>(2, -1, 1e-6);
    };
    auto pts = run(b, 100 * h, h, 0);
    ASSERT_GT(pts.size(), 40u);
    double smallest = 1;
    bool on_breakpoint = false;
    for (size_t k = 1; k + 1 < pts.size(); k++) {
        smallest = std::min(smallest, pts[k].h);
        if (pts[k].t == t_on) {
            on_breakpoint = true;
            EXPECT_NEAR(pts[k].h, 1.005 * h, 1e-12) << "the last step took the breakpoint in";
        }
    }
    EXPECT_TRUE(on_breakpoint);
    EXPECT_GT(smallest, 0.9 * h) << "no tiny step before the breakpoint";
}

TEST_F(TransientTest, RlCurrentRisesFromZero)
{
    const double V = 1, R = 10, L = 10e-3, tau = L / R, h = tau / 100;
    TestBuilder b;
    b.nodes = 2;
    b.build = [&](circuit*) {
        add<CDCVolt>(0, -1, V);
        add<CResistor>(0, 1, R);
        add<CInductor>(1, -1, L);
    };
    auto pts = run(b, 5 * tau, h, 1);
    ASSERT_GT(pts.size(), 400u);
    double worst = 0;
    for (const auto& p : pts) {
        if (p.t == 0) continue;
        double exact = V * std::exp(-p.t / tau);  // the coil's voltage
        worst = std::max(worst, std::fabs(p.v[1] - exact));
    }
    EXPECT_LT(worst, 5e-4 * V);
}

TEST_F(TransientTest, SeriesRlcRingsAsTheClosedForm)
{
    const double V = 1, R = 10, L = 1e-3, C = 1e-6;
    const double alpha = R / (2 * L), w0 = 1 / std::sqrt(L * C);
    const double wd = std::sqrt(w0 * w0 - alpha * alpha);
    const double period = 2 * M_PI / wd, h = period / 400;
    TestBuilder b;
    b.nodes = 3;
    b.build = [&](circuit*) {
        add<CDCVolt>(0, -1, V);
        add<CResistor>(0, 1, R);
        add<CInductor>(1, 2, L);
        add<CCapacitor>(2, -1, C);
    };
    auto pts = run(b, 8 * period, h, 1);
    ASSERT_GT(pts.size(), 3000u);
    double worst = 0, peak = 0;
    for (const auto& p : pts) {
        if (p.t == 0) continue;
        const double t = p.t;
        double exact =
            V * (1 - std::exp(-alpha * t) * (std::cos(wd * t) + alpha / wd * std::sin(wd * t)));
        worst = std::max(worst, std::fabs(p.v[2] - exact));
        peak = std::max(peak, p.v[2]);
    }
    EXPECT_GT(peak, 1.5 * V) << "the circuit rings";
    EXPECT_LT(worst, 1e-3 * V);
}

TEST_F(TransientTest, SwitchOpenedByItsControlIsDampedToo)
{
    // A voltage-controlled switch (inverted: closed below 0.5 V, open from
    // 0.6 V) grounds the end of a 10 mH coil fed by 1 V through 10 ohm until
    // a 1 V, 250 Hz sine on its control reaches 0.6 V at 0.41 ms; then the
    // coil's 0.1 A goes into 1 Mohm (until the sine falls below 0.5 V at
    // 1.33 ms). No breakpoint marks the change: the
    // repeated Newton pass does, and the two steps after it damp the 10 ns
    // transient, where the trapezoidal rule alone swung +-200 V.
    const double h = 1e-5;
    Values control{{1 / std::sqrt(2.0), 250, 0}};
    Values sw{{0.5, 0.6}};
    TestBuilder b;
    b.nodes = 4;  // supply, coil top, coil end, control
    b.cls = CLASS_SWITCHING;
    b.build = [&](circuit*) {
        add<CDCVolt>(0, -1, 1);
        add<CResistor>(0, 1, 10);
        add<CInductor>(1, 2, 10e-3);
        add<CResistor>(2, -1, 1e6);
        add<CACVolt>(3, -1, control.ref());
        const int T[4] = {3, -1, -1, 2};  // control +, control -, b, a
        add<CVcSw>(T, sw.ref(), nullptr, 0);
    };
    auto pts = run(b, 4e-3, h, 0);
    ASSERT_GT(pts.size(), 300u);
    double opened = 0;
    for (const auto& p : pts)
        if (opened == 0 && p.v[2] != 0.0) opened = p.t;
    EXPECT_NEAR(opened, std::asin(0.6) / (2 * M_PI * 250), h);
    double worst = 0;
    for (const auto& p : pts)
        if (p.t > opened + 2.5 * h && p.t < 1.3e-3)
            worst = std::max(worst, std::fabs(p.v[2] - 1e6 / (1e6 + 10)));
    EXPECT_LT(worst, 1e-3);
}

TEST_F(TransientTest, SourcesRiseOverTheRampTime)
{
    // With a function generator the sources rise from 0 over the ramp time
    // 1 / (frequency x time points).
    host.settings.time_points = 10;  // ramp time 1e-4 s
    TestBuilder b;
    b.fgen = 1000;
    b.nodes = 2;
    b.build = [&](circuit*) {
        add<CDCVolt>(0, -1, 10);
        add<CResistor>(0, 1, 1);
        add<CResistor>(1, -1, 1);
    };
    auto pts = run(b, 4e-4, 1e-5, 1);
    ASSERT_GT(pts.size(), 20u);
    for (const auto& p : pts) {
        double expect = 10 * std::min(1.0, p.t / 1e-4);
        EXPECT_NEAR(p.v[0], expect, 1e-9) << "t = " << p.t;
    }
}

}  // namespace
