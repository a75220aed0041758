/*
 * Holds one settings record for the whole process and converts its integer tenths and unit indexes
 * to hertz and volts. Nothing is cached: a change made through the reference from
 * generator_settings shows in the next call of the conversions, which generator_values gathers
 * into one record.
 */
#include "app/simulate/generator_settings.h"

namespace {

// The unit factors are single-precision numbers.
constexpr float kFrequencyUnits[] = {1.0f, 1e3f, 1e6f};
constexpr float kVoltageUnits[] = {1e-6f, 1e-3f, 1.0f, 1e3f};

int clamped_frequency_unit(int unit) { return unit >= 0 && unit <= 2 ? unit : 0; }

}  // namespace

GeneratorSettings& generator_settings() {
  static GeneratorSettings settings;
  return settings;
}

float generator_frequency_factor(int unit) { return kFrequencyUnits[clamped_frequency_unit(unit)]; }

float generator_voltage_factor(int unit) {
  // A bad index falls back to 2, factor 1.0, whereas frequency falls back to index 0.
  return kVoltageUnits[unit >= 0 && unit <= 3 ? unit : 2];
}

double generator_frequency() {
  const GeneratorSettings& s = generator_settings();
  // The default 10 in unit 0 gives 10 * 1 * 0.1 = 1 Hz.
  return s.frequency * double(generator_frequency_factor(s.frequency_unit)) * 0.1;
}

double generator_amplitude() {
  const GeneratorSettings& s = generator_settings();
  return s.amplitude * double(generator_voltage_factor(s.voltage_unit)) * 0.1;
}

double generator_offset() {
  const GeneratorSettings& s = generator_settings();
  return s.offset * double(generator_voltage_factor(s.voltage_unit)) * 0.1;
}

FgenValues generator_values() {
  const GeneratorSettings& s = generator_settings();
  FgenValues v;
  v.waveform = s.waveform;
  v.frequency = generator_frequency();
  v.amplitude = generator_amplitude();
  v.offset = generator_offset();
  v.duty_tenths = s.duty_cycle;
  return v;
}

int generator_model_frequency(double* value, int* prefix) {
  const GeneratorSettings& s = generator_settings();
  *value = s.frequency * 0.1;
  *prefix = clamped_frequency_unit(s.frequency_unit);
  return 1;
}
