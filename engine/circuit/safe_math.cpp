/*
 * Wraps the standard maths functions so that an infinite or NaN result becomes 0.0. Functions with
 * a limited domain test the argument first; the others compute and let checked filter the result.
 * A caller cannot tell a failure from a true 0.0.
 */
#include "engine/circuit/safe_math.h"

#include <cmath>

namespace {

// The quiet result of a failed maths function.
inline double checked(double r) { return std::isfinite(r) ? r : 0.0; }

}  // namespace

double safe_exp(double x) { return checked(std::exp(x)); }
double safe_log(double x) { return x > 0 ? checked(std::log(x)) : 0.0; }
double safe_log10(double x) { return x > 0 ? checked(std::log10(x)) : 0.0; }
double safe_sqrt(double x) { return x >= 0 ? checked(std::sqrt(x)) : 0.0; }
// A pole such as 0 to the power -1 gives infinity, and so 0.0.
double safe_pow(double x, double y) { return checked(std::pow(x, y)); }
double safe_sin(double x) { return checked(std::sin(x)); }
double safe_cos(double x) { return checked(std::cos(x)); }
double safe_tan(double x) { return checked(std::tan(x)); }
// NaN fails both comparisons, so it gives 0.0 as well.
double safe_asin(double x) { return x >= -1 && x <= 1 ? std::asin(x) : 0.0; }
double safe_acos(double x) { return x >= -1 && x <= 1 ? std::acos(x) : 0.0; }
double safe_atan2(double y, double x) { return checked(std::atan2(y, x)); }
double safe_sinh(double x) { return checked(std::sinh(x)); }
double safe_cosh(double x) { return checked(std::cosh(x)); }

int matherr_init() { return 0; }

void complex_to_polar(std::complex<double> z, double out[2])
{
    const double re = z.real(), im = z.imag();
    if (im == 0) {
        if (re >= 0) {
            out[0] = re;
            out[1] = 0.0;
        } else {
            out[0] = -re;
            out[1] = M_PI;
        }
    } else if (re == 0) {
        // For -3i this gives (-3, pi/2), which is still the same number.
        out[0] = im;
        out[1] = M_PI / 2;
    } else {
        out[0] = std::hypot(re, im);
        out[1] = safe_atan2(im, re);
    }
}
