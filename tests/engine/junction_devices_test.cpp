// Diode family: constructor values, the diode equation and its breakdown
// region, the linearised stamps with the junction step limit, a diode-resistor
// circuit solved by the Newton loop, zener and LED behaviour, and the junction
// capacitance's charge, capacitance and companion model.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/devices/capacitor.h"
#include "engine/devices/diode.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "tests/engine/sim_fixture.h"

namespace {

constexpr double kVt = 0.025;

// The root of f in [lo, hi] by bisection (f(lo) < 0 < f(hi)).
template <class F>
double bisect(F f, double lo, double hi)
{
    for (int i = 0; i < 200; i++) {
        double mid = 0.5 * (lo + hi);
        (f(mid) < 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

TEST(DiodeConstruction, DefaultsAndDerivedValues)
{
    struct Case {
        double is, knee, n;
        double want_is, want_vb;
    } cases[] = {
        {0, 0, 1, 1e-10, -5e5},
        {1e-14, 0, 0, 1e-14, -5e5},  // N 0 becomes 1
        {1e-14, -10, 1, 1e-14, -5},
        {1e-12, -10, 2, 1e-12, (-10 - kVt * std::log(2.0)) / 1.5},
    };
    for (const Case& k : cases) {
        TestCircuit s(2);
        auto* d = s.add<CDiode>(0, 1, k.is, k.knee, k.n, 0);
        EXPECT_EQ(d->saturation_current(), k.want_is);
        EXPECT_NEAR(d->breakdown_boundary(), k.want_vb, 1e-12 * std::fabs(k.want_vb));
        EXPECT_NEAR(d->critical_voltage(), kVt * std::log(0.017677669529663688 / k.want_is), 1e-12);
        EXPECT_EQ(d->thermal_voltage(), kVt);
        EXPECT_EQ(d->caps, 0x02);
        EXPECT_EQ(s.c()->nonlinear_count, 1);
    }
}

TEST(DiodeConstruction, ReverseFlagSwapsNodes)
{
    TestCircuit s(2);
    auto* d = s.add<CDiode>(0, 1, 1e-14, 0, 1, 1);
    EXPECT_EQ(d->node_a(), 1);
    EXPECT_EQ(d->node_b(), 0);
}

TEST(DiodeCurve, ForwardRegionFollowsDiodeEquation)
{
    for (double n : {1.0, 2.0}) {
        TestCircuit s(2);
        auto* d = s.add<CDiode>(0, 1, 1e-14, 0, n, 0);
        for (double v : {-5.0, -0.1, 0.0, 0.3, 0.6, 0.75}) {
            double i, g;
            d->evaluate(v, &i, &g);
            double e = std::exp(v / (n * kVt));
            EXPECT_NEAR(i, 1e-14 * (e - 1), 1e-12 * std::fabs(1e-14 * (e - 1)) + 1e-30) << v;
            // The conductance leaves N out, as the model defines it.
            EXPECT_NEAR(g, 1e-14 * e / kVt, 1e-12 * (1e-14 * e / kVt)) << v;
        }
    }
}

TEST(DiodeCurve, BreakdownRegionIsContinuousWithPositiveSlope)
{
    for (double n : {1.0, 2.0}) {
        TestCircuit s(2);
        auto* d = s.add<CDiode>(0, 1, 1e-10, -10, n, 0);
        const double vb = d->breakdown_boundary();
        double i_above, g_above, i_below, g_below;
        d->evaluate(vb + 1e-9, &i_above, &g_above);
        d->evaluate(vb - 1e-9, &i_below, &g_below);
        EXPECT_NEAR(i_above, i_below, 1e-6 * std::fabs(i_above)) << "N " << n;
        // The slopes meet: the true dI/dv above is the forward G (which leaves N out) / N.
        EXPECT_NEAR(g_above / n, g_below, 1e-6 * g_below) << "N " << n;
        for (double v = -11; v < 0.7; v += 0.01) {
            double i, g;
            d->evaluate(v, &i, &g);
            ASSERT_GT(g, 0.0) << v;
            ASSERT_LE(i, 1e-10 * (std::exp(v / (n * kVt)) - 1) + 1e-20) << v;
        }
    }
    // Beyond the knee the reverse current grows as IS exp((knee - v) / Vt).
    TestCircuit s(2);
    auto* d = s.add<CDiode>(0, 1, 1e-10, -10, 1, 0);
    double i, g;
    d->evaluate(-10.5, &i, &g);
    EXPECT_NEAR(i, -1e-10 * std::exp(0.5 / kVt), 1e-6 * 1e-10 * std::exp(0.5 / kVt));
    EXPECT_NEAR(g, 1e-10 * std::exp(0.5 / kVt) / kVt, 1e-6 * g);
}

TEST(DiodeStamps, LinearisationWithStartAndStepLimit)
{
    const double is = 1e-14;
    const double vcrit = kVt * std::log(0.017677669529663688 / is);
    const double limited = vcrit + kVt * std::log((5.0 - vcrit) / kVt + 1);
    struct Case {
        double h;
        int iteration;
        double x0;  // V(a) - V(b) in the working solution
        double v_want;  // the junction voltage linearised around
    } cases[] = {
        {-1, 0, 5.0, vcrit},  // the DC point starts at the critical voltage
        {-1, 1, 5.0, limited},  // then the step is limited
        {1e-6, 0, 0.4, 0.4},  // a transient step's first iteration takes x as it is
        {-1, 1, 0.2, 0.2},  // below the critical voltage no limit
    };
    for (const Case& k : cases) {
        TestCircuit s(2);
        auto* d = s.add<CDiode>(0, 1, is, 0, 1, 0);
        s.fix();
        if (k.iteration > 0) {  // a first iteration from the DC start
            s.load_iteration(-1, -1, 0);
        }
        s.set_x(0, k.x0);
        s.set_x(1, 0.0);
        s.load_iteration(k.h, 0, k.iteration);
        EXPECT_NEAR(d->junction_voltage(), k.v_want, 1e-12);
        double e = std::exp(k.v_want / kVt);
        double g = is * e / kVt, i = is * (e - 1);
        double ieq = i - g * k.v_want;
        expect_stamps(s.working(),
                      {{0, 0, g + 1e-14},
                       {1, 1, g + 1e-14},
                       {0, 1, -(g + 1e-14)},
                       {1, 0, -(g + 1e-14)},
                       {0, -1, -ieq},
                       {1, -1, ieq}},
                      "diode", 1e-9);
    }
}

TEST(DiodeStamps, ChangeMeasureIsRelativeCurrentChange)
{
    TestCircuit s(1);
    auto* d = s.add<CDiode>(0, -1, 1e-14, 0, 1, 0);
    s.fix();
    s.set_x(0, 0.6);
    EXPECT_EQ(d->load_nonlinear(1e-6, 0, 0), 1.0);  // from 0 A
    double i1 = d->junction_current();
    s.set_x(0, 0.6 + kVt * std::log(1.005));  // 0.5 % more current
    double w = d->load_nonlinear(1e-6, 0, 0);
    EXPECT_NEAR(w, std::fabs(1 - d->junction_current() / i1), 1e-15);
    EXPECT_NEAR(w, 0.005, 1e-6);
}

TEST(DiodeStamps, AcConductanceAtLastJunctionVoltage)
{
    TestCircuit s(2);
    auto* d = s.add<CDiode>(0, 1, 1e-14, 0, 1, 0);
    s.fix();
    s.set_x(0, 0.65);
    s.set_x(1, 0.0);
    d->load_nonlinear(1e-6, 0, 0);
    // The AC analysis works on a complex matrix; the junction keeps its own v.
    mat_free(s.c()->working);
    s.c()->working = mat_create(s.n(), 1);
    d->load_ac(1, 1000);
    double g = 1e-14 * std::exp(0.65 / kVt) / kVt + 1e-14;
    expect_stamps(s.working(), {{0, 0, g}, {1, 1, g}, {0, 1, -g}, {1, 0, -g}}, "diode AC", 1e-9);
}

// 5 V through 1 kOhm into a diode (IS = 1e-14).
TEST(DiodeCircuit, DiodeResistorSolvesToClosedForm)
{
    const double is = 1e-14, V = 5, R = 1000;
    double vd = bisect([&](double v) { return is * (std::exp(v / kVt) - 1) - (V - v) / R; }, 0, 1);
    for (double tol : {0.0, 1e-9}) {
        TestCircuit s(2, tol);
        s.add<CDCVolt>(0, -1, V);
        s.add<CResistor>(0, 1, R);
        s.add<CDiode>(1, -1, is, 0, 1, 0);
        s.fix();
        ASSERT_TRUE(s.dc());
        EXPECT_LT(s.iterations, 100);
        EXPECT_NEAR(s.x(1), vd, tol == 0 ? 1e-3 : 1e-9) << "tolerance " << tol;
    }
    // Reversed, it blocks: only IS flows.
    TestCircuit s(2, 1e-9);
    s.add<CDCVolt>(0, -1, V);
    s.add<CResistor>(0, 1, R);
    s.add<CDiode>(1, -1, is, 0, 1, 1);
    s.fix();
    ASSERT_TRUE(s.dc());
    EXPECT_NEAR(s.x(1), V - R * (is + 1e-14 * V), 1e-12);
}

// A current swept through a diode: V = N Vt ln(I / IS + 1), from 1 nA to 100 mA.
TEST(DiodeCircuit, CurrentSweepFollowsDiodeEquation)
{
    for (double n : {1.0, 2.0}) {
        for (double amps = 1e-9; amps <= 0.1; amps *= 10) {
            TestCircuit s(1, 1e-12);
            s.add<CDCCurr>(-1, 0, amps);
            s.add<CDiode>(0, -1, 1e-14, 0, n, 0);
            s.fix();
            ASSERT_TRUE(s.dc()) << amps;
            EXPECT_NEAR(s.x(0), n * kVt * std::log(amps / 1e-14 + 1), 1e-6) << amps << " N " << n;
        }
    }
}

ModelValues zener_model(double is, double vz, double iz)
{
    return ModelValues{{is, 0, 0, 0, 0, 0, vz, iz}};
}

TEST(Zener, CarriesZenerCurrentAtZenerVoltage)
{
    ModelValues m = zener_model(1e-14, 5.1, 0.005);
    TestCircuit s(2);
    auto* z = s.add<CZener>(1, 0, m.ref());  // cathode to anode, as the builder places it
    double vz = 5.1 / std::log(0.005 / 1e-14 + 1);
    EXPECT_NEAR(z->thermal_voltage(), vz, 1e-15);
    EXPECT_NEAR(z->critical_voltage(), vz * std::log(vz * 0.7071067811865475 / 1e-14), 1e-12);
    double i, g;
    z->evaluate(5.1, &i, &g);
    EXPECT_NEAR(i, 0.005, 1e-12);
    EXPECT_NEAR(g, 1e-14 * std::exp(5.1 / vz) / vz, 1e-9 * g);
}

TEST(Zener, ThermalVoltageFallbacks)
{
    EXPECT_EQ(zener_thermal_voltage(1e-14, 0.0, 0.005), 0.025);  // no zener voltage
    EXPECT_EQ(zener_thermal_voltage(1e-14, 5.1, 0.0), 5.1e12);  // ln 1 = 0
}

// The zener network of the builder: a forward diode from anode to cathode and
// the zener from cathode to anode; 5 mA pushed in reverse gives 5.1 V.
TEST(Zener, ReverseCurrentSolvesToZenerVoltage)
{
    ModelValues m = zener_model(1e-14, 5.1, 0.005);
    TestCircuit s(1, 1e-9);
    const int cathode = 0, anode = -1;
    s.add<CDCCurr>(anode, cathode, 0.005);
    s.add<CDiode>(anode, cathode, 1e-14, 0, 1.0, 0);
    s.add<CZener>(cathode, anode, m.ref());
    s.fix();
    ASSERT_TRUE(s.dc());
    EXPECT_NEAR(s.x(cathode), 5.1, 1e-6);
}

TEST(Led, LightsAboveTurnOnCurrent)
{
    // IS 1e-20, turn-on current 5 mA; driven from 5 V through R.
    struct Case {
        double r;
        int16_t start;
        int16_t want;
    } cases[] = {
        {200, 1, 1 | 8},  // about 16 mA: lit
        {10000, 1 | 8, 1},  // about 0.4 mA: dark
        {200, 2, 2},  // not intact: left alone
    };
    for (const Case& k : cases) {
        ModelValues m{{1e-20, 0, 0, 0, 0, 0, 0.005}};
        m.live = k.start;
        TestCircuit s(2, 1e-9);
        s.add<CDCVolt>(0, -1, 5.0);
        s.add<CResistor>(0, 1, k.r);
        auto* led = s.add<CLED>(1, -1, m.ref(), nullptr, 0);
        s.fix();
        EXPECT_EQ(led->caps, 0x06);
        ASSERT_TRUE(s.dc());
        EXPECT_EQ(s.passes, 1);  // the LED never repeats a pass
        EXPECT_EQ(m.live, k.want) << k.r;
    }
}

// ---- junction capacitance ----

struct CapCase {
    double tt, cjo, vj, m;
};

double charge_closed(const CapCase& k, double is, double v)
{
    return k.tt * is * (std::exp(v / kVt) - 1) +
           k.cjo * k.vj / (k.m - 1) * (std::pow(1 - v / k.vj, 1 - k.m) - 1);
}

TEST(JunctionCap, ChargeAndCapacitanceFollowClosedForms)
{
    const double is = 1e-14;
    CapCase cases[] = {{1e-9, 2e-12, 0.75, 0.5}, {0, 1e-12, 0.6, 0.33}, {5e-9, 0, 0.75, 0.5}};
    for (const CapCase& k : cases) {
        TestCircuit s(2);
        auto* c = s.add<CDiodeCap>(0, 1, is, k.tt, k.cjo, k.vj, k.m, 0);
        for (double v : {-10.0, -1.0, 0.0, 0.3, 0.5}) {
            double q = charge_closed(k, is, v);
            double cv = k.tt * is * std::exp(v / kVt) / kVt + k.cjo * std::pow(1 - v / k.vj, -k.m);
            EXPECT_NEAR(c->charge(v), q, 1e-12 * std::fabs(q) + 1e-30) << v;
            EXPECT_NEAR(c->capacitance(v), cv, 1e-12 * cv) << v;
            double dq = (c->charge(v + 1e-6) - c->charge(v - 1e-6)) / 2e-6;
            EXPECT_NEAR(dq, cv, 1e-5 * cv + 1e-25) << v;
        }
    }
}

TEST(JunctionCap, GradingOfOneAndMissingPotentialStayFinite)
{
    TestCircuit s(2);
    auto* m1 = s.add<CDiodeCap>(0, 1, 1e-14, 0, 1e-12, 0.75, 1.0, 0);
    auto* vj0 = s.add<CDiodeCap>(0, 1, 1e-14, 0, 1e-12, 0.0, 0.5, 0);
    for (double v : {-5.0, -0.5, 0.2}) {
        double dq = (m1->charge(v + 1e-6) - m1->charge(v - 1e-6)) / 2e-6;
        EXPECT_TRUE(std::isfinite(m1->charge(v)));
        EXPECT_NEAR(dq, m1->capacitance(v), 1e-5 * m1->capacitance(v));
        EXPECT_NEAR(m1->capacitance(v), 1e-12 / (1 - v / 0.75), 1e-24);
        EXPECT_EQ(vj0->capacitance(v), 1e-12);
        EXPECT_NEAR(vj0->charge(v), 1e-12 * v, 1e-27);
    }
    // Beyond the junction potential the depletion part fails quietly to 0.
    auto* half = s.add<CDiodeCap>(0, 1, 1e-14, 0, 1e-12, 0.75, 0.5, 0);
    EXPECT_EQ(half->capacitance(1.0), 0.0);
    EXPECT_NEAR(half->charge(1.0), 2 * 1e-12 * 0.75, 1e-24);  // the charge stays at its limit
}

TEST(JunctionCap, DcStampAndStepCompanion)
{
    const double is = 1e-14, h = 1e-6;
    const CapCase k{1e-9, 2e-12, 0.75, 0.5};
    TestCircuit s(2);
    auto* c = s.add<CDiodeCap>(0, 1, is, k.tt, k.cjo, k.vj, k.m, 0);
    s.fix();
    EXPECT_EQ(c->caps, 0x0B);
    EXPECT_EQ(s.c()->reactive_count, 1);
    EXPECT_EQ(s.c()->nonlinear_count, 1);
    s.set_x(0, -2.0);
    s.set_x(1, 0.0);
    s.load_step(-1, 0);
    expect_stamps(s.step(), {{0, 0, 1e-12}, {1, 1, 1e-12}, {0, 1, -1e-12}, {1, 0, -1e-12}}, "DC");
    EXPECT_EQ(c->load_nonlinear(-1, 0, 0), 0.0);
    // First step from v0 = -2 V (no current at the DC point) to a solution of -1.5 V.
    s.load_step(h, h);
    EXPECT_TRUE(s.step()->n == 2);
    double q0 = charge_closed(k, is, -2.0);
    double H = -2 * q0 / h - 1e-12 * -2.0;
    EXPECT_NEAR(c->history(), H, 1e-12 * std::fabs(H));
    s.set_x(0, -1.5);
    s.load_iteration(h, h, 1);
    double cv = c->capacitance(-1.5), q = charge_closed(k, is, -1.5);
    double g = 2 * cv / h, ieq = 2 * q / h + H - (-1.5) * g;
    EXPECT_NEAR(c->junction_voltage(), -1.5, 1e-15);
    // In a step nothing is in the step matrix: the whole model is non-linear.
    expect_stamps(s.working(),
                  {{0, 0, g}, {1, 1, g}, {0, 1, -g}, {1, 0, -g}, {0, -1, -ieq}, {1, -1, ieq}},
                  "step", 1e-9);
    // The trapezoidal rule: i1 + i0 = 2 (Q1 - Q0) / h, with i0 = 1e-12 v0 from the DC point.
    double i1 = g * -1.5 + ieq;
    EXPECT_NEAR(i1 + 1e-12 * -2.0, 2 * (q - q0) / h, 1e-9 * std::fabs(i1));
    // A second pass of the same step keeps the history of the last point.
    s.load_step(h, h);
    EXPECT_EQ(c->history(), H);
    // Save, an attempt, restore: the companion model returns.
    c->save_state();
    s.set_x(0, -1.0);
    s.load_iteration(h, h, 2);
    c->restore_state();
    EXPECT_NEAR(c->conductance(), g, 1e-12 * g);
    EXPECT_NEAR(c->companion_current(), ieq, 1e-12 * std::fabs(ieq));
}

TEST(JunctionCap, AcSusceptanceAtLastVoltage)
{
    TestCircuit s(2);
    auto* c = s.add<CDiodeCap>(0, 1, 1e-14, 1e-9, 2e-12, 0.75, 0.5, 0);
    s.fix();
    s.set_x(0, -3.0);
    c->load_nonlinear(-1, 0, 0);
    mat_free(s.c()->working);
    s.c()->working = mat_create(s.n(), 1);
    c->load_ac(1, 1e6);
    double b = 6.283185307179586 * 1e6 * c->capacitance(-3.0);
    EXPECT_NEAR(c->susceptance(), b, 1e-12 * b);
    expect_stamps(s.working(), {{0, 0, 0, b}, {1, 1, 0, b}, {0, 1, 0, -b}, {1, 0, 0, -b}}, "AC",
                  1e-12);
}

// With M = 0 and no transit time the junction charge is CJO v: a reverse
// biased junction charges exactly like a linear capacitor of CJO.
TEST(JunctionCap, LinearChargeMatchesCapacitorTransient)
{
    TestCircuit s(4, 1e-12);
    s.add<CDCVolt>(0, -1, -1.0);
    s.add<CResistor>(0, 1, 1000.0);
    s.add<CDiodeCap>(1, -1, 1e-14, 0.0, 1e-9, 0.75, 0.0, 0);
    s.add<CDCVolt>(2, -1, -1.0);
    s.add<CResistor>(2, 3, 1000.0);
    s.add<CCapacitor>(3, -1, 1e-9);
    s.fix();
    ASSERT_TRUE(s.dc(0, 0.0));
    double t = 0;
    for (int n = 0; n < 100; n++) {
        ASSERT_GT(s.time_step(t, 2e-8), 0.0);
        t += 2e-8;
        ASSERT_NEAR(s.x(1), s.x(3), 1e-9) << n;
    }
    // The DC history costs about half of the first step (h = RC / 50).
    EXPECT_NEAR(s.x(1), -(1 - std::exp(-2.0)), 2e-3);
}

TEST(ZenerCap, TakesModelValuesAndZenerThermalVoltage)
{
    ModelValues m{{1e-14, 0, 3e-12, 0.8, 2e-9, 0.4, 5.1, 0.005}};
    TestCircuit s(2);
    auto* c = s.add<CZenerCap>(1, 0, m.ref());
    double vz = 5.1 / std::log(0.005 / 1e-14 + 1);
    EXPECT_NEAR(c->thermal_voltage(), vz, 1e-15);
    double v = -2.0;
    double want = 2e-9 * 1e-14 * std::exp(v / vz) / vz + 3e-12 * std::pow(1 - v / 0.8, -0.4);
    EXPECT_NEAR(c->capacitance(v), want, 1e-12 * want);
}

}  // namespace
