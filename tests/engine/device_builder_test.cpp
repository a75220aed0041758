// Device building: the devices of every built-in kind with their model
// values and node use, the faults, the connection checks with their errors
// and messages, the substitute ground, extension parts (not simulated yet),
// and a divider simulated from its components.
#include <cmath>

#include "engine/devices/capacitor.h"
#include "engine/devices/controlled_sources.h"
#include "engine/devices/diode.h"
#include "engine/devices/inductor.h"
#include "engine/devices/opamp.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "tests/engine/netlist_fixture.h"

namespace {

// The value doubles as a marker: is_load() finds these resistors by their conductance, about
// 8.1e-5, so a part under test must not itself use 12345 ohms to ground or it would be filtered
// out.
constexpr double LOAD = 12345.0;  // the resistors that tie a part's terminals to ground

// Tests that need several circuits in one body call TearDown() and SetUp() themselves, because
// gtest runs the pair just once per test. Component pointers from before the reset belong to the
// old circuit and are assigned again.
class DeviceBuilderTest : public NetlistTest {
protected:
    // The part with each terminal tied to its own ground through a load
    // resistor; returns the part.
    Component* tied(int kind, std::vector<double> values, const char* fault_text = nullptr)
    {
        Component* c = part(kind, values);
        if (fault_text) fault(c, fault_text);
        // A terminal carries one wire, so each gets its own resistor and its own ground. The loads
        // keep the part's nodes apart, and no terminal is left open to trigger a connection error.
        for (int t = 0; t < c->kind->term_count; ++t) {
            Component* r = part(KIND_RESISTOR, {LOAD});
            Component* g = ground();
            wire(c, t, r, 0);
            wire(r, 1, g, 0);
        }
        return c;
    }
    // All conditions must hold. dynamic_cast would also accept a class derived from CResistor, so
    // the name is compared as well, and b == -1 demands that the second end is on ground, as
    // tied() wires it.
    static bool is_load(CDevice* d)
    {
        auto* r = dynamic_cast<CResistor*>(d);
        return r && device_name(d) == "CResistor" && r->b == -1 &&
               std::fabs(r->conductance - 1.0 / LOAD) < 1e-12;
    }
    // The part's devices (the load resistors taken out).
    std::vector<CDevice*> part_devices() const
    {
        // The order of devices() is kept, and the tests depend on it: they pick devices by
        // position and compare whole name lists.
        std::vector<CDevice*> out;
        for (CDevice* d : devices())
            if (!is_load(d)) out.push_back(d);
        return out;
    }
    std::vector<std::string> part_device_names() const
    {
        std::vector<std::string> out;
        for (CDevice* d : part_devices()) out.push_back(device_name(d));
        return out;
    }
    // Every parameter of the kind set to 1.
    static std::vector<double> ones(int kind)
    {
        // A kind without a parameter block gives an empty vector, so this can be called for every
        // number in the kind table.
        const ParamBlock* b = get_kind_params(kind);
        return std::vector<double>(b ? b->count : 0, 1.0);
    }
};

// The names are in build order and are compared one by one, duplicates included. A null fault
// leaves the part without a fault string, and an empty list means that only the load resistors
// remain.
struct KindCase {
    int kind;
    const char* fault;
    std::vector<std::string> devices;
};

std::vector<KindCase> kind_cases()
{
    // This is the full network, as built with every parameter at 1. Zero resistances and
    // capacitances drop out: the bipolar test below sets them to 0 and is left with two CDiode and
    // the CGPIcIs.
    const std::vector<std::string> bipolar = {"CResistor", "CResistor", "CResistor", "CCapacitor",
                                              "CDiodeCap", "CDiode",    "CDiode",    "CDiodeCap",
                                              "CDiode",    "CDiode",    "CGPIcIs"};
    const std::vector<std::string> jfet = {"CResistor", "CResistor", "CDiodeCap", "CDiode",
                                           "CFetSrc",   "CDiodeCap", "CDiode",    "CFetSrc"};
    // The three-terminal and four-terminal lists differ by one CDiodeCap and CDiode pair, which
    // the longer one has between its two CMosSrc entries: 9 devices against 11.
    const std::vector<std::string> mos3 = {"CResistor",  "CResistor",  "CCapacitor",
                                           "CCapacitor", "CCapacitor", "CDiodeCap",
                                           "CDiode",     "CMosSrc",    "CMosSrc"};
    const std::vector<std::string> mos4 = {"CResistor",  "CResistor", "CCapacitor", "CCapacitor",
                                           "CCapacitor", "CDiodeCap", "CDiode",     "CMosSrc",
                                           "CDiodeCap",  "CDiode",    "CMosSrc"};
    return {
        {0, nullptr, {"CACVolt"}},
        {1, nullptr, {"CResistor"}},
        {2, nullptr, {"CDCVolt"}},
        {3, nullptr, {"CCapacitor"}},
        {4, nullptr, {"CResistor", "CDiodeCap", "CDiode"}},
        {5, nullptr, bipolar},
        {6, nullptr, {"CInductor"}},
        {7, nullptr, {"CACCurr"}},
        {8, nullptr, {}},
        {9, nullptr, {}},  // a connector without a fault string only joins
        {9, "Rl1", {"CResistor", "CResistor", "CResistor", "CResistor"}},
        {10, nullptr, {"CDCCurr"}},
        {11, nullptr, bipolar},
        {12, nullptr, {"CCurrMeter"}},
        {13, nullptr, {"CVoltMeter"}},
        {14,
         nullptr,
         {"CResistor", "CResistor", "CResistor", "CInductor", "CInductor", "CIcIs", "CIcIs",
          "CVcVs", "CVcVs"}},
        {15,
         nullptr,
         {"CDCVolt", "CDCCurr", "CDCCurr", "CResistor", "CResistor", "CCapacitor", "COpAmpInt",
          "CResistor", "CCapacitor", "COpAmpInt", "CResistor", "COpAmpOut"}},
        {16, nullptr, {"CResistor", "CDiodeCap", "CDiode", "CZenerCap", "CZener"}},
        {17, nullptr, {"CResistor", "CDiodeCap", "CLED"}},
        {18, nullptr, {"CBulb"}},
        {19, nullptr, {"CFuse"}},
        {20, nullptr, {"CRelayInd", "CRelayRes", "CRelayRes"}},
        {21, nullptr, {"CSwitch"}},
        {22, nullptr, jfet},
        {23, nullptr, jfet},
        {24, nullptr, mos3},
        {25, nullptr, mos3},
        {26, nullptr, mos4},
        {27, nullptr, mos4},
        {28, nullptr, mos3},
        {29, nullptr, mos3},
        {30, nullptr, mos4},
        {31, nullptr, mos4},
        {32, nullptr, {"CVcVs"}},
        {33, nullptr, {"CIcIs"}},
        {34, nullptr, {"CVcIs"}},
        {35, nullptr, {"CIcVs"}},
        {36, nullptr, {"CVcSw"}},
        {37, nullptr, {"CIcSw"}},
        {38, nullptr, {"CKSwitch"}},
    };
}

TEST_F(DeviceBuilderTest, EveryKindBuildsItsDeviceNetwork)
{
    // The trace puts the kind number, and the fault if there is one, in front of a failure. A
    // failed build ends the whole test through ASSERT_EQ, while a wrong device list lets the next
    // kinds run.
    for (const KindCase& k : kind_cases()) {
        SCOPED_TRACE("kind " + std::to_string(k.kind) + (k.fault ? k.fault : ""));
        // A fresh circuit for each kind keeps the parts of the previous round out of the device
        // list.
        TearDown();
        SetUp();
        tied(k.kind, ones(k.kind), k.fault);
        ASSERT_EQ(build(), 0);
        EXPECT_EQ(part_device_names(), k.devices);
        // Every part is built once: one load resistor per terminal besides.
        EXPECT_EQ(int(devices().size() - part_devices().size()),
                  k.kind == 9 && !k.fault ? 4 : kind_terminal_counts[k.kind]);
    }
}

TEST_F(DeviceBuilderTest, TwoTerminalPartsTakeTheirNodesAndValues)
{
    Component* c = tied(KIND_RESISTOR, {470});
    ASSERT_EQ(build(), 0);
    // at(0) throws on an empty list, so a part that built nothing fails the test instead of
    // reading past the end. The 470-ohm resistor is told from the loads by its value alone.
    auto* r = dynamic_cast<CResistor*>(part_devices().at(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->a, node_of(c, 0));
    EXPECT_EQ(r->b, node_of(c, 1));
    EXPECT_DOUBLE_EQ(r->conductance, 1.0 / 470);

    TearDown();
    SetUp();
    c = tied(KIND_DC_VOLTAGE_SOURCE, {9});
    ASSERT_EQ(build(), 0);
    auto* v = dynamic_cast<CDCVolt*>(part_devices().at(0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->a, node_of(c, 0));
    EXPECT_EQ(v->b, node_of(c, 1));
    EXPECT_DOUBLE_EQ(v->volts, 9);
}

TEST_F(DeviceBuilderTest, TheDiodeSeriesResistanceMovesTheAnodeToAnInternalNode)
{
    // The second value is the series resistance: 10 ohms gives the conductance 0.1 checked below.
    // The path is terminal 0, resistor, internal node, diode, terminal 1.
    Component* d = tied(KIND_DIODE, {1e-14, 10, 0, 0.75, 0, 0.5, 0, 0});
    ASSERT_EQ(build(), 0);
    auto devs = part_devices();
    ASSERT_EQ(devs.size(), 2u);  // no capacitance: p2 and p4 are 0
    auto* rs = dynamic_cast<CResistor*>(devs[0]);
    auto* diode = dynamic_cast<CDiode*>(devs[1]);
    ASSERT_TRUE(rs && diode);
    // Internal nodes are numbered after the circuit's own nodes, starting at node_count. One
    // internal node therefore leaves next_row at node_count + 1, which the last check uses to
    // prove that no further row was taken.
    const int internal = current_circuit->node_count;  // the first internal row
    EXPECT_EQ(rs->a, internal);
    EXPECT_EQ(rs->b, node_of(d, 0));
    EXPECT_DOUBLE_EQ(rs->conductance, 0.1);
    EXPECT_EQ(diode->node_a(), internal);
    EXPECT_EQ(diode->node_b(), node_of(d, 1));
    EXPECT_DOUBLE_EQ(diode->saturation_current(), 1e-14);
    EXPECT_EQ(current_circuit->next_row, internal + 1);
}

TEST_F(DeviceBuilderTest, TheBipolarNetworkUsesTwoInternalNodesForItsSenseSources)
{
    // The zeros matter as much as the three values set: they remove the resistors and capacitors,
    // so A and B are the only internal nodes and their numbers can be predicted.
    std::vector<double> v(19, 0.0);
    v[0] = 1e-15;  // IS
    v[1] = 100;  // BF
    v[2] = 2;  // BR
    Component* q = tied(KIND_BIPOLAR_TRANSISTOR, v);
    ASSERT_EQ(build(), 0);
    auto devs = part_devices();
    ASSERT_EQ(part_device_names(), (std::vector<std::string>{"CDiode", "CDiode", "CGPIcIs"}));
    // A and B are the far ends of the two sense branches that start at terminal 0. The first diode
    // runs from B to terminal 2, so its current passes through the second branch, where the source
    // can measure it.
    const int A = current_circuit->node_count, B = A + 1;
    auto* de = dynamic_cast<CDiode*>(devs[0]);
    EXPECT_EQ(de->node_a(), B);
    EXPECT_EQ(de->node_b(), node_of(q, 2));
    // The saturation current is divided by BF, here 1e-15 / 100 = 1e-17. EXPECT_DOUBLE_EQ compares
    // relative to the size of the numbers; an ordinary absolute tolerance would accept nearly
    // anything this small.
    EXPECT_DOUBLE_EQ(de->saturation_current(), 1e-15 / 100);
    auto* src = dynamic_cast<CGPIcIs*>(devs[2]);
    EXPECT_EQ(src->s1, node_of(q, 0));
    EXPECT_EQ(src->s2, A);
    EXPECT_EQ(src->s4, B);
    EXPECT_EQ(src->o1, node_of(q, 1));
    EXPECT_EQ(src->o2, node_of(q, 2));
    EXPECT_DOUBLE_EQ(src->BF, 100);
    EXPECT_DOUBLE_EQ(src->BR, 2);
}

TEST_F(DeviceBuilderTest, TheTransformerDrivesItsSecondaryHalvesFromThePrimary)
{
    // Ratio 1/2 (value 2), no resistances or inductances.
    Component* x = tied(KIND_TRANSFORMER, {2, 0, 0, 0, 0});
    ASSERT_EQ(build(), 0);
    // The resistors and inductors in the table's list for this kind are gone because their values
    // are 0. What is left is two current-sensing sources followed by two voltage sources.
    auto devs = part_devices();
    ASSERT_EQ(part_device_names(), (std::vector<std::string>{"CIcIs", "CIcIs", "CVcVs", "CVcVs"}));
    auto* top = dynamic_cast<CVcVs*>(devs[2]);
    auto* bottom = dynamic_cast<CVcVs*>(devs[3]);
    // The value 2 means a ratio of 1/2, and each half of the secondary gives half of that voltage:
    // 0.5 / 2 = 0.25. The current gain checked further down is the undivided 0.5.
    EXPECT_DOUBLE_EQ(top->gain, 0.25);
    EXPECT_EQ(top->c1, node_of(x, 0));
    EXPECT_EQ(top->c2, node_of(x, 1));
    EXPECT_EQ(bottom->o2, node_of(x, 3));
    // Both halves meet at this node, so their voltages add up between the outer terminals, 2 times
    // 0.25 making the whole ratio of 0.5.
    EXPECT_EQ(top->o2, bottom->o1);  // the centre tap's new node
    auto* sense = dynamic_cast<CIcIs*>(devs[0]);
    EXPECT_EQ(sense->s2, node_of(x, 2));
    EXPECT_DOUBLE_EQ(sense->gain, 0.5);
}

TEST_F(DeviceBuilderTest, AnOpAmpWithoutPolesIsASingleStage)
{
    // The values not set below stay 0. That removes the CCapacitor and COpAmpInt stages seen in
    // the kind table, together with the sources at the input, and leaves the input resistor, the
    // output resistor and the output stage.
    std::vector<double> v(12, 0.0);
    v[0] = 1e5;  // gain
    v[1] = 1e6;  // input resistance
    v[2] = 75;  // output resistance
    v[3] = 12;
    v[4] = -12;
    v[8] = 5e5;  // slew rate
    tied(KIND_OPAMP, v);
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(part_device_names(),
              (std::vector<std::string>{"CResistor", "CResistor", "COpAmpOut"}));
    EXPECT_EQ(current_circuit->next_row, current_circuit->node_count);  // no internal node
    EXPECT_EQ(current_circuit->internal_ground, 1);
}

// The device list holds the fault's own device first and the part's resistor last. The conductance
// check therefore looks at what the fault added, not at the 1000 ohms of the part.
struct FaultCase {
    const char* fault;
    std::vector<std::string> devices;
    double first_conductance;  // of the first device when it is a resistor; 0: not checked
};

TEST_F(DeviceBuilderTest, FaultsChangeTheDevices)
{
    // Without an R setting a leak is 100 ohms, a short 1e-6 ohms and an open 1e12 ohms. Rl, Rs and
    // Ro replace these for the string they stand in: Rl50 turns the leak's 1/100 into 1/50. A
    // short of 0 ohms has no finite conductance and becomes a 0 V source.
    const std::vector<FaultCase> cases = {
        {"L0,1", {"CResistor", "CResistor"}, 1.0 / 100},
        {"S0,1", {"CResistor", "CResistor"}, 1e6},
        {"O0", {"CResistor", "CResistor"}, 1e-12},
        {"Rl50L0,1", {"CResistor", "CResistor"}, 1.0 / 50},
        {"Ro1e6O1", {"CResistor", "CResistor"}, 1e-6},
        {"Rs0S0,1", {"CDCVolt", "CResistor"}, 0},
        {"L0,5O7S9,0", {"CResistor"}, 0},  // indexes outside the part are ignored
        {"xyz?", {"CResistor"}, 0},  // unknown letters are skipped
    };
    for (const FaultCase& f : cases) {
        SCOPED_TRACE(f.fault);
        TearDown();
        SetUp();
        Component* c = tied(KIND_RESISTOR, {1000}, f.fault);
        ASSERT_EQ(build(), 0);
        auto devs = part_devices();
        EXPECT_EQ(part_device_names(), f.devices);
        // The name check does not stop the test, so the list may be shorter than expected here and
        // is tested before devs[0] is read.
        if (f.first_conductance != 0.0 && !devs.empty()) {
            if (auto* r = dynamic_cast<CResistor*>(devs[0])) {
                // The tolerance scales with the expected value because the conductances run from
                // 1e-12 to 1e6. A fixed one would be too loose at one end or too strict at the
                // other.
                EXPECT_NEAR(r->conductance, f.first_conductance, f.first_conductance * 1e-9);
            }
        }
        // An open terminal puts its large resistance between the outside node and a new internal
        // node. Only the opened end of the part moves; terminal 1 stays on its outside node.
        if (std::string(f.fault) == "O0") {
            // The part's own resistor now starts at the new internal node.
            auto* own = dynamic_cast<CResistor*>(devs[1]);
            EXPECT_EQ(own->a, current_circuit->node_count);
            EXPECT_EQ(own->b, node_of(c, 1));
        }
        if (std::string(f.fault) == "Rs0S0,1") {
            auto* v = dynamic_cast<CDCVolt*>(devs[0]);
            EXPECT_EQ(v->a, node_of(c, 0));
            EXPECT_EQ(v->b, node_of(c, 1));
            EXPECT_EQ(v->volts, 0.0);
        }
    }
}

// The loop has two nodes and no ground, so its voltages would have no fixed level. The reference
// joins node 0 to ground and comes last in the list. As the only tie to ground it carries no
// current, so it does not disturb the voltages between the nodes.
TEST_F(DeviceBuilderTest, ACircuitWithoutGroundGetsAOneOhmReference)
{
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {10});
    Component* r = part(KIND_RESISTOR, {100});
    wire(b, 0, r, 0);
    wire(b, 1, r, 1);
    ASSERT_EQ(build(), 0);
    auto devs = devices();
    ASSERT_EQ(devs.size(), 3u);
    auto* ref = dynamic_cast<CResistor*>(devs.back());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->a, 0);
    EXPECT_EQ(ref->b, -1);
    EXPECT_DOUBLE_EQ(ref->conductance, 1.0);
}

TEST_F(DeviceBuilderTest, NoReferenceWhenADeviceTiesTheCircuitToGround)
{
    std::vector<double> v = ones(KIND_OPAMP);
    v[2] = 75;  // output resistance: not a 1-ohm resistor
    Component* op = part(KIND_OPAMP, v);
    Component* r = part(KIND_RESISTOR, {100});
    Component* r2 = part(KIND_RESISTOR, {100});
    wire(op, 0, r, 0);
    wire(op, 1, r, 1);
    wire(op, 2, r2, 0);
    ASSERT_EQ(build(), 0);
    // The circuit has no ground part either, yet no plain resistor of exactly 1 ohm to ground may
    // appear: the op-amp's own devices already refer to ground.
    for (CDevice* d : devices()) {
        auto* res = dynamic_cast<CResistor*>(d);
        EXPECT_FALSE(res && device_name(d) == "CResistor" && res->b == -1 &&
                     res->conductance == 1.0);
    }
}

struct ErrorCase {
    const char* name;
    int error;
    int message;
};

// These tests go through run() rather than build(), because they check what the user gets to see:
// the message number reported to the host as well as the error code.
class ConnectionErrorTest : public DeviceBuilderTest {
protected:
    void expect_run_error(int error, int message)
    {
        run();
        EXPECT_EQ(SimError, error);
        // back() on an empty vector is undefined, hence the assertion first. A failed ASSERT
        // leaves only this helper, not the calling test.
        ASSERT_FALSE(host.info_messages.empty());
        EXPECT_EQ(host.info_messages.back(), message);
        EXPECT_EQ(current_results, nullptr);  // a failed run's results are not shown
    }
};

TEST_F(ConnectionErrorTest, AShortedVoltageSource)
{
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {10});
    // Both terminals land on one net, so the source forms a loop by itself. No second source is
    // needed for the error.
    wire(b, 0, b, 1);
    expect_run_error(SIM_VSOURCE_LOOP, 93);
}

TEST_F(ConnectionErrorTest, TwoVoltageSourcesInParallel)
{
    Component* b1 = part(KIND_DC_VOLTAGE_SOURCE, {10});
    Component* b2 = part(KIND_AC_VOLTAGE_SOURCE, {10, 50, 0});
    // Connectors make the two shared nets because a terminal takes a single wire. One source is DC
    // and the other AC: the check concerns how they are connected, not whether their voltages
    // agree.
    Component* k1 = part(KIND_CONNECTOR);
    Component* k2 = part(KIND_CONNECTOR);
    Component* r = part(KIND_RESISTOR, {100});
    Component* g = ground();
    wire(b1, 0, k1, 0);
    wire(b2, 0, k1, 1);
    wire(r, 0, k1, 2);
    wire(b1, 1, k2, 0);
    wire(b2, 1, k2, 1);
    wire(r, 1, k2, 2);
    wire(g, 0, k2, 3);
    expect_run_error(SIM_VSOURCE_LOOP, 93);
}

TEST_F(ConnectionErrorTest, AShortedInductor)
{
    Component* l = part(KIND_INDUCTOR, {1e-3});
    // The source and resistor make a sound circuit of their own, which leaves the shorted inductor
    // as the one thing to report.
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {1});
    Component* r = part(KIND_RESISTOR, {10});
    wire(l, 0, l, 1);
    wire(b, 0, r, 0);
    wire(b, 1, r, 1);
    expect_run_error(SIM_INDUCTOR_SHORTED, 94);
}

TEST_F(ConnectionErrorTest, ACurrentSourceWithAnOpenTerminal)
{
    // Terminal 1 is never wired, so the source's current has nowhere to go. The resistor and
    // ground at the other end do not help.
    Component* i = part(KIND_DC_CURRENT_SOURCE, {1e-3});
    Component* r = part(KIND_RESISTOR, {10});
    Component* g = ground();
    wire(i, 0, r, 0);
    wire(r, 1, g, 0);
    expect_run_error(SIM_CURRENT_SOURCE_ALONE, 95);
}

TEST_F(ConnectionErrorTest, ACurrentSourceIntoACapacitorAlone)
{
    // Source -> ammeter -> a node that only a capacitor takes to ground: no DC
    // path, although no terminal is alone on its net.
    Component* i = part(KIND_DC_CURRENT_SOURCE, {1e-3});
    Component* a = part(KIND_AMMETER, {1e-3});
    Component* c = part(KIND_CAPACITOR, {1e-6});
    wire(i, 1, a, 0);
    wire(a, 1, c, 0);
    wire(c, 1, ground(), 0);  // a terminal carries one wire
    wire(i, 0, ground(), 0);
    expect_run_error(SIM_CURRENT_SOURCE_ALONE, 95);
}

TEST_F(DeviceBuilderTest, ATimeDelaySwitchRunsWithItsUnusedTerminalFree)
{
    // Terminals 0-2 wired, terminal 3 (unused by the model) free: the run goes
    // on (the free terminal once was a zero row: "run error 2").
    Component* sw = part(KIND_TIME_DELAY_SWITCH, {0, 0, 1e-3, 2e-3});
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {1});
    Component* a = part(KIND_AMMETER, {1e-3});
    Component* r1 = part(KIND_RESISTOR, {10});
    Component* r2 = part(KIND_RESISTOR, {10});
    wire(b, 0, sw, 0);
    wire(sw, 1, r1, 0);
    wire(sw, 2, a, 0);
    wire(a, 1, r2, 0);
    wire(r1, 1, ground(), 0);  // a terminal carries one wire
    wire(r2, 1, ground(), 0);
    wire(b, 1, ground(), 0);
    run();
    // Both a finished run and a stopped one count as success. The point is that the solver reports
    // no error and the host gets no message.
    EXPECT_TRUE(SimError == 0 || SimError == SIM_STOPPED) << SimError;
    EXPECT_TRUE(host.info_messages.empty());
}

TEST_F(ConnectionErrorTest, ACapacitorWithAnOpenTerminalButNotAResistor)
{
    Component* c = part(KIND_CAPACITOR, {1e-6});
    Component* r = part(KIND_RESISTOR, {10});
    Component* g = ground();
    wire(c, 0, r, 0);
    wire(r, 1, g, 0);
    expect_run_error(SIM_CAPACITOR_ALONE, 96);

    // A resistor in the capacitor's place is built normally.
    SimError = 0;
    host.info_messages.clear();
    Component* r2 = part(KIND_RESISTOR, {10});
    Component* g2 = ground();
    // The wire goes first: r's terminal 0 must be free before r2 can take it, and the capacitor is
    // freed only once nothing is attached to it. Left in place, it would raise the same error
    // again.
    delete_wire(term(c, 0)->wire);
    wire(r2, 0, r, 0);
    o_free(c);
    (void)g2;
    // Terminal 1 of r2 is as open as the capacitor's was. An open resistor simply carries no
    // current, so the build succeeds.
    EXPECT_EQ(build(), 0);
}

TEST_F(DeviceBuilderTest, ExtensionPartsAreNotAvailableYet)
{
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {10});
    Component* r = part(KIND_RESISTOR, {100});
    wire(b, 0, r, 0);
    wire(b, 1, r, 1);
    // Built-in kinds are numbered from 0, so their count is the first number beyond them. The
    // source and resistor are valid on their own, which makes the added part the reason for the
    // refusal.
    Component* chip = part(BUILTIN_KIND_COUNT);
    wire(chip, 0, r, 0);
    run();
    // The refusal reaches the host as a text, not as a numbered message, and it is given exactly
    // once. SimState at 0 shows that no simulation is left active.
    ASSERT_EQ(host.info_texts.size(), 1u);
    EXPECT_EQ(host.info_texts[0], MSG_EXTENSIONS_UNAVAILABLE);
    EXPECT_TRUE(host.info_messages.empty());
    EXPECT_EQ(SimState, 0);
}

TEST_F(DeviceBuilderTest, ADividerWithAVoltmeterSolvesItsDCPoint)
{
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {12});
    Component* r1 = part(KIND_RESISTOR, {1000});
    Component* r2 = part(KIND_RESISTOR, {2000});
    // At 1e9 ohms across the 2000-ohm resistor the meter lowers the middle voltage by about 5e-6
    // V, far inside the 1e-3 tolerance around 8 V.
    Component* vm = part(KIND_VOLTMETER, {1e9});
    Component* k = part(KIND_CONNECTOR);
    Component* g = ground();
    Component* k2 = part(KIND_CONNECTOR);
    wire(b, 0, r1, 0);
    wire(r1, 1, k, 0);
    wire(k, 1, r2, 0);
    wire(k, 2, vm, 0);
    wire(r2, 1, k2, 0);
    wire(vm, 1, k2, 1);
    wire(b, 1, k2, 2);
    wire(g, 0, k2, 3);
    run();
    ASSERT_EQ(SimError, 0);
    ASSERT_NE(current_results, nullptr);
    // Results are looked up through the terminal's global number. The lookup is checked for a
    // negative answer before it is used as an index.
    const int mid = result_node_of_terminal(term(vm, 0)->global_number);
    ASSERT_GE(mid, 0);
    EXPECT_NEAR(current_results->values[mid], 12.0 * 2000 / 3000, 1e-3);
    const int top = result_node_of_terminal(term(b, 0)->global_number);
    EXPECT_NEAR(current_results->values[top], 12.0, 1e-6);
    // Devices call ground -1, but the results give it a node of its own, the last one.
    EXPECT_EQ(result_node_of_terminal(term(g, 0)->global_number), current_results->node_count - 1);
}

}  // namespace

namespace {

// Model values that would divide by zero give finite devices.
TEST_F(DeviceBuilderTest, ZeroDivisorsInModelsGiveFiniteValues)
{
    // The saturation currents are divided by BF and BR, as the 1e-15 / 100 case above shows, so
    // zeros here would give infinity without a guard.
    std::vector<double> v(19, 0.0);
    v[0] = 1e-15;  // BF and BR stay 0
    tied(KIND_BIPOLAR_TRANSISTOR, v);
    ASSERT_EQ(build(), 0);
    for (CDevice* d : part_devices()) {
        if (auto* diode = dynamic_cast<CDiode*>(d)) {
            EXPECT_TRUE(std::isfinite(diode->saturation_current()));
        }
    }

    TearDown();
    SetUp();
    // A ratio value of 0 would mean 1/0. The expected outcome is a gain of exactly 0 in both
    // source types, so the secondary is dead rather than infinite.
    tied(KIND_TRANSFORMER, {0, 0, 0, 0, 0});
    ASSERT_EQ(build(), 0);
    for (CDevice* d : part_devices()) {
        if (auto* s = dynamic_cast<CIcIs*>(d)) {
            EXPECT_EQ(s->gain, 0.0);
        }
        if (auto* s = dynamic_cast<CVcVs*>(d)) {
            EXPECT_EQ(s->gain, 0.0);
        }
    }

    TearDown();
    SetUp();
    std::vector<double> op(12, 1.0);
    // The other values stay at 1, so just the missing gain is tried. The test asks only that the
    // part still builds devices.
    op[0] = 0;  // no gain
    tied(KIND_OPAMP, op);
    ASSERT_EQ(build(), 0);
    EXPECT_FALSE(part_devices().empty());
}

// A long chain of connectors is followed without exhausting the stack.
TEST_F(DeviceBuilderTest, ALongConnectorChainIsNumbered)
{
    Component* r = part(KIND_RESISTOR, {100});
    Element* prev = r;
    int prev_term = 1;
    // Each connector is entered at terminal 0 and left at terminal 2. The chain is one net of 2000
    // parts, so a numbering that recursed from part to part would go about that deep.
    for (int i = 0; i < 2000; ++i) {
        Component* k = part(KIND_CONNECTOR);
        wire(prev, prev_term, k, 0);
        prev = k;
        prev_term = 2;
    }
    Component* g = ground();
    wire(prev, prev_term, g, 0);
    Numbered n = number();
    EXPECT_EQ(SimError, 0);
    // The resistor's free terminal is one node, and the whole chain with its ground is the other.
    // Ground is counted here and numbered last, which gives 1.
    EXPECT_EQ(n.nodes, 2);
    EXPECT_EQ(node_of(r, 1), 1);
}

}  // namespace

namespace {

// A resistor inside a subcircuit instance is built once, on the outside
// nodes its contacts join, and the instance's built flags record it.
TEST_F(DeviceBuilderTest, PartsInsideSubcircuitsAreBuiltOnTheirInstanceNodes)
{
    ResistorDefinition def = resistor_definition(2000);
    Component* inner = def.inner;
    Component* b = part(KIND_DC_VOLTAGE_SOURCE, {10});
    Element* inst = instance_of(def);
    auto& m = world.macros[inst];
    Component* g = ground();
    Component* g2 = ground();
    wire(b, 0, inst, 0);
    wire(inst, 1, g, 0);
    wire(b, 1, g2, 0);
    ASSERT_EQ(build(), 0);
    std::vector<CResistor*> resistors;
    for (CDevice* d : devices())
        if (device_name(d) == "CResistor") resistors.push_back(dynamic_cast<CResistor*>(d));
    // No load resistors are used and the circuit has a ground, so the one plain resistor in the
    // list can only be the inner part. A second one would mean it was built twice.
    ASSERT_EQ(resistors.size(), 1u);
    EXPECT_EQ(resistors[0]->a, node_of(b, 0));
    EXPECT_EQ(resistors[0]->b, -1);
    EXPECT_DOUBLE_EQ(resistors[0]->conductance, 1.0 / 2000);
    MacroNumbering& mn = m.numbering;
    // The built flags of all instance paths share one array. path_offsets gives the start of a
    // path's block, and the inner terminal's global number is the position within it.
    EXPECT_EQ(mn.built[mn.path_offsets[0] + term(inner, 0)->global_number], 1);
    EXPECT_EQ(mn.built[mn.path_offsets[0] + term(inner, 1)->global_number], 1);
    // Top-level terminals carry the built mark instead.
    EXPECT_TRUE(term(b, 0)->flags & NODE_MARK);
}

TEST(Classification, KindFlagsRaiseTheClass)
{
    // The class only goes up, and the highest flag wins: not linear gives 1, time-varying 2,
    // switching 3, time domain 4. Kind 21 has both switching and time-varying and goes from 1 to
    // 3; a meter adds its run flag without touching the class.
    struct Case {
        int kind, flags, cls_in, cls_out, run_flags;
    } cases[] = {
        {1, KF_LINEAR, 0, 0, 0},
        {4, 0, 0, 1, 0},  // not linear
        {6, KF_LINEAR | KF_TIME_VARYING, 0, 2, 0},
        {21, KF_LINEAR | KF_SWITCHING | KF_TIME_VARYING, 1, 3, 0},
        {50, KF_TIME_DOMAIN | KF_SWITCHING, 0, 4, 0},
        {12, KF_LINEAR | KF_METER, 0, 0, RUN_METER},
        {KIND_LED, 0, 2, 2, RUN_LED},  // a lower raise keeps the class
    };
    for (const auto& c : cases) {
        // Starting from 0 in each round shows exactly the run flags that this one part
        // contributes.
        int rf = 0;
        EXPECT_EQ(classify_component(c.kind, c.flags, c.cls_in, &rf), c.cls_out) << c.kind;
        EXPECT_EQ(rf, c.run_flags) << c.kind;
    }
}

}  // namespace
