// Capacitor, inductor and relay coil: companion models against hand-computed
// values, the step protocol (repeated passes, rejected steps), value changes,
// AC admittances, transients against closed forms, relay pull-in and drop-out.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/devices/capacitor.h"
#include "engine/devices/diode.h"
#include "engine/devices/inductor.h"
#include "engine/devices/opamp.h"
#include "engine/devices/relay.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "engine/devices/switches.h"
#include "tests/engine/sim_fixture.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Sets the working solution so that V(0) - V(1) = v.
void put_voltage(TestCircuit& s, double v)
{
    s.set_x(0, v);
    s.set_x(1, 0.0);
}

// A 1 uF capacitor and a 1 mH coil side by side between nodes 0 and 1, after
// the DC point.
struct CapacitorAndCoil {
    TestCircuit s{2};
    CCapacitor* cap = s.add<CCapacitor>(0, 1, 1e-6);
    CInductor* ind = s.add<CInductor>(0, 1, 1e-3);
    CapacitorAndCoil()
    {
        s.fix();
        s.load_step(-1, 0);
    }
};

TEST(StorageStamps, DcPointIsOpenCapacitorAndShortedInductor)
{
    struct Case {
        bool inductor;
        int b;
        double g;
    } cases[] = {{false, 1, 1e-12}, {true, 1, 1e12}, {false, -1, 1e-12}, {true, -1, 1e12}};
    for (const Case& k : cases) {
        TestCircuit s(2);
        if (k.inductor) s.add<CInductor>(0, k.b, 1e-3);
        else s.add<CCapacitor>(0, k.b, 1e-6);
        s.fix();
        put_voltage(s, 3.0);
        s.load_step(-1, -1);
        std::vector<Stamp> want = {{0, 0, k.g}};
        if (k.b == 1) want.insert(want.end(), {{1, 1, k.g}, {0, 1, -k.g}, {1, 0, -k.g}});
        expect_stamps(s.step(), want, k.inductor ? "inductor at DC" : "capacitor at DC");
        EXPECT_EQ(s.c()->reactive_count, 1);
    }
}

TEST(StorageStamps, FirstStepAfterDcMatchesHandComputedCompanion)
{
    // After the DC point G_old is the DC value and Ieq_old = 0.
    struct Case {
        bool inductor;
        double value, h, v, g, ieq;
    } cases[] = {
        // capacitor: G = 2C/h, Ieq = -(G + 1e-12) v
        {false, 1e-6, 1e-3, 1.5, 2e-3, -(2e-3 + 1e-12) * 1.5},
        {false, 2e-9, 1e-6, -2.0, 4e-3, (4e-3 + 1e-12) * 2.0},
        // inductor: G = h/2L, Ieq = (G + 1e12) v
        {true, 1e-3, 1e-6, 1e-9, 5e-4, (5e-4 + 1e12) * 1e-9},
        {true, 0.5, 1e-4, -1e-12, 1e-4, -(1e-4 + 1e12) * 1e-12},
    };
    for (const Case& k : cases) {
        TestCircuit s(2);
        CDevice* d;
        if (k.inductor) d = s.add<CInductor>(0, 1, k.value);
        else d = s.add<CCapacitor>(0, 1, k.value);
        s.fix();
        s.load_step(-1, 0);
        put_voltage(s, k.v);
        s.load_step(k.h, k.h);
        expect_stamps(
            s.step(),
            {{0, 0, k.g}, {1, 1, k.g}, {0, 1, -k.g}, {1, 0, -k.g}, {0, -1, -k.ieq}, {1, -1, k.ieq}},
            k.inductor ? "inductor step" : "capacitor step", 1e-9);
        (void)d;
    }
}

TEST(StorageStamps, CompanionCurrentFollowsTrapezoidalRuleOverSteps)
{
    CapacitorAndCoil r;
    auto& s = r.s;
    CCapacitor* cap = r.cap;
    CInductor* ind = r.ind;
    put_voltage(s, 2.0);  // a constant voltage across both
    const double steps[] = {1e-5, 2e-5, 5e-6, 5e-6, 1e-4};
    double t = 0;
    for (double h : steps) {
        double gc = cap->conductance(), ic = cap->companion_current();
        double gl = ind->conductance(), il = ind->companion_current();
        t += h;
        s.load_step(h, t);
        EXPECT_NEAR(cap->companion_current(), -(cap->conductance() + gc) * 2.0 - ic, 1e-15);
        EXPECT_NEAR(ind->companion_current(), (ind->conductance() + gl) * 2.0 + il,
                    1e-12 * std::fabs(il) + 1e-15);
        EXPECT_DOUBLE_EQ(cap->conductance(), 2e-6 / h);
        EXPECT_DOUBLE_EQ(ind->conductance(), h / 2e-3);
    }
}

// A step by backward Euler (the steps at and after a discontinuity): the
// capacitor takes i = C (v - v0) / h and the coil i = i0 + h v / L, the
// current or voltage at the step's start left out; the next trapezoidal step
// carries on from the current the Euler step gave.
TEST(StorageStamps, BackwardEulerStepLeavesTheStartDerivativeOut)
{
    CapacitorAndCoil r;
    auto& s = r.s;
    CCapacitor* cap = r.cap;
    CInductor* ind = r.ind;
    put_voltage(s, 2.0);
    s.load_step(1e-5, 1e-5);  // trapezoidal
    put_voltage(s, 3.0);  // the point the Euler step starts from
    const double il0 = ind->conductance() * 3.0 + ind->companion_current();
    companion_step_rule = StepRule::backward_euler;
    s.load_step(1e-5, 2e-5);
    companion_step_rule = StepRule::trapezoidal;
    EXPECT_DOUBLE_EQ(cap->conductance(), 1e-6 / 1e-5);
    EXPECT_DOUBLE_EQ(cap->companion_current(), -cap->conductance() * 3.0);
    EXPECT_DOUBLE_EQ(ind->conductance(), 1e-5 / 1e-3);
    EXPECT_DOUBLE_EQ(ind->companion_current(), il0) << "the coil current at the step's start";
    // The Euler step's currents at v = 4 V, then the trapezoidal step from them.
    put_voltage(s, 4.0);
    const double ic1 = cap->conductance() * 4.0 + cap->companion_current();
    const double il1 = ind->conductance() * 4.0 + ind->companion_current();
    EXPECT_NEAR(ic1, 1e-6 * (4.0 - 3.0) / 1e-5, 1e-15);
    s.load_step(1e-5, 3e-5);
    EXPECT_DOUBLE_EQ(cap->conductance(), 2e-6 / 1e-5);
    EXPECT_NEAR(cap->companion_current(), -cap->conductance() * 4.0 - ic1, 1e-15);
    EXPECT_NEAR(ind->companion_current(), ind->conductance() * 4.0 + il1, 1e-15);
}

TEST(StorageStepProtocol, RepeatedPassInOneStepDoesNotAdvanceHistory)
{
    // A switching device may make the run load the same step again after a
    // solution: the history must still be that of the last accepted point.
    CapacitorAndCoil r;
    auto& s = r.s;
    CCapacitor* cap = r.cap;
    CInductor* ind = r.ind;
    put_voltage(s, 1.0);
    s.load_step(1e-5, 1e-5);  // step 1, accepted at v = 1
    put_voltage(s, 1.2);
    s.load_step(2e-5, 3e-5);  // step 2, first pass
    double gc = cap->conductance(), ic = cap->companion_current();
    double gl = ind->conductance(), il = ind->companion_current();
    put_voltage(s, 7.0);  // the first pass's solution
    s.load_step(2e-5, 3e-5);  // second pass of step 2
    EXPECT_EQ(cap->conductance(), gc);
    EXPECT_EQ(cap->companion_current(), ic);
    EXPECT_EQ(ind->conductance(), gl);
    EXPECT_EQ(ind->companion_current(), il);
}

TEST(StorageStepProtocol, RejectedStepLeavesNoTrace)
{
    // Device a sees a rejected attempt between save and restore; device b
    // does not. The retried step must give both the same companion model.
    for (bool inductor : {false, true}) {
        TestCircuit s(4);
        CDevice *a, *b;
        if (inductor) {
            a = s.add<CInductor>(0, 1, 1e-3);
            b = s.add<CInductor>(2, 3, 1e-3);
        } else {
            a = s.add<CCapacitor>(0, 1, 1e-6);
            b = s.add<CCapacitor>(2, 3, 1e-6);
        }
        s.fix();
        auto set = [&](double v) {
            s.set_x(0, v);
            s.set_x(1, 0);
            s.set_x(2, v);
            s.set_x(3, 0);
        };
        s.load_step(-1, 0);
        set(0.5);
        s.load_step(1e-5, 1e-5);  // accepted step
        set(0.6);  // accepted solution
        a->save_state();
        b->save_state();
        a->load_step(4e-5, 5e-5, 1);  // the attempt that fails
        set(9.0);
        a->load_step(4e-5, 5e-5, 1);
        set(0.6);  // the run restores the solution
        a->restore_state();
        b->restore_state();
        s.load_step(1e-5, 2e-5);  // the retry at a quarter of the step
        const Matrix* m = s.step();
        EXPECT_EQ(mat_entry(m, 0, 0), mat_entry(m, 2, 2));
        EXPECT_EQ(m->b[0], m->b[2]) << (inductor ? "inductor" : "capacitor");
        EXPECT_NE(m->b[0], 0.0);
    }
}

TEST(StorageValues, SaveRestoreRoundTrip)
{
    CapacitorAndCoil r;
    auto& s = r.s;
    CCapacitor* cap = r.cap;
    CInductor* ind = r.ind;
    put_voltage(s, 1.0);
    s.load_step(1e-5, 1e-5);
    cap->save_state();
    ind->save_state();
    double gc = cap->conductance(), ic = cap->companion_current();
    double gl = ind->conductance(), il = ind->companion_current();
    put_voltage(s, 3.0);
    s.load_step(1e-6, 1.1e-5);
    ASSERT_NE(cap->conductance(), gc);
    cap->restore_state();
    ind->restore_state();
    EXPECT_EQ(cap->conductance(), gc);
    EXPECT_EQ(cap->companion_current(), ic);
    EXPECT_EQ(ind->conductance(), gl);
    EXPECT_EQ(ind->companion_current(), il);
}

TEST(StorageValues, CapacitorChangeScalesCompanionModel)
{
    TestCircuit s(2);
    auto* cap = s.add<CCapacitor>(0, 1, 1e-6);
    s.fix();
    s.load_step(-1, 0);
    put_voltage(s, 1.0);
    s.load_step(1e-5, 1e-5);
    cap->save_state();
    double g = cap->conductance(), i = cap->companion_current();
    EXPECT_EQ(cap->change_value(3e-6), 0);
    EXPECT_DOUBLE_EQ(cap->conductance(), 3 * g);
    EXPECT_DOUBLE_EQ(cap->companion_current(), 3 * i);
    EXPECT_EQ(cap->capacitance(), 3e-6);
    cap->restore_state();
    EXPECT_DOUBLE_EQ(cap->conductance(), 3 * g);
}

TEST(StorageValues, InductorChangeKeepsCoilCurrentAndUsesNewInductance)
{
    TestCircuit s(2);
    auto* ind = s.add<CInductor>(0, 1, 1e-3);
    s.fix();
    s.load_step(-1, 0);
    put_voltage(s, 1e-9);
    s.load_step(1e-5, 1e-5);
    put_voltage(s, 0.5);
    double i1 = ind->current();  // coil current at the accepted point
    EXPECT_EQ(ind->change_value(2e-3), 0);
    s.load_step(1e-5, 2e-5);
    EXPECT_DOUBLE_EQ(ind->conductance(), 1e-5 / 4e-3);
    EXPECT_NEAR(ind->companion_current(), ind->conductance() * 0.5 + i1, 1e-12 * std::fabs(i1));
    EXPECT_EQ(ind->change_value(0), 0);
    EXPECT_EQ(ind->inductance(), 1e-12);
}

TEST(StorageAc, AdmittancesAtFrequency)
{
    struct Case {
        bool inductor;
        double value, f, im;
    } cases[] = {
        {false, 1e-6, 1000, kTwoPi * 1000 * 1e-6},
        {true, 1e-3, 1000, -1 / (kTwoPi * 1000 * 1e-3)},
        {true, 1e-3, 0, -1e12},
        {false, 1e-6, 0, 0},  // a capacitor at 0 Hz stamps nothing
    };
    for (const Case& k : cases) {
        TestCircuit s(2);
        if (k.inductor) s.add<CInductor>(0, 1, k.value);
        else s.add<CCapacitor>(0, 1, k.value);
        s.fix(true);
        mat_clear(s.working(), 0);
        s.c()->all.at(0)->load_ac(1, k.f);
        std::vector<Stamp> want;
        if (k.im != 0)
            want = {{0, 0, 0, k.im}, {1, 1, 0, k.im}, {0, 1, 0, -k.im}, {1, 0, 0, -k.im}};
        expect_stamps(s.working(), want, "AC admittance");
    }
}

// RC low-pass and RL high-pass at their corner frequency: 1 / (1 + j) and
// j / (1 + j) of the source.
TEST(StorageAc, FilterCornersFromCompanionAdmittances)
{
    const double r = 1000, c = 1e-7, l = 0.1;
    for (bool inductor : {false, true}) {
        double fc = inductor ? r / (kTwoPi * l) : 1 / (kTwoPi * r * c);
        ModelValues ac{{1 / std::sqrt(2.0), fc, 0.0}};
        TestCircuit s(2);
        s.add<CACVolt>(0, -1, ac.ref());
        s.add<CResistor>(0, 1, r);
        if (inductor) s.add<CInductor>(1, -1, l);
        else s.add<CCapacitor>(1, -1, c);
        s.fix(true);
        s.solve_ac(1, fc);
        cplx want = inductor ? cplx(0, 1) / cplx(1, 1) : cplx(1, 0) / cplx(1, 1);
        EXPECT_NEAR(s.cx(1).real(), want.real(), 1e-12);
        EXPECT_NEAR(s.cx(1).imag(), want.imag(), 1e-12);
    }
}

// V = 1 V switched on at t = 0 through R = 1 kOhm into C = 1 uF (RC = 1 ms).
TEST(StorageTransient, RcChargeFollowsCompanionRecurrenceAndExponential)
{
    TestCircuit s(2);
    s.add<CDCVolt>(0, -1, 1.0);
    s.add<CResistor>(0, 1, 1000.0);
    s.add<CCapacitor>(1, -1, 1e-6);
    s.fix();
    ASSERT_TRUE(s.dc(0, 0.0));  // sources at 0: zero initial conditions
    EXPECT_NEAR(s.x(1), 0.0, 1e-15);
    const double h = 1e-5, R = 1000, C = 1e-6;
    double v = 0, i = 0, t = 0;
    for (int n = 0; n < 200; n++) {
        ASSERT_EQ(s.time_step(t, h), h);
        t += h;
        // Hand-computed trapezoidal companion: G = 2C/h, Ieq = -G v - i.
        double g = 2 * C / h;
        double v1 = (1.0 / R + g * v + i) / (1 / R + g);
        i = g * (v1 - v) - i;
        v = v1;
        ASSERT_NEAR(s.x(1), v, 1e-12) << "step " << n;
    }
    // The DC history (no current at t = 0) costs about half of the first
    // step, which has decayed by e^-2 at 2 ms.
    EXPECT_NEAR(s.x(1), 1 - std::exp(-2.0), 1e-3);
}

// V = 1 V switched on through R = 1 kOhm into L = 1 H (L/R = 1 ms).
TEST(StorageTransient, RlCurrentRisesToClosedForm)
{
    TestCircuit s(2);
    s.add<CDCVolt>(0, -1, 1.0);
    s.add<CResistor>(0, 1, 1000.0);
    auto* ind = s.add<CInductor>(1, -1, 1.0);
    s.fix();
    ASSERT_TRUE(s.dc(0, 0.0));
    double t = 0;
    for (int n = 0; n < 300; n++) {
        ASSERT_GT(s.time_step(t, 1e-5), 0.0);
        t += 1e-5;
    }
    double i = (1.0 - s.x(1)) / 1000;
    EXPECT_NEAR(ind->current(), i, 1e-9);
    EXPECT_NEAR(i, 1e-3 * (1 - std::exp(-3.0)), 2e-6);
}

// A discrete-state device that makes every Newton pass run twice, as a
// switch changing its position would.
class PassRepeater : public CDevice {
public:
    PassRepeater() { add_caps(CAP_DISCRETE); }
    int is_converged() override { return ++m_calls % 2 == 0; }
    void load_ac(int, double) override {}

private:
    int m_calls = 0;
};

// RC, RL, a junction capacitance and a slewing op-amp stage, stepped with
// and without repeated passes: the waveforms must be the same.
TEST(StorageStepProtocol, RepeatedPassesLeaveWaveformsUnchanged)
{
    std::vector<double> runs[2];
    for (int repeat = 0; repeat < 2; repeat++) {
        ModelValues amp{{0, 0, 1.0, 15.0, -15.0}};
        TestCircuit s(6, 1e-12);
        auto* src = s.add<CDCVolt>(0, -1, 0.0);
        s.add<CResistor>(0, 1, 1000.0);
        s.add<CCapacitor>(1, -1, 1e-8);
        s.add<CResistor>(0, 2, 1000.0);
        s.add<CInductor>(2, -1, 1e-2);
        s.add<CResistor>(0, 3, 1000.0);
        s.add<CDiodeCap>(3, -1, 1e-14, 1e-9, 1e-8, 0.75, 0.5, 1);
        s.add<CResistor>(5, -1, 1.0);
        s.add<COpAmpOut>(0, -1, 5, 1e5, 1e6, amp.ref());
        s.add<CResistor>(4, -1, 1.0);  // keeps node 4 defined
        if (repeat) s.add<PassRepeater>();
        s.fix();
        ASSERT_TRUE(s.dc(0));
        src->change_value(2.0);
        double t = 0;
        for (int n = 0; n < 50; n++) {
            ASSERT_GT(s.time_step(t, 1e-6), 0);
            t += 1e-6;
            if (repeat) {
                ASSERT_EQ(s.passes, 2);
            }
            for (int i = 0; i < s.n(); i++) runs[repeat].push_back(s.x(i));
        }
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); i++)
        ASSERT_NEAR(runs[0][i], runs[1][i], 1e-12 * (1 + std::fabs(runs[0][i]))) << i;
}

// A current source drives the coil of a relay (pull-in 10 mA, drop-out 5 mA)
// whose make contact grounds a 5 V divider node.
struct RelayRig {
    TestCircuit s{3};
    ModelValues model{{0.1, 0.010, 0.005}};  // 100 mH, pull-in, drop-out
    CDCCurr* drive;
    CRelayInd* coil;
    RelayRig(double pull_in = 0.010, double drop_out = 0.005)
    {
        model.values = {0.1, pull_in, drop_out};
        drive = s.add<CDCCurr>(-1, 0, 0.0);
        coil = s.add<CRelayInd>(0, -1, model.ref(), nullptr, 0);
        s.add<CDCVolt>(1, -1, 5.0);
        s.add<CResistor>(1, 2, 1000.0);
        s.add<CRelayRes>(2, -1, 0, &coil->comp);
        s.fix();
    }
};

TEST(Relay, PullsInAtPullInAndDropsOutOnlyBelowDropOut)
{
    RelayRig r;
    EXPECT_EQ(r.coil->caps, 0x0D);
    struct Step {
        double amps;
        bool energised;
        int passes;  // 2 when the state changed (the pass is repeated)
    } steps[] = {
        {0.0, false, 1},   {0.0099, false, 1}, {0.010, true, 2},
        {0.007, true, 1},  {0.005, true, 1},   {0.0049, false, 2},
        {0.007, false, 1}, {-0.011, true, 2},  {-0.004, false, 2},
    };
    for (const Step& k : steps) {
        r.drive->change_value(k.amps);
        ASSERT_TRUE(r.s.dc());
        EXPECT_EQ(r.coil->energised(), k.energised) << k.amps;
        EXPECT_EQ(r.s.passes, k.passes) << k.amps;
        EXPECT_EQ(r.model.live, k.energised ? RELAY_ENERGISED : RELAY_RELEASED);
        // The make contact grounds node 2 while energised.
        EXPECT_NEAR(r.s.x(2), k.energised ? 0.0 : 5.0, 1e-6) << k.amps;
    }
}

TEST(Relay, DropOutAbovePullInCannotToggleForever)
{
    RelayRig r(0.005, 0.010);
    EXPECT_EQ(r.coil->drop_out(), 0.005);
    r.drive->change_value(0.007);
    ASSERT_TRUE(r.s.dc());
    EXPECT_TRUE(r.coil->energised());
    EXPECT_EQ(r.s.passes, 2);
}

TEST(Relay, AnswersForItsComponentOnly)
{
    Component* part = reinterpret_cast<Component*>(0x1000);
    Component* other = reinterpret_cast<Component*>(0x2000);
    TestCircuit s(1);
    ModelValues model{{0.1, 0.01, 0.005}};
    auto* coil = s.add<CRelayInd>(0, -1, model.ref(part), nullptr, 0);
    EXPECT_EQ(model.device, coil);
    EXPECT_EQ(coil->is_device_of(part, nullptr, 0), 1);
    EXPECT_EQ(coil->is_device_of(other, nullptr, 0), 0);
    EXPECT_EQ(coil->inductance(), 0.1);
}

}  // namespace
