// The headless host keeps only what its caller asked for: a long run leaves
// counts of its calls, not a record per time point. And a run reaches every
// meter readout registered besides it.
#include <gtest/gtest.h>

#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "engine/results/results.h"
#include "tests/engine/analysis_fixture.h"

namespace {

struct HeadlessRun {
    HeadlessSimHost host;
    TestBuilder builder;
    explicit HeadlessRun(bool keep_samples)
    {
        reset_engine_state();
        host.keep_samples = keep_samples;
        host.settings.analysis_type = 1;  // a transient of one span
        host.settings.time_points = 5000;
        host.screen_time = 0.01;
        builder.nodes = 1;
        builder.build = [](circuit*) {
            add<CDCVolt>(0, -1, 1.0);
            add<CResistor>(0, -1, 1e3);
        };
        HostScope scope(&host);
        run_simulation(builder);
        free_results();
    }
};

TEST(HeadlessHost, ALongRunLeavesCountsNotARecordPerPoint)
{
    HeadlessRun run(false);
    EXPECT_EQ(SimError, 0);
    EXPECT_GE(run.host.sample_count, 5000);
    EXPECT_GE(run.host.count_calls("show_sim_time"), 1);
    EXPECT_LT(run.host.call_texts(), 20u) << "one text per kind of call";
    EXPECT_TRUE(run.host.samples.empty()) << "samples were not asked for";
}

TEST(HeadlessHost, SamplesAreKeptWhenAskedFor)
{
    HeadlessRun run(true);
    EXPECT_EQ(long(run.host.samples.size()), run.host.sample_count);
    ASSERT_FALSE(run.host.samples.empty());
    EXPECT_NEAR(run.host.samples.back().values[0], 1.0, 1e-12);
}

TEST(ResultSinks, ARunRefreshesEveryRegisteredMeterReadout)
{
    struct Readout : MeterSink {
        int refreshed = 0;
        void meters_refresh() override { ++refreshed; }
    } a, b;
    add_meter_sink(&a);
    add_meter_sink(&b);
    add_meter_sink(&a);  // once only
    HeadlessRun run(false);
    remove_meter_sink(&a);
    remove_meter_sink(&b);
    EXPECT_GT(a.refreshed, 0);
    EXPECT_EQ(a.refreshed, b.refreshed);
    EXPECT_EQ(a.refreshed, run.host.count_calls("meters_refresh"));
}

}  // namespace
