/*
 * Clamps in place and writes only when the value is out of range.
 */
#include "gprim/misc/clamp.h"

#include "gprim/core/internal_error.h"

void clamp_int(int* value, int min, int max) {
  if (!value) internal_error("", "misc", __LINE__);
  if (*value < min) *value = min;
  else if (*value > max) *value = max;
}
