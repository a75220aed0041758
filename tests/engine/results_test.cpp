// The result store: span statistics in the ring and wide forms against
// hand-computed trapezoids, the multi-frequency filters, meter readings,
// phasors, the terminal map, playback, paging under a tiny memory budget and
// the overflow question.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/results/results.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "gprim/files/filespec.h"
#include "gprim/core/memory.h"
#include "tests/engine/temp_dir_fixture.h"

namespace {

constexpr double PI = 3.14159265358979323846;

class ResultsTest : public TempDirSimTest {
protected:
    ResultsTest() : TempDirSimTest("/tmp/results-test-") {}
    void SetUp() override
    {
        TempDirSimTest::SetUp();
        host.keep_samples = true;
        SimError = 0;
    }
    void TearDown() override
    {
        free_results();
        SimError = 0;
        TempDirSimTest::TearDown();
    }
    // A store of n nodes (ground last) and 4 terminal slots.
    result* make(int n, int wide)
    {
        host.settings.wide_results = wide;
        auto* r = new result(n, 4);
        EXPECT_NE(r, nullptr);
        EXPECT_TRUE(r->ok());
        return r;
    }
    static void set(result* r, std::vector<double> v)
    {
        for (size_t i = 0; i < v.size(); ++i) r->values[i] = v[i];
    }
};

// One step of a test waveform: the step, node 0's value, and whether it
// closes a span.
struct Step {
    double h, v;
    bool end;
};

void drive(result* r, double v0, const std::vector<Step>& steps)
{
    r->values[0] = v0;
    r->values[1] = 0.0;
    r->first_point();
    for (const Step& s : steps) {
        r->values[0] = s.v;
        if (s.end) r->end_span(s.h);
        else r->add_point(s.h);
    }
}

// Span 1: 0, 2, 4, 0 at steps 1, 1, 2 (area 1 + 3 + 4 = 8 over 4 s).
// Span 2 slides over it: 2 (h 1), 6 (h 1), then closes with 0 (h 1).
struct StatCase {
    size_t steps;  // how many of the steps below
    double average;  // node 0's running average
    double span_time;
};

const std::vector<Step> kSteps = {
    {1, 2, false}, {1, 4, false}, {2, 0, true},  // span 1
    {1, 2, false}, {1, 6, false}, {1, 0, true},  // span 2, shorter
};

TEST_F(ResultsTest, SpanStatisticsOfTheRingAndWideFormsAgree)
{
    const StatCase cases[] = {
        {1, 1.0, 1.0},  // (0 + 2) / 2 x 1 over 1 s
        {2, 4.0 / 2, 2.0},  // 1 + 3
        {3, 8.0 / 4, 4.0},  // span 1 closed
        {4, 8.0 / 4, 4.0},  // drops 0->2 (1), adds 0->2 (1)
        {5, 9.0 / 4, 4.0},  // drops 2->4 (3), adds 2->6 (4)
        {6, 8.0 / 3, 3.0},  // drops 4->0 (4), adds 6->0 (3): span 2 alone
    };
    for (int wide = 0; wide <= 1; ++wide) {
        for (const StatCase& c : cases) {
            result* r = make(2, wide);
            drive(r, 0.0, std::vector<Step>(kSteps.begin(), kSteps.begin() + c.steps));
            EXPECT_NEAR(r->averages[0], c.average, 1e-12)
                << "wide " << wide << " steps " << c.steps;
            EXPECT_NEAR(r->span_time, c.span_time, 1e-12)
                << "wide " << wide << " steps " << c.steps;
            EXPECT_EQ(r->averages[1], 0.0);
            delete r;
        }
    }
}

// A span much shorter than the one before: what is left of the long span
// leaves the window at the span end. Span 1: 0, 1, 2, 3, 4 at steps of 1
// (area 8); span 2: 0, 2 (area 2 + 1 over 2 s).
TEST_F(ResultsTest, ShortSpanAfterALongOneKeepsOnlyItself)
{
    const std::vector<Step> steps = {{1, 1, false}, {1, 2, false}, {1, 3, false},
                                     {1, 4, true},  {1, 0, false}, {1, 2, true}};
    for (int wide = 0; wide <= 1; ++wide) {
        result* r = make(2, wide);
        drive(r, 0.0, {steps.begin(), steps.begin() + 4});
        EXPECT_NEAR(r->averages[0], 2.0, 1e-12) << wide;
        for (size_t k = 4; k < steps.size(); ++k) {
            r->values[0] = steps[k].v;
            if (steps[k].end) r->end_span(steps[k].h);
            else r->add_point(steps[k].h);
        }
        EXPECT_NEAR(r->averages[0], 1.5, 1e-12) << wide;
        EXPECT_NEAR(r->span_time, 2.0, 1e-12) << wide;
        EXPECT_EQ(r->span_count, 2) << wide;
        delete r;
    }
}

TEST_F(ResultsTest, RingLayoutAfterASpan)
{
    result* r = make(2, 0);
    drive(r, 0.0, {kSteps.begin(), kSteps.begin() + 3});
    // The end point closes the span in record 0; the ring holds the span.
    EXPECT_EQ(r->records, 3);
    EXPECT_EQ(r->current_index, 0);
    EXPECT_EQ(r->span_count, 3);
    const double want[3][3] = {{2, 0, 0}, {1, 0, 2}, {1, 0, 4}};
    for (int i = 0; i < 3; ++i) {
        void* rec;
        ASSERT_EQ(varray_get(&r->array, i, 0, &rec), VA_OK);
        auto* d = static_cast<double*>(rec);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(d[k], want[i][k]) << i << " " << k;
    }
    // Without wide results there are no points to hand out.
    for (int i = -1; i < 4; ++i) EXPECT_EQ(r->point(i), nullptr);
    delete r;
}

TEST_F(ResultsTest, WideRecordsKeepTheirAverages)
{
    result* r = make(2, 1);
    EXPECT_EQ(r->record_size, 2 * 16 + 16);
    drive(r, 0.0, kSteps);
    EXPECT_EQ(r->records, 7);
    EXPECT_EQ(r->span_count, 3);  // the intervals of span 2
    EXPECT_EQ(r->span_start, 7);
    const double averages[7] = {0, 1, 2, 2, 2, 9.0 / 4, 8.0 / 3};
    const double values[7] = {0, 2, 4, 0, 2, 6, 0};
    const double steps[7] = {0, 1, 1, 2, 1, 1, 1};
    for (int i = 0; i < 7; ++i) {
        const double* p = r->point(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0], steps[i]);
        EXPECT_EQ(p[1], 0.0);
        EXPECT_EQ(p[2], values[i]);
        EXPECT_NEAR(p[4], averages[i], 1e-12) << i;
    }
    EXPECT_EQ(r->point(7), nullptr);
    delete r;
}

// Mean, mean square and meter readings over the window, hand-computed.
TEST_F(ResultsTest, MeanAndMeanSquareOverTheWindow)
{
    for (int wide = 0; wide <= 1; ++wide) {
        result* r = make(2, wide);
        drive(r, 0.0, {kSteps.begin(), kSteps.begin() + 3});
        int constant = -1;
        // 0, 2, 4, 0 at steps 1, 1, 2: mean 8/4, mean square (2 + 10 + 16)/4.
        EXPECT_NEAR(r->mean(0, -1), 2.0, 1e-12);
        EXPECT_NEAR(r->mean_square(0, -1, &constant), 7.0, 1e-12);
        EXPECT_EQ(constant, 0);
        EXPECT_NEAR(r->mean(-1, 0), -2.0, 1e-12);  // V(b) alone
        EXPECT_NEAR(r->mean(0, 1), 2.0, 1e-12);  // against ground (0 V)
        r->set_phasor_results(0);
        EXPECT_NEAR(r->meter_reading(0, -1, 1), 2.0, 1e-12);
        EXPECT_NEAR(r->meter_reading(0, -1, 0), std::sqrt(3.0), 1e-12);
        // A node out of range counts as 0 V.
        EXPECT_NEAR(r->meter_reading(0, 99, 1), 2.0, 1e-12);
        delete r;
    }
}

TEST_F(ResultsTest, ConstantValueReadsNoAcPart)
{
    result* r = make(2, 0);
    r->set_phasor_results(0);
    drive(r, 5.0, {{0.1, 5, false}, {0.3, 5, false}, {0.2, 5, true}});
    int constant = 0;
    EXPECT_NEAR(r->mean_square(0, -1, &constant), 25.0, 1e-12);
    EXPECT_EQ(constant, 1);
    EXPECT_EQ(r->meter_reading(0, -1, 0), 0.0);
    EXPECT_NEAR(r->meter_reading(0, -1, 1), 5.0, 1e-12);
    delete r;
}

TEST_F(ResultsTest, EmptyStoreReadsZero)
{
    result* r = make(2, 0);
    r->set_phasor_results(0);
    int constant = 0, have = 1;
    EXPECT_EQ(r->mean_square(0, -1, &constant, &have), 0.0);
    EXPECT_EQ(have, 0);
    EXPECT_EQ(r->mean(0, -1), 0.0);
    EXPECT_EQ(r->meter_reading(0, -1, 0), 0.0);
    delete r;
}

// Two frequencies: low-pass averages and product sums, y = ((2-h) y + 2 h x) / (2+h).
TEST_F(ResultsTest, MultiFrequencyFilters)
{
    result* r = make(3, 0);
    r->multi_frequency = 1;
    set(r, {1.0, 2.0, 0.0});
    r->first_point();
    EXPECT_EQ(r->span_time, 1.0);
    EXPECT_EQ(r->averages[0], 1.0);
    EXPECT_EQ(r->product_sums[0][1], 2.0);
    double y0 = 1.0, y1 = 2.0, p00 = 1.0, p11 = 4.0, p01 = 2.0;
    double prev0 = 1.0, prev1 = 2.0;
    const double pts[3][3] = {{0.5, 3.0, -1.0}, {0.25, -2.0, 0.5}, {1.0, 0.0, 4.0}};
    for (const auto& p : pts) {
        double h = p[0], v0 = p[1], v1 = p[2];
        set(r, {v0, v1, 0.0});
        r->add_point(h);
        auto filt = [h](double y, double x) { return ((2 - h) * y + 2 * h * x) / (2 + h); };
        y0 = filt(y0, (v0 + prev0) / 2);
        y1 = filt(y1, (v1 + prev1) / 2);
        p00 = filt(p00, (v0 * v0 + prev0 * prev0) / 2);
        p11 = filt(p11, (v1 * v1 + prev1 * prev1) / 2);
        p01 = filt(p01, (v0 * v1 + prev0 * prev1) / 2);
        prev0 = v0;
        prev1 = v1;
        EXPECT_NEAR(r->averages[0], y0, 1e-12);
        EXPECT_NEAR(r->averages[1], y1, 1e-12);
    }
    EXPECT_NEAR(r->mean(0, 1), y0 - y1, 1e-12);
    int constant = 1;
    EXPECT_NEAR(r->mean_square(0, 1, &constant), p00 + p11 - 2 * p01, 1e-12);
    EXPECT_EQ(constant, 0);
    EXPECT_NEAR(r->mean_square(0, -1, &constant), p00, 1e-12);
    EXPECT_NEAR(r->mean_square(-1, 1, &constant), p11, 1e-12);
    r->set_phasor_results(0);
    EXPECT_NEAR(r->meter_reading(0, 1, 0), std::sqrt(p00 + p11 - 2 * p01 - (y0 - y1) * (y0 - y1)),
                1e-12);
    delete r;
}

// Memory that runs out while the product sums are made leaves rows missing:
// a meter reading then gives nothing, and starting the statistics again
// (the points discarded) makes the missing rows instead of writing into them.
TEST_F(ResultsTest, MultiFrequencyProductSumsCutShortByMemory)
{
    const int n = 4000;  // rows of 32,000 bytes: two to an arena
    result* r = make(n, 0);
    r->multi_frequency = 1;
    for (int i = 0; i < n; ++i) r->values[i] = 1.0;
    mem_test_arena_limit(mem_arena_count() + 1);
    r->first_point();
    mem_test_arena_limit(-1);
    ASSERT_NE(r->product_sums, nullptr);
    ASSERT_EQ(r->product_sums[n - 1], nullptr);
    int constant = 1, have = 1;
    EXPECT_EQ(r->mean_square(n - 1, -1, &constant, &have), 0.0);
    EXPECT_EQ(have, 0);
    SimError = 0;
    r->discard_points();
    ASSERT_NE(r->product_sums[n - 1], nullptr);
    EXPECT_EQ(r->product_sums[n - 1][0], 1.0);
    EXPECT_EQ(r->mean_square(n - 1, -1, &constant, &have), 1.0);
    EXPECT_EQ(have, 1);
    delete r;
}

TEST_F(ResultsTest, TerminalMap)
{
    result* r = make(3, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r->node_of_terminal(i), -1);  // none at creation
    r->terminal_map[0] = 2;
    r->terminal_map[3] = 0;
    current_results = r;
    EXPECT_EQ(result_node_of_terminal(0), 2);
    EXPECT_EQ(result_node_of_terminal(3), 0);
    EXPECT_EQ(result_node_of_terminal(4), -1);  // outside the map
    EXPECT_EQ(result_node_of_terminal(-1), -1);
    EXPECT_EQ(results_present(), 1);
    free_results();
    EXPECT_EQ(results_present(), 0);
    EXPECT_EQ(result_node_of_terminal(0), -1);
    EXPECT_EQ(result_meter_reading(0, 1, 1), 0.0);
    EXPECT_EQ(result_point(0), nullptr);
}

// Phasor results: a 5 V DC source in series with a 10 V (RMS) AC source.
TEST_F(ResultsTest, PhasorMeterReadings)
{
    result* r = make(3, 0);
    EXPECT_EQ(r->phasor_results, 1);  // at creation
    set(r, {5.0, 0.0, 0.0});
    ACResults* ac = r->add_ac_results(50.0);
    ASSERT_NE(ac, nullptr);
    ac->polar[0] = 10.0 * std::sqrt(2.0);
    ac->polar[1] = 0.3;
    EXPECT_NEAR(r->meter_reading(0, 2, 1), 5.0, 1e-12);
    EXPECT_NEAR(r->meter_reading(0, 2, 0), 10.0, 1e-12);
    EXPECT_NEAR(r->meter_reading(0, -1, 0), 10.0, 1e-12);
    // A second frequency on both nodes; the list is newest first.
    ACResults* ac2 = r->add_ac_results(60.0);
    ASSERT_NE(ac2, nullptr);
    EXPECT_EQ(r->phasors, ac2);
    EXPECT_EQ(ac2->next, ac);
    ac2->polar[0] = 3.0;
    ac2->polar[1] = 0.0;
    ac2->polar[2] = 3.0;
    ac2->polar[3] = PI / 2;
    // |3 - 3j|^2 / 2 = 9 at 60 Hz, 100 at 50 Hz (node 1 has none at 50 Hz).
    EXPECT_NEAR(r->meter_reading(0, 1, 0), std::sqrt(100.0 + 9.0), 1e-12);
    EXPECT_NEAR(r->meter_reading(1, -1, 0), std::sqrt(4.5), 1e-12);
    r->lowest_ac_frequency = 50.0;
    EXPECT_NEAR(r->longest_period(), 0.02, 1e-15);
    r->lowest_ac_frequency = 0.0;
    EXPECT_EQ(r->longest_period(), 0.0);
    delete r;
}

// Phasor playback: DC plus each phasor's sine, at the first time step for a
// period of the highest frequency, until the screen edge.
TEST_F(ResultsTest, PhasorPlayback)
{
    for (int wide = 0; wide <= 1; ++wide) {
        host.clear_calls();
        result* r = make(2, wide);
        // Binary-exact times: a period of 2 s at 64 points per screen, 4 s to the edge.
        host.settings.time_points = 64;
        host.edge_time = 4.0;
        host.end_at_edge = 0;
        set(r, {1.0, 0.0});
        ACResults* ac = r->add_ac_results(0.5);
        ac->polar[0] = 2.0;
        ac->polar[1] = 0.5;
        r->highest_ac_frequency = 0.5;
        r->play();
        const double dt = 2.0 / 64;
        ASSERT_EQ(host.samples.size(), 128u);
        for (size_t k = 0; k < host.samples.size(); k += 37) {
            double tau = k * dt;
            EXPECT_EQ(host.samples[k].h, dt);
            EXPECT_NEAR(host.samples[k].values[0], 1.0 + 2.0 * std::sin(2 * PI * 0.5 * tau + 0.5),
                        1e-12);
            EXPECT_EQ(host.samples[k].means[0], 1.0);
        }
        EXPECT_EQ(host.end_at_edge, 0);  // restored
        EXPECT_EQ(host.count_calls("scope_set_end_at_edge 1"), 1);
        EXPECT_EQ(r->records, wide ? 128 : 0);
        if (wide) {
            // Replaying again starts the points again with the samples.
            r->play();
            EXPECT_EQ(r->records, 128);
            EXPECT_NEAR(r->point(10)[2], host.samples[10].values[0], 1e-15);
        }
        delete r;
    }
}

// Steady-state playback walks the ring from the newest point on and cuts
// the last step at the screen edge by interpolation.
TEST_F(ResultsTest, SteadySpanPlayback)
{
    for (int wide = 0; wide <= 1; ++wide) {
        result* r = make(2, wide);
        // One span: 0, 2, 4, 0 at steps 1, 1, 2.
        drive(r, 0.0, {kSteps.begin(), kSteps.begin() + 3});
        size_t before = host.samples.size();
        host.edge_time = 6.5;
        host.sweep_time = 0.0;
        r->set_phasor_results(0);
        r->playback = 1;
        r->play();
        std::vector<HeadlessSimHost::Sample> got(host.samples.begin() + before, host.samples.end());
        // Steps 1, 1, 2, 1, 1, then 0.5 of the 2 s step from 4 towards 0.
        const double h[] = {1, 1, 2, 1, 1, 0.5};
        const double v[] = {2, 4, 0, 2, 4, 3};
        ASSERT_EQ(got.size(), 6u) << wide;
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(got[k].h, h[k], 1e-12) << wide << " " << k;
            EXPECT_NEAR(got[k].values[0], v[k], 1e-12) << wide << " " << k;
        }
        if (wide) {
            EXPECT_EQ(r->records, 4 + 6);  // the played points are kept too
        }
        delete r;
    }
}

TEST_F(ResultsTest, WindowPlaybackHandsThePointsOldestFirst)
{
    result* r = make(2, 0);
    drive(r, 0.0, kSteps);
    host.samples.clear();
    r->set_phasor_results(0);
    r->play();
    // The ring after span 2: 2 (h 1), 6 (h 1), then record 0: 0 (h 1).
    ASSERT_EQ(host.samples.size(), 3u);
    EXPECT_EQ(host.samples[0].values[0], 2.0);
    EXPECT_EQ(host.samples[1].values[0], 6.0);
    EXPECT_EQ(host.samples[2].values[0], 0.0);
    // The oscilloscope ending its sweep ends the playback.
    host.samples.clear();
    host.scope_sweep_every = 2;
    r->play();
    EXPECT_EQ(host.samples.size(), 2u);
    delete r;
}

TEST_F(ResultsTest, EveryPointGoesToTheOscilloscope)
{
    result* r = make(2, 0);
    host.scope_sweep_every = 3;
    r->values[0] = 1.0;
    r->first_point();
    EXPECT_EQ(host.count_calls("scope_open_store"), 1);
    EXPECT_EQ(r->add_point(0.1), 0);
    EXPECT_EQ(r->add_point(0.1), 1);  // the third sample ends the sweep
    ASSERT_EQ(host.samples.size(), 3u);
    EXPECT_EQ(host.samples[0].h, 0.0);
    EXPECT_EQ(host.samples[2].h, 0.1);
    EXPECT_EQ(host.samples[2].means[0], 1.0);
    delete r;
}

// A long run with wide results under a budget of one block pages through
// the swap file, and every stored value equals the run kept in memory.
TEST_F(ResultsTest, PagingGivesTheSameResultsAsMemory)
{
    const int n = 6, spans = 40, per_span = 250;
    for (int wide = 0; wide <= 1; ++wide) {
        result* mem = make(n, wide);
        result* paged = make(n, wide);
        varray_init(&paged->array, paged->record_size, 8192, 8192, 0.4, -1);
        result* both[2] = {mem, paged};
        for (result* r : both) {
            for (int i = 0; i < n - 1; ++i) r->values[i] = i;
            r->values[n - 1] = 0.0;
            r->first_point();
        }
        double t = 0.0;
        for (int s = 0; s < spans; ++s) {
            int points = per_span - (s % 3) * 20;  // spans of varying length
            for (int k = 1; k <= points; ++k) {
                double h = 1e-3 * (1 + (k % 5));
                t += h;
                for (result* r : both) {
                    for (int i = 0; i < n - 1; ++i)
                        r->values[i] = std::sin(50 * t + i) * (i + 1) + 0.01 * s;
                    if (k == points) r->end_span(h);
                    else r->add_point(h);
                }
            }
        }
        ASSERT_EQ(SimError, 0);
        ASSERT_NE(paged->array.file, nullptr) << "the swap file is used";
        EXPECT_EQ(mem->array.file, nullptr);
        ASSERT_EQ(mem->records, paged->records);
        for (int i = 0; i < mem->records; ++i) {
            void* a;
            void* b;
            ASSERT_EQ(varray_get(&mem->array, i, 0, &a), VA_OK);
            std::vector<double> copy(static_cast<double*>(a),
                                     static_cast<double*>(a) + mem->record_size / 8);
            ASSERT_EQ(varray_get(&paged->array, i, 0, &b), VA_OK);
            ASSERT_EQ(std::memcmp(copy.data(), b, mem->record_size), 0) << "record " << i;
        }
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(mem->averages[i], paged->averages[i]);
            EXPECT_EQ(mem->sums[i], paged->sums[i]);
            EXPECT_EQ(mem->meter_reading(i, -1, 0), paged->meter_reading(i, -1, 0));
        }
        EXPECT_EQ(mem->span_count, paged->span_count);
        EXPECT_EQ(mem->current_index, paged->current_index);
        ASSERT_EQ(host.info_texts.size(), 0u);
        delete mem;
        delete paged;
    }
    EXPECT_EQ(files_in_dir(), 0);
}

// The steady-state test's per-node mean squares come from one walk over the
// window: each must be mean_square's number to the last bit, after every
// point (the kept values follow the window) and in both record forms.
TEST_F(ResultsTest, NodeMeanSquaresEqualMeanSquareBitForBit)
{
    const int n = 5;
    for (int wide = 0; wide <= 1; ++wide) {
        result* r = make(n, wide);
        for (int i = 0; i < n - 1; ++i) r->values[i] = 0.5 * i;
        r->values[n - 1] = 0.0;
        r->first_point();
        double t = 0.0;
        for (int s = 0; s < 4; ++s) {
            const int points = 30 - 7 * s;
            for (int k = 1; k <= points; ++k) {
                const double h = 1e-3 * (1 + k % 3);
                t += h;
                for (int i = 0; i < n - 1; ++i)
                    r->values[i] = std::sin(300 * t + i) * (i + 1) + 0.1 * s;
                if (k == points) r->end_span(h);
                else r->add_point(h);
                for (int i = -1; i <= n; ++i) {
                    int constant, have_one = 0, have_all = 0;
                    const double one = r->mean_square(i, -1, &constant, &have_one);
                    const double all = r->node_mean_square(i, &have_all);
                    EXPECT_EQ(have_all, have_one) << "node " << i;
                    EXPECT_EQ(std::memcmp(&one, &all, sizeof one), 0)
                        << "wide " << wide << " span " << s << " point " << k << " node " << i;
                }
            }
        }
        delete r;
    }
}

// The store's swap file is wiped and deleted with the store.
TEST_F(ResultsTest, FreeingTheStoreWipesItsSwapFile)
{
    result* r = make(4, 1);
    varray_init(&r->array, r->record_size, 8192, 8192, 0.4, -1);
    current_results = r;
    r->values[0] = 1.5;
    r->first_point();
    for (int k = 0; k < 2000; ++k) {
        r->values[0] = 1.5 + k;
        r->add_point(1e-3);
    }
    char path[FS_PATH_SIZE];
    ASSERT_NE(r->array.file, nullptr);
    ASSERT_TRUE(fs_spec_path(&r->array.spec, path));
    int fd = open(path, O_RDONLY);
    ASSERT_GE(fd, 0);
    off_t size = lseek(fd, 0, SEEK_END);
    ASSERT_GT(size, 0);
    free_results();
    EXPECT_EQ(current_results, nullptr);
    EXPECT_NE(access(path, F_OK), 0);
    std::vector<char> bytes(size);
    ASSERT_EQ(pread(fd, bytes.data(), size, 0), (ssize_t)size);
    close(fd);
    for (char c : bytes) ASSERT_EQ(c, 0);
}

// A store whose swap file reaches its limit: the question and its three answers.
class OverflowTest : public ResultsTest {
protected:
    // A wide store with one block in memory and one block of file.
    result* small_store()
    {
        result* r = make(2, 1);
        varray_init(&r->array, r->record_size, 8192, 8192, 0.4, 8192);
        current_results = r;
        r->values[0] = 0.0;
        r->first_point();
        return r;
    }
    // Adds points until the question was asked once or limit points were added.
    int add_until_question(result* r, int limit)
    {
        int added = 0;
        while (added < limit && host.count_calls("msg_buttons") == 0 && !SimError) {
            r->values[0] = ++added;
            r->add_point(1e-3);
        }
        return added;
    }
};

TEST_F(OverflowTest, RaiseTheLimitAndGoOn)
{
    result* r = small_store();
    host.button_answers = {1};
    int added = add_until_question(r, 5000);
    EXPECT_EQ(host.count_calls("msg_buttons 760 761"), 1);
    EXPECT_EQ(r->array.file_limit, 1LL << 30);
    for (int k = 0; k < 1000; ++k) {
        r->values[0] = ++added;
        r->add_point(1e-3);
    }
    EXPECT_EQ(SimError, 0);
    EXPECT_EQ(r->records, added + 1);
    for (int i = 0; i <= added; ++i) ASSERT_EQ(r->point(i)[2], (double)i) << i;
}

TEST_F(OverflowTest, DiscardTheResultsAndStartAgain)
{
    result* r = small_store();
    host.button_answers = {2};
    int added = add_until_question(r, 5000);
    EXPECT_EQ(SimError, 0);
    EXPECT_EQ(host.count_calls("scope_discard_samples"), 1);
    // The point that did not fit starts the new array.
    EXPECT_EQ(r->records, 1);
    EXPECT_EQ(r->current_index, 0);
    EXPECT_EQ(r->point(0)[2], (double)added);
    EXPECT_EQ(r->point(0)[0], 0.0);
    EXPECT_EQ(r->array.limit_reached, 0);
    r->values[0] = 7.0;
    r->add_point(1e-3);
    EXPECT_EQ(r->records, 2);
    EXPECT_EQ(r->point(1)[2], 7.0);
    EXPECT_EQ(files_in_dir(), 0);  // the old swap file went with the points
}

TEST_F(OverflowTest, StopTheRun)
{
    result* r = small_store();
    host.button_answers = {0};
    int added = add_until_question(r, 5000);
    EXPECT_EQ(SimError, SIM_STOPPED);
    EXPECT_EQ(host.count_calls("stop_simulation"), 1);
    // Everything stored before stays, and nothing after it.
    EXPECT_EQ(r->records, added);
    for (int i = 0; i < r->records; ++i) ASSERT_EQ(r->point(i)[2], (double)i);
    // A stopped run stores nothing more.
    r->values[0] = -1.0;
    EXPECT_EQ(r->add_point(1e-3), 0);
    EXPECT_EQ(r->records, added);
}

TEST_F(OverflowTest, RingAsksWhenAChangeCannotBeStored)
{
    // A ring of 400 points: one block in memory, one in the file. Closing the
    // span changes record 0, whose block is in the file and cannot come back.
    result* r = make(2, 0);
    varray_init(&r->array, r->record_size, 8192, 8192, 0.4, 8192);
    current_results = r;
    host.button_answers = {0};
    r->values[0] = 0.0;
    r->first_point();
    for (int k = 1; k <= 400 && !SimError; ++k) {
        r->values[0] = k;
        if (k == 400) r->end_span(1e-3);  // record 0 is in the file by now
        else r->add_point(1e-3);
    }
    EXPECT_EQ(SimError, SIM_STOPPED);
    EXPECT_EQ(host.count_calls("msg_buttons 760 761"), 1);
    EXPECT_EQ(host.count_calls("stop_simulation"), 1);
    // The record that could not be changed still holds the first point.
    void* rec;
    ASSERT_EQ(varray_get(&r->array, 0, 0, &rec), VA_OK);
    EXPECT_EQ(static_cast<double*>(rec)[0], 0.0);
    EXPECT_EQ(static_cast<double*>(rec)[2], 0.0);
    EXPECT_EQ(r->current_index, 399);
    EXPECT_EQ(r->records, 400);
}

// A write to the swap file that fails (file-size limit in a child process):
// the question with its own texts; discarding empties the store, declining
// stops the run, and no result is wrong.
TEST_F(OverflowTest, FailedWriteAsksAndStops)
{
    for (int answer = 0; answer <= 1; ++answer) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim = {2 * 8192, 2 * 8192};
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(10);
            result* r = make(2, 1);
            varray_init(&r->array, r->record_size, 8192, 8192, 0.4, -1);
            current_results = r;
            host.button_answers = {answer};
            r->values[0] = 0.0;
            r->first_point();
            int added = 0;
            while (host.count_calls("msg_buttons") == 0 && added < 100000) {
                r->values[0] = ++added;
                r->add_point(1e-3);
            }
            if (host.count_calls("msg_buttons 765 766") != 1) _exit(11);
            if (answer == 0) {
                if (SimError != SIM_STOPPED || host.count_calls("stop_simulation") != 1) _exit(12);
                if (r->records != added) _exit(13);
                for (int i = 0; i < r->records; ++i)
                    if (!r->point(i) || r->point(i)[2] != i) _exit(14);
            } else {
                if (SimError != 0 || r->records != 1) _exit(15);
                if (host.count_calls("scope_discard_samples") != 1) _exit(16);
                if (r->point(0)[2] != added) _exit(17);
            }
            free_results();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "answer " << answer;
    }
    EXPECT_EQ(files_in_dir(), 0);
}

TEST_F(ResultsTest, LargeRecordsGetABlockEach)
{
    result* r = make(600, 1);
    EXPECT_EQ(r->record_size, 600 * 16 + 16);
    EXPECT_EQ(r->array.block_bytes, r->record_size);
    EXPECT_EQ(r->array.records_per_block, 1);
    r->values[0] = 3.0;
    r->first_point();
    r->add_point(0.5);
    EXPECT_EQ(r->point(1)[2], 3.0);
    delete r;
}

}  // namespace
