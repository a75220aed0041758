/*
 * Translates the generator settings, held as whole tenths beside separate unit codes, into model
 * parameters and record text, and back again. Formatting multiplies by 0.1 and parsing goes
 * through tenths(), so 60.5 in a record is 605 in the settings. The accessors and the formatter
 * read the shared settings, while the parsers change only the structure passed to them.
 */
#include "instruments/function_generator.h"

#include <cmath>
#include <cstdio>

#include "engine/devices/fgen_duty.h"

namespace {

// The records hold tenths as single-precision numbers: read, times ten and
// truncated, all in single precision.
int tenths(float value) { return int(std::trunc(value * 10.0f)); }

}  // namespace

double fgen_frequency() { return generator_frequency(); }
double fgen_amplitude() { return generator_amplitude(); }
double fgen_offset() { return generator_offset(); }

double fgen_generator_duty_factor() {
  const GeneratorSettings& s = generator_settings();
  return fgen_duty_factor(s.waveform, s.old_offset, s.duty_cycle * 0.1);
}

int fgen_get_param(int index, double* value) {
  const GeneratorSettings& s = generator_settings();
  switch (index) {
    case 0: *value = s.waveform; return 1;
    case 1: *value = fgen_frequency(); return 1;
    case 2: *value = fgen_amplitude(); return 1;
    case 3: *value = fgen_offset(); return 1;
    case 4: *value = s.duty_cycle * 0.1; return 1;
    default: return 0;
  }
}

std::string fgen_format_record() {
  const GeneratorSettings& s = generator_settings();
  char line[200];
  std::snprintf(line, sizeof line, "VF %d %g %g %d %g %g %d %d\r\n", s.waveform, s.frequency * 0.1,
                s.duty_cycle * 0.1, s.old_offset, s.amplitude * 0.1, s.offset * 0.1,
                s.frequency_unit, s.voltage_unit);
  return line;
}

int fgen_parse_record(const char* text, GeneratorSettings* out) {
  int waveform, old, funit, vunit;
  float f, duty, amp, offset;
  if (std::sscanf(text, "%d %f %f %d %f %f %d %d", &waveform, &f, &duty, &old, &amp, &offset,
                  &funit, &vunit) != 8)
    return 0;
  // Starting from a copy of *out lets settings the record does not carry keep their values.
  GeneratorSettings s = *out;
  s.waveform = waveform;
  s.frequency = tenths(f);
  s.duty_cycle = tenths(duty);
  s.old_offset = old;
  s.amplitude = tenths(amp);
  s.offset = tenths(offset);
  s.frequency_unit = funit;
  s.voltage_unit = vunit;
  // This follows the assignments because it needs the new waveform, duty cycle and voltage unit. A
  // factor of 2 with a voltage factor of 1 adds 20 tenths. The -1 then keeps a record saved and
  // read again from adding the offset twice.
  if (s.old_offset >= 0) {
    // Older files kept the offset apart: fold its shape factor in.
    const double factor = fgen_duty_factor(s.waveform, s.old_offset, s.duty_cycle * 0.1);
    s.offset += int(std::trunc(factor / double(generator_voltage_factor(s.voltage_unit)) * 10));
    s.old_offset = -1;
  }
  *out = s;
  return 1;
}

int fgen_parse_old_record(const char* text, GeneratorSettings* out) {
  int unit;
  float f;
  if (std::sscanf(text, "%d %f", &unit, &f) != 2) return 0;
  out->frequency_unit = unit;
  out->frequency = tenths(f);
  return 1;
}
