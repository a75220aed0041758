// The AC analyses: the Bode plotter's frequency sweep against the closed
// forms of an RC low-pass and an RLC band-pass, and the AC steady state
// against a single-frequency sweep, with its frequency-by-frequency phasors.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "engine/analysis/ac_analysis.h"
#include "engine/devices/capacitor.h"
#include "engine/devices/inductor.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "tests/engine/analysis_fixture.h"

namespace {

using cd = std::complex<double>;

class AcTest : public ::testing::Test {
protected:
    void SetUp() override { reset_engine_state(); }
    void TearDown() override
    {
        free_results();
        reset_engine_state();
    }
    void run(TestBuilder& b)
    {
        HostScope scope(&host);
        run_simulation(b);
    }
    std::vector<double> log_sweep(double f0, double f1, int n)
    {
        std::vector<double> f;
        for (int i = 0; i < n; i++) f.push_back(f0 * std::pow(f1 / f0, double(i) / (n - 1)));
        return f;
    }
    AnalysisHost host;
};

// |out / in| and its phase against h.
void expect_transfer(const AnalysisHost::BodePoint& p, int in, int out, cd h)
{
    cd ratio = p.v[out] / p.v[in];
    EXPECT_NEAR(std::abs(ratio), std::abs(h), 1e-9 * std::abs(h) + 1e-12) << "f = " << p.f;
    EXPECT_NEAR(std::arg(ratio), std::arg(h), 1e-9) << "f = " << p.f;
}

TEST_F(AcTest, SweepOfRcLowPassMatchesClosedForm)
{
    const double R = 1000, C = 1e-7;  // corner 1591.5 Hz
    Values src{{1.0, 1000.0, 0.0}};
    host.bode_freqs = log_sweep(10, 1e6, 41);
    TestBuilder b;
    b.nodes = 2;
    b.flags = RUN_BODE;
    b.build = [&](circuit*) {
        add<CACVolt>(0, -1, src.ref());
        add<CResistor>(0, 1, R);
        add<CCapacitor>(1, -1, C);
    };
    run(b);
    ASSERT_EQ(SimError, 0);
    ASSERT_EQ(host.bode_points.size(), host.bode_freqs.size());
    for (const auto& p : host.bode_points) {
        const double w = 2 * M_PI * p.f;
        expect_transfer(p, 0, 1, 1.0 / cd(1.0, w * R * C));
        EXPECT_EQ(p.circuit_nodes, 2);
        EXPECT_EQ(p.store_nodes, 3);
    }
    // The series of a finished sweep is kept; the status shows the end.
    EXPECT_EQ(host.bode_frees, 0);
    EXPECT_EQ(host.status_values, std::vector<int>{194});
    EXPECT_EQ(ac_sweep_running, 0);
}

TEST_F(AcTest, SweepOfRlcBandPassMatchesClosedForm)
{
    const double R = 50, L = 1e-3, C = 1e-6;  // centre 5033 Hz
    Values src{{1.0, 1000.0, 0.0}};
    host.bode_freqs = log_sweep(100, 1e5, 61);
    TestBuilder b;
    b.nodes = 3;
    b.flags = RUN_BODE;
    b.build = [&](circuit*) {
        add<CACVolt>(0, -1, src.ref());
        add<CInductor>(0, 1, L);
        add<CCapacitor>(1, 2, C);
        add<CResistor>(2, -1, R);
    };
    run(b);
    ASSERT_EQ(SimError, 0);
    ASSERT_EQ(host.bode_points.size(), host.bode_freqs.size());
    double best = 0, best_f = 0;
    for (const auto& p : host.bode_points) {
        const double w = 2 * M_PI * p.f;
        cd z = cd(R, w * L - 1 / (w * C));
        expect_transfer(p, 0, 2, R / z);
        double m = std::abs(p.v[2] / p.v[0]);
        if (m > best) best = m, best_f = p.f;
    }
    EXPECT_NEAR(best_f, 1 / (2 * M_PI * std::sqrt(L * C)), 0.15 * best_f);
}

TEST_F(AcTest, SweepWithoutRangeFreesTheSeriesAndStopRequestEndsIt)
{
    Values src{{1.0, 1000.0, 0.0}};
    TestBuilder b;
    b.nodes = 2;
    b.flags = RUN_BODE;
    b.build = [&](circuit*) {
        add<CACVolt>(0, -1, src.ref());
        add<CResistor>(0, 1, 1000);
        add<CCapacitor>(1, -1, 1e-6);
    };
    run(b);  // no frequencies: the plotter's first frequency is -1
    EXPECT_EQ(SimError, 0);
    EXPECT_TRUE(host.bode_points.empty());
    EXPECT_EQ(host.bode_frees, 1);

    host.bode_frees = 0;
    host.bode_freqs = log_sweep(10, 1e4, 20);
    host.polls = 0;
    host.state_script = {{5, SIMSTATE_STOP}};
    run(b);
    // Poll 1 is the DC point's; polls 2 to 4 come before the first three
    // frequencies, poll 5 ends the sweep.
    EXPECT_EQ(host.bode_points.size(), 3u);
    EXPECT_EQ(host.bode_frees, 1) << "an unfinished sweep keeps no series";
    EXPECT_EQ(SimError, SIM_STOPPED);
}

TEST_F(AcTest, SteadyStateOfLinearCircuitMatchesSingleFrequencyAnalysis)
{
    const double R = 1000, C = 1e-7, f = 1000;
    Values src{{2.0, f, 30.0}};  // 2 V RMS at 30 degrees
    host.bode_freqs = {f};
    TestBuilder b;
    b.nodes = 2;
    b.flags = RUN_BODE | RUN_METER;  // the sweep, then the AC steady state
    b.build = [&](circuit*) {
        add<CACVolt>(0, -1, src.ref());
        add<CResistor>(0, 1, R);
        add<CCapacitor>(1, -1, C);
    };
    run(b);
    ASSERT_EQ(SimError, 0);
    ASSERT_EQ(host.bode_points.size(), 1u);
    ASSERT_TRUE(current_results);
    EXPECT_EQ(current_results->phasor_results, 1);
    ACResults* ac = current_results->phasors;
    ASSERT_TRUE(ac);
    EXPECT_EQ(ac->next, nullptr);
    EXPECT_EQ(ac->frequency, f);
    for (int node = 0; node < 2; node++) {
        cd sweep = host.bode_points[0].v[node];
        EXPECT_NEAR(ac->polar[2 * node], std::abs(sweep), 1e-12);
        EXPECT_NEAR(ac->polar[2 * node + 1], std::arg(sweep), 1e-12);
    }
    // Against the closed form: amplitude 2 sqrt 2 at 30 degrees through the divider.
    cd in = std::polar(2 * std::sqrt(2.0), 30 * M_PI / 180);
    cd out = in / cd(1, 2 * M_PI * f * R * C);
    EXPECT_NEAR(ac->polar[2], std::abs(out), 1e-9);
    EXPECT_NEAR(ac->polar[3], std::arg(out), 1e-9);
    // Ground last, 0.
    EXPECT_EQ(ac->polar[4], 0.0);
    EXPECT_EQ(ac->polar[5], 0.0);
    EXPECT_EQ(host.statuses.back(), 229);
}

TEST_F(AcTest, SourcesAreSuperposedFrequencyByFrequency)
{
    // 50 Hz and 60 Hz sources give two solutions, the 60 Hz one at the head;
    // two sources of one frequency share one solution.
    Values s50{{1.0, 50.0, 0.0}}, s60{{3.0, 60.0, 0.0}}, s50b{{2.0, 50.0, 0.0}};
    TestBuilder b;
    b.nodes = 4;
    b.flags = RUN_METER;
    b.build = [&](circuit*) {
        add<CACVolt>(0, -1, s50.ref());
        add<CACVolt>(1, 0, s60.ref());
        add<CACVolt>(2, 1, s50b.ref());
        add<CResistor>(2, 3, 1000);
        add<CResistor>(3, -1, 1000);
    };
    run(b);
    ASSERT_EQ(SimError, 0);
    ASSERT_TRUE(current_results);
    ACResults* first = current_results->phasors;
    ASSERT_TRUE(first && first->next);
    EXPECT_EQ(first->next->next, nullptr);
    EXPECT_EQ(first->frequency, 60.0);
    EXPECT_EQ(first->next->frequency, 50.0);
    const double r2 = std::sqrt(2.0);
    // Node 3 is half of node 2: 60 Hz alone gives 3 V RMS, 50 Hz 1 + 2 V RMS.
    EXPECT_NEAR(first->polar[2 * 3], 1.5 * r2, 1e-9);
    EXPECT_NEAR(first->next->polar[2 * 3], 1.5 * r2, 1e-9);
    EXPECT_NEAR(first->next->polar[2 * 0], 1.0 * r2, 1e-9);
    EXPECT_NEAR(first->polar[2 * 0], 0.0, 1e-12) << "the 50 Hz source is off at 60 Hz";
}

TEST_F(AcTest, AllDcCircuitStoresNoPhasorsButKeepsTheDcValues)
{
    TestBuilder b;
    b.nodes = 2;
    b.flags = RUN_METER;
    b.build = [&](circuit*) {
        add<CDCVolt>(0, -1, 6);
        add<CResistor>(0, 1, 1000);
        add<CResistor>(1, -1, 2000);
    };
    run(b);
    ASSERT_EQ(SimError, 0);
    ASSERT_TRUE(current_results);
    EXPECT_EQ(current_results->phasors, nullptr);
    EXPECT_EQ(current_results->phasor_results, 1);
    EXPECT_NEAR(current_results->values[1], 4.0, 1e-9);
    EXPECT_EQ(current_results->values[2], 0.0);
}

}  // namespace
