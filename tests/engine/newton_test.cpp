// The Newton loop of the analyses: a junction's DC point against the diode
// equation, fresh passes while a discrete state changes, the iteration
// limits, the source ramp, the stop request, and the span of a transient.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/devices/diode.h"
#include "engine/solver/newton.h"
#include "engine/devices/resistors.h"
#include "engine/results/results.h"
#include "engine/devices/sources.h"
#include "engine/analysis/transient.h"
#include "tests/engine/analysis_fixture.h"

namespace {

// Checks the engine's Newton loop by assembling small circuits in code and reading back stop
// indices, the global iteration counter and SimError. A test calls make() for the store and
// circuit, adds devices, calls fix() to size the matrices, then runs newton or newton_solve. Two
// fake devices script the convergence answers, so pass and iteration counts can be predicted
// exactly. The last two tests call the source ramp and span helpers directly, without a solve.
// Circuit, results and host are engine globals, so state is reset before and after each test.
class NewtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_engine_state();
        use_headless_host(&host);
    }
    void TearDown() override
    {
        delete_circuit();
        free_results();
        use_headless_host(nullptr);
        reset_engine_state();
    }
    // A grounded circuit of `nodes` node rows with its store and matrices.
    void make(int nodes, double ramp_fgen = 0.0)
    {
        // The extra row is the ground node, numbered last: make(2) gives nodes 0 and 1, with
        // ground at index 2 of the store.
        current_results = new result(nodes + 1, 0);
        current_circuit = new circuit(nodes + 1, 1, 0, 0.0, ramp_fgen, 10);
    }
    // Call after the last add_device: the capability lists are built from the devices present, and
    // the matrices take their size from the dimension fixed just before.
    void fix()
    {
        circuit* c = current_circuit;
        c->fix_dimension();
        c->build_cap_lists();
        c->step = mat_create(c->dimension(), 0);
        c->working = mat_create(c->dimension(), 0);
        c->previous_iterate = vec_create(c->dimension());
    }
    AnalysisHost host;
};

// Asks for `passes` passes: its state changes on every pass but the last.
class Toggler : public CDevice {
public:
    explicit Toggler(int passes) : m_left(passes) { add_caps(CAP_DISCRETE); }
    void load_ac(int, double) override {}
    // Each call uses up one pass, so Toggler(3) answers 0, 0, 1 and asks for exactly three passes
    // when called once per pass.
    int is_converged() override { return --m_left <= 0 ? 1 : 0; }

private:
    int m_left;
};

// Converges after `n` iterations of a pass.
class Slow : public CDevice {
public:
    // Counts itself in the current circuit as non-linear, so make() must have run before one is
    // built.
    explicit Slow(int n) : m_n(n)
    {
        add_caps(CAP_NONLINEAR);
        current_circuit->nonlinear_count++;
    }
    void load_ac(int, double) override {}
    double load_nonlinear(double, double, int iteration) override
    {
        // The index starts at 0, so Slow(8) reports a change at 0 to 6 and settles at 7, its
        // eighth iteration.
        return iteration + 1 < m_n ? 1.0 : 0.0;
    }

private:
    int m_n;
};

TEST_F(NewtonTest, DiodeOperatingPointSolvesTheDiodeEquation)
{
    const double V = 5, R = 1000, IS = 1e-14, VT = JUNCTION_VT;
    make(2);
    current_circuit->add_device(new CDCVolt(0, -1, V));
    current_circuit->add_device(new CResistor(0, 1, R));
    current_circuit->add_device(new CDiode(1, -1, IS, -1e6, 1.0, 0));
    fix();
    // A step of -1 asks for the DC operating point instead of a time step.
    int k = newton(NEWTON_DC_LIMIT, -1.0, -1.0, 0);
    ASSERT_EQ(SimError, 0);
    EXPECT_LT(k, 50);
    // Bisection on (V - v) / R = IS (exp(v / VT) - 1) + leakage.
    double lo = 0, hi = 1;
    // The function falls as v rises and is 5 mA at v = 0, so a positive value puts the root above
    // v and lo moves up. 200 halvings of a 1 V bracket go past double precision.
    for (int i = 0; i < 200; i++) {
        double v = (lo + hi) / 2;
        double f = (V - v) / R - IS * (std::exp(v / VT) - 1) - 1e-14 * v;
        (f > 0 ? lo : hi) = v;
    }
    EXPECT_NEAR(current_circuit->working->x[1], lo, 1e-4);
    // The solution became the store's node values, ground last and 0.
    EXPECT_EQ(current_results->values[1], current_circuit->working->x[1]);
    EXPECT_EQ(current_results->values[0], V);
    EXPECT_EQ(current_results->values[2], 0.0);
}

TEST_F(NewtonTest, LinearCircuitSolvesOncePerPass)
{
    make(1);
    current_circuit->add_device(new CDCVolt(0, -1, 1));
    fix();
    newton_point_iterations = 0;
    // The result is the index at which the pass stopped, so a single solve returns 0 while the
    // counter reads 1.
    EXPECT_EQ(newton_solve(NEWTON_DC_LIMIT, -1, -1, 0), 0);
    EXPECT_EQ(newton_point_iterations, 1);
}

TEST_F(NewtonTest, ChangedDiscreteStateForcesFreshPassesWithFreshBudget)
{
    make(1);
    current_circuit->add_device(new CDCVolt(0, -1, 1));
    current_circuit->add_device(new Slow(8));
    current_circuit->add_device(new Toggler(3));
    fix();
    // The 24 iterations in total exceed the step limit of 10, so this succeeds only if the count
    // starts again at 0 in each pass. The result is the last pass's index.
    int k = newton_solve(NEWTON_STEP_LIMIT, 1e-6, 1e-6, 0);
    EXPECT_EQ(k, 7) << "converged in each pass within the limit of 10";
    EXPECT_EQ(newton_point_iterations, 3 * 8) << "three passes of eight iterations";
    EXPECT_EQ(SimError, 0);
}

TEST_F(NewtonTest, IterationLimitIsNoConvergenceForNewton)
{
    make(1);
    current_circuit->add_device(new CDCVolt(0, -1, 1));
    current_circuit->add_device(new Slow(1000000));
    fix();
    EXPECT_EQ(newton_solve(NEWTON_STEP_LIMIT, 1e-6, 1e-6, 0), NEWTON_STEP_LIMIT);
    EXPECT_EQ(SimError, 0) << "newton_solve only reports the count";
    // Same circuit and limit as above, but newton turns the reached limit into an error.
    EXPECT_EQ(newton(NEWTON_STEP_LIMIT, 1e-6, 1e-6, 0), NEWTON_STEP_LIMIT);
    EXPECT_EQ(SimError, SIM_NO_CONVERGENCE);
}

TEST_F(NewtonTest, StopRequestEndsTheIterations)
{
    make(1);
    current_circuit->add_device(new CDCVolt(0, -1, 1));
    current_circuit->add_device(new Slow(1000000));
    fix();
    // Slow alone would keep iterating, so the scripted stop must be what ends the loop, and
    // SimError must say stopped rather than no convergence.
    host.state_script = {{3, SIMSTATE_STOP}};
    newton_point_iterations = 0;
    newton(NEWTON_DC_LIMIT, -1, -1, 0);
    EXPECT_EQ(SimError, SIM_STOPPED);
    EXPECT_EQ(newton_point_iterations, 2);
}

TEST_F(NewtonTest, SourcesRampFromZero)
{
    make(1, 1000.0);  // ramp time 1 / (1000 x 10) = 1e-4
    fix();
    EXPECT_EQ(newton_source_scale(0.0, 1), 0.0);
    // The ramp is linear: 2.5e-5 of 1e-4 is a quarter.
    EXPECT_DOUBLE_EQ(newton_source_scale(2.5e-5, 1), 0.25);
    EXPECT_EQ(newton_source_scale(1e-4, 1), 1.0);
    // A second argument of 0 turns the ramp off, giving full sources even at time 0.
    EXPECT_EQ(newton_source_scale(0.0, 0), 1.0);
    // Without a ramp time the sources are off at the initial point only.
    current_circuit->ramp_time = 0.0;
    EXPECT_EQ(newton_source_scale(0.0, 1), 0.0);
    EXPECT_EQ(newton_source_scale(1e-9, 1), 1.0);
}

TEST_F(NewtonTest, SpanComesFromTheFrequencyOrTheInstruments)
{
    make(1);
    // A given frequency sets the span to one period, 1 / 50 = 0.02 s.
    EXPECT_DOUBLE_EQ(default_span(50.0, 0), 0.02);
    host.screen_time = 0.25;
    EXPECT_EQ(default_span(0.0, RUN_SCOPE), 0.25);
    host.screen_time = 5.0;
    EXPECT_EQ(default_span(0.0, RUN_SCOPE), 1.0) << "capped at a second";
    host.screen_time = 0.0;
    EXPECT_EQ(default_span(0.0, RUN_SCOPE), 1.0) << "a span of no length takes the cap";
    struct Instruments : AnalysisHost {
        double wordgen_frequency() override { return word; }
        double logic_screen_time() override { return 0.3; }
        double word = 0.0;
    } inst;
    use_headless_host(&inst);
    inst.screen_time = 0.1;
    EXPECT_EQ(default_span(0.0, RUN_LOGIC), 0.3) << "logic analyzer without oscilloscope";
    EXPECT_EQ(default_span(0.0, RUN_LOGIC | RUN_SCOPE), 0.1);
    // The word generator takes precedence over the oscilloscope's 0.1 s: 16 words at 100 per
    // second last 0.16 s.
    current_circuit->flags |= CIRC_WORD_GENERATOR;
    inst.word = 100;
    EXPECT_DOUBLE_EQ(default_span(0.0, RUN_SCOPE), 0.16) << "16 words";
    // A zero frequency gives no word length to divide by, so the span falls back to the screen
    // time.
    inst.word = 0;
    EXPECT_EQ(default_span(0.0, RUN_SCOPE), 0.1) << "a generator without frequency";
}

}  // namespace
