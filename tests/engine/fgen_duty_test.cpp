// The function generator's shape factor from the old offset field.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/devices/fgen_duty.h"

namespace {

struct DutyCase {
    int waveform;
    double a, duty, factor;
};

TEST(FgenDuty, ShapeFactorsByWaveform)
{
    const DutyCase cases[] = {
        {FGEN_TRIANGLE, 25, 0, (50 - std::sqrt(25.0 * 75)) / 25},
        {FGEN_TRIANGLE, 50, 0, 0},
        {FGEN_SQUARE, 25, 50, 0.5},
        {FGEN_SQUARE, 50, 50, 0},
        {FGEN_SQUARE, 0, 0, 0},  // a zero denominator gives 0
        {FGEN_SINE, 50, 0, 0},
        {0, 25, 50, 0},
        {7, 25, 50, 0},
    };
    for (const DutyCase& c : cases)
        EXPECT_NEAR(fgen_duty_factor(c.waveform, c.a, c.duty), c.factor, 1e-12)
            << c.waveform << " " << c.a << " " << c.duty;
}

TEST(FgenDuty, TheSineFactorIsTheFixedPointOfItsIteration)
{
    const double a = 25;
    const double h = fgen_duty_factor(FGEN_SINE, a, 0);
    EXPECT_NEAR(h, 0.33650, 1e-4);
    const double d = std::asin(h);
    EXPECT_NEAR(std::cos(d) * (100 - 2 * a) / (157.0796326794896629 - (100 - 2 * a) * d), h, 1e-3);
    // Fields far outside 0..100 end without hanging and give a finite value.
    EXPECT_TRUE(std::isfinite(fgen_duty_factor(FGEN_SINE, -500, 0)));
    EXPECT_TRUE(std::isfinite(fgen_duty_factor(FGEN_SINE, 1e6, 0)));
}

}  // namespace
