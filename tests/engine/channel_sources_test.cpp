// FET and MOSFET channel sources against the square-law closed forms (with
// channel-length modulation and the body effect), their stamps, and circuits
// solved by the Newton loop: a MOS inverter and a bipolar transistor's bias
// point built as the device builder builds it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/devices/controlled_sources.h"
#include "engine/devices/diode.h"
#include "engine/devices/fet.h"
#include "engine/devices/mos.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "tests/engine/sim_fixture.h"
#include "tests/reference_waveform.h"

namespace {

// Shichman-Hodges with the model's B: Id = B (1 + lambda Vds) x
// (vgst^2 in saturation, Vds (2 vgst - Vds) below it), 0 when off.
double shichman_hodges(double vgst, double vds, double b, double lambda)
{
    if (vgst <= 0 || vds < 0) return 0.0;
    double k = 1 + lambda * vds;
    return vds >= vgst ? b * k * vgst * vgst : b * k * vds * (2 * vgst - vds);
}

// The base-emitter voltage where IS (exp(v / Vt) - 1) = (vcc - v) / rb.
double bisect_vbe(double is, double vcc, double rb)
{
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; i++) {
        double v = 0.5 * (lo + hi);
        (is * (std::exp(v / 0.025) - 1) < (vcc - v) / rb ? lo : hi) = v;
    }
    return 0.5 * (lo + hi);
}

TEST(FetChannel, CurrentAndDerivativesFollowSquareLaw)
{
    const double vt = -2.0, b = 1e-3, lambda = 0.01;
    ModelValues m{{vt, b, lambda}};
    TestCircuit s(3);
    auto* f = s.add<CFetSrc>(0, -1, 1, 2, m.ref());
    s.fix();
    for (double vgs : {-3.0, -2.0, -1.5, 0.0}) {
        for (double vds : {-1.0, 0.0, 0.2, 1.0, 1.9, 2.0, 5.0}) {
            s.set_x(0, vgs);
            s.set_x(1, vds + 1.0);
            s.set_x(2, 1.0);
            f->load_nonlinear(-1, 0, 1);
            double want = shichman_hodges(vgs - vt, vds, b, lambda);
            ASSERT_NEAR(f->channel_current(), want, 1e-12 * want + 1e-18) << vgs << " " << vds;
            const double d = 1e-6;
            double gm = (shichman_hodges(vgs + d - vt, vds, b, lambda) -
                         shichman_hodges(vgs - d - vt, vds, b, lambda)) /
                        (2 * d);
            double gds = (shichman_hodges(vgs - vt, vds + d, b, lambda) -
                          shichman_hodges(vgs - vt, vds - d, b, lambda)) /
                         (2 * d);
            if (vds != 0 && std::fabs(vds - (vgs - vt)) > 1e-3 && std::fabs(vgs - vt) > 1e-3) {
                // away from the region edges
                EXPECT_NEAR(f->operating_point().gm, gm, 1e-6 * std::fabs(gm) + 1e-12);
                EXPECT_NEAR(f->operating_point().gds, gds, 1e-6 * std::fabs(gds) + 1e-12);
            }
        }
    }
}

TEST(FetChannel, StampsLinearisedSource)
{
    const double vt = -2.0, b = 1e-3, lambda = 0.01;
    ModelValues m{{vt, b, lambda}};
    TestCircuit s(4);
    auto* f = s.add<CFetSrc>(0, 1, 2, 3, m.ref());
    s.fix();
    const double vgs = -1.0, vds = 3.0;  // saturation
    s.set_x(0, vgs + 0.5);
    s.set_x(1, 0.5);
    s.set_x(2, vds);
    s.set_x(3, 0.0);
    s.load_iteration(-1, 0, 1);
    const double vgst = vgs - vt, k = 1 + lambda * vds;
    const double id = b * k * vgst * vgst, gm = 2 * b * k * vgst, gds = b * lambda * vgst * vgst;
    const double ieq = id - gm * vgs - gds * vds;
    expect_stamps(s.working(),
                  {{2, 2, gds},
                   {3, 3, gds},
                   {2, 3, -gds},
                   {3, 2, -gds},
                   {2, 0, gm},
                   {3, 1, gm},
                   {3, 0, -gm},
                   {2, 1, -gm},
                   {2, -1, -ieq},
                   {3, -1, ieq}},
                  "FET", 1e-12);
    EXPECT_EQ(f->channel_current(), id);
}

TEST(FetChannel, OffChannelStampsNothing)
{
    ModelValues m{{-2.0, 1e-3, 0.01}};
    TestCircuit s(3);
    auto* f = s.add<CFetSrc>(0, -1, 1, 2, m.ref());
    s.fix();
    s.set_x(0, -2.5);
    s.set_x(1, 3.0);
    s.load_iteration(-1, 0, 0);
    expect_stamps(s.working(), {}, "off FET");
    EXPECT_EQ(f->channel_current(), 0.0);
    EXPECT_EQ(f->caps, 0x02);
}

// MOS level 1 threshold: VT0 + GAMMA (sqrt(PHI - Vbs) - sqrt(PHI)) for Vbs <= 0.
TEST(MosChannel, BodyEffectShiftsThresholdAsLevelOne)
{
    const double vt0 = 1.0, b = 5e-4, lambda = 0.02, phi = 0.6, gamma = 0.5;
    ModelValues m{{vt0, b, lambda, phi, gamma}};
    TestCircuit s(1);
    auto* mos = s.add<CMosSrc>(0, -1, 0, -1, 0, -1, m.ref());
    for (double vbs : {0.0, -0.5, -2.0, -5.0}) {
        for (double vgs : {0.5, 1.5, 3.0}) {
            for (double vds : {0.1, 1.0, 4.0}) {
                ChannelPoint p;
                double gmbs;
                mos->evaluate(vgs, vds, vbs, &p, &gmbs);
                double vt = vt0 + gamma * (std::sqrt(phi - vbs) - std::sqrt(phi));
                double want = shichman_hodges(vgs - vt, vds, b, lambda);
                EXPECT_NEAR(p.id, want, 1e-12 * want + 1e-18) << vbs << " " << vgs << " " << vds;
            }
        }
    }
}

TEST(MosChannel, BodyTransconductanceIsDerivativeOfCurrent)
{
    const double vt0 = 1.0, b = 5e-4, lambda = 0.02, phi = 0.6, gamma = 0.5;
    ModelValues m{{vt0, b, lambda, phi, gamma}};
    TestCircuit s(1);
    auto* mos = s.add<CMosSrc>(0, -1, 0, -1, 0, -1, m.ref());
    auto id_at = [&](double vbs) {
        ChannelPoint p;
        double g;
        mos->evaluate(3.0, 4.0, vbs, &p, &g);
        return p.id;
    };
    // Both sides of the body term: the square root for Vbs < 0, the straight
    // line for 0 < Vbs <= 2 PHI; beyond 2 PHI the term is capped.
    for (double vbs : {-3.0, -0.5, -0.05, 0.1, 0.5, 0.9, 1.1}) {
        ChannelPoint p;
        double gmbs;
        mos->evaluate(3.0, 4.0, vbs, &p, &gmbs);
        double num = (id_at(vbs + 1e-6) - id_at(vbs - 1e-6)) / 2e-6;
        EXPECT_NEAR(gmbs, num, 1e-6 * std::fabs(num)) << vbs;
        EXPECT_TRUE(std::isfinite(gmbs));
    }
    ChannelPoint p;
    double gmbs;
    mos->evaluate(3.0, 4.0, 1.5, &p, &gmbs);  // Vbs > 2 PHI
    EXPECT_EQ(gmbs, 0.0);
}

TEST(MosChannel, StampsIncludeBodyTransconductance)
{
    const double vt0 = 1.0, b = 5e-4, lambda = 0.0, phi = 0.6, gamma = 0.5;
    ModelValues m{{vt0, b, lambda, phi, gamma}};
    TestCircuit s(4);  // gate 0, drain 1, source 2, bulk 3
    auto* mos = s.add<CMosSrc>(0, 2, 1, 2, 3, 2, m.ref());
    s.fix();
    const double vgs = 3.0, vds = 5.0, vbs = -1.0;
    s.set_x(0, vgs);
    s.set_x(1, vds);
    s.set_x(2, 0.0);
    s.set_x(3, vbs);
    s.load_iteration(-1, 0, 1);
    double vgst = vgs - vt0 + gamma * std::sqrt(phi) * (1 - std::sqrt(1 - vbs / phi));
    double id = b * vgst * vgst, gm = 2 * b * vgst, gmbs = b * vgst * gamma / std::sqrt(phi - vbs);
    double ieq = id - gm * vgs - gmbs * vbs;
    expect_stamps(s.working(),
                  {{1, 0, gm},
                   {2, 2, gm + gmbs},
                   {2, 0, -gm},
                   {1, 2, -gm - gmbs},
                   {1, 3, gmbs},
                   {2, 3, -gmbs},
                   {1, -1, -ieq},
                   {2, -1, ieq}},
                  "MOS", 1e-12);
    EXPECT_NEAR(mos->channel_current(), id, 1e-18);
    // AC: the same conductances at that operating point.
    mat_free(s.c()->working);
    s.c()->working = mat_create(s.n(), 1);
    mos->load_ac(1, 1e3);
    expect_stamps(s.working(),
                  {{1, 0, gm},
                   {2, 2, gm + gmbs},
                   {2, 0, -gm},
                   {1, 2, -gm - gmbs},
                   {1, 3, gmbs},
                   {2, 3, -gmbs}},
                  "MOS AC", 1e-12);
}

TEST(MosChannel, NoSurfacePotentialMeansNoBodyEffect)
{
    ModelValues m{{1.0, 5e-4, 0.0, 0.0, 0.5}};
    TestCircuit s(1);
    auto* mos = s.add<CMosSrc>(0, -1, 0, -1, 0, -1, m.ref());
    ChannelPoint p;
    double gmbs;
    mos->evaluate(3.0, 4.0, -1.0, &p, &gmbs);
    EXPECT_NEAR(p.id, 5e-4 * 4.0, 1e-15);
    EXPECT_EQ(gmbs, 0.0);
}

// An NMOS inverter: 5 V through 10 kOhm to the drain, source grounded; both
// channel directions as the builder places them.
TEST(MosCircuit, InverterSolvesToSquareLaw)
{
    const double b = 1e-4, vt0 = 1.0;
    struct Case {
        double vin, vout;
    } cases[] = {
        {0.5, 5.0},  // off
        {2.0, 5.0 - 1e4 * b * 1.0},  // saturation: 4 V
        {5.0, (9 - std::sqrt(61.0)) / 2},  // linear: Vds^2 - 9 Vds + 5 = 0
    };
    for (const Case& k : cases) {
        ModelValues m{{vt0, b, 0.0, 0.6, 0.0}};
        TestCircuit s(3, 1e-10);
        const int vdd = 0, in = 1, out = 2, gnd = -1;
        s.add<CDCVolt>(vdd, gnd, 5.0);
        s.add<CDCVolt>(in, gnd, k.vin);
        s.add<CResistor>(vdd, out, 1e4);
        s.add<CMosSrc>(in, gnd, out, gnd, gnd, gnd, m.ref());
        s.add<CMosSrc>(in, out, gnd, out, gnd, out, m.ref());
        s.c()->nonlinear_count++;  // the builder counts the transistor
        s.fix();
        ASSERT_TRUE(s.dc()) << k.vin;
        EXPECT_NEAR(s.x(out), k.vout, 1e-7) << k.vin;
    }
}

// A common-source stage biased at Vgs = 2 V: the AC gain is -gm Rd with gm
// taken at the DC operating point.
TEST(MosCircuit, CommonSourceSmallSignalGain)
{
    const double b = 1e-4, vt0 = 1.0, rd = 1e4;
    ModelValues m{{vt0, b, 0.0, 0.6, 0.0}};
    ModelValues ac{{1 / std::sqrt(2.0), 1000.0, 0.0}};  // 1 V amplitude, 1 kHz
    TestCircuit s(4, 1e-10);
    const int vdd = 0, bias = 1, in = 2, out = 3;
    s.add<CDCVolt>(vdd, -1, 5.0);
    s.add<CDCVolt>(bias, -1, 2.0);
    s.add<CACVolt>(in, bias, ac.ref());
    s.add<CResistor>(vdd, out, rd);
    s.add<CMosSrc>(in, -1, out, -1, -1, -1, m.ref());
    s.add<CMosSrc>(in, out, -1, out, -1, out, m.ref());
    s.c()->nonlinear_count++;
    s.fix();
    ASSERT_TRUE(s.dc());
    EXPECT_NEAR(s.x(out), 4.0, 1e-7);
    std::vector<double> dc(s.n());
    for (int i = 0; i < s.n(); i++) dc[i] = s.x(i);
    mat_free(s.c()->working);
    s.c()->working = mat_create(s.n(), 1);
    vec_real_to_complex(s.c()->working->x, dc.data(), s.n());
    s.solve_ac(1, 1000.0);
    ASSERT_EQ(SimError, 0);
    EXPECT_NEAR(s.cx(in).real(), 1.0, 1e-12);
    EXPECT_NEAR(s.cx(out).real(), -2 * b * 1.0 * rd, 1e-9);
    EXPECT_NEAR(s.cx(out).imag(), 0.0, 1e-12);
}

// An NPN transistor as the builder makes it: the two junction diodes on
// internal sensing nodes and the transport source (no knee current).
void add_npn(TestCircuit& s, int base, int collector, int emitter, double is, double bf, double br,
             double vaf)
{
    int a = s.new_node(), bn = s.new_node();
    s.add<CDiode>(bn, emitter, is / bf, -1e6, 1.0, 0);
    s.add<CDiode>(a, collector, is / br, -1e6, 1.0, 0);
    s.add<CGPIcIs>(base, a, base, bn, collector, emitter, bf, br, collector, base, 0.0, vaf, 0);
}

// An NPN transistor (IS 1e-14, BF 100, BR 1) as the builder makes it: the two
// junction diodes on internal nodes and the transport source. 10 V through
// 100 kOhm into the base and 500 Ohm into the collector; emitter grounded.
TEST(BjtCircuit, BiasPointOfTransportModel)
{
    const double is = 1e-14, bf = 100, br = 1, vcc = 10, rb = 1e5, rc = 500;
    TestCircuit s(3, 1e-10);
    const int supply = 0, base = 1, collector = 2, emitter = -1;
    s.add<CDCVolt>(supply, -1, vcc);
    s.add<CResistor>(supply, base, rb);
    s.add<CResistor>(supply, collector, rc);
    add_npn(s, base, collector, emitter, is, bf, br, 0.0);
    s.fix();
    ASSERT_TRUE(s.dc());
    EXPECT_LT(s.iterations, 200);
    // Base current through the base-emitter diode; the collector carries BF times it.
    double vbe = bisect_vbe(is / bf, vcc, rb);
    double ib = (vcc - vbe) / rb;
    EXPECT_NEAR(s.x(base), vbe, 1e-7);
    EXPECT_NEAR(s.x(collector), vcc - rc * bf * ib, 1e-5);
    EXPECT_GT(s.x(collector), s.x(base));  // forward active
}

// The Early effect without a knee current (IKF = 0, no high-injection
// roll-off) against the reference simulator's bias point
// (tests/fixtures/reference/early_stage.cir): 12 V through 565 kOhm into the
// base and 2 kOhm into the collector, VAF = 50 V. Without the Early factor
// the collector would sit at 7.98 V.
TEST(BjtCircuit, EarlyEffectWithoutKneeCurrent)
{
    ReferenceWaveform ref =
        load_reference_waveform(std::string(VYR_FIXTURES) + "/reference/early_stage.ref");
    ASSERT_EQ(ref.v.size(), 2u);  // v(base), v(coll)
    const double is = 1e-14, bf = 100, br = 1;
    TestCircuit s(3, 1e-10);
    const int supply = 0, base = 1, collector = 2, emitter = -1;
    s.add<CDCVolt>(supply, -1, 12);
    s.add<CResistor>(supply, base, 565e3);
    s.add<CResistor>(supply, collector, 2e3);
    add_npn(s, base, collector, emitter, is, bf, br, 50.0);
    s.fix();
    ASSERT_TRUE(s.dc());
    EXPECT_NEAR(s.x(base), ref.v[0][0], 1e-5);
    EXPECT_NEAR(s.x(collector), ref.v[1][0], 1e-4);
}

}  // namespace
