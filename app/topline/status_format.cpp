// Time and frequency texts of the status display.
#include "app/topline/status_format.h"

#include <cmath>
#include <cstdio>

#include "app/circuit/display_settings.h"
#include "messages/wvyr_msg.h"

void format_status_time(double t, char* out, size_t size) {
  static constexpr double scale[] = {1e-9, 1e-6, 1e-3, 1.0};
  static constexpr char prefix[] = {'n', 0, 'm'};  // index 1 is micro, 3 none
  constexpr int NONE = 3, MICRO = 1;
  int i = NONE;
  double v = t;
  if (t < 1.0) {
    i = 0;
    while (i < 2 && !(t < scale[i + 1])) ++i;
    v = t / scale[i];
    while (v >= 1000.0 && i < NONE) {
      v /= 1000.0;
      ++i;
    }
  }
  const char* unit = program_string(MSG_SECONDS);
  if (i == NONE) std::snprintf(out, size, "%.2f %s", v, unit);
  else if (i == MICRO) std::snprintf(out, size, "%.2f %s%s", v, program_string(MSG_MICRO), unit);
  else std::snprintf(out, size, "%.2f %c%s", v, prefix[i], unit);
}

void format_status_frequency(double f, char* out, size_t size) {
  static constexpr double scale[] = {1e-3, 1.0, 1e3, 1e6, 1e9, 1e12};
  static constexpr char prefix[] = {'m', 0, 'k', 'M', 'G'};
  constexpr int NONE = 1, LAST = 4;
  int i = -1;  // -1: shown unscaled (1e12 and more)
  double v = f;
  if (f < 1e12) {
    i = 0;
    while (i < LAST && !(f < scale[i + 1])) ++i;
    v = f / scale[i];
    while (v >= 1000.0 && i < LAST) {
      v /= 1000.0;
      ++i;
    }
  }
  // The whole part, printed as a floating value so that no frequency can
  // overflow an integer.
  const double whole = std::trunc(v);
  const char* unit = program_string(MSG_HERTZ);
  if (i < 0 || i == NONE) std::snprintf(out, size, "%3.0f %s", whole, unit);
  else std::snprintf(out, size, "%3.0f %c%s", whole, prefix[i], unit);
}
