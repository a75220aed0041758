#include "engine/devices/fgen_duty.h"

#include <cmath>

#include "engine/solver/matrix.h"
#include "engine/circuit/safe_math.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// The fixed point iteration of the sine form settles in a few steps; a
// field for which it does not is given up after this many.
constexpr int kMaxIterations = 1000;

}  // namespace

double fgen_duty_factor(int waveform, double a, double c)
{
    switch (waveform) {
        case FGEN_SINE: {
            double d = (a - 50) * PI / 100;
            double previous = 0.0, h = 0.0;
            for (int i = 0; i < kMaxIterations; ++i) {
                const double den = 157.0796326794896629 - (100 - 2 * a) * d;
                h = den != 0.0 ? safe_cos(d) * (100 - 2 * a) / den : 0.0;
                d = safe_asin(h);
                if (rel_change(previous, h, 0.0) <= 0.001) break;
                previous = h;
            }
            return h;
        }
        case FGEN_TRIANGLE: return a != 50 ? (50 - safe_sqrt(a * (100 - a))) / (50 - a) : 0.0;
        case FGEN_SQUARE: {
            const double den = 50 * a - (a - 50) * c;
            return den != 0.0 ? (c - a) * 50 / den : 0.0;
        }
        default: return 0.0;
    }
}
