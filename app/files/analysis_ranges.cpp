// The ranges of the analysis settings and of the values that pace a run.
#include "app/files/analysis_ranges.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/files/circuit_records.h"

namespace {

constexpr double kNoDefault = std::numeric_limits<double>::quiet_NaN();

// Time points: the options dialog's list, 50 to 10000, default 100. Sweep
// steps: 50 to 1000. Source frequencies: positive, in units up to MHz (0
// takes the function generator's). The generator: 0.1 Hz to 999 MHz. The
// plotter: 1e-4 Hz to 9.99e11 Hz. The oscilloscope: 1e-10 to 1 s per
// division; a span is at most 1 s.
constexpr AnalysisRangeRow kRanges[RANGE_COUNT] = {
    {"time points per screen", "", 50, false, 10000, 100, false},
    {"frequency sweep steps", "", 50, false, 1000, 100, false},
    {"result memory", "bytes", 0, true, 9999999.0 * (1 << 20), double(DEFAULT_RESULT_MEMORY),
     false},
    {"AC source frequency", "Hz", 0, true, 1e9, kNoDefault, true},
    {"function generator frequency", "Hz", 0.1, false, 999e6, kNoDefault, false},
    {"sweep frequency", "Hz", 1e-4, false, 9.99e11, kNoDefault, false},
    {"oscilloscope time base", "s", 1e-10, false, 1, kNoDefault, false},
    {"screen time", "s", 0, true, 1, kNoDefault, false},
};

bool inside(const AnalysisRangeRow& r, double v) {
  if (!std::isfinite(v)) return false;
  if (v == 0 && r.zero_allowed) return true;
  return (r.above_lowest ? v > r.lowest : v >= r.lowest) && v <= r.highest;
}

}  // namespace

const AnalysisRangeRow& analysis_range(AnalysisRange which) { return kRanges[which]; }

int in_analysis_range(AnalysisRange which, double value, char* why, int size) {
  const AnalysisRangeRow& r = kRanges[which];
  if (inside(r, value)) return 1;
  if (why && size > 0) {
    const char* sep = r.unit[0] ? " " : "";
    if (r.above_lowest)
      std::snprintf(why, size_t(size), "the %s %g%s%s is not above %g%s%s and at most %g%s%s",
                    r.name, value, sep, r.unit, r.lowest, sep, r.unit, r.highest, sep, r.unit);
    else
      std::snprintf(why, size_t(size), "the %s %g%s%s is outside %g..%g%s%s", r.name, value, sep,
                    r.unit, r.lowest, r.highest, sep, r.unit);
  }
  return 0;
}

double value_or_default(AnalysisRange which, double value) {
  const AnalysisRangeRow& r = kRanges[which];
  return inside(r, value) ? value : r.fallback;
}
