// The run loop: the choice of analysis, stop, abort and restart through the
// simulation state, every error code with its message, the step retry ladder,
// pacing and the steady-state test with the virtual clock, the timing log and
// the iteration dump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/devices/capacitor.h"
#include "engine/solver/newton.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "engine/analysis/timing_log.h"
#include "engine/analysis/transient.h"
#include "gprim/startup/stop.h"
#include "tests/engine/analysis_fixture.h"

namespace {

// Runs whole simulations against a scripted host and checks the traces they leave. A test fills a
// TestBuilder, whose build callback adds the devices, sets fields of the host, calls run, and then
// reads the engine's globals (SimError, SimState, current_results) and the calls, statuses and
// messages recorded by the host. Since that engine state is global, it is reset on both sides of
// every test, so settings of the host and the builder must be made afresh in each one.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override { reset_engine_state(); }
    // Runs even when an ASSERT has left the test early, so a log or dump that the test opened is
    // still closed here.
    void TearDown() override
    {
        free_results();
        reset_engine_state();
        timing_log_close();
        dump_close();
    }
    // The scope makes the fixture's host the current one for the length of the run only. Tests
    // that need another host, or that expect an exception to come out, build their own HostScope
    // and call run_simulation directly.
    void run(TestBuilder& b)
    {
        HostScope scope(&host);
        run_simulation(b);
    }
    // A divider driven by a DC source (linear, no storage).
    static void divider(circuit*)
    {
        // Node -1 is ground. The 10 V divide over two equal resistors, so node 0 is at 10 V and
        // node 1 at 10 x 1000 / 2000 = 5 V, the values the tests below expect.
        add<CDCVolt>(0, -1, 10);
        add<CResistor>(0, 1, 1000);
        add<CResistor>(1, -1, 1000);
    }
    // An RC low-pass driven by a sine source of f.
    static std::function<void(circuit*)> rc_sine(Values* src, double r = 1000, double c = 1e-7)
    {
        // The capture is by value, so r and c live on in the returned function, but src is copied
        // as a pointer: the Values must outlive every run that uses the builder.
        return [=](circuit*) {
            add<CACVolt>(0, -1, src->ref());
            add<CResistor>(0, 1, r);
            add<CCapacitor>(1, -1, c);
        };
    }
    AnalysisHost host;
};

// A device that never lets the Newton loop converge, recording every step
// it is asked to solve.
class Stubborn : public CDevice {
public:
    explicit Stubborn(std::vector<std::pair<double, int>>* log, bool dc_too)
        : m_log(log), m_dc_too(dc_too)
    {
        // The device registers itself as nonlinear both in its own capabilities and in the count
        // of the circuit. The constructor reads current_circuit, so it may only be called from
        // within a build callback.
        add_caps(CAP_NONLINEAR);
        current_circuit->nonlinear_count++;
    }
    void load_ac(int, double) override {}
    double load_nonlinear(double h, double, int iteration) override
    {
        // A negative h marks the DC point. With m_dc_too false the device lets that solution
        // converge and leaves no entry in the log, so only the time steps fail.
        if (h < 0 && !m_dc_too) return 0.0;
        // Iteration 0 opens a new entry and later iterations overwrite its count, so the log ends
        // up with one pair per attempt: the step size and the number of iterations spent on it. A
        // retry with the same h gets its own entry. Iteration 0 must come first, or back() would
        // be called on an empty log.
        if (iteration == 0) m_log->push_back({h, 0});
        m_log->back().second = iteration + 1;
        return 1.0;  // vetoes convergence
    }

private:
    std::vector<std::pair<double, int>>* m_log;
    bool m_dc_too;
};

// ---- choice of analysis ----

TEST_F(RunTest, LinearCircuitWithMeterIsSolvedByAcSteadyState)
{
    Values src{{1.0, 1000.0, 0.0}};
    std::vector<Probe::Point> pts;
    TestBuilder b;
    b.nodes = 2;
    b.flags = RUN_METER;
    auto rc = rc_sine(&src);
    b.build = [&](circuit* c) {
        rc(c);
        add<Probe>(&pts, &host);
    };
    run(b);
    EXPECT_EQ(SimError, 0);
    EXPECT_EQ(phasor_mode, 1);
    EXPECT_TRUE(pts.empty()) << "no transient ran";
    ASSERT_TRUE(current_results);
    EXPECT_TRUE(current_results->phasors);

    // Analysis type 1: the transient.
    host.settings.analysis_type = 1;
    // The same builder and probe are used again. Since pts was still empty after the first run,
    // any point found now comes from the transient.
    run(b);
    EXPECT_EQ(SimError, 0);
    EXPECT_EQ(phasor_mode, 0);
    EXPECT_FALSE(pts.empty());
    EXPECT_EQ(current_results->phasor_results, 0);
}

// With no flag set the circuit is still built once and released once, but neither the transient
// nor the DC point is calculated.
TEST_F(RunTest, CircuitNobodyWatchesRunsNoAnalysis)
{
    std::vector<Probe::Point> pts;
    TestBuilder b;
    b.nodes = 2;
    b.flags = 0;
    b.build = [&](circuit* c) {
        divider(c);
        add<Probe>(&pts, &host);
    };
    run(b);
    EXPECT_EQ(SimError, 0);
    EXPECT_EQ(b.builds, 1);
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(host.count_calls("set_status 2 498"), 0) << "not even a DC point";
    EXPECT_EQ(SimState, SIMSTATE_IDLE);
    EXPECT_EQ(b.releases, 1);
}

TEST_F(RunTest, MeterOnDcCircuitGetsTheDcPointAlone)
{
    std::vector<Probe::Point> pts;
    TestBuilder b;
    b.nodes = 2;
    b.flags = RUN_METER;
    b.cls = CLASS_TIME_VARYING;  // not linear: no phasor shortcut
    b.build = [&](circuit* c) {
        divider(c);
        add<Probe>(&pts, &host);
    };
    run(b);
    EXPECT_EQ(SimError, 0);
    EXPECT_TRUE(pts.empty());
    ASSERT_TRUE(current_results);
    // The DC point is stored in the same form as a phasor result, although the class of the
    // circuit ruled out the phasor analysis.
    EXPECT_EQ(current_results->phasor_results, 1);
    EXPECT_NEAR(current_results->values[0], 10, 1e-12);
    EXPECT_NEAR(current_results->values[1], 5, 1e-12);
    EXPECT_EQ(host.statuses.back(), 229);
}

TEST_F(RunTest, EmptyMatrixZeroesTheValues)
{
    TestBuilder b;
    b.nodes = 0;
    b.has_ground = 1;  // only the ground node: nothing to solve
    b.build = [](circuit*) {};
    run(b);
    EXPECT_EQ(SimError, 0);
    ASSERT_TRUE(current_results);
    EXPECT_EQ(current_results->phasor_results, 1);
    EXPECT_EQ(host.count_calls("meters_refresh"), 2);
}

TEST_F(RunTest, CircuitWithoutGroundKeepsEveryNodeValue)
{
    // Without a ground part the store has no ground slot: the last value is
    // a real node, not ground.
    TestBuilder b;
    b.nodes = 2;
    b.has_ground = 0;
    b.flags = RUN_METER;
    b.cls = CLASS_NONLINEAR;
    b.build = [&](circuit*) {
        // No current can return through the 1 ohm resistor, so node 0 stays at 0 V and node 1 is
        // at 3 V. If the last value were taken for a ground slot and zeroed, node 1 would read 0
        // instead.
        add<CDCVolt>(1, 0, 3);  // node 1 is 3 V above node 0
        add<CResistor>(0, -1, 1.0);  // the reference resistor of a circuit without ground
    };
    run(b);
    ASSERT_EQ(SimError, 0);
    ASSERT_EQ(current_results->node_count, 2);
    EXPECT_NEAR(current_results->values[1] - current_results->values[0], 3.0, 1e-12);
    EXPECT_NE(current_results->values[1], 0.0);
}

// ---- stop, abort, restart ----

TEST_F(RunTest, StopKeepsResultsAbortDiscardsThemRestartBuildsAgain)
{
    Values src{{1.0, 1000.0, 0.0}};
    TestBuilder b;
    b.nodes = 2;
    b.build = rc_sine(&src);
    host.screen_time = 1.0;
    host.settings.time_points = 1000;
    host.settings.analysis_type = 1;  // a transient, not the phasor shortcut

    // Each script entry pairs a poll count with the state to be set at that poll, so the request
    // arrives in the middle of the run, independent of real time.
    host.state_script = {{50, SIMSTATE_STOP}};
    run(b);
    EXPECT_EQ(SimError, SIM_STOPPED);
    EXPECT_EQ(SimState, SIMSTATE_IDLE);
    EXPECT_TRUE(current_results) << "a stopped run keeps its results";
    EXPECT_TRUE(host.info_messages.empty()) << "a stop shows no message";
    // Status 260 goes with a failed run; a stop by the user must not be reported as one.
    EXPECT_EQ(host.count_calls("set_status 2 260"), 0);

    // The poll count carries on from the previous run, so it has to be zeroed for the script to
    // count from the start of this one.
    host.polls = 0;
    host.state_script = {{50, SIMSTATE_ABORT}};
    run(b);
    // Stop and abort leave the same error code; only the presence of current_results tells them
    // apart.
    EXPECT_EQ(SimError, SIM_STOPPED);
    EXPECT_FALSE(current_results) << "an aborted run discards its results";
    EXPECT_TRUE(host.info_messages.empty());

    host.polls = 0;
    // Polls are counted through the restart: the first pass ends at poll 50 and the second at poll
    // 120. Without the second entry nothing in the script would end the restarted run.
    host.state_script = {{50, SIMSTATE_RESTART}, {120, SIMSTATE_STOP}};
    b.builds = b.numberings = b.releases = 0;
    run(b);
    EXPECT_EQ(b.numberings, 2);
    EXPECT_EQ(b.builds, 2) << "the restart built new devices";
    EXPECT_EQ(b.releases, 2);
    EXPECT_EQ(SimState, SIMSTATE_IDLE);
    EXPECT_TRUE(current_results);
}

TEST_F(RunTest, TwoFrequenciesRunUntilStopped)
{
    Values a{{1.0, 50.0, 0.0}}, c{{1.0, 60.0, 0.0}};
    std::vector<Probe::Point> pts;
    TestBuilder b;
    b.nodes = 3;
    host.settings.steady_state_check = 1;
    host.settings.analysis_type = 1;
    b.build = [&](circuit*) {
        add<CACVolt>(0, -1, a.ref());
        // The second source stands on top of the first, so node 1 carries the sum of 50 Hz and 60
        // Hz. That sum repeats only every 0.1 s (5 and 6 periods), so the RMS over a span of 20 ms
        // keeps changing and the steady-state test does not end the run.
        add<CACVolt>(1, 0, c.ref());
        add<CResistor>(1, 2, 1000);
        add<CCapacitor>(2, -1, 1e-6);
        add<Probe>(&pts, &host);
    };
    host.state_script = {{20000, SIMSTATE_STOP}};
    run(b);
    EXPECT_EQ(SimError, SIM_STOPPED);
    ASSERT_FALSE(pts.empty());
    // The limit is 5 / 50 = 0.1 s, which is five spans.
    EXPECT_GT(pts.back().t, 5 / 50.0) << "many spans of 1/50 s went by";
}

// ---- steady state and pacing ----

TEST_F(RunTest, SteadyStateCheckRunsSpansUntilRmsSettlesThenPlaysBack)
{
    const double R = 1000, C = 1e-7, f = 1000;  // tau = 0.1 ms, span 1 ms
    Values src{{1.0, f, 0.0}};
    std::vector<Probe::Point> pts;
    TestBuilder b;
    b.nodes = 2;
    host.settings.steady_state_check = 1;
    host.settings.analysis_type = 1;  // a transient, not the phasor shortcut
    host.settings.time_points = 200;
    auto rc = rc_sine(&src, R, C);
    b.build = [&](circuit* c) {
        rc(c);
        add<Probe>(&pts, &host);
    };
    // If this entry were ever reached, SimError would be SIM_STOPPED, so the check for 0 below
    // proves that the steady-state test ended the run.
    host.state_script = {{1000000, SIMSTATE_STOP}};  // a safety net only
    run(b);
    ASSERT_EQ(SimError, 0) << "the run ended by itself";
    ASSERT_FALSE(pts.empty());
    // The time of the last point in periods of the source. One span is ten time constants, so the
    // start-up transient is gone early, yet several spans are needed before their RMS values can
    // be compared; the upper bound of 60 catches a test that settles far too late.
    const double spans = pts.back().t / (1 / f);
    EXPECT_GT(spans, 2.5);
    EXPECT_LT(spans, 60);
    EXPECT_NEAR(spans, std::round(spans), 1e-6) << "ends on a span end";
    ASSERT_TRUE(current_results);
    EXPECT_EQ(current_results->playback, 1);
    EXPECT_EQ(host.statuses.back(), 229);
    // The RMS of the last span against the phasor closed form.
    int constant = 0;
    double ms = current_results->mean_square(1, -1, &constant);
    // The source value of 1.0 is an RMS value, hence the factor sqrt(2) for the amplitude. With 2
    // pi f R C = 0.628 the divisor is 1.181, so amp is about 1.197 and the expected RMS about
    // 0.847, with a tolerance of about 0.0024.
    double amp = std::sqrt(2.0) / std::abs(std::complex<double>(1, 2 * M_PI * f * R * C));
    EXPECT_NEAR(std::sqrt(ms), amp / std::sqrt(2.0), 2e-3 * amp);
}

TEST_F(RunTest, SteadyStateWaitsForTheDelay)
{
    const double f = 1000;
    Values src{{1.0, f, 0.0}};
    std::vector<Probe::Point> pts;
    TestBuilder b;
    b.nodes = 2;
    host.settings.steady_state_check = 1;
    host.settings.analysis_type = 1;
    auto rc = rc_sine(&src);
    b.build = [&](circuit* c) {
        rc(c);
        // The request is made during the build, as a device would make it. The delay covers 20
        // periods of 1 ms, while the RC circuit alone, with its time constant of 0.1 ms, settles
        // much sooner.
        request_steady_state_delay(0.02);  // as a switch of 20 ms would
        add<Probe>(&pts, &host);
    };
    run(b);
    ASSERT_EQ(SimError, 0);
    EXPECT_GT(pts.back().t, 0.02);
}

TEST_F(RunTest, SimulatedTimeNeverRunsAheadOfTheClock)
{
    Values src{{1.0, 10.0, 0.0}};
    std::vector<Probe::Point> pts;
    TestBuilder b;
    b.nodes = 2;
    host.settings.analysis_type = 1;
    host.clock_cs = 5000;  // the run starts at 50 s on the virtual clock
    auto rc = rc_sine(&src, 1000, 1e-5);
    b.build = [&](circuit* c) {
        rc(c);
        add<Probe>(&pts, &host);
    };
    run(b);  // one span of 0.1 s
    ASSERT_EQ(SimError, 0);
    ASSERT_GT(pts.size(), 10u);
    // The clock counts hundredths of a second, hence the factor 100. Point k may be calculated
    // only after the clock has reached the simulated time of point k - 1: with a previous point at
    // 0.05 s, the clock must show at least 5005.
    for (size_t k = 1; k < pts.size(); k++)
        EXPECT_GE(pts[k].clock + 1e-9, 5000 + 100 * pts[k - 1].t) << "point " << k;
    // The last wait is for the last point but one. Nothing follows the final point, so the run
    // ends without waiting for its time.
    EXPECT_NEAR(host.clock_cs, 5000 + 100 * pts[pts.size() - 2].t, 1e-6)
        << "and it waits no longer than needed";
}

TEST_F(RunTest, QuasiStaticTransientStepsInTenthsWhileAheadOfTheClock)
{
    // No storage, no periodic source: every point a DC solution; points fall
    // on tenths of a second while the simulated time is ahead of the clock.
    std::vector<Probe::Point> pts;
    TestBuilder b;
    b.nodes = 2;
    b.flags = RUN_SCOPE;
    b.cls = CLASS_NONLINEAR;  // no phasor shortcut
    host.screen_time = 1.0;
    b.build = [&](circuit* c) {
        divider(c);
        add<Probe>(&pts, &host);
    };
    run(b);
    ASSERT_EQ(SimError, 0);
    // A screen of 1 s in steps of 0.1 s gives 11 points, as both t = 0 and t = 1 are included.
    ASSERT_EQ(pts.size(), 11u);
    for (size_t k = 0; k < pts.size(); k++) {
        EXPECT_NEAR(pts[k].t, 0.1 * k, 1e-12);
        EXPECT_NEAR(pts[k].v[1], 5.0, 1e-12);
    }
}

// ---- errors ----

TEST_F(RunTest, EveryErrorCodeHasItsMessage)
{
    const std::pair<int, int> table[] = {
        {0, 0},  {1, 99},   {2, 99},   {3, 0},   {4, 0},   {5, 93},   {6, 95},
        {7, 94}, {8, 96},   {9, 97},   {10, 98}, {11, 99}, {12, 253}, {13, 90},
        {14, 0}, {15, 557}, {16, 558}, {17, 99}, {-1, 99},
    };
    // A message of 0 means that the code shows none. The codes 17 and -1 probe values at the edges
    // of the table, which get 99.
    for (auto [code, msg] : table) EXPECT_EQ(sim_error_message(code), msg) << "code " << code;

    // The run loop shows the message of a build that failed, with status 260.
    for (auto [code, msg] : table) {
        // Code 0 is no failure and a stop is not an error, so neither takes the path with status
        // 260; the negative code is checked through the lookup above only.
        if (code <= 0 || code == SIM_STOPPED) continue;
        // The host is shared by all turns of the loop, so its records must be emptied or the
        // messages of earlier codes would add up.
        host.info_messages.clear();
        host.statuses.clear();
        TestBuilder b;
        b.nodes = 2;
        // The init capture makes a real variable of the structured binding, which C++17 does not
        // allow a lambda to capture directly.
        b.build = [code = code](circuit* c) {
            divider(c);
            sim_set_error(code);
        };
        run(b);
        EXPECT_EQ(SimError, code);
        if (msg) EXPECT_EQ(host.info_messages, std::vector<int>{msg}) << "code " << code;
        else EXPECT_TRUE(host.info_messages.empty()) << "code " << code;
        EXPECT_EQ(host.statuses.back(), 260) << "code " << code;
        EXPECT_FALSE(current_results) << "a failed run frees its results";
    }
}

TEST_F(RunTest, OscilloscopeWithoutGroundIsError13)
{
    TestBuilder b;
    b.nodes = 2;
    b.has_ground = 0;
    // It is the oscilloscope that makes the ground necessary: a circuit without ground that has
    // only a meter runs without an error.
    b.flags = RUN_SCOPE;
    b.build = [](circuit*) {
        add<CDCVolt>(0, 1, 1);
        add<CResistor>(0, -1, 1);
    };
    run(b);
    EXPECT_EQ(SimError, SIM_NO_GROUND);
    EXPECT_EQ(host.info_messages, std::vector<int>{90});
}

TEST_F(RunTest, FloatingNodeIsSingular)
{
    TestBuilder b;
    b.nodes = 2;
    b.flags = RUN_METER;
    b.cls = CLASS_NONLINEAR;
    b.build = [](circuit*) { add<CDCVolt>(0, -1, 1); };  // node 1 is floating
    run(b);
    // No device touches node 1, so its row in the matrix is empty. Message 99 is shared by several
    // codes, which is why the code itself is checked as well.
    EXPECT_EQ(SimError, SIM_SINGULAR);
    EXPECT_EQ(host.info_messages, std::vector<int>{99});
}

TEST_F(RunTest, DcPointThatNeverConvergesIsError10)
{
    std::vector<std::pair<double, int>> log;
    TestBuilder b;
    b.nodes = 2;
    b.flags = RUN_METER;
    b.cls = CLASS_NONLINEAR;
    b.build = [&](circuit* c) {
        divider(c);
        add<Stubborn>(&log, true);
    };
    run(b);
    EXPECT_EQ(SimError, SIM_NO_CONVERGENCE);
    EXPECT_EQ(host.info_messages, std::vector<int>{98});
    // One entry means one attempt: the DC point is given up after NEWTON_DC_LIMIT iterations, with
    // no retry ladder as for a time step.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, NEWTON_DC_LIMIT);
}

TEST_F(RunTest, StepThatNeverConvergesWalksTheRetryLadderToError9)
{
    std::vector<std::pair<double, int>> log;
    TestBuilder b;
    b.nodes = 2;
    b.cls = CLASS_NONLINEAR;
    host.time_step = 1e-4;
    b.build = [&](circuit*) {
        add<CDCVolt>(0, -1, 1);
        add<CResistor>(0, 1, 1000);
        add<CCapacitor>(1, -1, 1e-6);
        // Passing false lets the DC point converge, so the failure comes from the first time step
        // and the log starts with the ladder.
        add<Stubborn>(&log, false);
    };
    run(b);
    EXPECT_EQ(SimError, SIM_STEP_TOO_SMALL);
    EXPECT_EQ(host.info_messages, std::vector<int>{97});
    // Quarters while h x 1e5 >= hmax, then the same step with 100 iterations.
    const double hmax = 1e-4;
    std::vector<std::pair<double, int>> expect;
    double h = hmax;
    expect.push_back({h, NEWTON_STEP_LIMIT});
    // The loop runs while h is at least 1e-9. After eight quarters h is 1.53e-9 and is divided
    // once more, to 3.8e-10, where it ends. With the first attempt and the last one under the
    // larger limit, that makes 11 entries.
    while (h * 1e5 >= hmax) {
        h /= 4;
        expect.push_back({h, NEWTON_STEP_LIMIT});
    }
    expect.push_back({h, NEWTON_LARGE_LIMIT});
    ASSERT_EQ(log.size(), expect.size());
    for (size_t i = 0; i < log.size(); i++) {
        EXPECT_NEAR(log[i].first, expect[i].first, 1e-9 * expect[i].first) << i;
        EXPECT_EQ(log[i].second, expect[i].second) << i;
    }
}

TEST_F(RunTest, ExceptionDuringBuildShowsMessage318AndEndsInOrder)
{
    TestBuilder b;
    b.nodes = 2;
    b.build = [](circuit* c) {
        divider(c);
        // The exception comes after three devices were added, so the clean-up has to deal with a
        // circuit that is partly built. It must not leave run_simulation; the run turns it into
        // message 318.
        throw std::runtime_error("builder failed");
    };
    run(b);
    EXPECT_EQ(host.info_messages, std::vector<int>{318});
    EXPECT_EQ(current_circuit, nullptr);
    EXPECT_EQ(analysis_active, 0);
    EXPECT_EQ(SimState, SIMSTATE_IDLE);
    EXPECT_EQ(host.count_calls("scope_release_drawing"), 1);
}

TEST_F(RunTest, OrderlyStopPassesThrough)
{
    TestBuilder b;
    b.nodes = 2;
    b.build = [](circuit*) { gb_stop(0); };
    HostScope scope(&host);
    // Unlike an ordinary exception, GbStop must reach the caller, but the circuit is still taken
    // down and the builder released on the way out.
    EXPECT_THROW(run_simulation(b), GbStop);
    EXPECT_EQ(current_circuit, nullptr);
    EXPECT_EQ(b.releases, 1);
}

TEST_F(RunTest, DrawingContextThatCannotOpenIsOutOfMemory)
{
    host.open_drawing_ok = 0;
    TestBuilder b;
    b.nodes = 2;
    b.build = divider;
    run(b);
    EXPECT_EQ(SimError, SIM_NO_MEMORY);
    // The drawing context is opened before the circuit is built, so a failure there leaves no
    // devices behind.
    EXPECT_EQ(b.builds, 0);
    EXPECT_TRUE(host.info_messages.empty());
}

// ---- debug aids ----

std::string read_file(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so the comparison in the calling test
    // fails rather than this function.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(RunTest, TimingLogAppendsOneLinePerRun)
{
    std::string path = testing::TempDir() + "/timing.log";
    // The log is opened for appending, so lines left by an earlier test run would spoil the exact
    // comparison below.
    std::remove(path.c_str());
    ASSERT_TRUE(timing_log_open(path.c_str()));
    timing_set_label("label-of-this-run-that-is-much-longer-than-39-characters");
    TestBuilder b;
    b.nodes = 2;
    b.flags = RUN_SCOPE;
    b.cls = CLASS_NONLINEAR;
    host.screen_time = 1.0;
    host.clock_cs = 0;
    b.build = divider;
    run(b);
    // The clock is not set back between the runs, yet both lines must be equal: the log holds
    // durations, not clock readings.
    run(b);
    // Closing comes before reading, so that buffered text has reached the file.
    timing_log_close();
    std::string text = read_file(path);
    // 1 s simulated, paced: execution 1 s on the virtual clock.
    const char* line =
        "setup    0.00   execution    1.00   total    1.00   "
        "label-of-this-run-that-is-much-longer-t\n";
    EXPECT_EQ(text, std::string(line) + line);
}

TEST_F(RunTest, IterationDumpWritesTitleAndOneLinePerPoint)
{
    struct DumpHost : AnalysisHost {
        // Channel 0 shows node 1, whose 5 V form the last column of the dump. The other channels
        // get -2, which is neither a node nor ground (-1).
        int scope_channel_node(int ch) override { return ch == 0 ? 1 : -2; }
    } dump_host;
    dump_host.screen_time = 0.2;
    std::string path = testing::TempDir() + "/iterations.dump";
    ASSERT_TRUE(dump_open(path.c_str()));
    dump_set_title("divider");
    TestBuilder b;
    b.nodes = 2;
    b.cls = CLASS_NONLINEAR;
    b.build = divider;
    // The fourth column is the running total of this global counter. It must start at 0 for the
    // three points, with one iteration each, to give 1, 2 and 3.
    newton_total_iterations = 0;
    {
        HostScope scope(&dump_host);
        run_simulation(b);
    }
    dump_close();
    ASSERT_EQ(SimError, 0);
    std::string text = read_file(path);
    char expect[512];
    // The columns are point number, time, iterations of the point, total iterations and voltage. A
    // screen of 0.2 s in steps of 0.1 s gives three points.
    std::snprintf(
        expect, sizeof expect,
        "divider\n\n"
        "%3d %12.4e %2d %4d %12.4e\n%3d %12.4e %2d %4d %12.4e\n%3d %12.4e %2d %4d %12.4e\n",
        1, 0.0, 1, 1, 5.0, 2, 0.1, 1, 2, 5.0, 3, 0.2, 1, 3, 5.0);
    EXPECT_EQ(text, expect);
}

}  // namespace
