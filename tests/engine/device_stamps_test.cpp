// Stamps of the sources, resistors, meters, lamps, fuses, controlled sources
// and switches against hand-computed tables. Four node rows 0..3 (no ground
// part), so a device's first branch row is 4; -1 is ground.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/devices/controlled_sources.h"
#include "engine/devices/resistors.h"
#include "engine/devices/sources.h"
#include "engine/devices/switches.h"
#include "sim_fixture.h"

namespace {

// Terminal numbers equal to the row numbers let the tables be read directly. For the controlled
// sources 0 and 1 are the controlling pair and 2 and 3 the output, with 3 the positive side.
const int T[4] = {0, 1, 2, 3};
// AC amplitudes are given as rms values, so the peak is the value times this. At 50 Hz an eighth
// period is 2.5 ms, and 10 V rms gives 10 * sqrt(2) * sin(45 degrees) = 10 V.
const double kSqrt2 = 1.4142135623730951;

// A negative h and t select the DC point, in which AC sources give 0. The scale multiplies a
// source's value: 5 V at 0.5 puts 2.5 on the right side, which an Entry writes as column -1. The
// make function receives the part so that it can set the live state before the device is created.
struct StampCase {
    std::string name;
    std::function<CDevice*(TestPart&)> make;
    std::vector<double> values;
    double h, t, scale;
    std::vector<Entry> step;  // expected step matrix after load_step
};

// The switches put this tiny conductance on their contact nodes. Without it a node that hangs only
// on an open contact would have an all-zero row, and the matrix could not be solved.
const double g14 = 1e-14;

// One case per row.
// clang-format off
std::vector<StampCase> step_cases()
{
    // Zero values stay finite: 0 ohms stamps 1e12, and a lamp of 2 W at 0 V stamps 2 / 1e-12 =
    // 2e12. A normal lamp is power over voltage squared, 6 / 144 = 0.25 / 6. An open switch keeps
    // its branch row but stamps a 1 on the diagonal, which forces the current to 0; closed, the
    // row sets both contact voltages equal. The matrix therefore keeps its size when a switch
    // moves.
    return {
        {"resistor 2 ohm", [](TestPart&) { return new CResistor(0, 1, 2.0); }, {}, -1, -1, 1,
         {{0, 0, 0.5}, {1, 1, 0.5}, {0, 1, -0.5}, {1, 0, -0.5}}},
        {"resistor 0 ohm to ground", [](TestPart&) { return new CResistor(0, -1, 0.0); }, {}, -1, -1, 1,
         {{0, 0, 1e12}}},
        {"voltmeter 1 Mohm", [](TestPart&) { return new CVoltMeter(-1, 2, 1e6); }, {}, -1, -1, 1,
         {{2, 2, 1e-6}}},
        {"ammeter 1 mohm", [](TestPart&) { return new CCurrMeter(2, 3, 1e-3); }, {}, -1, -1, 1,
         {{2, 2, 1e3}, {3, 3, 1e3}, {2, 3, -1e3}, {3, 2, -1e3}}},
        {"dc volt 5 V at scale 0.5", [](TestPart&) { return new CDCVolt(0, 1, 5.0); }, {}, -1, -1, 0.5,
         {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1}, {4, -1, 2.5}}},
        {"dc volt to ground", [](TestPart&) { return new CDCVolt(-1, 3, 5.0); }, {}, -1, -1, 1,
         {{3, 4, -1}, {4, 3, -1}, {4, -1, 5}}},
        {"dc current 2 A", [](TestPart&) { return new CDCCurr(0, 1, 2.0); }, {}, -1, -1, 1,
         {{0, -1, -2}, {1, -1, 2}}},
        {"ac volt at t = 0, 90 degrees",
         [](TestPart& p) { return new CACVolt(0, 1, p.ref()); }, {10, 50, 90}, 1e-4, 0, 1,
         {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1}, {4, -1, 10 * kSqrt2}}},
        {"ac volt off in the DC point",
         [](TestPart& p) { return new CACVolt(0, 1, p.ref()); }, {10, 50, 90}, -1, -1, 1,
         {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1}}},
        {"ac volt at an eighth period",
         [](TestPart& p) { return new CACVolt(2, -1, p.ref()); }, {10, 50, 0}, 1e-4, 0.0025, 1,
         {{2, 4, 1}, {4, 2, 1}, {4, -1, 10.0}}},
        {"ac current at a quarter period",
         [](TestPart& p) { return new CACCurr(0, 1, p.ref()); }, {1, 50, 0}, 1e-4, 0.005, 1,
         {{0, -1, -kSqrt2}, {1, -1, kSqrt2}}},
        {"lamp 12 V 6 W", [](TestPart& p) { return new CBulb(0, 1, p.ref(), nullptr, 0); }, {6, 12},
         -1, -1, 1, {{0, 0, 0.25 / 6}, {1, 1, 0.25 / 6}, {0, 1, -0.25 / 6}, {1, 0, -0.25 / 6}}},
        {"lamp rated 0 V", [](TestPart& p) { return new CBulb(0, -1, p.ref(), nullptr, 0); }, {2, 0},
         -1, -1, 1, {{0, 0, 2e12}}},
        {"fuse", [](TestPart& p) { return new CFuse(0, 1, p.ref(), nullptr, 0); }, {1}, -1, -1, 1,
         {{0, 0, 10}, {1, 1, 10}, {0, 1, -10}, {1, 0, -10}}},
        {"vccs gm 2", [](TestPart&) { return new CVcIs(T, 2.0); }, {}, -1, -1, 1,
         {{3, 0, 2}, {2, 1, 2}, {2, 0, -2}, {3, 1, -2}}},
        {"cccs gain 3", [](TestPart&) { return new CIcIs(T, 3.0); }, {}, -1, -1, 1,
         {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1}, {3, 4, 3}, {2, 4, -3}}},
        {"cccs reversed", [](TestPart&) { return new CIcIs(0, 1, 2, 3, 3.0, 1); }, {}, -1, -1, 1,
         {{1, 4, 1}, {4, 1, 1}, {0, 4, -1}, {4, 0, -1}, {3, 4, 3}, {2, 4, -3}}},
        {"vcvs gain 4", [](TestPart&) { return new CVcVs(T, 4.0); }, {}, -1, -1, 1,
         {{3, 4, 1}, {4, 3, 1}, {2, 4, -1}, {4, 2, -1}, {4, 0, -4}, {4, 1, 4}}},
        {"vcvs direct nodes", [](TestPart&) { return new CVcVs(0, -1, 2, -1, 4.0); }, {}, -1, -1, 1,
         {{2, 4, 1}, {4, 2, 1}, {4, 0, -4}}},
        {"ccvs 5 ohm", [](TestPart&) { return new CIcVs(T, 5.0); }, {}, -1, -1, 1,
         {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1},
          {3, 5, 1}, {5, 3, 1}, {2, 5, -1}, {5, 2, -1}, {5, 4, -5}}},
        {"transport source sense rows",
         [](TestPart&) { return new CGPIcIs(0, 1, 0, 2, 1, 2, 100, 1, 1, 0, 0, 0, 0); }, {}, -1, -1,
         1, {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1},
             {0, 5, 1}, {5, 0, 1}, {2, 5, -1}, {5, 2, -1}}},
        {"vc switch open",
         [](TestPart& p) { return new CVcSw(T, p.ref(), nullptr, 0); }, {2, 1}, -1, -1, 1,
         {{4, 4, 1}, {3, 3, g14}, {2, 2, g14},
          {0, 0, g14}, {1, 1, g14}, {0, 1, -g14}, {1, 0, -g14}}},
        {"vc switch closed",
         [](TestPart& p) { p.live = 2; return new CVcSw(T, p.ref(), nullptr, 0); }, {2, 1}, -1, -1, 1,
         {{3, 4, 1}, {4, 3, 1}, {2, 4, -1}, {4, 2, -1}, {3, 3, g14}, {2, 2, g14},
          {0, 0, g14}, {1, 1, g14}, {0, 1, -g14}, {1, 0, -g14}}},
        {"ic switch open",
         [](TestPart& p) { return new CIcSw(T, p.ref(), nullptr, 0); }, {1e-3, 0.5e-3}, -1, -1, 1,
         {{4, 4, 1}, {3, 3, g14}, {2, 2, g14},
          {0, 5, 1}, {5, 0, 1}, {1, 5, -1}, {5, 1, -1}}},
        {"time-delay switch on contact 2",
         [](TestPart& p) { return new CSwitch(T, p.ref(), nullptr, 0); }, {0, 0, 1e-3, 3e-3}, 1e-4,
         2e-3, 1, {{0, 4, 1}, {4, 0, 1}, {2, 4, -1}, {4, 2, -1}, {1, 1, g14}, {2, 2, g14}}},
        {"time-delay switch on contact 1",
         [](TestPart& p) { return new CSwitch(T, p.ref(), nullptr, 0); }, {0, 0, 1e-3, 3e-3}, -1, -1,
         1, {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1}, {1, 1, g14}, {2, 2, g14}}},
        {"key switch on contact 1", [](TestPart& p) { return new CKSwitch(T, p.ref()); }, {1}, -1, -1,
         1, {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1}, {1, 1, g14}, {2, 2, g14}}},
        {"relay contact kind 0, coil released",
         [](TestPart&) { return new CRelayRes(0, 1, 0, nullptr); }, {}, -1, -1, 1,
         {{4, 4, 1}, {0, 0, g14}, {1, 1, g14}}},
        {"relay contact kind 1, coil released",
         [](TestPart&) { return new CRelayRes(0, 1, 1, nullptr); }, {}, -1, -1, 1,
         {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1}, {0, 0, g14}, {1, 1, g14}}},
    };
}
// clang-format on

TEST(DeviceStamps, StepMatrixTable)
{
    for (const StampCase& c : step_cases()) {
        // A new circuit for each case makes the first branch row 4 again, as the tables assume.
        TestCircuit tc(4);
        // The part must outlive the loading below, since many devices are created from a reference
        // to it and not from plain numbers.
        TestPart part{c.values};
        tc.c()->all.append(c.make(part));
        // The device has to be in the list before fix() runs, and loading comes after it.
        tc.fix();
        tc.load_step(c.h, c.t, c.scale);
        EXPECT_EQ(SimError, 0) << c.name;
        expect_entries(tc.c()->step, c.step, c.name.c_str());
    }
}

// With all nonzero every AC source is active at any f. With 0 a source counts only at its own
// frequency: the 50 Hz source still stamps its branch at 60 Hz but adds 0 V. The fourth number of
// an Entry is the imaginary part.
struct AcCase {
    std::string name;
    std::function<CDevice*(TestPart&)> make;
    std::vector<double> values;
    int all;
    double f;
    std::vector<Entry> working;
};

// One case per row.
// clang-format off
std::vector<AcCase> ac_cases()
{
    return {
        {"resistor admittance", [](TestPart&) { return new CResistor(0, 1, 4.0); }, {}, 1, 1e3,
         {{0, 0, 0.25}, {1, 1, 0.25}, {0, 1, -0.25}, {1, 0, -0.25}}},
        {"dc volt is a short", [](TestPart&) { return new CDCVolt(0, 1, 5.0); }, {}, 1, 1e3,
         {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1}}},
        {"dc current stamps nothing", [](TestPart&) { return new CDCCurr(0, 1, 5.0); }, {}, 1, 1e3, {}},
        {"ac volt phasor, 90 degrees exact",
         [](TestPart& p) { return new CACVolt(0, 1, p.ref()); }, {10, 50, 90}, 0, 50,
         {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1}, {4, -1, 0, 10 * kSqrt2}}},
        {"ac volt at another frequency is 0 V",
         [](TestPart& p) { return new CACVolt(0, 1, p.ref()); }, {10, 50, 90}, 0, 60,
         {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1}}},
        {"ac volt with all sources",
         [](TestPart& p) { return new CACVolt(0, -1, p.ref()); }, {1, 50, 180}, 1, 60,
         {{0, 4, 1}, {4, 0, 1}, {4, -1, -kSqrt2}}},
        {"ac current phasor",
         [](TestPart& p) { return new CACCurr(0, 1, p.ref()); }, {1, 50, 90}, 0, 50,
         {{0, -1, 0, -kSqrt2}, {1, -1, 0, kSqrt2}}},
        {"blown fuse passes 1e-12",
         [](TestPart& p) { p.live = 2; return new CFuse(0, -1, p.ref(), nullptr, 0); }, {1}, 1, 50,
         {{0, 0, 1e-12}}},
        {"vccs", [](TestPart&) { return new CVcIs(T, 2.0); }, {}, 1, 50,
         {{3, 0, 2}, {2, 1, 2}, {2, 0, -2}, {3, 1, -2}}},
        {"ccvs", [](TestPart&) { return new CIcVs(T, 5.0); }, {}, 1, 50,
         {{0, 4, 1}, {4, 0, 1}, {1, 4, -1}, {4, 1, -1},
          {3, 5, 1}, {5, 3, 1}, {2, 5, -1}, {5, 2, -1}, {5, 4, -5}}},
        {"key switch in AC uses the word: 2 is contact 2",
         [](TestPart& p) { p.live = 2; return new CKSwitch(T, p.ref()); }, {1}, 1, 50,
         {{0, 4, 1}, {4, 0, 1}, {2, 4, -1}, {4, 2, -1}, {1, 1, g14}, {2, 2, g14}}},
        {"transport source with the factor of the last point",
         [](TestPart&) { return new CGPIcIs(0, -1, 1, -1, 2, -1, 100, 1, -1, -1, 0, 0, 0); }, {}, 1,
         50, {{0, 3 + 1, 1}, {4, 0, 1}, {1, 5, 1}, {5, 1, 1}, {2, 4, -1}, {2, 5, 100}}},
    };
}
// clang-format on

TEST(DeviceStamps, AcWorkingMatrixTable)
{
    for (const AcCase& c : ac_cases()) {
        TestCircuit tc(4);
        TestPart part{c.values};
        tc.c()->all.append(c.make(part));
        // The AC cases prepare the circuit with true and are then checked in the working matrix,
        // while the step cases above look at the step matrix.
        tc.fix(true);
        // Devices are loaded directly, one after another, so nothing but their own stamps is
        // expected in the matrix.
        for (int i = 0; i < tc.c()->all.count(); i++) tc.c()->all.at(i)->load_ac(c.all, c.f);
        EXPECT_EQ(SimError, 0) << c.name;
        expect_entries(tc.c()->working, c.working, c.name.c_str());
    }
}

}  // namespace
