// The device base, device lists, the part link, the circuit object and the
// engine allocation with its failure paths.
#include <gtest/gtest.h>

#include <vector>

#include "engine/circuit/circuit.h"
#include "engine/devices/device.h"
#include "engine/devices/resistors.h"
#include "engine/circuit/run_state.h"
#include "engine/circuit/sim_alloc.h"
#include "engine/devices/sources.h"
#include "gprim/core/memory.h"
#include "engine/circuit/engine_services.h"

namespace {

// A device that records its construction and destruction.
namespace {
// The counter belongs to the test, and the destructor writes through it, so it must outlive the
// probe. Tests that pass one therefore delete the list or circuit inside their own body.
class Probe : public CDevice {
public:
    explicit Probe(int bits, int* alive = nullptr) : m_alive(alive)
    {
        add_caps(bits);
        if (m_alive) ++*m_alive;
    }
    ~Probe() override
    {
        if (m_alive) --*m_alive;
    }
    void load_ac(int, double) override {}

private:
    // Not owned. Null means this probe is not counted.
    int* m_alive;
};
}  // namespace

namespace {
// The error code, the current circuit, the steady-state delay and the arena limit are shared by
// the whole process, so each test has to start and end with them reset.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimError = 0;
        reset_steady_state_delay();
    }
    void TearDown() override
    {
        // Runs after the locals of the test body are gone. A device that still points into one of
        // them, such as a Part or a counter, must be deleted before the body returns.
        delete_circuit();
        SimError = 0;
        // Lifts the limit even when a failed ASSERT left the test before its own call.
        mem_test_arena_limit(-1);
        reset_steady_state_delay();
    }
};
}  // namespace

TEST_F(EngineTest, BaseDefaults)
{
    Probe p(0);
    EXPECT_EQ(p.caps, 0);
    EXPECT_EQ(p.break_time, 0.0);
    EXPECT_EQ(p.load_nonlinear(1, 1, 0), 0.0);
    EXPECT_EQ(p.is_converged(), 1);
    EXPECT_EQ(p.next_breakpoint(0), 0.0);
    EXPECT_EQ(p.next_frequency(0), 0.0);
    EXPECT_EQ(p.change_value(1), -1);
    EXPECT_EQ(p.is_device_of(nullptr, nullptr, 0), 0);
    // Capability bits accumulate: 0x80 and then 0x01 give 0x81.
    p.add_caps(0x80);
    p.add_caps(0x01);
    p.set_break_time(2.5);
    EXPECT_EQ(p.caps, 0x81);
    EXPECT_EQ(p.break_time, 2.5);
}

TEST_F(EngineTest, JunctionLimit)
{
    const double vt = 0.025, vcrit = 0.6;
    struct Case {
        double v_new, v_old, expected;
    };
    // With these constants the third case limits a jump from 0.7 to 1.0 to 0.7 + 0.025 ln 13,
    // about 0.764. The fourth, coming from -0.2, gives 0.025 ln 32, about 0.087.
    const Case cases[] = {
        {0.5, 0.0, 0.5},  // below Vcrit
        {0.65, 0.64, 0.65},  // small step
        {1.0, 0.7, 0.7 + vt * std::log((1.0 - 0.7) / vt + 1)},  // rising from above 0
        {0.8, -0.2, vt * std::log(0.8 / vt)},  // from at or below 0
        {0.7, 0.9, 0.7},  // falling: unchanged
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CDevice::limit_junction_voltage(c.v_new, c.v_old, vcrit, vt), c.expected);
}

TEST_F(EngineTest, EmptyDevListHasNoArray)
{
    DevList list(16);
    EXPECT_EQ(list.items(), nullptr);
    EXPECT_EQ(list.count(), 0);
    DevIter it(list);
    EXPECT_EQ(it.first(), nullptr);
    EXPECT_EQ(it.next(), nullptr);
    list.delete_all();
    EXPECT_EQ(list.items(), nullptr);
}

TEST_F(EngineTest, DevListGrowsByItsStepAndIteratesInOrder)
{
    int alive = 0;
    DevList list(2);
    std::vector<CDevice*> made;
    list.append(nullptr);  // ignored
    for (int i = 0; i < 5; i++) {
        made.push_back(new Probe(0, &alive));
        list.append(made.back());
    }
    EXPECT_EQ(list.count(), 5);
    // An index one past the last device gives null.
    EXPECT_EQ(list.at(5), nullptr);
    DevIter it(list);
    int k = 0;
    for (CDevice* d = it.first(); d; d = it.next()) EXPECT_EQ(d, made[k++]);
    EXPECT_EQ(k, 5);
    EXPECT_EQ(it.current(), nullptr);
    list.delete_all();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.items(), nullptr);
}

TEST_F(EngineTest, CircuitCountsAndSettings)
{
    struct Case {
        int nodes, ground, digital;
        double tol, fgen;
        int points;
        int node_count;
        double tolerance, ramp;
    };
    // The ground node gets no row, so 5 nodes with ground leave 4. A tolerance of 0 selects 0.01.
    // The ramp time is 1 / (fgen * points), here 1 / (1000 * 100) = 1e-5, and 0 when either factor
    // is 0.
    const Case cases[] = {
        {5, 1, 0, 0.0, 1000, 100, 4, 0.01, 1e-5},
        {5, 0, 2, 0.001, 0, 100, 5, 0.001, 0.0},
        {1, 1, 0, 0.0, 50, 0, 0, 0.01, 0.0},
    };
    for (const Case& c : cases) {
        circuit ck(c.nodes, c.ground, c.digital, c.tol, c.fgen, c.points);
        EXPECT_EQ(ck.node_count, c.node_count);
        EXPECT_EQ(ck.next_row, c.node_count);
        EXPECT_EQ(ck.digital_count, c.digital);
        EXPECT_EQ(ck.has_ground, c.ground);
        EXPECT_EQ(ck.tolerance, c.tolerance);
        EXPECT_DOUBLE_EQ(ck.ramp_time, c.ramp);
        EXPECT_EQ(ck.branch_count, 0);
        EXPECT_EQ(ck.flags, 0);
        EXPECT_EQ(ck.all.count(), 0);
    }
}

TEST_F(EngineTest, BranchRowsFollowEveryNodeRow)
{
    // The circuit must be current before any source is made, because the source's constructor
    // takes its branch from it.
    current_circuit = new circuit(3, 0, 0);
    auto* v1 = new CDCVolt(0, -1, 1.0);
    const int internal = current_circuit->new_node();  // row 3, made after v1's branch
    auto* v2 = new CDCVolt(internal, -1, 1.0);
    current_circuit->all.append(v1);
    current_circuit->all.append(v2);
    // Branch rows can be settled only once the last node exists. Nodes hold rows 0 to 3, so the
    // two branches get 4 and 5 and the dimension is 4 + 2 = 6. Until then a source's branch is
    // only a handle, which branch_row_of turns into a row.
    current_circuit->fix_dimension();
    EXPECT_EQ(internal, 3);
    EXPECT_EQ(current_circuit->next_row, 4);
    EXPECT_EQ(current_circuit->dimension(), 6);
    EXPECT_EQ(branch_row_of(v1->branch), 4);
    EXPECT_EQ(branch_row_of(v2->branch), 5);
}

TEST_F(EngineTest, CapabilityListsKeepTheBuildingOrder)
{
    current_circuit = new circuit(2, 0, 0);
    circuit* c = current_circuit;
    // a carries two bits and must appear in two lists; e carries none and stays in the full list
    // only.
    CDevice* a = new Probe(0x01 | 0x04);
    CDevice* b = new Probe(0x02);
    CDevice* d = new Probe(0x01 | 0x80);
    CDevice* e = new Probe(0);
    for (CDevice* dev : {a, b, d, e}) c->all.append(dev);
    // The lists are filled from the devices already in the full list, so this comes after the last
    // append.
    c->build_cap_lists();
    const DevList& steps = c->cap_list(CAP_STEP);
    ASSERT_EQ(steps.count(), 2);
    EXPECT_EQ(steps.at(0), a);
    EXPECT_EQ(steps.at(1), d);
    EXPECT_EQ(c->cap_list(CAP_NONLINEAR).at(0), b);
    EXPECT_EQ(c->cap_list(CAP_DISCRETE).at(0), a);
    EXPECT_EQ(c->cap_list(CAP_FIXED_BREAK).at(0), d);
    EXPECT_EQ(c->cap_list(CAP_ACCEPT).count(), 0);
    EXPECT_EQ(c->cap_list(CAP_ACCEPT).items(), nullptr);
}

TEST_F(EngineTest, DeletingTheCircuitDeletesEveryDevice)
{
    int alive = 0;
    current_circuit = new circuit(2, 0, 0);
    // Each probe will also sit in the step list. Deleting through both lists would take the
    // counter below zero, so the final 0 shows that one list alone owns the devices.
    for (int i = 0; i < 300; i++) current_circuit->all.append(new Probe(0x01, &alive));
    current_circuit->build_cap_lists();
    current_circuit->step = mat_create(2, 0);
    EXPECT_EQ(alive, 300);
    delete_circuit();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(current_circuit, nullptr);
    delete_circuit();  // nothing left: harmless
}

TEST_F(EngineTest, AcFrequencyRange)
{
    circuit c(1, 0, 0);
    // The first frequency sets both ends of the range; later ones can only widen it.
    c.note_ac_frequency(50);
    EXPECT_EQ(c.lowest_ac_frequency, 50.0);
    EXPECT_EQ(c.highest_ac_frequency, 50.0);
    c.note_ac_frequency(1000);
    c.note_ac_frequency(10);
    EXPECT_EQ(c.lowest_ac_frequency, 10.0);
    EXPECT_EQ(c.highest_ac_frequency, 1000.0);
}

// A part record of the kind the builder hands to devices.
namespace {
// The reference handed out holds pointers into this object, so a Part must neither move nor die
// while a device uses it.
struct Part {
    double values[2] = {6, 12};
    int16_t live = 1;
    CDevice* device = nullptr;
    PartRef ref()
    {
        PartRef r;
        // The address serves only as an identity to compare. No Component lies behind it, so
        // nothing may read through this pointer.
        r.component = reinterpret_cast<Component*>(this);
        r.live_state = &live;
        r.device = &device;
        r.si = values;
        r.raw = values;
        r.count = 2;
        return r;
    }
};
}  // namespace

TEST_F(EngineTest, FindDeviceOfComponent)
{
    Part top, inner;
    int instance = 0;
    EXPECT_EQ(find_device_of_component(reinterpret_cast<Component*>(&top), nullptr, 0), nullptr);
    current_circuit = new circuit(2, 0, 0);
    auto* lamp = new CBulb(0, 1, top.ref(), nullptr, 0);
    auto* lamp2 = new CBulb(0, 1, inner.ref(), &instance, 3);
    // A device without a part, which the search has to pass over.
    current_circuit->all.append(new CResistor(0, 1, 1));
    current_circuit->all.append(lamp);
    current_circuit->all.append(lamp2);
    auto* ctop = reinterpret_cast<Component*>(&top);
    auto* cin = reinterpret_cast<Component*>(&inner);
    EXPECT_EQ(find_device_of_component(ctop, nullptr, 0), lamp);
    EXPECT_EQ(find_device_of_component(ctop, &instance, 7), lamp);  // no context: any
    // A part inside an instance matches only if both the instance pointer and the index agree;
    // index 2 or a null instance finds nothing.
    EXPECT_EQ(find_device_of_component(cin, &instance, 3), lamp2);
    EXPECT_EQ(find_device_of_component(cin, &instance, 2), nullptr);
    EXPECT_EQ(find_device_of_component(cin, nullptr, 3), nullptr);
    // The devices point into the parts: they go before the parts do.
    delete_circuit();
}

TEST_F(EngineTest, PartLinkDrivesTheComponentOnlyWhileRegistered)
{
    Part p;
    p.live = 1;
    Probe first(0), second(0);
    {
        CComp a(p.ref(), &first, nullptr, 0);
        // The link enters its device in the part when it is constructed.
        EXPECT_EQ(p.device, &first);
        EXPECT_EQ(a.state(), 1);
        EXPECT_TRUE(a.is_on());
        a.set_state(9);
        EXPECT_EQ(p.live, 9);
        {
            CComp b(p.ref(), &second, nullptr, 0);  // the later one is registered
            // A new link takes its first state from the part's live value, which a has just set to
            // 9.
            EXPECT_EQ(b.state(), 9);
            EXPECT_EQ(p.device, &second);
            a.set_state(2);
            EXPECT_EQ(p.live, 9);  // a no longer drives the display
            EXPECT_EQ(a.state(), 2);
            EXPECT_FALSE(a.is_on());
        }
        // Destroying the registered link clears the entry; it does not go back to a.
        EXPECT_EQ(p.device, nullptr);
    }
    EXPECT_EQ(p.device, nullptr);
}

TEST_F(EngineTest, LiveRedrawHookIsCalledOnStateChanges)
{
    // Static, so that the lambda can reach it without a capture. It outlives the test, hence the
    // clear.
    static std::vector<Component*> redrawn;
    redrawn.clear();
    engine_services.live_state_redraw = [](Component* c) { redrawn.push_back(c); };
    Part p;
    current_circuit = new circuit(2, 0, 0);
    auto* lamp = new CBulb(0, 1, p.ref(), nullptr, 0);
    current_circuit->all.append(lamp);
    current_circuit->fix_dimension();
    current_circuit->working = mat_create(current_circuit->dimension(), 0);
    current_circuit->working->x[0] = 13;  // above the 12 V rating
    // The check itself burns the lamp out, stores the new state and returns 0 to ask for another
    // pass.
    EXPECT_EQ(lamp->is_converged(), 0);
    EXPECT_EQ(p.live, 2);
    ASSERT_EQ(redrawn.size(), 1u);
    EXPECT_EQ(redrawn[0], reinterpret_cast<Component*>(&p));
    EXPECT_EQ(lamp->is_converged(), 1);  // burnt: no change, no redraw
    EXPECT_EQ(redrawn.size(), 1u);
    // The fixture does not reset this hook, so the test has to.
    engine_services.live_state_redraw = nullptr;
    delete_circuit();  // the lamp points into the part: it goes first
}

TEST_F(EngineTest, FirstErrorWins)
{
    sim_set_error(SIM_VSOURCE_LOOP);
    sim_set_error(SIM_SINGULAR);
    EXPECT_EQ(SimError, SIM_VSOURCE_LOOP);
}

TEST_F(EngineTest, NoDeviceIsMadeWhileAnErrorIsSet)
{
    current_circuit = new circuit(2, 0, 0);
    SimError = SIM_NO_CONVERGENCE;
    // The allocation returns null while an error is set, and new then skips the constructor.
    // Callers must expect a null device.
    CDevice* d = new CDCVolt(0, 1, 1.0);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(current_circuit->branch_count, 0);  // the constructor never ran
    // Appending null does nothing, so a failed new can be passed straight on.
    current_circuit->all.append(d);
    EXPECT_EQ(current_circuit->all.count(), 0);
    EXPECT_EQ(SimError, SIM_NO_CONVERGENCE);
}

TEST_F(EngineTest, RunningOutOfMemoryIsErrorThree)
{
    mem_init();
    // Use up the heap without taking new arenas, then ask for a device.
    mem_test_arena_limit(mem_arena_count());
    // Large blocks go first, then 8-byte ones fill the gaps that remain, so that even a small
    // request fails.
    std::vector<void*> held;
    while (void* p = mem_alloc(1024, "filler")) held.push_back(p);
    while (void* p = mem_alloc(8, "filler")) held.push_back(p);
    current_circuit = new circuit(2, 0, 0);
    EXPECT_EQ(current_circuit, nullptr);
    EXPECT_EQ(SimError, SIM_NO_MEMORY);
    EXPECT_EQ(sim_alloc(8, "x"), nullptr);
    for (void* p : held) mem_free(p);
    mem_test_arena_limit(-1);

    // Memory is back, but the code stays until the next run clears it.
    EXPECT_EQ(sim_alloc(8, "x"), nullptr);
    SimError = 0;
    void* p = sim_alloc(8, "x");
    EXPECT_NE(p, nullptr);
    sim_free(p);
}

TEST_F(EngineTest, ListThatCannotGrowLeavesTheDeviceOut)
{
    int alive = 0;
    DevList list(1);
    // Listed while memory is still there. With a step of 1 the next append has to enlarge the
    // array.
    list.append(new Probe(0, &alive));
    mem_init();
    mem_test_arena_limit(mem_arena_count());
    std::vector<void*> held;
    while (void* q = mem_alloc(1024, "filler")) held.push_back(q);
    while (void* q = mem_alloc(8, "filler")) held.push_back(q);
    // Lives on the stack, so the list must not keep it: delete_all would otherwise delete an
    // object that never came from the heap.
    Probe extra(0);
    list.append(&extra);  // no room: error 3, the list stays as it was
    EXPECT_EQ(SimError, SIM_NO_MEMORY);
    EXPECT_EQ(list.count(), 1);
    for (void* q : held) mem_free(q);
    mem_test_arena_limit(-1);
    SimError = 0;
    list.delete_all();
    EXPECT_EQ(alive, 0);
}

TEST_F(EngineTest, DeviceThatCannotBeListedIsDeleted)
{
    int alive = 0;
    current_circuit = new circuit(2, 0, 0);
    current_circuit->add_device(nullptr);
    // add_device takes ownership even when it fails, unlike append, which leaves a refused device
    // to its caller.
    for (int i = 0; i < 128; i++) current_circuit->add_device(new Probe(0, &alive));
    EXPECT_EQ(current_circuit->all.count(), 128);  // the array is full
    // Use up the heap, then give back room for one device but not for a
    // longer list (129 pointers).
    mem_init();
    mem_test_arena_limit(mem_arena_count());
    std::vector<void*> held;
    while (void* q = mem_alloc(1000, "filler")) held.push_back(q);
    while (void* q = mem_alloc(8, "filler")) held.push_back(q);
    // A set error code would make the next new return null, whatever memory is free.
    SimError = 0;
    // One 1000-byte block has room for a probe, but 129 pointers of 8 bytes need 1032.
    mem_free(held.front());
    // Dropped from the list so that the final loop does not free it twice.
    held.erase(held.begin());
    Probe* extra = new Probe(0, &alive);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(alive, 129);
    current_circuit->add_device(extra);
    EXPECT_EQ(SimError, SIM_NO_MEMORY);
    EXPECT_EQ(current_circuit->all.count(), 128);
    // Back from 129 to 128: the refused probe was deleted, so extra now dangles.
    EXPECT_EQ(alive, 128);
    for (void* q : held) mem_free(q);
    mem_test_arena_limit(-1);
    SimError = 0;
    delete_circuit();
    EXPECT_EQ(alive, 0);
}

TEST_F(EngineTest, SteadyStateDelay)
{
    // Each call returns the delay in force after the request. The largest request wins, so 1e-3
    // leaves 2e-3 in place, while a negative one overrides all others until the reset. Asking for
    // 0 just reads the value.
    EXPECT_EQ(request_steady_state_delay(0), 0.0);
    EXPECT_EQ(request_steady_state_delay(2e-3), 2e-3);
    EXPECT_EQ(request_steady_state_delay(1e-3), 2e-3);
    EXPECT_EQ(request_steady_state_delay(-1), -1.0);
    EXPECT_EQ(request_steady_state_delay(5), -1.0);  // never steady stays
    reset_steady_state_delay();
    EXPECT_EQ(request_steady_state_delay(0), 0.0);
}

}  // namespace
