// The maths wrappers: a failing maths function returns 0.0 and the run goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/circuit/safe_math.h"

namespace {

TEST(SafeMath, FailuresReturnZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double got;
    };
    // The wrappers are called while the table is initialised, so the loop only compares stored
    // results. The cases cover domain errors, poles, overflow, and infinite or NaN input.
    const Case cases[] = {
        {"exp overflow", safe_exp(1000)},
        {"exp of inf", safe_exp(inf)},
        {"log of 0", safe_log(0)},
        {"log of -1", safe_log(-1)},
        {"log10 of 0", safe_log10(0)},
        {"sqrt of -1", safe_sqrt(-1)},
        {"pow domain", safe_pow(-8, 1.0 / 3)},
        {"pow pole", safe_pow(0, -1)},
        {"pow overflow", safe_pow(10, 400)},
        {"sin of inf", safe_sin(inf)},
        {"cos of nan", safe_cos(nan)},
        {"asin domain", safe_asin(2)},
        {"acos domain", safe_acos(-2)},
        {"sinh overflow", safe_sinh(1000)},
        {"cosh overflow", safe_cosh(-1000)},
    };
    // A NaN compares unequal to 0.0, so one that slipped through would fail here too.
    for (const Case& c : cases) EXPECT_EQ(c.got, 0.0) << c.what;
}

TEST(SafeMath, OrdinaryValuesPassThrough)
{
    // The comparisons are exact: for valid input a wrapper must not alter the library's result in
    // any bit.
    EXPECT_EQ(safe_exp(1.5), std::exp(1.5));
    EXPECT_EQ(safe_exp(-1000), 0.0);  // underflow is an ordinary 0
    EXPECT_EQ(safe_log(2.0), std::log(2.0));
    EXPECT_EQ(safe_log10(1000.0), 3.0);
    EXPECT_EQ(safe_sqrt(2.0), std::sqrt(2.0));
    // A negative base is valid with a whole exponent; only a fractional one, such as 1/3 above, is
    // a domain error.
    EXPECT_EQ(safe_pow(-8, 3), -512.0);
    EXPECT_EQ(safe_sin(0.5), std::sin(0.5));
    EXPECT_EQ(safe_atan2(1, 1), std::atan2(1, 1));
    EXPECT_EQ(matherr_init(), 0);
}

TEST(SafeMath, ComplexToPolar)
{
    struct Case {
        std::complex<double> z;
        double mag, phase;
    };
    // A purely imaginary number keeps its sign in the magnitude: -2j becomes -2 at +pi/2, not 2 at
    // -pi/2. Callers therefore must not assume a magnitude of at least 0. Zero gives phase 0.
    const Case cases[] = {
        {{0, -2}, -2, M_PI / 2},
        {{-3, 0}, 3, M_PI},
        {{3, 0}, 3, 0},
        {{0, 0}, 0, 0},
        {{3, 4}, 5, std::atan2(4, 3)},
        {{-1, -1}, std::sqrt(2.0), std::atan2(-1, -1)},
    };
    for (const Case& c : cases) {
        double out[2];
        complex_to_polar(c.z, out);
        EXPECT_DOUBLE_EQ(out[0], c.mag) << c.z;
        EXPECT_DOUBLE_EQ(out[1], c.phase) << c.z;
    }
}

}  // namespace
