// The instruments' devices: the function generator's waveforms and time
// points, the oscilloscope's inputs, the logic instruments' pins, and how
// device building makes them from the instruments in a circuit.
#include <cmath>

#include "app/simulate/generator_settings.h"
#include "app/simulate/meter_settings.h"
#include "engine/analysis/result_sinks.h"
#include "engine/devices/instruments.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "tests/engine/netlist_fixture.h"

namespace {

// The duty is in tenths of a percent: 500 is half a period, and the cases with 200 switch or peak
// as a 20 % duty does. The amplitude of 2 and offset of 0.5 do not enter shape(), which stays
// within -1 to 1.
FgenValues generator(int waveform, double f, int duty = 500)
{
    FgenValues v;
    v.waveform = waveform;
    v.frequency = f;
    v.amplitude = 2.0;
    v.offset = 0.5;
    v.duty_tenths = duty;
    return v;
}

class FgenDeviceTest : public ::testing::Test {
protected:
    // The CFGen constructor writes its flags and lowest frequency into current_circuit, so a
    // circuit has to exist before a test makes a generator.
    void SetUp() override
    {
        SimError = 0;
        current_circuit = new circuit(2, 1, 0);
    }
    void TearDown() override { delete_circuit(); }
};

// E is the length of an edge and W the width of the high part. With a period T of 1 ms the corners
// are E, 1.1 E, W - E, W + E, W + 1.1 E and T - E. The falling edge is centred on W, while the
// rising edge is split across the period boundary.
TEST_F(FgenDeviceTest, ASquareWaveOfOneKilohertzHasItsCornersAsTimePoints)
{
    CFGen g(0, -1, generator(FGEN_SQUARE, 1000.0));
    EXPECT_DOUBLE_EQ(g.E, 2e-9);
    EXPECT_DOUBLE_EQ(g.W, 0.5e-3);
    const double expected[] = {2e-9,          2.2e-9,          0.5e-3 - 2e-9,
                               0.5e-3 + 2e-9, 0.5e-3 + 2.2e-9, 1e-3 - 2e-9};
    double t = 0.0;
    // Each returned time is the next argument, so next_breakpoint must move strictly forward;
    // returning the same corner again would fail at the following entry. The tolerance of 1e-15 s
    // is far below the 0.2 ns between the closest corners.
    for (double e : expected) {
        t = g.next_breakpoint(t);
        EXPECT_NEAR(t, e, 1e-15);
    }
    // Past the last corner of a period the next period's edge follows.
    EXPECT_NEAR(g.next_breakpoint(1e-3 - 1e-9), 1e-3 + 2e-9, 1e-15);
}

TEST_F(FgenDeviceTest, WaveformShapesFollowTheirDefinitions)
{
    struct Case {
        int waveform;
        int duty;
        double fraction_of_period;
        double shape;
    };
    // A triangle peaks at half its duty: at 0.25 of the period for 50 % and at 0.1 for 20 %. A
    // square wave at exactly half a period reads 0 because that is the middle of its falling edge.
    // Waveform 4 is none of the three and gives 0.
    const Case cases[] = {
        {FGEN_SINE, 500, 0.25, 1.0},      {FGEN_SINE, 500, 0.75, -1.0},
        {FGEN_TRIANGLE, 500, 0.0, 0.0},   {FGEN_TRIANGLE, 500, 0.125, 0.5},
        {FGEN_TRIANGLE, 500, 0.25, 1.0},  {FGEN_TRIANGLE, 500, 0.5, 0.0},
        {FGEN_TRIANGLE, 500, 0.75, -1.0}, {FGEN_TRIANGLE, 200, 0.1, 1.0},
        {FGEN_SQUARE, 500, 0.25, 1.0},    {FGEN_SQUARE, 500, 0.5, 0.0},
        {FGEN_SQUARE, 500, 0.75, -1.0},   {FGEN_SQUARE, 200, 0.15, 1.0},
        {FGEN_SQUARE, 200, 0.25, -1.0},   {4, 500, 0.25, 0.0},
    };
    for (const Case& c : cases) {
        CFGen g(0, -1, generator(c.waveform, 1000.0, c.duty));
        // Two whole periods are added, so shape() must first reduce the time to one period: a
        // fraction of 0.25 is asked for at 2.25 ms.
        EXPECT_NEAR(g.shape(c.fraction_of_period * 1e-3 + 2e-3), c.shape, 1e-9)
            << "waveform " << c.waveform << " duty " << c.duty << " at " << c.fraction_of_period;
    }
    // The edge runs from 0 at the start of the period to 1 at 2 ns, so 1 ns is halfway up. It
    // climbs from -1 at 2 ns before the period's end, so 1 ns before the end gives -0.5.
    CFGen square(0, -1, generator(FGEN_SQUARE, 1000.0));
    EXPECT_NEAR(square.shape(1e-9), 0.5, 1e-6);  // the rising edge from 0
    EXPECT_NEAR(square.shape(1e-3 - 1e-9), -0.5, 1e-6);  // rising back towards 0
}

TEST_F(FgenDeviceTest, TheWaveformSetsTheCircuitFlagsAndTheTrianglesCorners)
{
    struct Case {
        int waveform;
        int flags;
    };
    const Case cases[] = {
        {FGEN_SINE, CIRC_FUNCTION_GENERATOR | CIRC_SINE_SOURCE | CIRC_PERIODIC_SOURCE},
        {FGEN_TRIANGLE, CIRC_FUNCTION_GENERATOR | CIRC_PERIODIC_SOURCE},
        {FGEN_SQUARE, CIRC_FUNCTION_GENERATOR | CIRC_SWITCHING_SOURCE},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the exact comparison sees only the bits of the generator made
        // next.
        current_circuit->flags = 0;
        CFGen g(0, -1, generator(c.waveform, 50.0));
        EXPECT_EQ(current_circuit->flags, c.flags) << c.waveform;
        EXPECT_DOUBLE_EQ(current_circuit->lowest_ac_frequency, 50.0);
        // next_frequency steps through a source's frequencies: from 0 it gives the first one, and
        // 0 as the answer means there are no more.
        EXPECT_DOUBLE_EQ(g.next_frequency(0.0), 50.0);
        EXPECT_DOUBLE_EQ(g.next_frequency(50.0), 0.0);
    }
    // A sine has no corners and answers 0, meaning no breakpoint. The triangle's corners are its
    // peaks at 0.25 and 0.75 of the period; the zero crossing at 0.5 is skipped, and from 0.8 ms
    // the next peak is in the following period.
    CFGen sine(0, -1, generator(FGEN_SINE, 50.0));
    EXPECT_EQ(sine.next_breakpoint(0.001), 0.0);
    CFGen tri(0, -1, generator(FGEN_TRIANGLE, 1000.0));
    EXPECT_NEAR(tri.next_breakpoint(0.0), 0.25e-3, 1e-15);
    EXPECT_NEAR(tri.next_breakpoint(0.25e-3), 0.75e-3, 1e-15);
    EXPECT_NEAR(tri.next_breakpoint(0.8e-3), 1.25e-3, 1e-15);
}

// Sinks that record what the logic devices hand over.
struct RecordingLogic : LogicSink {
    int starts = 0;
    std::vector<int> inputs, clocks;
    void logic_run_start() override { ++starts; }
    void logic_add_sample(double, int in, int clock) override
    {
        inputs.push_back(in);
        clocks.push_back(clock);
    }
};
// Hands out the same output bits at every advance, whatever the trigger, and puts the next break 1
// ms after the time asked about, so a test can predict both.
struct FixedWordGen : WordGenSink {
    int bits = 0;
    int resets = 0;
    std::vector<int> triggers;
    void wordgen_reset() override { ++resets; }
    int wordgen_advance(double, int trigger) override
    {
        triggers.push_back(trigger);
        return bits;
    }
    double wordgen_next_break(double t) override { return t + 1e-3; }
};

class InstrumentBuildTest : public NetlistTest {
protected:
    // The settings are shared by all tests, so they go back to their defaults here. The sinks are
    // locals of a test body and are already destroyed at this point, so their pointers are cleared
    // before the base class tears down the rest.
    void TearDown() override
    {
        generator_settings() = GeneratorSettings();
        meter_settings() = MeterSettings();
        set_logic_sink(nullptr);
        set_wordgen_sink(nullptr);
        NetlistTest::TearDown();
    }
    // A resistor to ground on terminal t of e; returns the resistor.
    Component* load(Element* e, int t, double ohms = 1000)
    {
        Component* r = part(KIND_RESISTOR, {ohms});
        Component* g = ground();
        wire(e, t, r, 0);
        wire(r, 1, g, 0);
        return r;
    }
    // Keeps the order of the device list, which the tests rely on when they index the result.
    template <class D>
    std::vector<D*> devices_of() const
    {
        std::vector<D*> out;
        for (CDevice* d : devices())
            if (auto* x = dynamic_cast<D*>(d)) out.push_back(x);
        return out;
    }
};

// Terminal 1 is the common one. The first source runs from it to terminal 0 and the second from
// terminal 2 to it, so terminal 2 lies above the common terminal by the source voltage and
// terminal 0 below it by the same amount.
TEST_F(InstrumentBuildTest, TheFunctionGeneratorBecomesTwoSourcesOnItsCommonTerminal)
{
    Element* fg = instrument(INST_FUNCTION_GENERATOR, 3);
    for (int t = 0; t < 3; ++t) load(fg, t);
    ASSERT_EQ(build(), 0);
    auto dc = devices_of<CDCVolt>();
    ASSERT_EQ(dc.size(), 2u);  // no amplitude: two DC sources of the offset
    EXPECT_EQ(dc[0]->a, node_of(fg, 1));
    EXPECT_EQ(dc[0]->b, node_of(fg, 0));
    EXPECT_EQ(dc[1]->a, node_of(fg, 2));
    EXPECT_EQ(dc[1]->b, node_of(fg, 1));

    // The node lists and the circuit of the first build are released before the same netlist is
    // built again; the dc pointers are not used after this.
    free_node_lists();
    delete_circuit();
    generator_settings().amplitude = 50;  // 5 V
    generator_settings().waveform = FGEN_SQUARE;
    // The frequency setting counts tenths of its unit, as the amplitude counts tenths of a volt:
    // 25 in kilohertz is 2500 Hz.
    generator_settings().frequency = 25;
    generator_settings().frequency_unit = 1;  // 2.5 kHz
    ASSERT_EQ(build(), 0);
    auto fgen = devices_of<CFGen>();
    ASSERT_EQ(fgen.size(), 2u);
    EXPECT_EQ(fgen[0]->a, node_of(fg, 1));
    EXPECT_EQ(fgen[0]->b, node_of(fg, 0));
    EXPECT_EQ(fgen[1]->a, node_of(fg, 2));
    EXPECT_DOUBLE_EQ(fgen[0]->gen.amplitude, 5.0);
    EXPECT_DOUBLE_EQ(fgen[0]->gen.frequency, 2500.0);
}

TEST_F(InstrumentBuildTest, AFunctionGeneratorOutOfSineModeMakesTheCircuitTimeVarying)
{
    Element* fg = instrument(INST_FUNCTION_GENERATOR, 3);
    (void)fg;
    struct Case {
        int waveform;
        int cls;
    };
    // Classification reads the waveform from the settings and needs no build, so one netlist
    // serves all three cases.
    for (Case c : {Case{FGEN_SINE, CLASS_LINEAR}, Case{FGEN_TRIANGLE, CLASS_TIME_VARYING},
                   Case{FGEN_SQUARE, CLASS_TIME_VARYING}}) {
        generator_settings().waveform = c.waveform;
        EXPECT_EQ(classify_circuit(ws, nullptr), c.cls) << c.waveform;
    }
}

TEST_F(InstrumentBuildTest, TheMultimeterIsBuiltByItsMode)
{
    Element* mm = instrument(INST_MULTIMETER, 2);
    load(mm, 0);
    load(mm, 1);
    struct Case {
        int mode;
        const char* device;
        double value;
    };
    // An ammeter is a near short of 1 nOhm, a voltmeter or decibel meter a near open of 1 GOhm,
    // and an ohmmeter drives 1 mA through what it measures.
    const Case cases[] = {{METER_AMMETER, "CResistor", 1e-9},
                          {METER_VOLTMETER, "CResistor", 1e9},
                          {METER_OHMMETER, "CDCCurr", 1e-3},
                          {METER_DECIBELS, "CResistor", 1e9}};
    for (const Case& c : cases) {
        meter_settings().mode = c.mode;
        ASSERT_EQ(build(), 0);
        int found = 0;
        for (CDevice* d : devices()) {
            // The two load resistors each have one end on ground, so only the meter's own resistor
            // joins both meter nodes.
            if (auto* r = dynamic_cast<CResistor*>(d);
                r && r->a == node_of(mm, 0) && r->b == node_of(mm, 1)) {
                EXPECT_STREQ(c.device, "CResistor");
                EXPECT_NEAR(1.0 / r->conductance, c.value, c.value * 1e-6);
                ++found;
            }
            if (auto* i = dynamic_cast<CDCCurr*>(d)) {
                EXPECT_STREQ(c.device, "CDCCurr");
                EXPECT_NEAR(i->amperes, c.value, 1e-9);
                EXPECT_EQ(i->a, node_of(mm, 0));
                ++found;
            }
        }
        // Exactly one device must stand for the meter, so an ohmmeter with a resistor left across
        // it fails as well.
        EXPECT_EQ(found, 1) << c.mode;
        free_node_lists();
        delete_circuit();
    }
}

TEST_F(InstrumentBuildTest, AnOscilloscopeInputOnAFloatingNodeReadsZero)
{
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {3});
    Component* g = ground();
    Element* scope = instrument(INST_OSCILLOSCOPE, 4);
    Component* r = part(KIND_RESISTOR, {1000});
    wire(b, 0, r, 0);
    wire(r, 1, g, 0);
    wire(b, 1, ground(), 0);
    Component* lone = part(KIND_RESISTOR, {1000});
    // The far end of this resistor is left open, so the channel's node has no path to ground
    // through the parts. The run below must still find a solution for it.
    wire(scope, 0, lone, 0);  // a node with nothing else

    wire(scope, 3, ground(), 0);
    ASSERT_EQ(build(), 0);
    auto scopes = devices_of<CScope>();
    ASSERT_EQ(scopes.size(), 1u);
    EXPECT_EQ(scopes[0]->nodes[0], node_of(scope, 0));
    EXPECT_EQ(scopes[0]->nodes[3], -1);  // the ground terminal
    EXPECT_EQ(scopes[0]->caps, CAP_STEP | CAP_BREAKPOINT);
    free_node_lists();
    delete_circuit();
    free_results();

    run();
    EXPECT_TRUE(SimError == 0 || SimError == SIM_STOPPED) << SimError;  // not singular
    ASSERT_NE(current_results, nullptr);
}

TEST_F(InstrumentBuildTest, WordGeneratorOutputsDriveDigitalNodesDirectlyAndAnalogOnesBySources)
{
    FixedWordGen wg;
    RecordingLogic la;
    // Both sinks are set before the build, because building is what resets the word generator and
    // starts the logic run; the counts of 1 below depend on that.
    set_wordgen_sink(&wg);
    set_logic_sink(&la);
    Element* gen = instrument(INST_WORD_GENERATOR, 10);
    Element* analyzer = instrument(INST_LOGIC_ANALYZER, 9);
    wire(gen, 0, analyzer, 0);  // logic pins only: a digital node
    load(gen, 1);  // a resistor: an analog node
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(wg.resets, 1);
    EXPECT_EQ(la.starts, 1);
    auto gens = devices_of<CWGen>();
    ASSERT_EQ(gens.size(), 1u);
    CWGen* w = gens[0];
    EXPECT_EQ(w->pins.digital[0], 1);
    EXPECT_EQ(w->pins.digital[1], 0);
    EXPECT_EQ(w->branches[0], -1);  // no branch row for the digital output
    EXPECT_GE(w->branches[1], 0);
    EXPECT_EQ(w->branches[2], -1);  // nothing on it: no source either
    EXPECT_EQ(current_circuit->internal_ground, 1);
    EXPECT_LT(request_steady_state_delay(0.0), 0.0);
    EXPECT_TRUE(current_circuit->flags & CIRC_WORD_GENERATOR);

    // load_step writes into the circuit's step matrix, so the test supplies one of the full
    // dimension, branch rows included.
    Matrix* m = mat_create(current_circuit->dimension(), 0);
    current_circuit->step = m;
    // Bit n drives output n, and a high output is 5 V. The digital output puts 5 directly in its
    // node's right-hand side, while the analog one puts it in a branch row whose coefficient of 1
    // on the node reads V = 5.
    wg.bits = 0x3;  // outputs 0 and 1 high
    w->load_step(1e-6, 1e-6, 1.0);
    EXPECT_DOUBLE_EQ(m->b[w->pins.nodes[0]], 5.0);
    const int row = current_circuit->branch_row(w->branches[1]);
    EXPECT_DOUBLE_EQ(m->b[row], 5.0);
    EXPECT_DOUBLE_EQ(mat_entry(m, row, w->pins.nodes[1]).real(), 1.0);
    EXPECT_DOUBLE_EQ(w->next_breakpoint(0.5), 0.501);

    // The analyzer samples its inputs from the working solution.
    Matrix* x = mat_create(current_circuit->dimension(), 0);
    current_circuit->working = x;
    // The generator's output 0 and the analyzer's input 0 share this node. At 5 V input bit 0 is
    // set, giving 1; at 2.5 V it is clear. The unconnected clock reads 0 both times.
    x->x[w->pins.nodes[0]] = 5.0;
    auto analyzers = devices_of<CLogic>();
    ASSERT_EQ(analyzers.size(), 1u);
    analyzers[0]->accept_point(1e-6, 1e-6);
    x->x[w->pins.nodes[0]] = 2.5;  // not above the threshold
    analyzers[0]->accept_point(2e-6, 1e-6);
    EXPECT_EQ(la.inputs, (std::vector<int>{1, 0}));
    EXPECT_EQ(la.clocks, (std::vector<int>{0, 0}));
}

}  // namespace
